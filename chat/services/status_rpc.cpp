/*
 * Sends batches of message status payloads to the backend in one remote call and hands the answer
 * back on the thread of the caller's context. A call that fails, or an answer that is not a JSON
 * object, is turned into a failure answer of the usual shape, so callers read one format. An
 * answer that reports full success also earns receipts, which go out in a second call whose
 * failure is only logged.
 */
#include "chat/services/status_rpc.h"

#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "chat/utils/logger.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QThread>

namespace orvo::chat {

StatusRpc::StatusRpc(backend::RestClient& client, QObject* parent) : QObject(parent), client_(client) {}

void StatusRpc::updateMessageStatusBatch(const QJsonArray& payloads, const std::optional<QSet<QString>>& groupMessageIds,
                                         const QPointer<QObject>& context, StatusBatchAnswer done)
{
    const QJsonObject args{{QStringLiteral("updates"), payloads}};
    QPointer<QObject> caller(context);
    client_.send(backend::RestQuery::rpc(QStringLiteral("update_message_status_batch"), QJsonDocument(args)), this,
                 [this, payloads, groupMessageIds, caller, done = std::move(done)](const backend::RestResponse& response) {
                     QJsonObject answer;
                     if (response.error || !response.data.isObject()) {
                         const QString why = response.error ? response.error->message
                                                            : QStringLiteral("answer is not a JSON object");
                         Logger::error(QStringLiteral("RPC update_message_status_batch failed: ") + why);
                         answer = failedAnswer(int(payloads.size()));
                     } else {
                         // Passed on as it came, even when it reports failed updates; receiptsFor
                         // judges success for itself.
                         answer = response.data.toObject();
                         _scheduleGroupDeliveryReceiptsAfterStatusBatch(payloads, answer, groupMessageIds);
                     }
                     // Looked at only after the receipts were scheduled: a caller that is gone
                     // loses its answer, not the receipts.
                     if (!caller) return;
                     // On the caller's own thread the answer is given before this handler returns;
                     // otherwise it is queued to that thread's event loop.
                     if (caller->thread() == QThread::currentThread()) done(answer);
                     else QMetaObject::invokeMethod(caller.data(), [done, answer] { done(answer); });
                 });
}

void StatusRpc::recordMessageDeliveryReceiptsBatch(const QJsonArray& receipts)
{
    if (receipts.isEmpty()) return;
    const QJsonObject args{{QStringLiteral("p_updates"), receipts}};
    client_.send(backend::RestQuery::rpc(QStringLiteral("record_message_delivery_receipts_batch"), QJsonDocument(args)),
                 this, [](const backend::RestResponse& response) {
                     if (response.error) {
                         Logger::warning(QStringLiteral("RPC record_message_delivery_receipts_batch failed (non-fatal): ") +
                                         response.error->message);
                     }
                 });
}

StatusBatchSender StatusRpc::sender()
{
    QPointer<StatusRpc> self(this);
    // The function may outlive this object, so it holds a guarded pointer and then answers failure
    // directly, inside the call.
    return [self](const QJsonArray& payloads, const std::optional<QSet<QString>>& groups, QObject* context,
                  StatusBatchAnswer done) {
        if (!self) {
            done(failedAnswer(int(payloads.size())));
            return;
        }
        self->updateMessageStatusBatch(payloads, groups, context, std::move(done));
    };
}

QString StatusRpc::iso8601TimestamptzUtc(const QDateTime& time)
{
    // Converted first so that the text ends in Z: 14:00:00.250 at UTC+2 becomes 12:00:00.250Z.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QJsonObject StatusRpc::failedAnswer(int payloadCount)
{
    // With a count of 0 "failed" is 0 too, so only "success" marks the failure.
    return {{QStringLiteral("success"), false},
            {QStringLiteral("results"), QJsonObject{{QStringLiteral("total_updates"), payloadCount},
                                                    {QStringLiteral("successful"), 0},
                                                    {QStringLiteral("failed"), payloadCount}}}};
}

QJsonArray StatusRpc::receiptsFor(const QJsonArray& payloads, const QJsonObject& answer,
                                  const std::optional<QSet<QString>>& groupMessageIds)
{
    QJsonArray receipts;
    const QJsonValue failed = answer.value(QStringLiteral("results")).toObject().value(QStringLiteral("failed"));
    // One failed update withholds the receipts of the whole batch: three payloads with "failed" 1
    // earn none, not two. A missing count reads as 0, so "success" alone then decides.
    if (payloads.isEmpty() || !answer.value(QStringLiteral("success")).toBool() || failed.toInt(0) != 0) return receipts;
    for (const QJsonValue& value : payloads) {
        const QJsonObject payload = value.toObject();
        const QString id = payload.value(QStringLiteral("message_id")).toString();
        const QString status = payload.value(QStringLiteral("status")).toString();
        if (status != QLatin1String("delivered") && status != QLatin1String("read")) continue;
        // No set lets every id through, while an empty set lets none through.
        if (groupMessageIds && !groupMessageIds->contains(id)) continue;
        receipts.append(QJsonObject{{QStringLiteral("message_id"), id}, {QStringLiteral("status"), status}});
    }
    return receipts;
}

void StatusRpc::_scheduleGroupDeliveryReceiptsAfterStatusBatch(const QJsonArray& payloads, const QJsonObject& answer,
                                                               const std::optional<QSet<QString>>& groupMessageIds)
{
    // A batch that earned nothing gives an empty list here, which ends without a request.
    recordMessageDeliveryReceiptsBatch(receiptsFor(payloads, answer, groupMessageIds));
}

}  // namespace orvo::chat
