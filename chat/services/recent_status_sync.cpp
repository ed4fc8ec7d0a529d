/*
 * Provides two independent reads of message statuses, both answering with id and status pairs. The
 * local one picks the user's newest unfinished messages in a chat and drops those outside the time
 * window. The other asks the backend for the statuses of given ids and reports a failed query as
 * an exception in the future. Neither writes anything; comparing the two lists is left to the
 * caller.
 */
#include "chat/services/recent_status_sync.h"

#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "chat/database/chat_database.h"
#include "chat/database/tables/messages_tables.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPromise>

#include <stdexcept>

namespace orvo::chat {

QFuture<std::vector<MessageStatusRow>> RecentStatusSync::recentUnfinished(ChatDatabase& database, const QString& chatId,
                                                                          const QString& userId)
{
    // Taken when the call is made, so time spent waiting for the database does not move the
    // window.
    const sql::DateTime since = sql::DateTime::fromMSecsSinceEpoch(
        QDateTime::currentMSecsSinceEpoch() - kWindowSecs * 1000, true);
    return database.run([chatId, userId, since](ChatDatabaseBase& db) {
        // The newest few first; their age is read from the row, whatever text form it was stored in.
        const auto rows = db.messages().select(
            QStringLiteral("WHERE \"conversation_id\" = ? AND \"sender_id\" = ? AND \"status\" IN ('sending', 'sent', "
                           "'delivered') ORDER BY julianday(\"created_at\") DESC, \"created_at\" DESC LIMIT %1")
                .arg(kLimit),
            {chatId, userId});
        std::vector<MessageStatusRow> recent;
        for (const Message& row : rows) {
            // The limit has already been applied in the query. Rows come newest first, so this
            // filter only shortens the list: of 20 rows with 5 inside the hour, 5 remain. A row
            // exactly one hour old is dropped.
            if (row.createdAt.toMSecsSinceEpoch() <= since.toMSecsSinceEpoch()) continue;
            recent.push_back({row.id, row.status});
        }
        return recent;
    });
}

QFuture<std::vector<MessageStatusRow>> RecentStatusSync::serverStatuses(backend::SupabaseQueryService& queries,
                                                                        backend::RestClient& rest,
                                                                        const QStringList& ids, QObject* context)
{
    // Shared, because the query's callback needs the promise after this function has returned.
    auto promise = std::make_shared<QPromise<std::vector<MessageStatusRow>>>();
    promise->start();
    QFuture<std::vector<MessageStatusRow>> answer = promise->future();
    // With no ids there is nothing to ask, so the answer is an empty list without a query.
    if (ids.isEmpty()) {
        promise->addResult(std::vector<MessageStatusRow>{});
        promise->finish();
        return answer;
    }
    const backend::RestQuery read = backend::RestQuery::from(QStringLiteral("messages"))
                                        .select(QStringLiteral("id, status, delivered_at, read_at"))
                                        .in(QStringLiteral("id"), ids);
    // One attempt only, so a failure reaches the caller without a second round of waiting.
    queries.query(QStringLiteral("recent_message_statuses"), rest, read, 1, kServerTimeout, context,
                  [promise](const backend::QueryResult& result) {
                      if (!result.success) {
                          // Passed on as an exception, so that a failed read differs from an
                          // answer with no rows.
                          promise->setException(std::make_exception_ptr(std::runtime_error(result.error.toStdString())));
                          promise->finish();
                          return;
                      }
                      std::vector<MessageStatusRow> rows;
                      for (const QJsonValue& value : result.data.toArray()) {
                          const QJsonObject row = value.toObject();
                          const QString status = row.value(QStringLiteral("status")).toString();
                          // Rows without a status are left out, and ids the server does not return
                          // are simply absent. Callers must match by id, not by position: three
                          // ids asked may bring two rows.
                          if (!status.isEmpty()) rows.push_back({row.value(QStringLiteral("id")).toString(), status});
                      }
                      promise->addResult(std::move(rows));
                      promise->finish();
                  });
    return answer;
}

}  // namespace orvo::chat
