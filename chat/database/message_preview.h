// The one cut of preview texts: a reply preview keeps at most 100 characters,
// the chat list's last-message text at most 200; a longer text keeps what
// fits before "..." so a stored row never breaks its length rule.
#pragma once

#include <QString>

#include <optional>

namespace orvo::chat {

class MessagePreview {
public:
    static constexpr int replyLimit = 100;
    static constexpr int chatLimit = 200;

    // `text` when it has at most `limit` characters (UTF-16 units, as the
    // length rules count), else its first limit - 3 and "..."; a surrogate
    // pair is never split.
    [[nodiscard]] static QString cut(const QString& text, int limit);
    [[nodiscard]] static std::optional<QString> cut(const std::optional<QString>& text, int limit)
    {
        return text ? std::optional<QString>(cut(*text, limit)) : std::nullopt;
    }
    [[nodiscard]] static QString forReply(const QString& text) { return cut(text, replyLimit); }
    [[nodiscard]] static QString forChat(const QString& text) { return cut(text, chatLimit); }
};

}  // namespace orvo::chat
