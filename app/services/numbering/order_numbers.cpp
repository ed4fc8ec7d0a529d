/*
 * Builds readable document numbers from counts in the database; no counter is stored. sequence
 * counts the documents and open reservations that share a series, format turns the count into
 * text, and nextFree moves on until isTaken finds the number unused. Nothing is reserved by
 * asking: a number is in use once the caller has stored it. numberStoredDocuments runs the same
 * steps for rows that have no number yet.
 */
#include "app/services/numbering/order_numbers.h"

#include "app/data/app_database.h"
#include "app/data/queries/local_day.h"
#include "app/services/sync/sync_device.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QDateTime>

namespace orvo {

namespace {

// Numbers this device gave, and those stored before devices were named;
// another device's coded numbers are its own sequence.
constexpr const char* kOwnNumber =
    " AND (order_number IS NULL OR order_number LIKE ? || '-%'"
    " OR order_number NOT GLOB '[0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z]-*')";

qint64 count(AppDatabase& db, std::string_view sql, const sql::Args& args)
{
    // No row and a NULL result both count as 0.
    const auto value = db.connection().queryValue(sql, args);
    return value && !value->isNull() ? value->integer() : 0;
}

}  // namespace

QString OrderNumbers::kindLetter(OrderType kind)
{
    switch (kind) {
    // Sales carry no letter, so their sequence stands as bare digits.
    case OrderType::posOrder: return {};
    case OrderType::salesOrder: return QStringLiteral("O");
    case OrderType::purchaseOrder: return QStringLiteral("P");
    case OrderType::quotation: return QStringLiteral("Q");
    case OrderType::subscriptionOrder: return QStringLiteral("SU");
    case OrderType::deliveryOrder: return QStringLiteral("D");
    case OrderType::salesReturn: return QStringLiteral("R");
    case OrderType::purchaseReturn: return QStringLiteral("PR");
    case OrderType::creditNote: return QStringLiteral("C");
    case OrderType::stockAdjustment: return QStringLiteral("A");
    }
    return {};
}

QString OrderNumbers::format(std::optional<qint64> sessionsToday, qint64 sequence, const QString& deviceCode,
                             const QString& kindLetter)
{
    // Three digits are the least, not the most: 7 becomes "007" and 1000 stays "1000".
    QString number = kindLetter + QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0'));
    // With code "A1B2", two sessions and sequence 7, a sale reads "A1B2-S02-007"; a quotation
    // without a session reads "A1B2-Q007".
    if (sessionsToday) number = QStringLiteral("S%1-%2").arg(*sessionsToday, 2, 10, QLatin1Char('0')).arg(number);
    return deviceCode.isEmpty() ? number : deviceCode + QLatin1Char('-') + number;
}

QString OrderNumbers::deviceCode() const
{
    QString code;
    // Takes the first four letters or digits of the device id in upper case and skips the rest, so
    // "a1-b2-c3" gives "A1B2". The length matters: kOwnNumber recognises the numbers of other
    // devices by a prefix of four characters and a hyphen.
    for (const QChar c : SyncDevice::of(db_.connection()).id) {
        if (c.isLetterOrNumber()) code += c.toUpper();
        if (code.size() == 4) break;
    }
    return code;
}

int OrderNumbers::numberStoredDocuments() const
{
    sql::Connection& c = db_.connection();
    // One transaction spans the read and all updates, and the rows come oldest first, so that
    // older documents get the lower numbers within a day's series.
    sql::Transaction tx(c);
    const auto rows = c.query(
        "SELECT id, remote_id, order_type, date FROM invoices "
        "WHERE (order_number IS NULL OR order_number = '') AND deleted_at IS NULL ORDER BY date, id");
    for (const auto& row : rows) {
        const OrderType kind = parseStoredOrderType(row.value(QStringLiteral("order_type")).text());
        const sql::SqlValue remote = row.value(QStringLiteral("remote_id"));
        const sql::SqlValue date = row.value(QStringLiteral("date"));
        // A date that is not stored as an integer counts as today.
        const QDate day = date.type() == sql::SqlValue::Type::integer
                              ? QDateTime::fromSecsSinceEpoch(date.integer()).date()
                              : QDate::currentDate();
        // With a remote id the number depends on that id and the kind alone, without a device
        // code: a quotation with remote id 57 becomes "Q057" on whichever device works it out.
        // Other rows take the next free number of their own day.
        const QString number = remote.type() == sql::SqlValue::Type::integer
                                   ? format(std::nullopt, remote.integer(), QString(), kindLetter(kind))
                                   : allocate(kind, std::nullopt, day);
        // Written before the next row is handled, because allocate must find this number in use.
        // is_pushed is cleared in the same statement, so no row gets a new number and keeps its
        // old mark.
        c.execute("UPDATE invoices SET order_number = ?, is_pushed = 0 WHERE id = ?",
                  {number, row.value(QStringLiteral("id")).integer()});
    }
    tx.commit();
    return int(rows.size());
}

QString OrderNumbers::numberOf(qint64 invoiceId) const
{
    // A number of blanks only counts as none; the row id is then shown in its place.
    const auto value = db_.connection().queryValue(
        "SELECT order_number FROM invoices WHERE id = ? AND TRIM(COALESCE(order_number, '')) != ''", {invoiceId});
    return value && !value->isNull() ? value->text() : QString::number(invoiceId);
}

OrderNumbers::Sequence OrderNumbers::sequence(OrderType kind, const std::optional<QString>& posSessionId,
                                              const QDate& day) const
{
    const LocalDay range = LocalDay::of(day);
    Sequence s;
    s.code = deviceCode();
    s.letter = kindLetter(kind);
    const QString type = orderTypeName(kind);
    const bool sale = kind == OrderType::posOrder;
    qint64 reserved = 0;
    // Open order events already hold sale numbers, so they are counted along with the invoices.
    // Other kinds have no such reservations.
    if (sale) {
        // kOwnNumber adds one more placeholder at the end of the statement, so the device code has
        // to be the last argument here and in the invoice counts below.
        reserved = count(db_,
                         std::string("SELECT COUNT(id) FROM order_events WHERE order_number IS NOT NULL "
                                     "AND is_completed = 0 AND created_at >= ? AND created_at < ?") + kOwnNumber,
                         {range.start, range.end, s.code});
    }
    // Within a session the sequence runs over that session's sales, whatever their date. Four
    // counted invoices and one reservation give 6.
    if (sale && posSessionId) {
        s.sessions = count(db_, "SELECT COUNT(id) FROM pos_sessions WHERE opened_at >= ? AND opened_at < ?",
                           {range.start, range.end});
        s.next = count(db_,
                       std::string("SELECT COUNT(id) FROM invoices WHERE pos_session_id = ? AND order_type = ? "
                                   "AND deleted_at IS NULL") + kOwnNumber,
                       {*posSessionId, type, s.code}) + reserved + 1;
        return s;
    }
    // Without a session the sequence runs per day and kind. The end of the day is excluded, so a
    // document at midnight belongs to one day only.
    s.next = count(db_,
                   std::string("SELECT COUNT(id) FROM invoices WHERE date >= ? AND date < ? AND order_type = ? "
                               "AND deleted_at IS NULL") + kOwnNumber,
                   {range.start, range.end, type, s.code}) + reserved + 1;
    return s;
}

QString OrderNumbers::peek(const std::optional<QString>& posSessionId, const QDate& day) const
{
    return peek(OrderType::posOrder, posSessionId, day);
}

QString OrderNumbers::peek(OrderType kind, const std::optional<QString>& posSessionId, const QDate& day) const
{
    return nextFree(kind, posSessionId, day);
}

QString OrderNumbers::allocate(const std::optional<QString>& posSessionId, const QDate& day) const
{
    return allocate(OrderType::posOrder, posSessionId, day);
}

QString OrderNumbers::allocate(OrderType kind, const std::optional<QString>& posSessionId, const QDate& day) const
{
    // The same search as peek, and nothing is written: two calls with no store between them return
    // the same number. Store the number before asking for the next.
    return nextFree(kind, posSessionId, day);
}

QString OrderNumbers::nextFree(OrderType kind, const std::optional<QString>& posSessionId, const QDate& day) const
{
    // The count only sets where the search starts. With 001 to 003 given and 003 deleted, two
    // remain and the search starts at 003; isTaken still finds that one, so 004 is returned.
    Sequence s = sequence(kind, posSessionId, day);
    // Counts alone repeat a number once a counted row goes (a scheduled order
    // completed under its own number, a deleted document): skip what is in use.
    QString number = format(s.sessions, s.next, s.code, s.letter);
    while (isTaken(number, kind, posSessionId, day)) number = format(s.sessions, ++s.next, s.code, s.letter);
    return number;
}

// Deleted documents keep their number in use, as deleted_at is not tested here. A sale in a
// session is checked against the whole session and the whole day, since a session may run past
// midnight.
bool OrderNumbers::isTaken(const QString& number, OrderType kind, const std::optional<QString>& posSessionId,
                           const QDate& day) const
{
    const LocalDay range = LocalDay::of(day);
    const bool sale = kind == OrderType::posOrder;
    // Whatever the document's kind: a scheduled sales order completed today
    // keeps the sale number its customer was given.
    const qint64 onDocument =
        sale && posSessionId
            ? count(db_,
                    "SELECT COUNT(*) FROM invoices WHERE order_number = ? AND "
                    "(pos_session_id = ? OR (date >= ? AND date < ?))",
                    {number, *posSessionId, range.start, range.end})
            : count(db_, "SELECT COUNT(*) FROM invoices WHERE order_number = ? AND date >= ? AND date < ?",
                    {number, range.start, range.end});
    if (onDocument > 0) return true;
    // Only sales can be held by an open order event, so for other kinds the invoices decide alone.
    if (!sale) return false;
    return count(db_,
                 "SELECT COUNT(*) FROM order_events WHERE order_number = ? AND is_completed = 0 AND "
                 "created_at >= ? AND created_at < ?",
                 {number, range.start, range.end}) > 0;
}

}  // namespace orvo
