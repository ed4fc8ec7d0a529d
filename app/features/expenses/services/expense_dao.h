// Reads of the local `expenses` table. Amounts are stored in US dollars and
// handed out as stored; turning them into the main currency is the caller's
// business. Bound to one database object and used on its thread.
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
    // The sum in US dollars of the active expenses dated within
    // [fromSecs, toSecs] (Unix seconds, both ends taken; none: no bound).
    // Throws on a failed read.
    [[nodiscard]] double totalAmountUsd(std::optional<qint64> fromSecs, std::optional<qint64> toSecs) const;

private:
    AppDatabase& db_;
};

}  // namespace orvo
