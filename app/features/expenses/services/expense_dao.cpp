/*
 * Runs the statements on the expenses table, mostly through the table wrapper of the database
 * object, with one hand-written sum. Deleting removes no row: it fills deleted_at, and the two
 * list reads and the sum go by whether that column is null.
 */
#include "app/features/expenses/services/expense_dao.h"

#include "app/data/app_database.h"

namespace orvo {

std::vector<db::Expense> ExpenseDao::getAllExpenses() const
{
    return db_.expenses().select(QStringLiteral("WHERE deleted_at IS NULL"));
}

std::vector<db::Expense> ExpenseDao::getDeletedExpenses() const
{
    return db_.expenses().select(QStringLiteral("WHERE deleted_at IS NOT NULL"));
}

double ExpenseDao::totalAmountUsd(std::optional<qint64> fromSecs, std::optional<qint64> toSecs) const
{
    // TOTAL gives 0.0 over no rows where SUM would give NULL. The numbered parameters let each
    // bound be bound once though it is used twice; a null bound makes its condition true.
    auto st = db_.connection().prepare(
        "SELECT TOTAL(amount) FROM expenses WHERE deleted_at IS NULL"
        " AND (?1 IS NULL OR expense_date_time >= ?1) AND (?2 IS NULL OR expense_date_time <= ?2)");
    st->bind(1, fromSecs);
    st->bind(2, toSecs);
    st->step();
    return st->columnDouble(0);
}

qint64 ExpenseDao::addExpense(const db::ExpensesCompanion& row)
{
    return db_.expenses().insert(row);
}

int ExpenseDao::updateExpense(const db::ExpensesCompanion& row)
{
    return db_.expenses().updateByKey(row);
}

int ExpenseDao::deleteExpense(const QString& id)
{
    // One clock reading serves both columns, so the two stamps are equal.
    const auto now = sql::DateTime::currentDateTime();
    db::ExpensesCompanion change;
    change.deletedAt = std::optional<sql::DateTime>(now);
    change.updatedAt = now;
    change.isPushed = false;
    return db_.expenses().update(change, QStringLiteral("id = ?"), {id});
}

int ExpenseDao::restoreExpense(const QString& id)
{
    db::ExpensesCompanion change;
    // Assigning an empty optional writes NULL; a field left unassigned would leave the mark
    // standing.
    change.deletedAt = std::optional<sql::DateTime>();
    change.updatedAt = sql::DateTime::currentDateTime();
    change.isPushed = false;
    return db_.expenses().update(change, QStringLiteral("id = ?"), {id});
}

}  // namespace orvo
