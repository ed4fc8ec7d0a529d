// The cuts an outgoing text meets before it is stored or sent: the length
// limit of a typed text and the reply preview. Both count UTF-16 units, as
// the receiving side does, and neither splits a character in two.
#pragma once

#include <QString>

#include <exception>

namespace orvo::chat {

struct OutgoingText {
    static constexpr qsizetype kMaxTextUnits = 8192;
    static constexpr qsizetype kMaxPreviewUnits = 100;

    // The first `limit` units, one fewer when the cut would fall inside a surrogate pair.
    [[nodiscard]] static QString cropText(const QString& text, qsizetype limit = kMaxTextUnits);
    // Whole up to 100 units; else its first 97 followed by "..." (100 in all).
    [[nodiscard]] static QString cutReplyPreview(const QString& preview);
    // Whether a local database failure is SQLite's busy or locked, by its code.
    [[nodiscard]] static bool isDatabaseLocked(const std::exception& error);
};

}  // namespace orvo::chat
