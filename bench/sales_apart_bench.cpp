// Sales rung up a second apart at the till, never a quiet 1.5 s: the first
// one's time from its commit to its row on the server while the next keep
// coming (the writes' longest wait, 5 s, bounds it). Its own program: one
// signed-in account a process (bench/signed_in_till.h).
#include "bench/signed_in_till.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace orvo;
using namespace orvo::bench;

namespace {

void BM_SalesASecondApartToServer(benchmark::State& state)
{
    SignedInTill till;
    if (const QString why = till.open(); !why.isEmpty()) return state.SkipWithError(why.toStdString().c_str());
    AutoSyncService& sync = AutoSyncService::instance();
    const std::unique_ptr<pqxx::connection> server = till.account.connect();
    std::vector<double> seconds;
    for (auto _ : state) {
        const long long before = serverSales(*server);
        if (!till.sell()) return state.SkipWithError("the sale was not stored");
        QElapsedTimer clock;
        clock.start();
        qint64 lastSale = 0;
        const bool reached = waitUntil([&] {
            if (clock.elapsed() - lastSale >= 1000) {
                lastSale = clock.elapsed();
                (void)till.sell();
            }
            return serverSales(*server) > before;
        }, 120000, 5);
        if (!reached) return state.SkipWithError("the first sale never reached the server");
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

BENCHMARK(BM_SalesASecondApartToServer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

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
