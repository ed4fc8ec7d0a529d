// The reports screen offscreen on a business file of 5,000 orders, grouped by
// order so the distribution has 5,000 entries: the load from choosing the
// grouping to the tabs (with the longest UI-thread stall while the workers
// read, "ui_stall_ms"), a tab switch until the new tab painted (once the
// tabs not on show were made in the idle turns after the load), one wheel
// notch over the distribution until it painted (50 more entries join near
// the end), and opening an order's drill-down by products until the section
// painted, first asked of the worker and then from what was kept. Frame
// times as median, p95 and slowest; the aim is none over 16 ms and no stall
// over 50 ms.
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "base/sqlite/transaction.h"
#include "app/features/reports/widgets/report_filter_menu.h"
#include "app/features/reports/widgets/sales_report_page.h"
#include "app/l10n/app_localizations.h"
#include "app/services/money/currency_service.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <memory>
#include <vector>

using namespace orvo;

namespace {

constexpr int kReportOrders = 5'000;
constexpr int kReportProducts = 400;
constexpr int kReportLinesPerOrder = 3;
constexpr int kReportScrollFrames = 400;
constexpr int kReportDrillDowns = 40;

// The signed-in user's file, written once for the whole run; the orders
// spread over the 200 days before today.
struct ReportsBenchFile {
    QTemporaryDir dir;

    ReportsBenchFile()
    {
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        UserSession::begin(QStringLiteral("bench"));
        AppDatabase::reinitializeForUser(QStringLiteral("bench"));
        CurrencyService::updateSettings(QStringLiteral("USD"), 89500);
        auto& c = AppDatabase::getInstance().connection();
        sql::Transaction write(c);
        for (int p = 0; p < kReportProducts; ++p) {
            c.execute("INSERT INTO products (id, name, price, cost, category_name) VALUES (?, ?, ?, ?, ?)",
                      {QStringLiteral("p%1").arg(p), QStringLiteral("Product %1").arg(p), 8.0 + p % 20, 3.0 + p % 7,
                       QStringLiteral("Category %1").arg(p % 12)});
        }
        for (int cu = 0; cu < 200; ++cu) {
            c.execute("INSERT INTO contacts (id, name) VALUES (?, ?)",
                      {QStringLiteral("c%1").arg(cu), QStringLiteral("Customer %1").arg(cu)});
        }
        const qint64 start = QDateTime::currentDateTime().addDays(-200).toSecsSinceEpoch();
        for (int d = 0; d < kReportOrders; ++d) {
            double total = 0;
            for (int l = 0; l < kReportLinesPerOrder; ++l) total += (8.0 + (d * 7 + l * 13) % kReportProducts % 20) * (1 + l);
            c.execute("INSERT INTO invoices (date, customer_id, subtotal, tax, total, order_type, payment_status,"
                      " payment_method, amount_paid, historical_main_currency, historical_exchange_rate)"
                      " VALUES (?, ?, ?, 0, ?, 'posOrder', 'paid', 'Cash', ?, 'USD', 89500)",
                      {start + qint64(d) * 3456, QStringLiteral("c%1").arg(d % 200), total, total, total});
            const qint64 id = c.lastInsertRowId();
            for (int l = 0; l < kReportLinesPerOrder; ++l) {
                const int p = (d * 7 + l * 13) % kReportProducts;
                const double price = 8.0 + p % 20;
                c.execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes,"
                          " line_total, cost, historical_main_currency, historical_exchange_rate)"
                          " VALUES (?, ?, ?, ?, ?, 0, ?, ?, 'USD', 89500)",
                          {id, QStringLiteral("p%1").arg(p), QStringLiteral("Product %1").arg(p), 1 + l, price,
                           price * (1 + l), 3.0 + p % 7});
            }
        }
        write.commit();
    }
    ~ReportsBenchFile()
    {
        AppDatabase::closeDatabase();
        UserSession::end();
    }
};

ReportsBenchFile& reportsBenchFile()
{
    static ReportsBenchFile file;
    return file;
}

