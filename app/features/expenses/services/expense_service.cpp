/*
 * Converts stored dollar rows to main-currency records and back, and checks ids and amounts before
 * a write reaches ExpenseDao. Reads pass each row through convertDbExpenseToExpense; adding and
 * updating go through convertExpenseToDbExpense, which throws before any statement runs. Each
 * public read, add or update takes the current MoneySettings once and hands them down, so one call
 * works at one rate.
 */
#include "app/features/expenses/services/expense_service.h"

#include "app/core/app_logger.h"
#include "app/core/service_locator.h"
#include "app/data/app_database.h"
#include "app/features/expenses/services/expense_dao.h"
#include "app/models/business_rule_error.h"
#include "app/models/money_settings.h"
#include "app/services/sync/auto_sync_service.h"
#include "base/workers/worker_pool.h"

#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace orvo {

namespace {

// In US dollars the exchange rate is left out of both conversions, so it may be unset.
bool isUsd(const MoneySettings& money)
{
    return money.mainCurrency == QLatin1String("USD");
}

// Stops just the empty id. An id that matches no row gets through, and the write then changes 0
// rows.
void requireId(const QString& id)
{
    if (id.isEmpty()) throw InvalidExpenseIdError(id);
}

std::vector<Expense> convertAll(const std::vector<db::Expense>& rows, const MoneySettings& money)
{
    std::vector<Expense> out;
    out.reserve(rows.size());
    for (const db::Expense& row : rows) out.push_back(ExpenseService::convertDbExpenseToExpense(row, money));
    return out;
}

}  // namespace

InvalidExpenseIdError::InvalidExpenseIdError(const QString& id)
    : std::invalid_argument(("Invalid expense ID: " + id).toStdString())
{
}

Expense ExpenseService::convertDbExpenseToExpense(const db::Expense& row, const MoneySettings& money)
{
    Expense e;
    e.id = row.id;
    e.title = row.title;
    e.description = row.description;
    // Rounded once, here where the main-currency figure is made, so each card,
    // group total and report adds the amounts as they are shown.
    e.amount = money.round(isUsd(money) ? row.amount : row.amount * money.exchangeRate);
    e.category = row.category;
    e.dateTime = row.expenseDateTime.toLocal().toQDateTime();
    // Keeps the low 32 bits of the stored integer as ARGB, the reverse of the widening in
    // convertExpenseToDbExpense.
    e.color = QRgb(quint32(row.color));
    e.notes = row.notes;
    return e;
}

db::ExpensesCompanion ExpenseService::convertExpenseToDbExpense(const Expense& expense, const MoneySettings& money)
{
    // A rate of 0 (or an unset one) would store infinity or NaN, which no later
    // read or sync can undo: the write is refused instead.
    if (!isUsd(money) && !(money.exchangeRate > 0 && std::isfinite(money.exchangeRate))) {
        // NaN fails the comparison with 0 and infinity fails isfinite, so both end here together
        // with zero and negative rates.
        throw BusinessRuleError(QStringLiteral("Set an exchange rate above 0 for %1 before recording expenses")
                                    .arg(money.mainCurrency));
    }
    // A typed amount is kept as the currency shows it (no fraction of its
    // smallest step that no card or total could show).
    const double shown = money.round(expense.amount);
    // In a currency with two decimals 0.004 rounds to 0 and is refused, while an amount entered as
    // exactly 0 passes this test.
    if (expense.amount > 0 && !(shown > 0)) {
        throw BusinessRuleError(QStringLiteral("The amount is below the smallest amount %1 can show")
                                    .arg(money.mainCurrency));
    }
    // Dividing the rounded figure lets a read at the same rate return it: at a rate of 50, 125 is
    // stored as 2.5 and read as 125 again.
    const double usd = isUsd(money) ? shown : shown / money.exchangeRate;
    // Catches a NaN or infinite amount, and a quotient that overflows because the rate is tiny.
    if (!std::isfinite(usd)) throw BusinessRuleError(QStringLiteral("The expense amount is not a valid number"));
    const QString id = expense.id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : expense.id;
    auto row = db::ExpensesCompanion::insert(id, expense.title, expense.description, usd, expense.category,
                                             sql::DateTime::fromQDateTime(expense.dateTime.toLocalTime()),
                                             qint64(quint32(expense.color)));
    row.notes = expense.notes;
    row.updatedAt = sql::DateTime::currentDateTime();
    row.isPushed = false;
    return row;
}

std::vector<Expense> ExpenseService::getAllExpenses(AppDatabase& db)
{
    return convertAll(ExpenseDao(db).getAllExpenses(), MoneySettings::current());
}

std::vector<Expense> ExpenseService::getDeletedExpenses(AppDatabase& db)
{
    return convertAll(ExpenseDao(db).getDeletedExpenses(), MoneySettings::current());
}

QFuture<ExpenseLists> ExpenseService::loadLists()
{
    // Copied into the job by value, so a settings change while it runs cannot give the two lists
    // different rates.
    const MoneySettings money = MoneySettings::current();
    // Resolved here, on the UI thread: without a session the future fails at once.
    std::shared_ptr<AppDatabase> db;
    try {
        db = AppDatabase::openForWorker();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<ExpenseLists>(std::current_exception());
    }
    // The captured shared_ptr keeps the database object alive until the job ends, even if the
    // caller drops the future. An exception thrown by a read is carried to the caller in the
    // future.
    return QtConcurrent::run(orvo::workerPool(), [db, money] {
        ExpenseDao dao(*db);
        ExpenseLists lists{convertAll(dao.getAllExpenses(), money), convertAll(dao.getDeletedExpenses(), money)};
        return lists;
    });
}

QString ExpenseService::addExpense(AppDatabase& db, const Expense& expense)
{
    // The id is settled before the conversion, which would otherwise make one up that the caller
    // never gets to see.
    const Expense stored =
        expense.id.isEmpty() ? expense.copyWith(QUuid::createUuid().toString(QUuid::WithoutBraces)) : expense;
    (void)ExpenseDao(db).addExpense(convertExpenseToDbExpense(stored, MoneySettings::current()));
    return stored.id;
}

void ExpenseService::updateExpense(AppDatabase& db, const Expense& expense)
{
    // Has to come before the conversion: that would replace an empty id with a new one, and the
    // update would then look for a row that does not exist.
    requireId(expense.id);
    (void)ExpenseDao(db)
        .updateExpense(convertExpenseToDbExpense(expense, MoneySettings::current()));
}

void ExpenseService::deleteExpenseById(AppDatabase& db, const QString& id)
{
    // The check is what sets this apart from deleteExpense, which passes the id on as it is.
    requireId(id);
    deleteExpense(db, id);
}

void ExpenseService::deleteExpense(AppDatabase& db, const QString& id)
{
    (void)ExpenseDao(db).deleteExpense(id);
}

void ExpenseService::restoreExpenseById(AppDatabase& db, const QString& id)
{
    // Same split as for deleting: the id is checked here and not in restoreExpense.
    requireId(id);
    restoreExpense(db, id);
}

void ExpenseService::restoreExpense(AppDatabase& db, const QString& id)
{
    (void)ExpenseDao(db).restoreExpense(id);
}

}  // namespace orvo
