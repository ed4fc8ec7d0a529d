// The calendar page on 20,000 tasks and 2,000 pending orders: a reload until
// the month grid has repainted with the landed rows, against reading the same
// rows bare on a fresh connection. The reload also reports the longest gap
// between turns of the UI thread's event loop while it ran.
#include "app/data/app_database.h"
#include "app/data/queries/planning_queries.h"
#include "app/features/calendar/pages/calendar_page.h"
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/calendar_month_view.h"
#include "base/sqlite/transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace orvo;

namespace {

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
    }
};

CalendarFixture& fixture()
{
    static CalendarFixture f;
    return f;
}

void BM_CalendarReloadToRepaintedMonth(benchmark::State& state)
{
    CalendarPage page(*fixture().db, nullptr);
    page.resize(1280, 800);
    page.show();
    QEventLoop settle;
    while (page.controller().isLoading()) settle.processEvents(QEventLoop::AllEvents, 10);
    qint64 longestGap = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTurn;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTurn.restart());
        });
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
        benchmark::DoNotOptimize(page.controller().allTasks().size());
    }
    state.counters["longest_ui_gap_ms"] = double(longestGap);
}
BENCHMARK(BM_CalendarReloadToRepaintedMonth)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CalendarBareRows(benchmark::State& state)
{
    const QString path = fixture().db->connection().path();
    for (auto _ : state) {
        auto worker = AppDatabase::open(path);
        PlanningQueries planning(*worker);
        auto tasks = planning.getAllTasks();
        auto orders = planning.getAllOrderEvents();
        benchmark::DoNotOptimize(tasks.data());
        benchmark::DoNotOptimize(orders.data());
    }
}
BENCHMARK(BM_CalendarBareRows)->Unit(benchmark::kMillisecond)->Iterations(10);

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
