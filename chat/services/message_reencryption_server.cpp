// An own direct text the recipient could not open, which this device's file
// does not hold (the file is new, or the text was sent before a sign-out
// wiped it): the server row's own ciphertext is opened here, as this side's
// key is the one it was sealed with and the recipient's earlier key is kept
// on the server, and sealed again for the recipient's current key. Without
// this a recipient who signed out and in kept such texts locked for good.
#include "chat/services/message_reencryption.h"

#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "chat/services/encryption_service.h"
#include "chat/services/incoming_message_row.h"
#include "chat/services/message_reencryption_job.h"
#include "chat/services/message_status.h"
#include "chat/utils/logger.h"

#include <QJsonArray>

#include <chrono>

namespace orvo::chat {

QFuture<bool> MessageReencryption::reencryptTextFromServerRow(const QString& messageId)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    auto job = std::make_shared<Job>();
    job->id = messageId;
    job->prefix = QStringLiteral("🔐 TEXT REWRAP");
    job->promise = promise;
    if (parts_.userId.isEmpty() || messageId.isEmpty()) {
        finish(job, false);
        return future;
    }
    const auto query = backend::RestQuery::from(QStringLiteral("messages"))
                           .select()
                           .eq(QStringLiteral("id"), messageId)
                           .eq(QStringLiteral("sender_id"), parts_.userId)
                           .limit(1);
    parts_.queries.query(QStringLiteral("rewrap_read_own_row"), parts_.rest, query, kUpdateAttempts,
                         std::chrono::milliseconds(kUpdateTimeoutMs), this, [this, job](const backend::QueryResult& result) {
        const QJsonArray rows = result.data.toArray();
        if (!result.success || rows.isEmpty()) return finish(job, false);
        std::optional<IncomingMessageRow> row;
        try {
            row = IncomingMessageRow::read(rows.first().toObject());
        } catch (const std::exception&) {
            return finish(job, false);
        }
        // Group texts open with their epoch's key, which a rotation serves; only direct texts come here.
        if (row->epoch || !row->hasCipher() || !isTextKind(row->kind) ||
            row->raw.value(QStringLiteral("status")).toString() != MessageStatus::decryptionFailed)
            return finish(job, false);
        job->message.id = row->id;
        job->message.conversationId = row->conversationId;
        job->message.senderId = parts_.userId;
        job->message.type = row->kind;
        job->message.status = MessageStatus::decryptionFailed;
        job->message.replyToMessageId = IncomingMessageRow::textOrNone(row->raw, "reply_to_message_id");
        const EncryptedData sealed = row->body();
        kinds_._getRecipientFromConversation(row->conversationId, parts_.userId, [this, job, sealed](std::optional<QString> peer) {
            if (!peer) return finish(job, false);
            parts_.encryption.decryptMessage(sealed, parts_.userId, *peer, job->message.conversationId, this,
                                             [this, job](const CryptoOutcome<QString>& opened) {
                if (!opened.ok() || !isReadablePlaintext(*opened.value)) {
                    Logger::warning(QStringLiteral("🔐 TEXT REWRAP: %1 is not in this file and its row does not open here: %2")
                                        .arg(job->id, opened.error));
                    return finish(job, false);
                }
                Logger::info(QStringLiteral("🔐 TEXT REWRAP: %1 opened from its server row").arg(job->id));
                job->message.content = *opened.value;
                prepareKeys(job, [this, job] { sealText(job); });
            });
        });
    });
    return future;
}

}  // namespace orvo::chat
