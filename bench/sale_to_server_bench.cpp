// A sale at the till to its row on the server: the program's composition and
// its sync worker, an account signed in on the test cluster, no sync screen
// shown, no trigger and no periodic run due (ten minutes away). The clock
// runs from the till's completion of the sale (its local commit) until the
// server's invoices table holds it, looked at on a connection of its own
// every 5 ms. The sale's commit is what asks for the run: the program waits
// 1.5 s for more writes (a cart of lines is one burst), then syncs.
// Its bare side: the same document (the sale and its line) as one INSERT
// over the same held connection, committed.
#include "bench/signed_in_till.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace orvo;
using namespace orvo::bench;

namespace {

void BM_SaleToServerRow(benchmark::State& state)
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
        if (!waitUntil([&] { return serverSales(*server) == before + 1; }, 120000, 5))
            return state.SkipWithError("the sale never reached the server");
        const double taken = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(taken);
        seconds.push_back(taken);
        // The next sale starts from an idle worker, as a sale at a quiet till does.
        state.PauseTiming();
        waitUntil([&] { return syncIdle(sync); }, 120000, 5);
        state.ResumeTiming();
    }
    medianAndSlowest(state, seconds);
}

void BM_SaleBareInsert(benchmark::State& state)
{
    test::SyncAccount account;
    if (!account.env().ready()) return state.SkipWithError("no test cluster");
    const std::unique_ptr<pqxx::connection> server = account.connect();
    const std::string product = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    {
        pqxx::work tx(*server);
        tx.exec_params0("INSERT INTO public.products (id, name, price, cost) VALUES ($1, 'Mint tea', 2.5, 1.0)", product);
        tx.commit();
    }
    int number = 0;
    for (auto _ : state) {
        pqxx::work tx(*server);
        tx.exec_params0("WITH sale AS (INSERT INTO public.invoices (order_type, order_number, subtotal, total, amount_paid, "
                        "payment_status, payment_method) VALUES ('posOrder', $1, 2.5, 2.5, 2.5, 'paid', 'Cash') RETURNING id) "
                        "INSERT INTO public.invoice_lines (invoice_id, product_id, product_name, quantity, price, line_total) "
                        "SELECT id, $2, 'Mint tea', 1, 2.5, 2.5 FROM sale",
                        "B-" + std::to_string(++number), product);
        tx.commit();
    }
}

}  // namespace

BENCHMARK(BM_SaleToServerRow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_SaleBareInsert)->Unit(benchmark::kMillisecond)->Iterations(20);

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
