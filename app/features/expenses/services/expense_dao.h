// The local `expenses` table: reads of the active and the deleted rows, the
// insert, the update and the soft delete and restore, each one statement.
// Amounts are stored in US dollars and handed out as stored; turning them
// into the main currency is ExpenseService's business. Bound to one database
// object and used on its thread.
#pragma once

#include "app/data/tables/planning_tables.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class ExpenseDao {
public:
    explicit ExpenseDao(AppDatabase& db) : db_(db) {}

    // Every row without a deletion mark, in the table's own order.
    [[nodiscard]] std::vector<db::Expense> getAllExpenses() const;
    // Every row with a deletion mark, in the table's own order.
    [[nodiscard]] std::vector<db::Expense> getDeletedExpenses() const;
    // The sum in US dollars of the active expenses dated within
    // [fromSecs, toSecs] (Unix seconds, both ends taken; none: no bound).
    // Throws on a failed read.
    [[nodiscard]] double totalAmountUsd(std::optional<qint64> fromSecs, std::optional<qint64> toSecs) const;

    // A plain insert (an id already stored fails with the constraint error); the row id.
    qint64 addExpense(const db::ExpensesCompanion& row);
    // The present columns of the row whose id the companion carries; rows changed.
    int updateExpense(const db::ExpensesCompanion& row);
    // Marks the row deleted now and not pushed. updated_at moves too, so a
    // merge by time stamp sees the deletion as the newer change. Rows changed.
    int deleteExpense(const QString& id);
    // Clears the deletion mark; updated_at now, not pushed. Rows changed.
    int restoreExpense(const QString& id);

private:
    AppDatabase& db_;
};

}  // namespace orvo
