// One wake-up push: the data map of a "notification_trigger" or
// "notification_trigger_batch" message read into the fields the wake-up sync
// uses, and the conversation entry the sync hands to the processing. Pure.
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QString>

#include <optional>

namespace orvo::chat {

// A push data message: every value a text.
using PushData = QHash<QString, QString>;

struct WakeSignal {
    QString conversationId;
    QString senderId;
    QString senderName;   // "Someone" when absent
    QString messageType;  // "text" when absent
    std::optional<QString> messageId;
    QString messageEvent;  // "edited", "rewrapped" or empty
    QString editedAt;
    bool batch = false;
    int batchSize = 1;

    // Fails (std::invalid_argument) without a conversation or sender.
    [[nodiscard]] static WakeSignal read(const PushData& data);
    [[nodiscard]] bool isEditFetch() const { return messageEvent == QLatin1String("edited") && messageId && !messageId->isEmpty(); }
};

// What the wake-up sync read for one conversation.
struct WakeConversation {
    QString id;
    QString name;
    bool isGroup = false;
    QString createdAt;
    // Each: `id`, `username`, `display_name`, `avatar_url`, `joined_at`.
    QJsonArray participants;
    // The fetched `messages` rows, in fetched order.
    QJsonArray messages;
};

}  // namespace orvo::chat
