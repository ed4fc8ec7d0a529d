/*
 * Keeps one balance row per employee and leave type through a single upsert statement. Local saves
 * and rows pulled from the server share that statement and its argument builder, and differ in who
 * supplies the id, the times and the pushed flag.
 */
#include "app/data/queries/leave_balance_queries.h"

#include "base/sqlite/transaction.h"
#include "app/data/tables/people_time_tables.h"

#include <QUuid>

namespace orvo {

namespace {

// The update part leaves out id, so an existing row keeps its own. It must also stay the last
// clause, because storePulled appends one more assignment to this text.
constexpr const char* kInsert =
    "INSERT INTO leave_balances (id, employee_id, leave_type_id, balance, accrued, used, last_accrual_date, "
    "period_start_date, period_end_date, updated_at, deleted_at, is_pushed) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT (employee_id, leave_type_id) DO UPDATE SET balance = excluded.balance, "
    "accrued = excluded.accrued, used = excluded.used, last_accrual_date = excluded.last_accrual_date, "
    "period_start_date = excluded.period_start_date, period_end_date = excluded.period_end_date, "
    "updated_at = excluded.updated_at, deleted_at = excluded.deleted_at, is_pushed = excluded.is_pushed";

// The order here must match the column list of kInsert, since the placeholders are bound by
// position.
sql::Args valuesOf(const QString& id, const db::LeaveBalance& r, const sql::DateTime& updatedAt,
                   const std::optional<sql::DateTime>& deletedAt, bool pushed)
{
    return {id,
            r.employeeId,
            r.leaveTypeId,
            r.balance,
            r.accrued,
            r.used,
            r.lastAccrualDate,
            r.periodStartDate,
            r.periodEndDate,
            updatedAt,
            deletedAt,
            pushed};
}

}  // namespace

std::optional<db::LeaveBalance> LeaveBalanceQueries::balanceOf(const QString& employeeId,
                                                               const QString& leaveTypeId) const
{
    auto row = db_.leaveBalances().findByKey(employeeId, leaveTypeId);
    // The key lookup also finds soft-deleted rows, which count as no balance here.
    if (row && row->deletedAt) return std::nullopt;
    return row;
}

QString LeaveBalanceQueries::saveBalance(const db::LeaveBalance& values)
{
    sql::Transaction tx(db_.connection());
    // On a conflict the pair's row keeps its own id.
    db_.connection().execute(kInsert, valuesOf(QUuid::createUuid().toString(QUuid::WithoutBraces), values,
                                               sql::DateTime::currentDateTime(), std::nullopt, false));
    // The new UUID is stored only if the pair had no row, so the id is read back. The row exists
    // at this point, as the statement above inserted or updated it.
    const QString id = db_.leaveBalances().findByKey(values.employeeId, values.leaveTypeId)->id;
    tx.commit();
    return id;
}

void LeaveBalanceQueries::storePulled(const db::LeaveBalance& row)
{
    db_.connection().execute(std::string(kInsert).append(", id = excluded.id"),
                             valuesOf(row.id, row, row.updatedAt, row.deletedAt, true));
}

}  // namespace orvo
