// The expenses page's work on 10,000 expenses in memory, each against a plain
// loop over the same list: a search keystroke (search, group, sort, the
// list's layout and paint), a grouping change (the same through a category,
// date or month grouping), and a reports redraw (filter and grouped totals,
// then the view's paint). The aim is under 16 ms each.
#include "app/features/expenses/models/expenses_proxy.h"
#include "app/features/expenses/services/expense_report.h"
#include "app/features/expenses/widgets/expense_reports_view.h"
#include "app/features/expenses/widgets/expenses_list_view.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace orvo;

namespace {

constexpr int kExpenses = 10'000;

// The fixed seed gives the same list on each run, so timings of different runs compare. The bounds
// 10 and 12 below are the lengths of the two word arrays and must change with them.
std::vector<Expense> makeExpenses()
{
    const char* categories[] = {"Food & Dining", "Transportation", "Utilities", "Rent", "food", "Shopping",
                                "Healthcare", "Office supplies", "Education", "Other", "Marketing", "Travel"};
    const char* words[] = {"lunch", "taxi", "paper", "invoice", "fuel", "coffee", "repair", "licence", "ads", "hotel"};
    QRandomGenerator random(47);
    std::vector<Expense> out;
    out.reserve(kExpenses);
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    for (int i = 0; i < kExpenses; ++i) {
        Expense e;
        e.id = QStringLiteral("id-%1").arg(i);
        e.title = QStringLiteral("%1 %2").arg(QLatin1String(words[random.bounded(10)])).arg(i);
        e.description = QStringLiteral("Paid for %1").arg(QLatin1String(words[random.bounded(10)]));
        e.category = QString::fromLatin1(categories[random.bounded(12)]);
        // Amounts run from 1.00 to 500.99, as bounded(50000) stops at 49,999.
        e.amount = 1 + random.bounded(50000) / 100.0;
        // Whole hours over two years of 365 days: the largest offset, 17,519 hours, lands on 31
        // December 2025 at 07:00. That is before the noon of the same day which the reports
        // benchmark uses as its present, so no expense lies in its future.
        e.dateTime = start.addSecs(qint64(random.bounded(2 * 365 * 24)) * 3600);
        e.color = 0xFF64B5F6;
        out.push_back(e);
    }
    return out;
}

// Made at the first call and kept, so the views and the plain loops work on the very same list.
const std::vector<Expense>& expenses()
{
    static const std::vector<Expense> list = makeExpenses();
    return list;
}

// The view holds a pointer to the proxy, so the proxy is declared first: it is built before the
// view and destroyed after it.
struct ListFixture {
    ExpensesProxy proxy;
    ExpensesListView view{&proxy};
    ListFixture()
    {
        proxy.setLists(expenses(), {});
        view.resize(1100, 700);
        view.show();
        // Lets the events of the first showing run here, before a benchmark's clock starts.
        QCoreApplication::processEvents();
    }
    // Forces what the event loop would otherwise do later: the layout is computed now, then the
    // viewport, where an item view draws its rows, is painted before the call returns. Layout
    // comes first so the paint uses the new rows.
    void frame()
    {
        view.doItemsLayout();
        view.viewport()->repaint();
    }
};

void BM_SearchKeystroke(benchmark::State& state)
{
    ListFixture f;
    f.proxy.setGrouping(ExpenseGroupingType::category);
    // Typing and deleting one letter at a time: "t", "ta", "tax", "ta" and back to "t". Each query
    // differs from the one before, so no step repeats the last search.
    const QString queries[] = {QStringLiteral("t"), QStringLiteral("ta"), QStringLiteral("tax"), QStringLiteral("ta")};
    int i = 0;
    for (auto _ : state) {
        f.proxy.setSearchQuery(queries[i++ % 4]);
        // Back to the first page after each query, so every frame shows the same page limit.
        f.proxy.setVisibleCount(ExpensesProxy::kFirstPage);
        f.frame();
    }
}

// Only counts matches in three fields, with no grouping, sorting or painting, so it is a floor for
// the keystroke above.
void BM_SearchPlainLoop(benchmark::State& state)
{
    const QString queries[] = {QStringLiteral("t"), QStringLiteral("ta"), QStringLiteral("tax"), QStringLiteral("ta")};
    int i = 0;
    for (auto _ : state) {
        const QString q = queries[i++ % 4];
        int hits = 0;
        for (const Expense& e : expenses())
            if (e.title.contains(q, Qt::CaseInsensitive) || e.description.contains(q, Qt::CaseInsensitive) ||
                e.category.contains(q, Qt::CaseInsensitive))
                ++hits;
        benchmark::DoNotOptimize(hits);
    }
}

void BM_GroupingChange(benchmark::State& state)
{
    ListFixture f;
    const ExpenseGroupingType groupings[] = {ExpenseGroupingType::category, ExpenseGroupingType::date,
                                             ExpenseGroupingType::month, ExpenseGroupingType::none};
    int i = 0;
    for (auto _ : state) {
        f.proxy.setGrouping(groupings[i++ % 4]);
        f.proxy.setVisibleCount(ExpensesProxy::kFirstPage);
        f.frame();
    }
}

void BM_GroupingPlainLoop(benchmark::State& state)
{
    for (auto _ : state) {
        QHash<QString, std::vector<int>> groups;
        // Stores indexes, not expenses, and groups by the exact text: "food" and "Food & Dining"
        // stay two groups.
        for (int i = 0; i < kExpenses; ++i) groups[expenses()[std::size_t(i)].category].push_back(i);
        benchmark::DoNotOptimize(groups.size());
    }
}

void BM_ReportsRedraw(benchmark::State& state)
{
    // The view takes its present time from this function; a fixed one keeps the result independent
    // of the day the benchmark runs.
    ExpenseReportsView view(true, [] { return QDateTime(QDate(2025, 12, 31), QTime(12, 0)); });
    view.setExpenses(expenses());
    view.resize(1100, 900);
    view.show();
    view.periodBox()->setCurrentIndex(4);  // all time: every expense counts
    view.groupByBox()->setCurrentIndex(int(state.range(0)));
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        // The text goes through 0 to 4 and never repeats the previous one; setting the same text
        // again would not make a line edit signal a change.
        view.minField()->setText(QString::number(i++ % 5));  // one keystroke, one redraw
        view.repaint();
    }
}

// Totals by category only, with no filter, so it stands closest to the redraw with argument 0.
void BM_ReportsPlainLoop(benchmark::State& state)
{
    for (auto _ : state) {
        QHash<QString, double> totals;
        double sum = 0;
        for (const Expense& e : expenses()) {
            totals[e.category] += e.amount;
            sum += e.amount;
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupingChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupingPlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportsRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);  // by category, by date
BENCHMARK(BM_ReportsPlainLoop)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
