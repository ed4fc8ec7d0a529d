// Every read and write of expenses by the screens. Amounts are stored in US
// dollars and handed out in the main currency at the exchange rate in force at
// the moment of the read or write; no rate is kept with an expense, so a row
// reads differently after the rate changes. Each write marks the row for sync,
// then asks for the expense sync; a failed write asks nothing.
//
// Stateless; reaches the signed-in user's file afresh at every call. The
// synchronous operations run on the UI thread; loadLists() reads on a worker
// with its own connection.
#pragma once

#include "app/features/expenses/services/expense.h"

#include <QFuture>

#include <stdexcept>
#include <vector>

namespace orvo {

class AppDatabase;

namespace db {
struct Expense;
struct ExpensesCompanion;
}  // namespace db
struct MoneySettings;

// An empty id where a stored expense is meant: "Invalid expense ID: " + id.
class InvalidExpenseIdError : public std::invalid_argument {
public:
    explicit InvalidExpenseIdError(const QString& id);
};

struct ExpenseLists {
    std::vector<Expense> active;
    std::vector<Expense> deleted;
};

class ExpenseService {
public:
    ExpenseService() = delete;

    [[nodiscard]] static std::vector<Expense> getAllExpenses(AppDatabase& db);
    [[nodiscard]] static std::vector<Expense> getDeletedExpenses(AppDatabase& db);
    // Both lists read on a worker with its own connection, converted at the
    // rate in force when this is called. The future fails with the read's error.
    [[nodiscard]] static QFuture<ExpenseLists> loadLists();

    // Inserts the expense (a new version-4 id when its id is empty); the id stored.
    static QString addExpense(AppDatabase& db, const Expense& expense);
    // Rewrites every data column of the row with the expense's id.
    static void updateExpense(AppDatabase& db, const Expense& expense);
    static void deleteExpenseById(AppDatabase& db, const QString& id);
    static void deleteExpense(AppDatabase& db, const QString& id);
    static void restoreExpenseById(AppDatabase& db, const QString& id);
    static void restoreExpense(AppDatabase& db, const QString& id);

    // Row to record at the given money settings.
    [[nodiscard]] static Expense convertDbExpenseToExpense(const db::Expense& row, const MoneySettings& money);
    // Record to the insert-and-update value: amount in US dollars, updated_at
    // now, not pushed; remote_id and deleted_at absent. Throws BusinessRuleError
    // when the amount cannot be brought to US dollars (no usable rate).
    [[nodiscard]] static db::ExpensesCompanion convertExpenseToDbExpense(const Expense& expense,
                                                                        const MoneySettings& money);

private:
};

}  // namespace orvo
