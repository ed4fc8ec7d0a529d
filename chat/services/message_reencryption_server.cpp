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
#include <QJsonDocument>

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
        // A media row this file does not hold has no local file to seal it again from.
        if (isMediaKind(row->kind)) {
            refuseReseal(job->id);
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
                    // Only a key that opened nothing is final; a key that could not be fetched is not.
                    if (opened.ok() || opened.error.contains(QLatin1String("authentication tag mismatch"))) refuseReseal(job->id);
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

void MessageReencryption::refuseReseal(const QString& messageId)
{
    if (parts_.userId.isEmpty() || messageId.isEmpty() || refused_.contains(messageId)) return;
    refused_.insert(messageId);
    refusing_.insert(messageId);
    const auto read = backend::RestQuery::from(QStringLiteral("messages"))
                          .select(QStringLiteral("id, type, message_type, status, encryption_metadata"))
                          .eq(QStringLiteral("id"), messageId)
                          .eq(QStringLiteral("sender_id"), parts_.userId)
                          .limit(1);
    parts_.queries.query(QStringLiteral("rewrap_read_own_row"), parts_.rest, read, kUpdateAttempts,
                         std::chrono::milliseconds(kUpdateTimeoutMs), this, [this, messageId](const backend::QueryResult& result) {
        const QJsonArray rows = result.data.toArray();
        if (!result.success || rows.isEmpty()) {
            refusing_.remove(messageId);
            return (void)refused_.remove(messageId);
        }
        const QJsonObject row = rows.first().toObject();
        const QString kind = row.value(QStringLiteral("type")).isString() ? row.value(QStringLiteral("type")).toString()
                                                                          : row.value(QStringLiteral("message_type")).toString();
        std::optional<QVariantMap> metadata = IncomingMessageRow::metadataOf(row.value(QStringLiteral("encryption_metadata")));
        const QString kindOrText = kind.isEmpty() ? QStringLiteral("text") : kind;
        if ((!isTextKind(kindOrText) && !isMediaKind(kindOrText)) || !metadata ||
            row.value(QStringLiteral("status")).toString() != MessageStatus::decryptionFailed)
            return (void)refusing_.remove(messageId);
        metadata->insert(IncomingMessageRow::kResealRefused, true);
        const QString prefix = isMediaKind(kindOrText) ? QStringLiteral("🔐 MEDIA REWRAP") : QStringLiteral("🔐 TEXT REWRAP");
        // A rewrite that came in between is left alone: the status must still be the failure.
        const auto mark = backend::RestQuery::from(QStringLiteral("messages"))
                              .update(QJsonDocument(QJsonObject{{"encryption_metadata", QJsonObject::fromVariantMap(*metadata)}}),
                                      backend::Returning::representation)
                              .eq(QStringLiteral("id"), messageId)
                              .eq(QStringLiteral("sender_id"), parts_.userId)
                              .eq(QStringLiteral("status"), MessageStatus::decryptionFailed)
                              .select(QStringLiteral("id"));
        parts_.queries.query(QStringLiteral("rewrap_refused"), parts_.rest, mark, kUpdateAttempts,
                             std::chrono::milliseconds(kUpdateTimeoutMs), this, [this, messageId, prefix](const backend::QueryResult& marked) {
            refusing_.remove(messageId);
            if (!marked.success) {
                refused_.remove(messageId);
                return Logger::warning(QStringLiteral("%1: refusal not written for %2: %3").arg(prefix, messageId, marked.error));
            }
            Logger::info(QStringLiteral("%1: %2 cannot be sealed again here — the recipient is told").arg(prefix, messageId));
        });
    });
}

}  // namespace orvo::chat
