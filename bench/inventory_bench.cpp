// The inventory's products view on a business file of 20,000 products (2,000
// services with price plans, 1,000 packages), offscreen: first paint (view
// built with the list until the grid painted), the frame of one scroll step
// in the grid and in the list (median and slowest over many frames, the aim
// being none over 16 ms; the switch to the mode and its first paint apart,
// as switch_ms, once the loads on workers have landed, their slowest turn as
// loads_landed_ms), one search keystroke (filter, model, repaint), and
// the stock map with package figures. Baselines: a bare list view of the
// names, a plain loop over the names, and the bare stock SQL. The first
// paints in turn: each side's first showing in a process of its own, after
// the program's idle warm-up, to the end of its viewport's first paint,
// against the bare list view's the same way.
#include "app/core/service_locator.h"
#include "app/core/sync_triggers.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/features/inventory/models/inventory_product_model.h"
#include "app/features/inventory/pages/inventory_content.h"
#include "app/features/inventory/pages/inventory_grid_view.h"
#include "app/features/inventory/services/inventory_stock_service.h"
#include "app/services/money/money_settings_loader.h"
#include "app/widgets/idle_warm_up.h"
#include "app/widgets/product_image_cache.h"
#include "base/sqlite/transaction.h"
#include "bench/quiet_sync_triggers.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QProcess>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace orvo;

namespace {

constexpr int kInventoryProducts = 20'000;
constexpr int kFrames = 300;

struct InventoryBenchFile {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    bench::QuietSyncTriggers sync;
    std::vector<Product> products;
    InventoryContent::ProductList list;  // as the page holds them and hands them to its view

    InventoryBenchFile()
    {
        db = AppDatabase::open(dir.filePath(QStringLiteral("inventory_bench.db")));
        sl().resetForTesting();
        (void)SyncTriggers::bind(&sync);
        UserSession::begin(QStringLiteral("bench"));
        MoneySettingsLoader::load(*db);
        auto& c = db->connection();
        sql::Transaction write(c);
        c.execute("INSERT INTO warehouses (id, name, code, created_at, updated_at) VALUES ('w1','Main','W1',0,0),"
                  "('w2','Back','W2',0,0)");
        StockQueries stock(*db);
        for (int i = 0; i < kInventoryProducts; ++i) {
            const QString id = QStringLiteral("p%1").arg(i);
            auto row = db::ProductsCompanion::insert(id, QStringLiteral("Product %1 of the shelf").arg(i), 1.25 + i % 97, 0.5);
            row.barcode = QStringLiteral("59%1").arg(i, 10, 10, QLatin1Char('0'));
            row.categoryName = QStringLiteral("Category %1").arg(i % 24);
            if (i < 2000) row.type = QStringLiteral("service");
            db->products().insert(row);
            stock.setDisplayStock(id, i % 2 ? QStringLiteral("w1") : QStringLiteral("w2"), 10 + i % 50);
            if (i < 2000)
                c.execute("INSERT INTO recurring_prices (id, product_id, period_value, period_unit, price_list, price, "
                          "created_at, updated_at) VALUES (?, ?, 1, 'months', 'default', 9.5, 0, 0)",
                          {QStringLiteral("r%1").arg(i), id});
        }
        for (int i = 2000; i < 3000; ++i)
            c.execute("INSERT INTO product_packages (package_product_id, base_product_id, quantity, created_at, "
                      "updated_at) VALUES (?, ?, 6, 0, 0)",
                      {QStringLiteral("p%1").arg(i), QStringLiteral("p%1").arg(i + 5000)});
        write.commit();
        products = DataService(*db).products().loadProducts();
        list = std::make_shared<const std::vector<Product>>(products);
    }
};

InventoryBenchFile& benchFile()
{
    static InventoryBenchFile file;
    return file;
}

struct ShownContent {
    ProductImageCache images{[](const QString&) { return std::optional<QByteArray>(); }};
    std::unique_ptr<InventoryContent> content;
    explicit ShownContent(InventoryBenchFile& file)
    {
        // The module switches as a file without them set answers: none on.
        InventoryContentInputs inputs;
        inputs.featureOn = [](const QString&) { return false; };
        content = std::make_unique<InventoryContent>(*file.db, &images, std::move(inputs), InventoryPrompts{});
        content->resize(1200, 800);
        content->setProducts(file.list);
        content->show();
        QCoreApplication::processEvents();
    }
    // Turns the loop until the loads on workers (stock, price plans, archived
    // list) have landed and the idle turns' warm-up is done; the slowest of
    // those turns, painted, in ms.
    double settle()
    {
        double slowest = 0;
        while (content->pendingStockLoads() > 0 || !IdleWarmUp::isDone()) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            content->grid()->view()->viewport()->repaint();
            slowest = std::max(slowest, turn.nsecsElapsed() / 1e6);
        }
        return slowest;
    }
};

