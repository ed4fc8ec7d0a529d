// The till page on a business file of 20,000 products, offscreen: first paint
// (page built and shown until the grid painted its first tiles, the catalogue
// loaded on its worker), the frame of one wheel step over the grid (scroll and
// repaint; median and slowest of many frames, the aim being none over 16 ms),
// and a scan typed into the page as a scanner does until the cart line of the
// scanned product painted itself with its new quantity.
#include "app/core/service_locator.h"
#include "app/core/sync_triggers.h"
#include "bench/quiet_sync_triggers.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/app_database_base.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/widgets/cart_line_row.h"
#include "app/features/pos/widgets/pos_content.h"
#include "app/features/pos/widgets/product_grid.h"
#include "app/features/pos/widgets/product_grid_model.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/services/money/money_settings_loader.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace orvo;

namespace {

constexpr int kTillProducts = 20'000;
constexpr int kScrollFrames = 600;
constexpr int kScanCodes = 25;
constexpr int kScanPageHeight = 1920;

QString tillBenchBarcode(int i)
{
    return QStringLiteral("59%1").arg(i, 10, 10, QLatin1Char('0'));
}

// One business file for the whole run, written once in one transaction.
struct TillBenchFile {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    bench::QuietSyncTriggers sync;

    TillBenchFile()
    {
        db = AppDatabase::open(dir.filePath(QStringLiteral("till_bench.db")));
        sl().resetForTesting();
        (void)SyncTriggers::bind(&sync);
        UserSession::begin(QStringLiteral("bench"));
        MoneySettingsLoader::load(*db);
        sql::Transaction write(db->connection());
        for (int i = 0; i < kTillProducts; ++i) {
            auto row = db::ProductsCompanion::insert(QStringLiteral("p%1").arg(i),
                                                     QStringLiteral("Product %1 of the shelf").arg(i),
                                                     1.25 + i % 97, 0.5);
            row.barcode = tillBenchBarcode(i);
            row.categoryName = QStringLiteral("Category %1").arg(i % 24);
            row.stockQty = 10 + i % 50;
            row.displayStockQty = 10 + i % 50;
            db->products().insert(row);
        }
        write.commit();
    }
    ~TillBenchFile()
    {
        db.reset();
        sl().resetForTesting();
        UserSession::end();
    }
};

TillBenchFile& tillBenchFile()
{
    static TillBenchFile file;
    return file;
}

// Counts the paints a widget and its children received; the paint itself
// has run once the event loop returns.
class TillPaintCounter : public QObject {
public:
    explicit TillPaintCounter(QWidget* widget) : widget_(widget) { qApp->installEventFilter(this); }
    ~TillPaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;
    std::function<bool()> counts = [] { return true; };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !widget_ || !watched->isWidgetType()) return false;
        auto* target = static_cast<QWidget*>(watched);
        if ((target == widget_ || widget_->isAncestorOf(target)) && counts()) ++paints;
        return false;
    }

private:
    QPointer<QWidget> widget_;
};

// Counts the paints of the cart lines showing `productId` at `quantity`:
// the line the scan changed, as the cashier sees it. A paint has run once
// the event loop returns.
class CartLinePaints : public QObject {
public:
    CartLinePaints() { qApp->installEventFilter(this); }
    ~CartLinePaints() override { qApp->removeEventFilter(this); }
    QString productId;
    int quantity = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint) return false;
        const auto* row = qobject_cast<CartLineRow*>(watched);
        if (row && row->line() && row->line()->product.id == productId && row->line()->quantity == quantity) ++paints;
        return false;
    }
};

// Runs the event loop until `done`; false after 60 s.
bool tillRunUntil(const std::function<bool()>& done)
{
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > 60'000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

std::unique_ptr<TillPage> loadedTill(TillBenchFile& file)
{
    auto page = std::make_unique<TillPage>(*file.db);
    page->resize(1280, 800);
    page->show();
    if (!tillRunUntil([&] { return page->isLoaded(); })) return nullptr;
    return page;
}

void tillReportFrames(benchmark::State& state, std::vector<double> frames)
{
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["p95_ms"] = frames[frames.size() * 95 / 100];
    state.counters["max_ms"] = frames.back();
    state.counters["over_16ms"] =
        static_cast<double>(std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 16.0; }));
}

