// The warehouse stock page offscreen on a business file of 20,000 products in
// 5 warehouses: a full load (worker read until the figures applied) against
// the bare stock SQL, first paint, the frame of one scroll step and of one
// search keystroke, and a page of the matrix (its breakdowns read on a worker,
// then painted). Frames report median and slowest; the aim is no frame over
// 16 ms and a full load at most twice the SQL. Baseline: a bare list view of
// the names.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/features/warehouse/models/warehouse_stock_list_model.h"
#include "app/features/warehouse/pages/warehouse_stock_list_view.h"
#include "app/features/warehouse/pages/warehouse_stock_matrix_view.h"
#include "app/features/warehouse/pages/warehouse_stock_page.h"
#include "app/features/warehouse/widgets/warehouse_filter_chips.h"
#include "bench/ui_event_timer.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
#include <memory>

using namespace orvo;

namespace {

constexpr int kProducts = 20'000;
constexpr int kWarehouses = 5;

struct StockBenchFile {
    QTemporaryDir dir;
    std::vector<Product> products;
    QStringList names;

    StockBenchFile()
    {
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        AppDatabase::reinitializeForUser(QStringLiteral("bench"));
        auto& c = AppDatabase::getInstance().connection();
        sql::Transaction write(c);
        for (int w = 0; w < kWarehouses; ++w) {
            c.execute("INSERT INTO warehouses (id, name, code, is_active, is_default, created_at, updated_at) "
                      "VALUES (?, ?, ?, 1, ?, 0, 0)",
                      {QStringLiteral("w%1").arg(w), QStringLiteral("Warehouse %1").arg(w), QStringLiteral("W%1").arg(w),
                       w == 0 ? 1 : 0});
        }
        const char* categories[] = {"Tools", "Bolts", "Paint", "Garden", "", "Kitchen"};
        for (int p = 0; p < kProducts; ++p) {
            Product product;
            product.id = QStringLiteral("p%1").arg(p);
            product.name = QStringLiteral("Product %1").arg(p, 5, 10, QLatin1Char('0'));
            product.cost = 1.5 + p % 7;
            product.barcode = QStringLiteral("62%1").arg(p, 8, 10, QLatin1Char('0'));
            if (*categories[p % 6]) product.categoryName = QString::fromLatin1(categories[p % 6]);
            c.execute("INSERT INTO products (id, name, price, cost, barcode, category_name) VALUES (?, ?, ?, ?, ?, ?)",
                      {product.id, product.name, product.cost * 2, product.cost, *product.barcode,
                       product.categoryName.value_or(QString())});
            for (int w = 0; w < kWarehouses; ++w) {
                if ((p + w) % 3 == 0) continue;  // not every product in every warehouse
                c.execute("INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, "
                          "display_stock_quantity, updated_at) VALUES (?, ?, ?, ?, ?, 0)",
                          {QStringLiteral("s%1-%2").arg(p).arg(w), QStringLiteral("w%1").arg(w), product.id,
                           (p * 7 + w) % 50 - 5, (p * 7 + w) % 50 - 5});
            }
            names << product.name;
            products.push_back(std::move(product));
        }
        write.commit();
    }
};

StockBenchFile& stockFile()
{
    static StockBenchFile file;
    return file;
}

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Turns the event loop as the program's own loop does, asleep until an event
// comes, until `done()`; `slowest` keeps the longest turn's work, `afterTurn`
// (a repaint) included. A loop that polls without sleeping races the page's
// workers for the processors: on two cores it timed the scheduler handing a
// core back, not the page.
template <typename Done, typename AfterTurn>
void turnUntil(Done done, double* slowest, AfterTurn afterTurn)
{
    // The UI thread's top-level deliveries of each turn, nested ones within them.
    auto* app = static_cast<bench::EventTimingApplication*>(QCoreApplication::instance());
    double delivered = 0;
    app->onEvent = [&delivered](QEvent::Type, const char*, const bench::Span& span) { delivered += span.wallMs; };
    QTimer wake;  // a state no event announces is still looked at
    wake.start(20);
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QElapsedTimer after;
        after.start();
        afterTurn();
        const double turn = std::exchange(delivered, 0.0) + msSince(after);
        if (slowest) *slowest = std::max(*slowest, turn);
    }
    app->onEvent = nullptr;
}

template <typename Done>
void turnUntil(Done done, double* slowest)
{
    turnUntil(done, slowest, [] {});
}

// Until the page's load landed.
void waitLoaded(WarehouseStockPage& page, double* slowest = nullptr)
{
    turnUntil([&] { return !page.isLoading() && page.chips() && !page.chips()->isLoading(); }, slowest);
}

