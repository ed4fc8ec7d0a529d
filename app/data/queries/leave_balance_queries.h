// Leave balances: one row per employee and leave type, the pair being the
// table's key. The row's id is carried but is not the key here, while it is
// the key on the server; so the pair is what every writer matches on:
// - local edits keep the pair's id, and a new pair gets a fresh UUID made
//   here, never an id from the caller, so no two pairs share one;
// - the people sync keys leave balances by (employee_id, leave_type_id): its
//   pull upserts on the pair and takes the server's id (storePulled), its
//   push upserts on the pair on the server.
// Works on the connection of the given database's thread.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/data/tables/people_time_tables.h"

#include <QString>

#include <optional>

namespace orvo {

class LeaveBalanceQueries {
public:
    explicit LeaveBalanceQueries(db::AppDatabaseBase& db) : db_(db) {}

    // The live balance of the pair.
    [[nodiscard]] std::optional<db::LeaveBalance> balanceOf(const QString& employeeId,
                                                            const QString& leaveTypeId) const;
    // Writes the amounts and dates of `values` onto the pair's row (a deleted
    // one comes back), marked for push with updated_at now. Its id and
    // remote id are ignored. Answers the row's id.
    QString saveBalance(const db::LeaveBalance& values);
    // A row from the server onto the pair's row, taking the server's id,
    // update time and deletion; marked pushed, the local remote id kept.
    void storePulled(const db::LeaveBalance& row);

private:
    db::AppDatabaseBase& db_;
};

}  // namespace orvo