void BM_TillFirstPaintOf20000Products(benchmark::State& state)
{
    TillBenchFile& file = tillBenchFile();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto page = std::make_unique<TillPage>(*file.db);
        page->resize(1280, 800);
        ProductGridView* view = page->content()->grid()->view();
        TillPaintCounter tiles(view->viewport());
        tiles.counts = [&] { return page->isLoaded() && view->model()->rowCount() > 0; };
        page->show();
        if (!tillRunUntil([&] { return tiles.paints > 0; })) {
            state.SkipWithError("the grid never painted its tiles");
            break;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (page->content()->grid()->model()->productCount() != kTillProducts) {
            state.SkipWithError("the catalogue is not whole");
            break;
        }
        page.reset();
        QCoreApplication::processEvents();
    }
    state.counters["products"] = kTillProducts;
}

// One wheel notch over the grid, then the event loop until the viewport
// painted it; down to the end of what is shown and back up again (the grid
// grows by 50 as the end comes near, as when a cashier scrolls).
void BM_TillGridScrollFrame(benchmark::State& state)
{
    TillBenchFile& file = tillBenchFile();
    auto page = loadedTill(file);
    if (!page) {
        state.SkipWithError("the till did not load");
        return;
    }
    ProductGridView* view = page->content()->grid()->view();
    QWidget* viewport = view->viewport();
    QScrollBar* bar = view->verticalScrollBar();
    TillPaintCounter paints(viewport);
    std::vector<double> frames;
    frames.reserve(kScrollFrames);
    int direction = -1;  // wheel down
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    for (auto _ : state) {
        for (int frame = 0; frame < kScrollFrames; ++frame) {
            if (bar->value() >= bar->maximum() && !page->content()->grid()->model()->isLoadingMore()) direction = 1;
            if (bar->value() <= 0) direction = -1;
            const int before = paints.paints;
            const int value = bar->value();
            QElapsedTimer clock;
            clock.start();
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * direction), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            if (bar->value() == value) {
                // At the end while 50 more are on their way: the frame comes after the load.
                if (!tillRunUntil([&] { return !page->content()->grid()->model()->isLoadingMore(); })) {
                    state.SkipWithError("the grid never finished loading more");
                    return;
                }
                continue;
            }
            if (!tillRunUntil([&] { return paints.paints > before; })) {
                state.SkipWithError("the scrolled grid never painted");
                return;
            }
            frames.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        state.SetIterationTime(frames.empty() ? 0.0 : frames.back() / 1e3);
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["shown_products"] = page->content()->grid()->model()->displayedCount();
    tillReportFrames(state, std::move(frames));
}

// A scanner's burst (digits then Return, no gap) into the page, through the
// key chain's wedge, the whole-catalogue look-up and the cart add, until the
// scanned product's cart line painted its new quantity. 25 codes in turn: new
// lines, then more of each; the page is 1920 pixels high so the 25 lines are
// all in sight (a line scrolled away is not painted at all).
void BM_TillScanAddAndSidebarPaint(benchmark::State& state)
{
    TillBenchFile& file = tillBenchFile();
    auto page = loadedTill(file);
    if (!page) {
        state.SkipWithError("the till did not load");
        return;
    }
    page->resize(1280, kScanPageHeight);
    QApplication::setActiveWindow(page.get());
    if (!QTest::qWaitForWindowActive(page.get())) {
        state.SkipWithError("the till window is not active");
        return;
    }
    page->setFocus();
    // The till stands idle a moment before its first scan, as at a counter:
    // scanning the instant it is loaded timed its own first frame (the grid's
    // tiles, their fonts) as the first scan's.
    QTest::qWait(300);
    CartLinePaints paints;
    std::vector<double> frames;
    std::vector<int> scanned(kScanCodes, 0);
    int scan = 0;
    for (auto _ : state) {
        const int product = (scan++ % kScanCodes) * 797;
        const QString code = tillBenchBarcode(product);
        paints.productId = QStringLiteral("p%1").arg(product);
        paints.quantity = ++scanned[std::size_t(product / 797)];
        paints.paints = 0;
        QElapsedTimer clock;
        clock.start();
        QTest::keyClicks(page.get(), code);
        QTest::keyClick(page.get(), Qt::Key_Return);
        if (!tillRunUntil([&] { return paints.paints > 0; })) {
            state.SkipWithError(("the scanned line never painted at scan " + std::to_string(scan)).c_str());
            break;
        }
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        frames.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    int units = 0;
    for (const auto& line : page->tabs().activeCart()) units += static_cast<int>(line->quantity);
    if (units != scan) state.SkipWithError("a scan did not land in the cart");
    state.counters["cart_lines"] = static_cast<double>(page->tabs().activeCart().size());
    tillReportFrames(state, std::move(frames));
}

}  // namespace

BENCHMARK(BM_TillFirstPaintOf20000Products)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_TillGridScrollFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TillScanAddAndSidebarPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char** argv)
{
    // The page paints on the offscreen platform unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::applyTheme();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