void paintNow(QWidget* widget) { widget->repaint(); }

void BM_InventoryFirstPaint(benchmark::State& state)
{
    InventoryBenchFile& file = benchFile();
    for (auto _ : state) {
        ShownContent shown(file);
        paintNow(shown.content->grid()->view()->viewport());
        state.PauseTiming();
        shown.content.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void scrollFrames(benchmark::State& state, InventoryViewMode mode)
{
    InventoryBenchFile& file = benchFile();
    ShownContent shown(file);
    const double landedMs = shown.settle();
    QListView* view = shown.content->grid()->view();
    // The switch to the mode and its first paint (header, layout, the first
    // rows shaped) is a click of its own, timed apart from the scroll frames.
    QElapsedTimer switchTimer;
    switchTimer.start();
    shown.content->setViewMode(mode);
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    const double switchMs = switchTimer.nsecsElapsed() / 1e6;
    QScrollBar* bar = view->verticalScrollBar();
    std::vector<double> frames;
    for (auto _ : state) {
        frames.clear();
        bar->setValue(0);
        for (int i = 0; i < kFrames; ++i) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(bar->value() + 120 > bar->maximum() ? 0 : bar->value() + 120);
            QCoreApplication::processEvents();
            view->viewport()->repaint();
            frames.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["slowest_ms"] = frames.back();
    state.counters["switch_ms"] = switchMs;
    state.counters["loads_landed_ms"] = landedMs;
}

void BM_InventoryScrollGrid(benchmark::State& state) { scrollFrames(state, InventoryViewMode::grid); }
void BM_InventoryScrollList(benchmark::State& state) { scrollFrames(state, InventoryViewMode::list); }

// The click into a mode on a freshly shown grid, to the painted view: the
// first switch of a page, each time on a new page (its build untimed).
void BM_InventorySwitchMode(benchmark::State& state)
{
    InventoryBenchFile& file = benchFile();
    const auto mode = state.range(0) != 0 ? InventoryViewMode::list : InventoryViewMode::grid;
    std::vector<double> switches;
    for (auto _ : state) {
        state.PauseTiming();
        ShownContent shown(file);
        (void)shown.settle();
        // A list switch starts from the grid; a grid switch from the list, itself shown and painted.
        shown.content->setViewMode(mode == InventoryViewMode::list ? InventoryViewMode::grid : InventoryViewMode::list);
        QCoreApplication::processEvents();
        shown.content->grid()->view()->viewport()->repaint();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        shown.content->setViewMode(mode);
        QCoreApplication::processEvents();
        shown.content->grid()->view()->viewport()->repaint();
        switches.push_back(timer.nsecsElapsed() / 1e6);
        state.PauseTiming();
        shown.content.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    std::sort(switches.begin(), switches.end());
    state.counters["median_ms"] = switches[switches.size() / 2];
    state.counters["slowest_ms"] = switches.back();
}

void BM_InventorySearchKeystroke(benchmark::State& state)
{
    InventoryBenchFile& file = benchFile();
    ShownContent shown(file);
    (void)shown.settle();
    bool flip = false;
    for (auto _ : state) {
        shown.content->setSearchQuery(flip ? QStringLiteral("product 1") : QStringLiteral("product 12"));
        shown.content->grid()->view()->viewport()->repaint();
        flip = !flip;
    }
}

void BM_InventoryStockMap(benchmark::State& state)
{
    InventoryBenchFile& file = benchFile();
    InventoryStockService service(*file.db);
    for (auto _ : state) benchmark::DoNotOptimize(service.loadStockMap(std::nullopt));
}

void BM_InventoryServicePlans(benchmark::State& state)
{
    InventoryBenchFile& file = benchFile();
    InventoryStockService service(*file.db);
    for (auto _ : state) benchmark::DoNotOptimize(service.loadServicePlans());
}

// Baselines.
void BM_BareListOfNames(benchmark::State& state)
{
    InventoryBenchFile& file = benchFile();
    QStringList names;
    for (const Product& p : file.products) names << p.name;
    QStringListModel model(names);
    QListView view;
    view.resize(1200, 800);
    view.setModel(&model);
    view.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + 120 > bar->maximum() ? 0 : bar->value() + 120);
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    }
}

// A bare list view's first paint: the names' model and the view built, shown
// and painted, as the inventory's first paint is timed. Argument 1: with
// uniform item sizes (one size hint instead of one per name).
void BM_BareListFirstPaint(benchmark::State& state)
{
    InventoryBenchFile& file = benchFile();
    for (auto _ : state) {
        QStringList names;
        for (const Product& p : file.products) names << p.name;
        QStringListModel model(names);
        QListView view;
        view.setUniformItemSizes(state.range(0) != 0);
        view.resize(1200, 800);
        view.setModel(&model);
        view.show();
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    }
}

void BM_PlainLoopOverNames(benchmark::State& state)
{
    InventoryBenchFile& file = benchFile();
    const QString query = QStringLiteral("product 12");
    for (auto _ : state) {
        int hits = 0;
        for (const Product& p : file.products) hits += p.name.toLower().contains(query) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}

void BM_BareStockSql(benchmark::State& state)
{
    InventoryBenchFile& file = benchFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(file.db->connection().query(
            "SELECT product_id, SUM(display_stock_quantity) FROM warehouse_stock WHERE deleted_at IS NULL GROUP BY product_id"));
}

// The end of a first showing: the moment the watched viewport's first paint
// event has been handled, the frame's last part drawn (the header and the
// chips before it). A repaint forced after the showing painted each side a
// second time, the bare list's dearer than the page's cached pictures, and
// no user sees it.
class FirstPaintApplication : public QApplication {
public:
    using QApplication::QApplication;
    void watch(QWidget* viewport, const QElapsedTimer* clock)
    {
        viewport_ = viewport;
        clock_ = clock;
        paintedMs_ = -1;
    }
    [[nodiscard]] double paintedMs() const { return paintedMs_; }
    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool first = viewport_ && receiver == viewport_ && event->type() == QEvent::Paint && paintedMs_ < 0;
        const bool handled = QApplication::notify(receiver, event);
        if (first) paintedMs_ = clock_->nsecsElapsed() / 1e6;
        return handled;
    }

private:
    QWidget* viewport_ = nullptr;
    const QElapsedTimer* clock_ = nullptr;
    double paintedMs_ = -1;
};

// Turns the loop until the watched viewport's first paint is done; its time.
double untilFirstPaint()
{
    auto* app = static_cast<FirstPaintApplication*>(QCoreApplication::instance());
    QElapsedTimer guard;
    guard.start();
    while (app->paintedMs() < 0 && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return app->paintedMs();
}

// One process's first showing, timed from the view's build to the end of its
// viewport's first paint, as a page opened in a running program: the file
// read, a user signed in and the idle warm-up done before the clock. "page"
// is the products view, "bare" a list view of the names (uniform sizes).
int firstPaintChild(const QString& side, const QString& path)
{
    auto db = AppDatabase::open(path);
    bench::QuietSyncTriggers sync;
    sl().resetForTesting();
    (void)SyncTriggers::bind(&sync);
    UserSession::begin(QStringLiteral("bench"));
    MoneySettingsLoader::load(*db);
    const InventoryContent::ProductList list =
        std::make_shared<const std::vector<Product>>(DataService(*db).products().loadProducts());
    InventoryContent::warmUp();
    while (!IdleWarmUp::isDone()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QElapsedTimer timer;
    timer.start();
    if (side == QLatin1String("page")) {
        ProductImageCache images{[](const QString&) { return std::optional<QByteArray>(); }};
        InventoryContentInputs inputs;
        inputs.featureOn = [](const QString&) { return false; };
        InventoryContent content(*db, &images, std::move(inputs), InventoryPrompts{});
        static_cast<FirstPaintApplication*>(QCoreApplication::instance())->watch(content.grid()->view()->viewport(), &timer);
        content.resize(1200, 800);
        content.setProducts(list);
        content.show();
        std::printf("first_paint_ms %.3f\n", untilFirstPaint());
    } else {
        QStringList names;
        for (const Product& p : *list) names << p.name;
        QStringListModel model(names);
        QListView view;
        static_cast<FirstPaintApplication*>(QCoreApplication::instance())->watch(view.viewport(), &timer);
        view.setUniformItemSizes(true);
        view.resize(1200, 800);
        view.setModel(&model);
        view.show();
        std::printf("first_paint_ms %.3f\n", untilFirstPaint());
    }
    std::fflush(stdout);
    // The page's loads on workers are not waited for.
    std::_Exit(0);
}

double childFirstPaintMs(const QString& side, const QString& path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-paint-child=") + side, path});
    if (!child.waitForFinished(120000)) return -1;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("first_paint_ms ")) return line.mid(15).toDouble();
    return -1;
}

// The products view's first paint against the bare list view's, each in a
// new process, in turn (the side going first alternates); medians of 9 pairs.
void BM_FirstPaintsInTurn(benchmark::State& state)
{
    InventoryBenchFile& file = benchFile();
    const QString path = file.db->connection().path();
    std::vector<double> page, bare;
    for (auto _ : state) {
        for (int pair = 0; pair < 9; ++pair) {
            const bool pageFirst = pair % 2 == 0;
            const double a = childFirstPaintMs(pageFirst ? QStringLiteral("page") : QStringLiteral("bare"), path);
            const double b = childFirstPaintMs(pageFirst ? QStringLiteral("bare") : QStringLiteral("page"), path);
            if (a < 0 || b < 0) return state.SkipWithError("a first-paint process failed");
            page.push_back(pageFirst ? a : b);
            bare.push_back(pageFirst ? b : a);
        }
    }
    std::sort(page.begin(), page.end());
    std::sort(bare.begin(), bare.end());
    state.counters["page_ms"] = page[page.size() / 2];
    state.counters["bare_ms"] = bare[bare.size() / 2];
    state.counters["page_max_ms"] = page.back();
    state.counters["bare_max_ms"] = bare.back();
    state.counters["ratio"] = page[page.size() / 2] / bare[bare.size() / 2];
}

}  // namespace

BENCHMARK(BM_FirstPaintsInTurn)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InventoryFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InventoryScrollGrid)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InventoryScrollList)->Unit(benchmark::kMillisecond)->Iterations(1);
// 0: into the grid, 1: into the list.
BENCHMARK(BM_InventorySwitchMode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_InventorySearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_InventoryStockMap)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_InventoryServicePlans)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareListOfNames)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_BareListFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainLoopOverNames)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BareStockSql)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FirstPaintApplication app(argc, argv);
    orvo::test::applyTheme();
    if (argc == 3 && QByteArray(argv[1]).startsWith("--first-paint-child="))
        return firstPaintChild(QString::fromLatin1(argv[1]).section(QLatin1Char('='), 1), QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
