/*
 * Makes till order numbers out of database counts; no counter is stored here. peek() and
 * allocate() start from the same sum: the sales of the session or day, plus the numbers held by
 * pending scheduled orders, plus one. Only allocate() then steps past numbers that isTaken()
 * finds, so it can return a higher number than peek() showed.
 */
#include "app/features/pos/services/order_numbers.h"

#include "app/data/app_database.h"
#include "app/data/queries/local_day.h"
#include "app/data/queries/pos_session_queries.h"
#include "base/sqlite/connection.h"

namespace orvo {

QString OrderNumbers::format(std::optional<qint64> sessionsToday, qint64 sequence)
{
    const QString tail = QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0'));
    if (!sessionsToday) return tail;
    return QStringLiteral("S%1-%2").arg(*sessionsToday, 2, 10, QLatin1Char('0')).arg(tail);
}

QString OrderNumbers::peek(const std::optional<QString>& posSessionId, const QDate& day) const
{
    PosSessionQueries queries(db_);
    const qint64 reserved = queries.getPendingScheduledOrdersWithReservedNumberOn(day);
    if (posSessionId) {
        const qint64 sessions = queries.getSessionsOpenedOn(day);
        // In the day's third session, with 4 orders counted and 1 number reserved, this gives
        // "S03-006".
        return format(sessions, queries.getSessionOrderCount(*posSessionId) + reserved + 1);
    }
    return format(std::nullopt, queries.getPosOrdersOn(day) + reserved + 1);
}

QString OrderNumbers::allocate(const std::optional<QString>& posSessionId, const QDate& day) const
{
    PosSessionQueries queries(db_);
    const qint64 reserved = queries.getPendingScheduledOrdersWithReservedNumberOn(day);
    const std::optional<qint64> sessions =
        posSessionId ? std::optional<qint64>(queries.getSessionsOpenedOn(day)) : std::nullopt;
    // A first guess only. The loop below raises the sequence and leaves the session prefix alone:
    // if "S03-006" is in use it tries "S03-007", until one is free.
    qint64 sequence = (posSessionId ? queries.getSessionOrderCount(*posSessionId) : queries.getPosOrdersOn(day)) +
                      reserved + 1;
    // Counts alone repeat a number once a counted row goes (a scheduled order
    // completed under its own number, a document of another type): skip
    // what is in use.
    QString number = format(sessions, sequence);
    while (isTaken(number, posSessionId, day)) number = format(sessions, ++sequence);
    return number;
}

bool OrderNumbers::isTaken(const QString& number, const std::optional<QString>& posSessionId,
                           const QDate& day) const
{
    // The range includes its start and excludes its end, so a sale at exactly midnight belongs to
    // one day only.
    const LocalDay range = LocalDay::of(day);
    auto& connection = db_.connection();
    // Inside a session, a document counts if it is of that session or of that day. The session
    // test is what catches its documents from before midnight when it runs into the next day.
    const auto onDocument =
        posSessionId ? connection.queryValue("SELECT COUNT(*) FROM invoices WHERE order_number = ? AND "
                                             "(pos_session_id = ? OR (date >= ? AND date < ?))",
                                             {number, *posSessionId, range.start, range.end})
                     : connection.queryValue("SELECT COUNT(*) FROM invoices WHERE order_number = ? AND "
                                             "date >= ? AND date < ?",
                                             {number, range.start, range.end});
    if (onDocument && onDocument->integer() > 0) return true;
    // Scheduled orders are matched by the day they were created, not the day they are planned for.
    const auto held = connection.queryValue("SELECT COUNT(*) FROM order_events WHERE order_number = ? AND "
                                            "is_completed = 0 AND created_at >= ? AND created_at < ?",
                                            {number, range.start, range.end});
    return held && held->integer() > 0;
}

}  // namespace orvo
