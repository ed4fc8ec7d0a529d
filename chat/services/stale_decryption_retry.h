// After a conversation's new key epoch: the messages of it still locked (no
// readable content) are read again from the server and merged, which decrypts
// them with the keys now available. Lives on the message service's thread
// beside the UPDATE merge; nothing here throws.
#pragma once

#include "chat/services/catchup_ports.h"

#include <QFuture>
#include <QObject>

namespace orvo::chat {

class ChatDatabase;
class MessageUpdates;

class StaleDecryptionRetry : public QObject {
    Q_OBJECT
public:
    static constexpr int kFetchTimeoutMs = 25000;

    StaleDecryptionRetry(ChatDatabase& database, MessageUpdates& updates, decltype(CatchupPorts::query) query,
                         QString userId, QObject* parent = nullptr);

    // Completes when every locked message was merged once; never fails.
    [[nodiscard]] QFuture<void> _retryStaleDecryptionInConversation(const QString& conversationId);

private:
    ChatDatabase& database_;
    MessageUpdates& updates_;
    decltype(CatchupPorts::query) query_;
    QString userId_;
};

}  // namespace orvo::chat
