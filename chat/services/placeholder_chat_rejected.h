// Raised when a caller forbids placeholder direct chats and the server's
// membership of a conversation does not name a safe peer: nothing was written.
#pragma once

#include <QString>

#include <stdexcept>

namespace orvo::chat {

class PlaceholderChatRejected : public std::runtime_error {
public:
    PlaceholderChatRejected(QString conversationId, QString reason)
        : std::runtime_error(QStringLiteral("PlaceholderChatRejected(%1): %2").arg(conversationId, reason).toStdString()),
          conversationId(std::move(conversationId)),
          reason(std::move(reason))
    {
    }

    QString conversationId;
    QString reason;
};

}  // namespace orvo::chat
