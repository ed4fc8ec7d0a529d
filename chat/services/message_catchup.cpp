/*
 * Builds the parts that bring a message service up to date after a gap and passes each request on
 * to the one that handles it. The constructor wires them together: the update router and the
 * receipts share one lookup of conversation kinds, and the backfill uses that lookup and the
 * router's merge. Own status changes seen by the router go to the receipts, and rows that must
 * wait for keys go to the receive path.
 */
#include "chat/services/message_catchup.h"

#include "backend/client/realtime_channel.h"
#include "chat/database/chat_queries.h"
#include "chat/services/conversation_kinds.h"
#include "chat/services/incoming_message_handler.h"
#include "chat/services/message_backfill.h"
#include "chat/services/message_updates.h"
#include "chat/services/status_continuation.h"
#include "chat/services/status_receipts.h"
#include "chat/utils/logger.h"

namespace orvo::chat {

MessageCatchup::MessageCatchup(Parts parts, QObject* parent) : QObject(parent)
{
    // Points at the database itself, not at the parameter, which is gone when the lookup runs
    // later.
    ChatDatabase* database = &parts.database;
    QPointer<MessageCatchup> self(this);
    kinds_ = std::make_unique<ConversationKinds>(
        [database, self](const QString& conversationId, std::function<void(std::optional<QString>)> done) {
            whenDone(ChatQueries(*database).getChatById(conversationId), self.data(), [done](QFuture<std::optional<Chat>> read) {
                try {
                    const std::optional<Chat> chat = read.result();
                    // A chat not stored here and a read that failed both answer with no kind.
                    done(chat ? std::optional(chat->type) : std::nullopt);
                } catch (const std::exception&) {
                    done(std::nullopt);
                }
            });
        },
        parts.ports.query, this);
    updates_ = new MessageUpdates(parts.database, parts.userId, parts.ports, kinds_.get(), this);
    receipts_ = new StatusReceipts(parts.database, parts.statuses, parts.retryQueue, parts.userId, parts.ports, kinds_.get(), this);
    // Set after both exist, since the router is made before the receipts.
    updates_->onOwnStatusChange = [receipts = receipts_](const QJsonObject& row) { (void)receipts->_handleMessageStatusUpdate(row); };
    updates_->waitForKeys = [handler = QPointer<IncomingMessageHandler>(&parts.handler)](const QJsonObject& row) {
        if (handler) handler->waitForKeysWith(row);
    };
    backfill_ = new MessageBackfill(
        MessageBackfill::Parts{parts.database, parts.statuses, parts.handler, *updates_, kinds_.get(), parts.userId, parts.ports,
                               parts.clock},
        this);
}

// Defaulted here because the header only forward-declares ConversationKinds, and its unique_ptr
// needs the full type to delete it.
MessageCatchup::~MessageCatchup() = default;

QFuture<bool> MessageCatchup::requestSync() { return backfill_->requestSync(); }

void MessageCatchup::routeUpdate(const backend::PostgresChange& change)
{
    // An update that throws is logged and dropped, so the caller can deliver the next one.
    try {
        updates_->_routeMessagesTablePostgresUpdate(change);
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("❌ UPDATE router: ") + QString::fromUtf8(error.what()));
    }
}

QFuture<void> MessageCatchup::reconcileMessageStatuses() { return receipts_->reconcileMessageStatuses(); }

QFuture<void> MessageCatchup::updateMessageStatusDirect(const QString& messageId, const QString& status)
{
    return receipts_->updateMessageStatusDirect(messageId, status);
}

}  // namespace orvo::chat
