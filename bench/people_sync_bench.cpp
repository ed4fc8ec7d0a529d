// An idle people run on the test cluster: the 36 people-management tables
// with nothing to pull or push, through the registry's steps inside one sync
// run, against one connection sending one empty select per table. Reports
// the connections each opened.
#include "app/data/app_database.h"
#include "app/services/remote/core_hr_schema.h"
#include "app/services/sync/core_synced_tables.h"
#include "app/services/sync/sync_order.h"
#include "app/services/sync/people_sync_services.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/sync_step.h"
#include "bench/sync_bench_support.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <pqxx/pqxx>

using namespace orvo;

namespace {

// A device whose first run has set every watermark, so later runs are quiet.
// The people tables in the order a people run syncs them.
const QStringList& peopleOrder()
{
    static const QStringList keys = [] {
        std::vector<SyncedTable> declared = coreSyncedTables();
        for (SyncedTable& table : peopleSyncedTables()) declared.push_back(std::move(table));
        QStringList hr;
        const SyncOrder order = SyncOrder::of(declared);
        for (const SyncedTable* table : order.tablesOf(QStringLiteral("hr"))) hr << table->key;
        return hr;
    }();
    return keys;
}

const test::Device& quietDevice(const SyncServiceRegistry& registry)
{
    static const test::Device device = [&] {
        auto c = bench::account().connect();
        if (!CoreHrSchema::applyPostgres(*c)) throw std::runtime_error("people schema not applied");
        test::Device d(bench::freshPath(QStringLiteral("people.db")));
        d.run([&](AppDatabase& db) {
            SyncRun run(&db, {});
            for (const QString& key : peopleOrder())
                registry.service(key)->pullThenPush({}, {});
        });
        return d;
    }();
    return device;
}

void BM_IdlePeopleRun(benchmark::State& state)
{
    SyncServiceRegistry registry;
    addPeopleSyncSteps(registry);
    const test::Device& device = quietDevice(registry);
    long long opened = 0;
    for (auto _ : state) {
        const long long before = SyncConnection::openedCount();
        device.run([&](AppDatabase& db) {
            SyncRun run(&db, {});
            for (const QString& key : peopleOrder())
                registry.service(key)->pullThenPush({}, {});
        });
        opened = SyncConnection::openedCount() - before;
    }
    state.counters["connections"] = double(opened);
}

void BM_OneEmptySelectPerTable(benchmark::State& state)
{
    for (auto _ : state) {
        auto c = bench::account().connect();
        for (const QString& key : peopleOrder()) {
            pqxx::work tx(*c);
            tx.exec("SELECT id FROM " + key.toStdString() + " WHERE updated_at > now() LIMIT 1");
            tx.commit();
        }
    }
    state.counters["connections"] = 1;
}

}  // namespace

BENCHMARK(BM_IdlePeopleRun)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OneEmptySelectPerTable)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::accountSlot().reset();
    return 0;
}
