/*
 * Scores expenses against the query and turns the best into search results. A reader supplies the
 * expenses for each query, by default from the expenses table with amounts converted under the
 * context's money settings. findExpenses then passes them to bestResults with one callback for the
 * score and one for the result. Nothing is kept between queries except the reader itself.
 */
#include "app/features/assistant/services/expense_searchable.h"

#include "app/data/app_database.h"
#include "app/features/assistant/services/assistant_texts.h"
#include "app/features/assistant/services/search_adapter_support.h"
#include "app/features/expenses/services/expense_dao.h"
#include "app/features/expenses/services/expense_service.h"
#include "app/services/money/currency_service.h"

#include <QStringList>

namespace orvo {

namespace {

std::vector<Expense> readExpenses(const SearchContext& context)
{
    std::vector<Expense> expenses;
    for (const db::Expense& row : ExpenseDao(*context.db).getAllExpenses()) {
        expenses.push_back(ExpenseService::convertDbExpenseToExpense(row, context.money));
    }
    return expenses;
}

// Always the English form, so a date is matched by its English words even when the result shows it
// in Arabic.
QString dateText(const Expense& expense)
{
    return assistant::dayText(sql::DateTime::fromQDateTime(expense.dateTime));
}

// Title counts in full, description by 0.6, category by 0.5 and notes by 0.3; amount and date add
// a flat bonus each. The sum is the rank, so a match in several fields outweighs one in a single
// minor field.
double expenseScore(const Expense& expense, const QString& q, bool mayBeInDay)
{
    double score = SearchEngine::matchScoreOfLower(q, expense.title);
    score += 0.6 * SearchEngine::matchScoreOfLower(q, expense.description);
    score += 0.5 * SearchEngine::matchScoreOfLower(q, expense.category);
    if (assistant::hasText(expense.notes)) score += 0.3 * SearchEngine::matchScoreOfLower(q, *expense.notes);
    // Compared with two decimals and no thousands separators: "12.5" is found in "112.50" and adds
    // 0.4, while "1,250" does not match 1250.00.
    if (QString::number(expense.amount, 'f', 2).contains(q)) score += 0.4;
    if (mayBeInDay && dateText(expense).toLower().contains(q)) score += 0.3;
    return score;
}

SearchResult expenseResult(const Expense& expense, double score, const QString& mainCurrency, bool arabic)
{
    // The amount comes first and is always present, so the preview is never empty; the description
    // follows only when there is one, cut after 40 characters.
    QStringList preview{assistant::pick(arabic, "Amount: ", "المبلغ: ") +
                        assistant::isolated(CurrencyService::formatCurrency(mainCurrency, expense.amount), arabic)};
    if (!expense.description.isEmpty()) {
        preview << (expense.description.size() > 40 ? expense.description.left(40) + QStringLiteral("...")
                                                    : expense.description);
    }
    SearchResult result;
    result.id = expense.id;
    result.entityType = QStringLiteral("expense");
    result.title = expense.title;
    result.subtitle = QStringList{expense.category,
                                  assistant::shownDay(sql::DateTime::fromQDateTime(expense.dateTime), arabic)}
                          .join(QStringLiteral(" \u2022 "));
    result.preview = preview.join(QStringLiteral(" | "));
    result.score = score;
    result.icon = QStringLiteral("money_off");
    result.actions = {{"open", "Open", "open_in_new", true}, {"edit", "Edit", "edit", false}};
    return result;
}

std::vector<SearchResult> findExpenses(std::vector<Expense> expenses, const QString& q, const SearchContext& context)
{
    // Decided once for the query, so that when it cannot occur in a date the day text is not
    // formatted for each expense.
    const bool mayBeInDay = assistant::mayBeInDayText(q);
    return assistant::bestResults(
        std::move(expenses), [&](const Expense& expense) { return expenseScore(expense, q, mayBeInDay); },
        [&](const Expense& expense, double score) {
            return expenseResult(expense, score, context.money.mainCurrency, context.arabic);
        });
}

}  // namespace

ExpenseSearchable::ExpenseSearchable(Reader reader)
    : KindSearchable({QStringLiteral("expense"), QStringLiteral("Expenses"), QStringLiteral("money_off"), 50, false,
                      &SearchContext::expensesEnabled},
                     [read = reader ? std::move(reader) : Reader(&readExpenses)](const QString& q,
                                                                                 const SearchContext& context) {
                         // The chosen reader lives inside this closure and runs again for every
                         // query. An empty std::function tests as false, which is how a call
                         // without an argument ends up with readExpenses; calling the empty one
                         // would throw.
                         return findExpenses(read(context), q, context);
                     })
{
}

}  // namespace orvo
