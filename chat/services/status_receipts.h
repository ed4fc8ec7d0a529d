// The statuses of the user's own messages as the server reports them, and
// reconciliation with the server in both directions: delivery and read
// receipts from the realtime channel (receipts for messages not stored yet
// wait in the status retry queue), the newest own messages compared with
// their server rows, and acknowledgements of received messages that the
// server does not show sent again. Every local change goes through the status
// gate. Lives on the message service's thread; nothing here throws.
//
// A "decryption_failed" receipt drops the stale secret of a direct
// conversation (its peer found from the conversation: the row names none),
// stores the status and starts the re-encryption through the ports;
// `onDecryptionFailedReceipt`, when set, takes the receipt over instead.
// Reconciliation also asks the server for own rows it still holds as
// "decryption_failed": a report that came while the channel was down, for a
// message held as "read" here, was never answered by any other road.
#pragma once

#include "chat/services/catchup_ports.h"

#include <QFuture>
#include <QJsonObject>
#include <QObject>

#include <functional>

namespace orvo::chat {

class ChatDatabase;
class ConversationKinds;
class MessageStatusManager;
class StatusRetryQueueService;

class StatusReceipts : public QObject {
    Q_OBJECT
public:
    StatusReceipts(ChatDatabase& database, MessageStatusManager& statuses, StatusRetryQueueService* retryQueue,
                   QString userId, CatchupPorts ports, ConversationKinds* kinds, QObject* parent = nullptr);
    ~StatusReceipts() override;

    std::function<void(const QJsonObject& row)> onDecryptionFailedReceipt;

    [[nodiscard]] QFuture<void> _handleMessageStatusUpdate(const QJsonObject& row);
    void _queuePendingStatusUpdate(const QString& messageId, const QJsonObject& row);
    // Forced through the gate from `reconciliation` (the chat screen's own comparison).
    [[nodiscard]] QFuture<void> updateMessageStatusDirect(const QString& messageId, const QString& status);
    [[nodiscard]] QFuture<void> reconcileMessageStatuses();
    [[nodiscard]] QFuture<void> _reconcileReceivedMessageStatuses();
    // Own messages the server still holds as "decryption_failed" (not marked
    // refused) while no receipt reached this side, or its answer was lost:
    // each is stored so and sealed again through the ports.
    [[nodiscard]] QFuture<void> _reconcileUnansweredDecryptionFailures();

    static constexpr int kUnansweredFailuresChecked = 50;

private:
    void answerFailures(const QJsonArray& rows, std::shared_ptr<QPromise<void>> promise, int index, int answered);
    void reconcileRows(const QJsonArray& remote, const QHash<QString, QJsonObject>& local,
                       std::shared_ptr<QPromise<void>> promise, int index, int updated);
    void invalidateKeys(const QString& conversationId, std::function<void()> then);

    ChatDatabase& database_;
    MessageStatusManager& statuses_;
    StatusRetryQueueService* retryQueue_;
    QString userId_;
    CatchupPorts ports_;
    ConversationKinds* kinds_;
};

}  // namespace orvo::chat
