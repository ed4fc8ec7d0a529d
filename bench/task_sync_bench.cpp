// First pull of 10,000 tasks on the test cluster through the task run's pull (the
// calendar of each task and its original, postponed-from and series-parent
// tasks resolved to local ids, a few of them naming tasks later in the pull
// and so settled once the pull has stored them) against the engine's bare pull of the same rows into
// the same table (ids copied as they are, no references resolved). Both
// devices hold the 20 calendars beforehand.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/data/tables/planning_tables.h"
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/task_sync_services.h"
#include "bench/sync_bench_support.h"
#include "tests/services/sync/sync_test_env.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvo;

namespace {

constexpr int kTasks = 10000;
constexpr int kCalendars = 20;

void fillRemote()
{
    static bool filled = false;
    if (filled) return;
    filled = true;
    auto c = bench::account().connect();
    test::execute(*c, "TRUNCATE public.tasks, public.calendars CASCADE");
    test::execute(*c, "INSERT INTO public.calendars (id, name, color) SELECT g, 'Calendar ' || g, g FROM "
                      "generate_series(1, " + std::to_string(kCalendars) + ") g");
    // Every 4th task a postponed copy of the one before it, every 3rd one of a
    // series whose parent is the task 3 before, every 50th naming a task 25
    // further on (fetched ahead of its turn).
    test::execute(*c, "INSERT INTO public.tasks (id, title, description, task_date_time, color, priority, "
                      "calendar_id, is_postponed, original_task_id, postponed_from_task_id, is_recurring, "
                      "recurring_days, recurring_parent_id) "
                      "SELECT g, 'Task ' || g, 'Call the customer about order ' || g, now() + g * interval '1 hour', "
                      "g % 16, 'high', 1 + g % " + std::to_string(kCalendars) + ", g % 4 = 0, "
                      "CASE WHEN g % 4 = 0 THEN (g - 1)::text END, "
                      "CASE WHEN g % 50 = 0 AND g + 25 <= " + std::to_string(kTasks) + " THEN (g + 25)::text END, "
                      "g % 3 = 0, CASE WHEN g % 3 = 0 THEN '1,3,5' END, "
                      "CASE WHEN g % 3 = 0 AND g > 3 THEN (g - 3)::text END "
                      "FROM generate_series(1, " + std::to_string(kTasks) + ") g");
}

// A new business file with the calendars, made before the timing starts.
test::Device newDevice(benchmark::State& state, const char* name)
{
    state.PauseTiming();
    const test::Device device(bench::freshPath(QString::fromLatin1(name)));
    device.run([](AppDatabase& db) {
        // The new file's own default calendar makes way for the account's, on both devices alike.
        db.connection().execute("DELETE FROM calendars");
        db.connection().execute("INSERT INTO calendars (id, remote_id, name, color, is_pushed) "
                                "WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n WHERE g < ?) "
                                "SELECT g, g, 'Calendar ' || g, g, 1 FROM n",
                                {sql::SqlValue(qint64(kCalendars))});
    });
    state.ResumeTiming();
    return device;
}

SyncTableConfig bareTaskConfig()
{
    SyncTableConfig c;
    c.remoteTable = QStringLiteral("public.tasks");
    c.localTable = &db::TasksTable::info();
    c.localTableName = QStringLiteral("tasks");
    const char* same[] = {"id", "title", "description", "task_date_time", "is_completed", "is_cancelled", "color",
                          "priority", "category", "assigned_student_id", "is_postponed", "original_task_id",
                          "postponed_from_task_id", "duration_minutes", "is_recurring", "recurring_days",
                          "recurring_occurrences", "recurring_end_date", "recurring_parent_id", "attachment_names",
                          "attachment_data", "attachment_types", "calendar_id", "updated_at",
                          "deleted_at"};
    for (const char* name : same) c.columns << SyncColumn{QString::fromLatin1(name), QString::fromLatin1(name)};
    return c;
}

void checkPulled(benchmark::State& state, AppDatabase& db)
{
    if (db.connection().queryValue("SELECT count(*) FROM tasks")->integer() != kTasks)
        state.SkipWithError("not every task was stored");
}

void BM_TaskRunFirstPull(benchmark::State& state)
{
    fillRemote();
    for (auto _ : state) {
        const test::Device device = newDevice(state, "tasks.db");
        device.run([&](AppDatabase& db) {
            // The run's pull step alone: its push of a first run is not what is compared.
            TaskSyncService(db).pull();
            checkPulled(state, db);
        });
    }
    state.counters["tasks"] = kTasks;
}

void BM_EngineBareTaskPull(benchmark::State& state)
{
    fillRemote();
    for (auto _ : state) {
        const test::Device device = newDevice(state, "bare.db");
        device.run([&](AppDatabase& db) {
            BaseSyncService(db, QStringLiteral("tasks"), bareTaskConfig()).pull();
            checkPulled(state, db);
        });
    }
    state.counters["tasks"] = kTasks;
}

}  // namespace

BENCHMARK(BM_TaskRunFirstPull)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineBareTaskPull)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::accountSlot().reset();
    return 0;
}