std::unique_ptr<WarehouseStockPage> shownPage(double* slowest = nullptr)
{
    // The owner hands over its own list (the main window moves in what its worker read).
    std::vector<Product> products = stockFile().products;
    QElapsedTimer build;
    build.start();
    auto page = std::make_unique<WarehouseStockPage>(AppDatabase::getInstance(), std::move(products));
    page->resize(1200, 800);
    page->show();
    if (slowest) *slowest = std::max(*slowest, msSince(build));
    waitLoaded(*page, slowest);
    // The chips' own choice of the default warehouse starts a second load.
    QCoreApplication::processEvents();
    waitLoaded(*page, slowest);
    return page;
}

void reportFrames(benchmark::State& state, std::vector<double>& frames)
{
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["slowest_ms"] = frames.back();
}

void BM_StockBareSql(benchmark::State& state)
{
    stockFile();
    const QString path = AppDatabase::getInstance().connection().path();
    for (auto _ : state) {
        // What a load reads, on its own connection as the worker does.
        const auto db = AppDatabase::open(path);
        qint64 sum = 0;
        for (const auto& row : db->connection().query(
                 "SELECT product_id, SUM(display_stock_quantity) FROM warehouse_stock WHERE deleted_at IS NULL "
                 "GROUP BY product_id")) {
            sum += row.valueAt(1).integer();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_StockFullLoad(benchmark::State& state)
{
    auto page = shownPage();
    std::vector<double> frames;
    for (auto _ : state) {
        double slowest = 0;
        page->selectWarehouse(std::nullopt);
        waitLoaded(*page, &slowest);
        frames.push_back(slowest);
    }
    reportFrames(state, frames);
}

void BM_StockFirstPaint(benchmark::State& state)
{
    stockFile();
    std::vector<double> frames;
    for (auto _ : state) {
        double slowest = 0;
        auto page = shownPage(&slowest);
        QElapsedTimer paint;
        paint.start();
        page->listView()->viewport()->repaint();
        frames.push_back(std::max(slowest, msSince(paint)));
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    reportFrames(state, frames);
}

void BM_StockScrollFrames(benchmark::State& state)
{
    auto page = shownPage();
    page->setGroupByCategory(true);
    for (const auto& group : page->listModel()->groups()) page->toggleGroup(group.key);  // all open: 20,000 rows
    QScrollBar* bar = page->listView()->verticalScrollBar();
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 88);
        page->listView()->viewport()->repaint();
        frames.push_back(msSince(timer));
    }
    reportFrames(state, frames);
}

void BM_StockKeystroke(benchmark::State& state)
{
    auto page = shownPage();
    const QString queries[] = {"p", "pr", "pro", "prod", "product 1", "product 12", "product 123", "tools", "62", ""};
    std::vector<double> frames;
    int i = 0;
    std::vector<double> waits;
    for (auto _ : state) {
        // The keystroke's own turn, then each turn until its matches show (matched on a worker).
        QElapsedTimer timer;
        timer.start();
        page->setSearchText(queries[i++ % 10]);
        page->listView()->viewport()->repaint();
        double slowest = msSince(timer);
        turnUntil([&] { return !page->listModel()->isSearching(); }, &slowest,
                  [&] { page->listView()->viewport()->repaint(); });
        frames.push_back(slowest);
        waits.push_back(msSince(timer));
    }
    std::sort(waits.begin(), waits.end());
    state.counters["shown_after_ms"] = waits[waits.size() / 2];
    reportFrames(state, frames);
}

// One more page of 30 in the matrix: the breakdowns on a worker, then the paint.
void BM_StockMatrixPage(benchmark::State& state)
{
    auto page = shownPage();
    page->setViewMode(QStringLiteral("matrix"));
    waitLoaded(*page);
    std::vector<double> frames;
    for (auto _ : state) {
        if (page->listModel()->displayedCount() >= 600) {
            state.PauseTiming();
            page->refreshData();
            waitLoaded(*page);
            state.ResumeTiming();
        }
        double slowest = 0;
        QElapsedTimer timer;
        timer.start();
        page->loadMoreProducts();
        slowest = msSince(timer);
        turnUntil([&] { return !page->isLoadingMore(); }, &slowest);
        timer.restart();
        page->matrixView()->viewport()->repaint();
        frames.push_back(std::max(slowest, msSince(timer)));
    }
    reportFrames(state, frames);
}

void BM_BareListOfNames(benchmark::State& state)
{
    const QStringList& names = stockFile().names;
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QStringListModel model(names);
        QListView view;
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(1200, 800);
        view.show();
        QCoreApplication::processEvents();
        view.viewport()->repaint();
        frames.push_back(msSince(timer));
    }
    reportFrames(state, frames);
}

}  // namespace

BENCHMARK(BM_StockBareSql)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StockFullLoad)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StockFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StockScrollFrames)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_StockKeystroke)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_StockMatrixPage)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_BareListOfNames)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::EventTimingApplication app(argc, argv);
    orvo::test::applyTheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AppDatabase::closeDatabase();
    return 0;
}
