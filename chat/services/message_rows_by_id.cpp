/*
 * Splits the ids into slices, starts a query for each without waiting for the one before, and lets
 * the callbacks collect into one shared record, whose countdown tells the last answer to call
 * `done`.
 */
#include "chat/services/message_rows_by_id.h"

#include <memory>

namespace orvo::chat {

void MessageRowsById::read(const decltype(IncomingMessagePorts::query)& query, const QString& label, const QStringList& ids,
                           int attempts, int timeoutMs, QObject* context,
                           std::function<void(const QJsonArray& rows, const QStringList& errors)> done)
{
    struct Gathered {
        QJsonArray rows;
        QStringList errors;
        qsizetype left = 0;
    };
    auto gathered = std::make_shared<Gathered>();
    // Rounded up so that a part slice counts too: 250 ids give (250 + 99) / 100 = 3.
    gathered->left = (ids.size() + kSlice - 1) / kSlice;
    // With no ids no query starts, so no callback would count down to `done`.
    if (gathered->left == 0) return done({}, {});
    for (qsizetype from = 0; from < ids.size(); from += kSlice) {
        const auto slice = backend::RestQuery::from(QStringLiteral("messages")).select().in(QStringLiteral("id"), ids.mid(from, kSlice));
        query(label, slice, attempts, timeoutMs, context, [gathered, done](const backend::QueryResult& result) {
            if (!result.success) gathered->errors << result.error;
            else
                for (const QJsonValue& row : result.data.toArray()) gathered->rows.append(row);
            if (--gathered->left == 0) done(gathered->rows, gathered->errors);
        });
    }
}

}  // namespace orvo::chat
