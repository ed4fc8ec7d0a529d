// The calendar page on 20,000 tasks and 2,000 pending orders: a reload until
// the month grid has repainted with the landed rows, against reading the same
// rows bare on a fresh connection, taken in interleaved pairs in one process
// and reported as medians. The reload also reports the longest gap between
// turns of the UI thread's event loop while it ran, its repaint included.
// The file is checkpointed after it is filled, so every read meets the same
// file: reads through a write-ahead log of the whole fill ran 30-40 % slower.
#include "app/data/app_database.h"
#include "app/data/queries/planning_queries.h"
#include "app/features/calendar/pages/calendar_page.h"
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/calendar_month_view.h"
#include "base/sqlite/transaction.h"
#include "bench/median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace orvo;

namespace {

using bench::median;

constexpr int kTasks = 20000;
constexpr int kOrders = 2000;

struct CalendarFixture {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;

    CalendarFixture()
    {
        db = AppDatabase::open(dir.filePath(QStringLiteral("calendar_bench.db")));
        sql::Transaction tx(db->connection());
        PlanningQueries planning(*db);
        const QDateTime start = QDateTime::currentDateTime().addDays(-180);
        for (int i = 0; i < kTasks; ++i) {
            Task task;
            task.title = QStringLiteral("Task %1").arg(i);
            task.description = QStringLiteral("Follow up with the supplier about order %1").arg(i);
            task.dateTime = start.addSecs(qint64(i) * 1555);
            task.category = QStringLiteral("work");
            task.priority = QStringLiteral("medium");
            task.isCompleted = i % 3 == 0;
            planning.addTask(TaskService::convertTaskToDbTask(task));
        }
        for (int i = 0; i < kOrders; ++i) {
            auto row = db::OrderEventsCompanion::insert(QStringLiteral("Sales Order #%1 - Customer").arg(i),
                                                        sql::DateTime::fromQDateTime(start.addSecs(qint64(i) * 15552)),
                                                        20.0 + i % 50, QStringLiteral("[]"));
            planning.addOrderEvent(row);
        }
        tx.commit();
        db->connection().execute("PRAGMA wal_checkpoint(TRUNCATE)");  // its log would stay as long as it is open
    }
};

CalendarFixture& fixture()
{
    static CalendarFixture f;
    return f;
}

// One reload until the month grid has repainted with the landed rows; the
// longest gap between turns of the UI thread's event loop goes to `longestGap`.
double reloadToRepaintedMonth(CalendarPage& page, qint64& longestGap)
{
    QElapsedTimer wall;
    wall.start();
    QElapsedTimer sinceTurn;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTurn.restart()); });
    QEventLoop loop;
    const int tag = page.controller().load();
    QObject::connect(&page.controller(), &CalendarPageController::loaded, &loop, [&](int landed) {
        if (landed == tag) loop.quit();
    });
    sinceTurn.start();
    ticker.start();
    loop.exec();
    page.monthView()->repaint();
    ticker.stop();
    longestGap = std::max(longestGap, sinceTurn.elapsed());
    benchmark::DoNotOptimize(page.controller().allTasks().size());
    return double(wall.nsecsElapsed()) / 1e6;
}

// The same rows read bare, as a load reads them: a fresh connection, all tasks, all orders.
double bareRows(const QString& path)
{
    QElapsedTimer wall;
    wall.start();
    auto worker = AppDatabase::open(path);
    PlanningQueries planning(*worker);
    auto tasks = planning.getAllTasks();
    auto orders = planning.getAllOrderEvents();
    benchmark::DoNotOptimize(tasks.data());
    benchmark::DoNotOptimize(orders.data());
    return double(wall.nsecsElapsed()) / 1e6;
}

// Reload and bare read taken in pairs in one process, the order flipped from
// pair to pair, so both meet the same machine, heap and page cache; the first
// pairs warm both up and are left out. Medians of each and of the pairs' ratios.
void BM_CalendarReloadAgainstBareRows(benchmark::State& state)
{
    constexpr int kWarmPairs = 3;
    const int pairs = int(state.range(0));
    const QString path = fixture().db->connection().path();
    CalendarPage page(*fixture().db, nullptr);
    page.resize(1280, 800);
    page.show();
    QEventLoop settle;
    while (page.controller().isLoading()) settle.processEvents(QEventLoop::AllEvents, 10);
    std::vector<double> reload, bare, ratio;
    qint64 longestGap = 0;
    for (auto _ : state) {
        reload.clear();
        bare.clear();
        ratio.clear();
        for (int i = 0; i < kWarmPairs + pairs; ++i) {
            qint64 gap = 0;
            double r = 0;
            double b = 0;
            if (i % 2) {
                b = bareRows(path);
                r = reloadToRepaintedMonth(page, gap);
            } else {
                r = reloadToRepaintedMonth(page, gap);
                b = bareRows(path);
            }
            if (i < kWarmPairs) continue;
            reload.push_back(r);
            bare.push_back(b);
            ratio.push_back(r / b);
            longestGap = std::max(longestGap, gap);
        }
        state.SetIterationTime(median(reload) / 1e3);
    }
    state.counters["reload_median_ms"] = median(reload);
    state.counters["bare_median_ms"] = median(bare);
    state.counters["ratio_of_medians"] = median(reload) / median(bare);
    state.counters["pair_ratio_median"] = median(ratio);
    state.counters["pair_ratio_max"] = ratio.empty() ? 0 : *std::max_element(ratio.begin(), ratio.end());
    state.counters["longest_ui_gap_ms"] = double(longestGap);
}
BENCHMARK(BM_CalendarReloadAgainstBareRows)
    ->Arg(15)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
