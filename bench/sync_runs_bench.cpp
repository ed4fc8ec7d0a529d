// An idle full sync (every table quiet, on the test cluster) against the bare
// work it stands on: one connection and one empty select per table. Counts
// the connections a run opens. Tables: the settings row, the module switches
// and the expenses (a declared service); the other steps have no service in
// this build and are passed over.
#include "app/data/app_database.h"
#include "app/services/sync/schema_features_sync_service.h"
#include "app/services/sync/settings_sync_service.h"
#include "app/services/sync/sync_chain_runner.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_service_registry.h"
#include "tests/services/sync/sync_test_env.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <pqxx/transaction>

#include <thread>

using namespace orvo;

namespace {

std::unique_ptr<test::SyncAccount>& accountSlot()
{
    static std::unique_ptr<test::SyncAccount> instance;
    return instance;
}

class QuietEnvironment : public SyncRunEnvironment {
public:
    void checkAppVersion() override {}
    bool isFeatureEnabled(const QString& id) override { return id == QLatin1String("expenses"); }
    std::optional<QString> accountDatabase() override { return SyncConnection::signedInDatabase(); }
    void checkStillCurrent() override {}
    void triggerSupabaseNurserySync() override {}
    SyncClashResolver productClashResolver() override { return {}; }
};

SyncServiceRegistry& registry()
{
    static SyncServiceRegistry r = [] {
        SyncServiceRegistry out;
        const auto onRunDb = [](std::function<void(AppDatabase&, const SyncProgressCallback&)> run) {
            return std::make_unique<FunctionSyncStep>(
                [run](const SyncProgressCallback& progress, const SyncClashResolver&) {
                    run(*SyncRun::current()->database(), progress);
                });
        };
        out.add(QStringLiteral("settings"), onRunDb([](AppDatabase& db, const SyncProgressCallback&) {
                    SettingsSyncService(db).pullThenPush();
                }));
        out.add(QStringLiteral("schema_features"), onRunDb([](AppDatabase& db, const SyncProgressCallback&) {
                    SchemaFeaturesSyncService(db).pullThenPush();
                }));
        out.add(QStringLiteral("expenses"), onRunDb([](AppDatabase& db, const SyncProgressCallback&) {
                    BaseSyncService(db, QStringLiteral("expenses"), test::expensesConfig()).pullThenPush();
                }));
        return out;
    }();
    return r;
}

// A periodic run with only the expenses module on.
void fullRun(const QString& path)
{
    std::thread worker([&] {
        auto db = AppDatabase::open(path);
        SyncRun run(db.get(), {});
        QuietEnvironment environment;
        SyncChainRunner runner(registry(), environment);
        runner.executeSync({SyncRequestType::periodic, SyncPriority::normal, QStringLiteral("bench"), std::nullopt});
    });
    worker.join();
}

const QString& devicePath()
{
    static const QString path = [] {
        const test::Device device = accountSlot()->newDevice();
        fullRun(device.path());  // first sync: cursors and marks in place
        return device.path();
    }();
    return path;
}

// The signed-in session keeps its own connection to the file for as long as
// it lasts, so a run's close is never the file's last one (that would fold
// the write-ahead log back into the file on every run).
std::unique_ptr<AppDatabase>& sessionFile()
{
    static std::unique_ptr<AppDatabase> instance;
    return instance;
}

void BM_IdleFullSync(benchmark::State& state)
{
    const QString& path = devicePath();
    if (!sessionFile()) {
        sessionFile() = AppDatabase::open(path);
        sessionFile()->connection().open();
    }
    long long connections = 0;
    for (auto _ : state) {
        const long long before = SyncConnection::openedCount();
        fullRun(path);
        connections += SyncConnection::openedCount() - before;
    }
    state.counters["connections_per_run"] = double(connections) / double(state.iterations());
}

void BM_OneConnectionEmptySelects(benchmark::State& state)
{
    for (auto _ : state) {
        auto c = accountSlot()->connect();
        pqxx::read_transaction tx(*c);
        for (const char* table : {"public.settings", "public.schema_features", "public.expenses"})
            benchmark::DoNotOptimize(tx.exec(std::string("SELECT * FROM ") + table + " WHERE false"));
    }
    state.counters["connections_per_run"] = 1;
}

}  // namespace

BENCHMARK(BM_IdleFullSync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneConnectionEmptySelects)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    accountSlot() = std::make_unique<test::SyncAccount>();
    if (!accountSlot()->env().ready()) return 0;
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    sessionFile().reset();
    accountSlot().reset();
    return 0;
}
