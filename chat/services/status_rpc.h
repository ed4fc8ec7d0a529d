// The backend's status procedures as every chat part uses them: a batch of
// status payloads of received messages, then, when the whole batch went
// through, the group delivery receipts. Never throws; a failed call answers
// every payload as failed. Lives on the session's thread.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QDateTime;

namespace orvo::backend {
class RestClient;
}

namespace orvo::chat {

using StatusBatchAnswer = std::function<void(const QJsonObject&)>;
// What the acknowledgement batches send through; `StatusRpc` in the program.
using StatusBatchSender = std::function<void(const QJsonArray& payloads,
                                             const std::optional<QSet<QString>>& groupMessageIds, QObject* context,
                                             StatusBatchAnswer done)>;

class StatusRpc : public QObject {
    Q_OBJECT
public:
    explicit StatusRpc(backend::RestClient& client, QObject* parent = nullptr);

    // Answers the procedure's answer (on `context`'s thread, dropped when it is gone).
    // A caller on another thread guards `context` on its own thread first.
    void updateMessageStatusBatch(const QJsonArray& payloads, const std::optional<QSet<QString>>& groupMessageIds,
                                  const QPointer<QObject>& context, StatusBatchAnswer done);
    // Fire and forget; an empty list sends nothing.
    void recordMessageDeliveryReceiptsBatch(const QJsonArray& receipts);
    [[nodiscard]] StatusBatchSender sender();

    [[nodiscard]] static QString iso8601TimestamptzUtc(const QDateTime& time);
    // {"success": false, "results": {"total_updates": n, "successful": 0, "failed": n}}.
    [[nodiscard]] static QJsonObject failedAnswer(int payloadCount);
    // The receipts a batch's answer earns: none unless it went through whole;
    // every delivered or read payload when no set is given, else those in it.
    [[nodiscard]] static QJsonArray receiptsFor(const QJsonArray& payloads, const QJsonObject& answer,
                                                const std::optional<QSet<QString>>& groupMessageIds);

private:
    void _scheduleGroupDeliveryReceiptsAfterStatusBatch(const QJsonArray& payloads, const QJsonObject& answer,
                                                        const std::optional<QSet<QString>>& groupMessageIds);

    backend::RestClient& client_;
};

}  // namespace orvo::chat
