/*
 * Runs the life of a cash drawer session: opening it, recording cash movements, closing it with
 * the counted and expected balances, and reporting its sales and returns. A session is open while
 * closed_at is NULL, and every write here checks that state. The checks that span two statements
 * hold the write lock from the start, while closing does its check inside the update itself. The
 * day counts use local calendar days.
 */
#include "app/data/queries/pos_session_queries.h"

#include "app/data/queries/local_day.h"
#include "base/sqlite/transaction.h"
#include "app/models/business_rule_error.h"
#include "app/data/tables/sales_tables.h"

#include <QUuid>

namespace orvo {

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A deleted document no longer moved money through the drawer.
constexpr const char* kSalesWhere = "WHERE pos_session_id = ? AND order_type = 'posOrder' AND deleted_at IS NULL";
// The totals and counts further down spell out the same conditions in their own SQL; a change here
// must be made there too, or the lists and the figures will disagree.
constexpr const char* kReturnsWhere =
    "WHERE pos_session_id = ? AND order_type IN ('salesReturn', 'creditNote') AND deleted_at IS NULL";

const QString kPosSessionAlreadyClosed = QStringLiteral("This POS session is already closed");

}  // namespace

QString PosSessionQueries::openPosSession(const std::optional<QString>& userId, double openingBalance)
{
    // Immediate mode takes SQLite's write lock before the check. Otherwise two connections could
    // both find no open session and both go on to insert one.
    sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
    // A missing user id and an empty one mean the same here: together they form one unnamed user,
    // who can also have just one open session.
    const bool named = userId && !userId->isEmpty();
    const auto open = named ? db_.posSessions().selectOne(
                                  QStringLiteral("WHERE closed_at IS NULL AND user_id = ? LIMIT 1"), {*userId})
                            : db_.posSessions().selectOne(QStringLiteral(
                                  "WHERE closed_at IS NULL AND (user_id IS NULL OR user_id = '') LIMIT 1"));
    if (open) throw BusinessRuleError(QStringLiteral("A POS session is already open for this user"));
    const QString id = newId();
    auto row = db::PosSessionsCompanion::insert(id, sql::DateTime::currentDateTime());
    row.userId = userId;
    row.openingBalance = openingBalance;
    db_.posSessions().insert(row);
    tx.commit();
    return id;
}

QString PosSessionQueries::addPosSessionMovement(const QString& sessionId, const QString& type,
                                                 const std::optional<QString>& reason, double amount)
{
    // Holding the write lock from here on keeps another connection from closing the session
    // between the check and the insert.
    sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
    // Cash moved after the close would be missing from the stored balances.
    if (!isOpen(sessionId)) throw BusinessRuleError(kPosSessionAlreadyClosed);
    const QString id = newId();
    auto row = db::PosSessionMovementsCompanion::insert(id, sessionId, type, amount);
    row.reason = reason;
    db_.posSessionMovements().insert(row);
    tx.commit();
    return id;
}

void PosSessionQueries::closePosSession(const QString& sessionId, const std::optional<QString>& notes,
                                        double actualClosingBalance, double expectedClosingBalance)
{
    // Only the columns set below are meant to change; user, opening time and opening balance stay
    // as opened. Both balances come from the caller and are not recomputed here.
    db::PosSessionsCompanion change;
    change.id = sessionId;
    change.closedAt = std::optional<sql::DateTime>(sql::DateTime::currentDateTime());
    change.actualClosingBalance = std::optional<double>(actualClosingBalance);
    change.expectedClosingBalance = std::optional<double>(expectedClosingBalance);
    change.notes = notes;
    // A second close (another window) must not overwrite the first count.
    if (db_.posSessions().update(change, QStringLiteral("id = ? AND closed_at IS NULL"), {sessionId}) == 0) {
        throw BusinessRuleError(kPosSessionAlreadyClosed);
    }
}

bool PosSessionQueries::isOpen(const QString& sessionId) const
{
    // An unknown id gives a count of 0, so a session that does not exist is reported as not open.
    return count("SELECT COUNT(id) FROM pos_sessions WHERE id = ? AND closed_at IS NULL", {sessionId}) > 0;
}

std::optional<db::PosSession> PosSessionQueries::getOpenPosSessionForUser(const std::optional<QString>& userId) const
{
    if (userId && !userId->isEmpty()) {
        return db_.posSessions().selectOne(QStringLiteral("WHERE closed_at IS NULL AND user_id = ?"), {*userId});
    }
    return db_.posSessions().selectOne(QStringLiteral("WHERE closed_at IS NULL"));
}

