// A row another device put on the server to this device's file, with no
// periodic run due (ten minutes away): the look at the server's change mark
// every 3 s brings it. The clock runs from the server's commit until the
// device's file holds the row. Its own program: one signed-in account a
// process (bench/signed_in_till.h).
#include "bench/signed_in_till.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace orvo;
using namespace orvo::bench;

namespace {

void BM_ServerRowToThisDevice(benchmark::State& state)
{
    SignedInTill till;
    if (const QString why = till.open(); !why.isEmpty()) return state.SkipWithError(why.toStdString().c_str());
    AutoSyncService& sync = AutoSyncService::instance();
    const std::unique_ptr<pqxx::connection> server = till.account.connect();
    sql::Connection& local = AppDatabase::getInstance().connection();
    std::vector<double> seconds;
    for (auto _ : state) {
        const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        {
            pqxx::work tx(*server);
            tx.exec_params0("INSERT INTO public.products (id, name, price, cost) VALUES ($1::uuid, 'Sage tea ' || $1::text, 3, 1)", id);
            tx.commit();
        }
        QElapsedTimer clock;
        clock.start();
        const QString here = QString::fromStdString(id);
        const bool arrived = waitUntil([&] {
            const auto found = local.queryValue("SELECT COUNT(*) FROM products WHERE id = ?", {sql::SqlValue(here)});
            return found && found->integer() == 1;
        }, 120000, 5);
        if (!arrived) return state.SkipWithError("the row never reached this device");
        const double taken = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(taken);
        seconds.push_back(taken);
        state.PauseTiming();
        waitUntil([&] { return syncIdle(sync); }, 120000, 5);
        state.ResumeTiming();
    }
    medianAndSlowest(state, seconds);
}

}  // namespace

BENCHMARK(BM_ServerRowToThisDevice)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AppDatabase::closeDatabase();
    return 0;
}