// Counts the paints a widget and its children received.
class ReportsPaintCounter : public QObject {
public:
    explicit ReportsPaintCounter(QWidget* widget) : widget_(widget) { qApp->installEventFilter(this); }
    ~ReportsPaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !widget_ || !watched->isWidgetType()) return false;
        auto* target = static_cast<QWidget*>(watched);
        if (target == widget_ || widget_->isAncestorOf(target)) ++paints;
        return false;
    }

private:
    QPointer<QWidget> widget_;
};

// Runs the event loop until `done`, noting the longest single turn of it
// (the UI thread's stall); false after 60 s.
bool reportsRunUntil(const std::function<bool()>& done, double* stallMs = nullptr)
{
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > 60'000) return false;
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (stallMs) *stallMs = std::max(*stallMs, static_cast<double>(turn.nsecsElapsed()) / 1e6);
    }
    return true;
}

bool reportsComplete(const SalesReportPage& page)
{
    return page.state().loadingStage == QLatin1String("Complete") && !page.state().isRefreshing;
}

// A page grouped by order with its 5,000 entries on show; null when it did not load.
std::unique_ptr<SalesReportPage> reportsByOrder(double* stallMs = nullptr)
{
    auto page = std::make_unique<SalesReportPage>();
    page->resize(1400, 900);
    page->show();
    if (!reportsRunUntil([&] { return page->state().startDate.has_value() && reportsComplete(*page); })) return nullptr;
    page->chooseGroupBy(ReportGroupBy::order);
    if (!reportsRunUntil([&] { return reportsComplete(*page) && page->state().report &&
                                      page->state().filters.groupBy == ReportGroupBy::order; },
                         stallMs)) {
        return nullptr;
    }
    reportsRunUntil([] { return true; });
    return page;
}

// Until the tabs not on show are made and painted once too, as they are in
// the idle turns after a load, before a user's first switch (one tab per turn).
bool reportsAllTabsMade(SalesReportPage& page)
{
    const bool made = reportsRunUntil([&] {
        const auto areas = page.findChildren<QScrollArea*>(QStringLiteral("reportTabScroll"));
        return areas.size() == 6 && std::all_of(areas.begin(), areas.end(), [](QScrollArea* a) { return a->widget(); });
    });
    for (int turn = 0; turn < 12; ++turn) QCoreApplication::processEvents();
    return made;
}

void reportsFrames(benchmark::State& state, std::vector<double> frames)
{
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["p95_ms"] = frames[frames.size() * 95 / 100];
    state.counters["max_ms"] = frames.back();
    state.counters["over_16ms"] =
        static_cast<double>(std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 16.0; }));
}

