// When a conversation was last cleared on this device: the preference
// "cleared_at_<conversation id>" holds that moment (UTC, ISO-8601), and the
// receive path (live and backfilled rows alike) drops what the server made
// more than 5 s before it, so a clear is not undone by the next catch-up.
// Any thread: each call takes the chat preferences' lock.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class QSettings;

namespace orvo::chat {

class ClearChatTombstone {
public:
    static constexpr qint64 kGraceMs = 5000;

    [[nodiscard]] static QString keyFor(const QString& conversationId);
    // `preferences` null: the program's own QSettings.
    static void record(const QString& conversationId, const QDateTime& at, QSettings* preferences = nullptr);
    // None when never cleared or the stored text is no ISO-8601 time.
    [[nodiscard]] static std::optional<QDateTime> clearedAt(const QString& conversationId,
                                                            QSettings* preferences = nullptr);
    [[nodiscard]] static bool hides(const QString& conversationId, const QDateTime& createdAt,
                                    QSettings* preferences = nullptr);
    // The same against a clear time read before.
    [[nodiscard]] static bool hides(const std::optional<QDateTime>& clearedAt, const QDateTime& createdAt);
};

}  // namespace orvo::chat
