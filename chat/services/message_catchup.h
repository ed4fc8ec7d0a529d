// Catching up after a gap, for one message service: the backfill through the
// process's sync coordinator, the UPDATE router of `messages` with the merge,
// the delivery and read receipts of own messages and the status
// reconciliation. Made by the chat session beside the receive path; lives on
// the message service's thread, as a child of the service.
#pragma once

#include "chat/services/catchup_ports.h"

#include <QFuture>
#include <QObject>

#include <memory>

namespace orvo::backend {
struct PostgresChange;
}

namespace orvo::chat {

class ChatDatabase;
class ConversationKinds;
class IncomingMessageHandler;
class MessageBackfill;
class MessageStatusManager;
class MessageUpdates;
class StatusClock;
class StatusReceipts;
class StatusRetryQueueService;

class MessageCatchup : public QObject {
    Q_OBJECT
public:
    struct Parts {
        ChatDatabase& database;
        MessageStatusManager& statuses;
        StatusRetryQueueService* retryQueue = nullptr;
        IncomingMessageHandler& handler;
        QString userId;
        CatchupPorts ports;
        StatusClock* clock = nullptr;
    };
    explicit MessageCatchup(Parts parts, QObject* parent = nullptr);
    ~MessageCatchup() override;

    [[nodiscard]] QFuture<bool> requestSync();
    void routeUpdate(const backend::PostgresChange& change);
    [[nodiscard]] QFuture<void> reconcileMessageStatuses();
    [[nodiscard]] QFuture<void> updateMessageStatusDirect(const QString& messageId, const QString& status);

    [[nodiscard]] MessageBackfill& backfill() { return *backfill_; }
    [[nodiscard]] MessageUpdates& updates() { return *updates_; }
    [[nodiscard]] StatusReceipts& receipts() { return *receipts_; }

private:
    std::unique_ptr<ConversationKinds> kinds_;
    MessageUpdates* updates_;
    StatusReceipts* receipts_;
    MessageBackfill* backfill_;
};

}  // namespace orvo::chat