// Choosing "order" on a loaded page until its tabs show the 5,000 entries;
// the kept report of the session is dropped first so each run reads anew.
void BM_ReportsLoadGroupedByOrder(benchmark::State& state)
{
    reportsBenchFile();
    double worstStall = 0;
    for (auto _ : state) {
        UserSession::end();
        UserSession::begin(QStringLiteral("bench"));
        double stall = 0;
        QElapsedTimer clock;
        clock.start();
        auto page = reportsByOrder(&stall);
        if (!page) {
            state.SkipWithError("the report did not load");
            return;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (page->state().report->dataPoints.size() != kReportOrders) {
            state.SkipWithError("the report is not whole");
            return;
        }
        worstStall = std::max(worstStall, stall);
        page.reset();
        reportsRunUntil([] { return true; });
    }
    state.counters["entries"] = kReportOrders;
    state.counters["ui_stall_ms"] = worstStall;
}

// Each of the six tabs in turn, from click until the new tab painted.
void BM_ReportsTabSwitch(benchmark::State& state)
{
    reportsBenchFile();
    auto page = reportsByOrder();
    if (!page) {
        state.SkipWithError("the report did not load");
        return;
    }
    if (!reportsAllTabsMade(*page)) {
        state.SkipWithError("the tabs were never made");
        return;
    }
    ReportsPaintCounter paints(page.get());
    std::vector<double> frames;
    int tab = 0;
    for (auto _ : state) {
        tab = (tab + 1) % 6;
        const int before = paints.paints;
        QElapsedTimer clock;
        clock.start();
        page->selectTab(tab);
        if (!reportsRunUntil([&] { return paints.paints > before; })) {
            state.SkipWithError("the tab never painted");
            return;
        }
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        frames.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    reportsFrames(state, std::move(frames));
}

// One wheel notch over the overview's distribution until it painted; down
// (50 more entries joining near the end) and back up again.
void BM_ReportsDistributionScrollFrame(benchmark::State& state)
{
    reportsBenchFile();
    auto page = reportsByOrder();
    if (!page) {
        state.SkipWithError("the report did not load");
        return;
    }
    std::vector<double> frames;
    for (auto _ : state) {
        int direction = -1;
        for (int frame = 0; frame < kReportScrollFrames; ++frame) {
            // Each tab has its own scroll area; the overview's holds the distribution.
            QScrollArea* area = nullptr;
            for (auto* a : page->findChildren<QScrollArea*>(QStringLiteral("reportTabScroll"))) {
                if (a->property("tab").toInt() == 0) area = a;
            }
            if (!area) {
                state.SkipWithError("no tab scroll area");
                return;
            }
            QWidget* viewport = area->viewport();
            QScrollBar* bar = area->verticalScrollBar();
            if (bar->value() >= bar->maximum()) direction = 1;
            if (bar->value() <= 0) direction = -1;
            ReportsPaintCounter paints(page.get());
            const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
            QElapsedTimer clock;
            clock.start();
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * direction), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            if (!reportsRunUntil([&] { return paints.paints > 0; })) {
                const std::string at = "the scrolled distribution never painted (frame " + std::to_string(frame) +
                                       ", at " + std::to_string(bar->value()) + " of " + std::to_string(bar->maximum()) + ")";
                state.SkipWithError(at.c_str());
                return;
            }
            frames.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        state.SetIterationTime(frames.back() / 1e3);
    }
    state.counters["shown_entries"] = page->state().distributionDisplayLimit;
    reportsFrames(state, std::move(frames));
}

// Opening an order's drill-down by products until the section painted:
// `cached` 0 waits for the worker's answer, 1 opens one it already received.
void BM_ReportsDrillDownOpen(benchmark::State& state)
{
    const bool cached = state.range(0) == 1;
    reportsBenchFile();
    auto page = reportsByOrder();
    if (!page) {
        state.SkipWithError("the report did not load");
        return;
    }
    const auto points = page->state().report->dataPoints;
    std::vector<double> frames;
    int item = 0;
    for (auto _ : state) {
        // A different order each time, so the worker is asked each time unless `cached`.
        const QString label = points[static_cast<size_t>(item++ % points.size())].label;
        page->collapseItem(ReportGroupBy::order, label);
        if (cached) {
            page->loadNestedBreakdown(ReportGroupBy::order, label, ReportGroupBy::product);
            reportsRunUntil([&] { return !page->state().nested.isNestedLoading(ReportGroupBy::order, label); });
            page->collapseItem(ReportGroupBy::order, label);
        }
        reportsRunUntil([] { return true; });
        ReportsPaintCounter paints(page.get());
        QElapsedTimer clock;
        clock.start();
        page->loadNestedBreakdown(ReportGroupBy::order, label, ReportGroupBy::product);
        if (!reportsRunUntil([&] {
                return !page->state().nested.isNestedLoading(ReportGroupBy::order, label) && paints.paints > 0;
            })) {
            state.SkipWithError("the drill-down never painted");
            return;
        }
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        frames.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    reportsFrames(state, std::move(frames));
}

}  // namespace

BENCHMARK(BM_ReportsLoadGroupedByOrder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ReportsTabSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_ReportsDistributionScrollFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReportsDrillDownOpen)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kReportDrillDowns);

int main(int argc, char** argv)
{
    // The page paints on the offscreen platform unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::applyTheme();
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
