/*
 * Re-reads a conversation's locked messages and merges them one at a time. The database gives the
 * local copies, keyed by id; one query fetches the server's rows for those ids; mergeEach() then
 * pairs each row with its local copy and hands both to MessageUpdates. Failures caught on the way
 * are logged, and the promise is finished without an exception.
 */
#include "chat/services/stale_decryption_retry.h"

#include "chat/database/chat_database.h"
#include "chat/services/database_service.h"
#include "chat/services/message_updates.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QPromise>

namespace orvo::chat {

namespace {

// Merges the first row from `index` on that has a local copy, then calls itself for the next, so
// the merges of one run do not overlap. With rows A, B, C and local copies of A and C it merges 0,
// skips 1, merges 2 and finishes at index 3.
void mergeEach(QPointer<StaleDecryptionRetry> guard, MessageUpdates* updates, std::shared_ptr<QJsonArray> rows,
               std::shared_ptr<QHash<QString, Message>> locals, int index, std::shared_ptr<QPromise<void>> promise)
{
    while (index < rows->size() && !locals->contains(rows->at(index).toObject().value(QStringLiteral("id")).toString())) ++index;
    // When the owner is gone the chain stops here, before `updates` is used. The guard watches
    // only the owner, so MessageUpdates has to outlive it.
    if (!guard || index >= rows->size()) return promise->finish();
    const QJsonObject row = rows->at(index).toObject();
    const Message local = locals->value(row.value(QStringLiteral("id")).toString());
    whenDone(updates->_mergeExistingMessageFromServer(row, local), guard.data(), [=](QFuture<bool> merged) {
        try {
            // Waiting on a finished future serves only to rethrow its failure; the bool is not
            // looked at, and a failed merge does not stop the rest.
            merged.waitForFinished();
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("retryStaleDecryptionInConversation: ") + QString::fromUtf8(error.what()));
        }
        mergeEach(guard, updates, rows, locals, index + 1, promise);
    });
}

}  // namespace

StaleDecryptionRetry::StaleDecryptionRetry(ChatDatabase& database, MessageUpdates& updates,
                                           decltype(CatchupPorts::query) query, QString userId, QObject* parent)
    : QObject(parent), database_(database), updates_(updates), query_(std::move(query)), userId_(std::move(userId))
{
}

QFuture<void> StaleDecryptionRetry::_retryStaleDecryptionInConversation(const QString& conversationId)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    if (userId_.isEmpty() || conversationId.isEmpty() || !query_) {
        promise->finish();
        return future;
    }
    DatabaseService store(database_, [] { return std::optional<QString>(); });
    whenDone(store.findStaleEncryptedMessagesForRetry(conversationId), this, [this, promise](QFuture<std::vector<Message>> read) {
        auto locals = std::make_shared<QHash<QString, Message>>();
        try {
            for (const Message& m : read.result()) locals->insert(m.id, m);
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("retryStaleDecryptionInConversation: ") + QString::fromUtf8(error.what()));
        }
        // Also the way out after a failed read, which leaves the map empty; no query is sent for
        // an empty id list.
        if (locals->isEmpty()) return promise->finish();
        const auto query = backend::RestQuery::from(QStringLiteral("messages")).select().in(QStringLiteral("id"), locals->keys());
        QPointer<StaleDecryptionRetry> guard(this);
        query_(QStringLiteral("retry_stale_decryption"), query, 1, kFetchTimeoutMs, this,
               [guard, locals, promise, updates = &updates_](const backend::QueryResult& result) {
            if (!result.success) {
                Logger::warning(QStringLiteral("retryStaleDecryptionInConversation: ") + result.error);
                return promise->finish();
            }
            mergeEach(guard, updates, std::make_shared<QJsonArray>(result.data.toArray()), locals, 0, promise);
        });
    });
    return future;
}

}  // namespace orvo::chat