std::vector<db::PosSession> PosSessionQueries::getAllPosSessions() const
{
    return db_.posSessions().select(QStringLiteral("ORDER BY opened_at DESC"));
}

std::vector<db::PosSessionMovement> PosSessionQueries::getPosSessionMovements(const QString& sessionId) const
{
    return db_.posSessionMovements().select(QStringLiteral("WHERE pos_session_id = ?"), {sessionId});
}

std::vector<db::Invoice> PosSessionQueries::getInvoicesForPosSession(const QString& sessionId) const
{
    return db_.invoices().select(QString::fromLatin1(kSalesWhere), {sessionId});
}

std::vector<db::Invoice> PosSessionQueries::getReturnsForPosSession(const QString& sessionId) const
{
    return db_.invoices().select(QString::fromLatin1(kReturnsWhere), {sessionId});
}

double PosSessionQueries::getSessionSalesTotal(const QString& sessionId) const
{
    // SUM over no rows is NULL in SQL; COALESCE makes a session without sales total 0.0.
    return sum("SELECT COALESCE(SUM(total), 0.0) FROM invoices WHERE pos_session_id = ? AND order_type = 'posOrder' "
               "AND deleted_at IS NULL",
               {sessionId});
}

qint64 PosSessionQueries::getSessionOrderCount(const QString& sessionId) const
{
    return count("SELECT COUNT(id) FROM invoices WHERE pos_session_id = ? AND order_type = 'posOrder' "
                 "AND deleted_at IS NULL",
                 {sessionId});
}

double PosSessionQueries::getSessionReturnsTotal(const QString& sessionId) const
{
    // Adds the stored totals as they are, without turning the sign; netting them against sales is
    // left to the caller.
    return sum("SELECT COALESCE(SUM(total), 0.0) FROM invoices WHERE pos_session_id = ? "
               "AND order_type IN ('salesReturn', 'creditNote') AND deleted_at IS NULL",
               {sessionId});
}

qint64 PosSessionQueries::getSessionReturnsCount(const QString& sessionId) const
{
    return count("SELECT COUNT(id) FROM invoices WHERE pos_session_id = ? "
                 "AND order_type IN ('salesReturn', 'creditNote') AND deleted_at IS NULL",
                 {sessionId});
}

qint64 PosSessionQueries::getSessionsOpenedOn(const QDate& day) const
{
    const LocalDay range = LocalDay::of(day);
    // The end is exclusive, so a session opened exactly at the next day's start counts for that
    // day and not for both.
    return count("SELECT COUNT(id) FROM pos_sessions WHERE opened_at >= ? AND opened_at < ?",
                 {range.start, range.end});
}

qint64 PosSessionQueries::getPosOrdersOn(const QDate& day) const
{
    const LocalDay range = LocalDay::of(day);
    // There is no deleted_at test, unlike in the session figures, so a soft-deleted order still
    // counts for its day.
    return count("SELECT COUNT(id) FROM invoices WHERE date >= ? AND date < ? AND order_type = 'posOrder'",
                 {range.start, range.end});
}

qint64 PosSessionQueries::getPendingScheduledOrdersWithReservedNumberOn(const QDate& day) const
{
    const LocalDay range = LocalDay::of(day);
    // The day is that of created_at, when the event was entered, not the day it is scheduled for.
    return count("SELECT COUNT(id) FROM order_events WHERE order_number IS NOT NULL AND is_completed = 0 "
                 "AND created_at >= ? AND created_at < ?",
                 {range.start, range.end});
}

qint64 PosSessionQueries::count(const char* sql, const sql::Args& args) const
{
    const auto value = db_.connection().queryValue(sql, args);
    // No row and a NULL value both answer 0, so callers need no check of their own.
    return value && !value->isNull() ? value->integer() : 0;
}

double PosSessionQueries::sum(const char* sql, const sql::Args& args) const
{
    const auto value = db_.connection().queryValue(sql, args);
    if (!value || value->isNull()) return 0.0;
    // SQLite's SUM yields an integer when all its inputs are integers: stored totals 5 and 7 give
    // integer 12, which is converted to 12.0 here instead of being read as a real.
    return value->type() == sql::SqlValue::Type::integer ? double(value->integer()) : value->real();
}

}  // namespace orvo
