// A sale at the till to its row on the server: the program's composition and
// its sync worker, an account signed in on the test cluster, no sync screen
// shown, no trigger and no periodic run due (ten minutes away). The clock
// runs from the till's completion of the sale (its local commit) until the
// server's invoices table holds it, looked at on a connection of its own
// every 5 ms. The sale's commit is what asks for the run: the program waits
// 1.5 s for more writes (a cart of lines is one burst), then syncs.
#include "app/data/app_database.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/services/money/currency_service.h"
#include "app/services/startup/injection_container.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/startup/composition.h"
#include "base/sqlite/connection.h"
#include "bench/wait_until.h"
#include "tests/services/sync/sync_test_env.h"
#include "tests/startup/composition_fixture.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace orvo;

namespace {

// On one connection held for the run: a connection per look would add its
// set-up to every look and hold the UI thread while the sale's run is due.
long long serverSales(pqxx::connection& server)
{
    pqxx::read_transaction tx(server);
    return tx.exec1("SELECT count(*) FROM public.invoices")[0].as<long long>();
}

bool syncIdle(AutoSyncService& sync) { return !sync.isWriteSyncPending() && !sync.isProcessingQueue(); }

void BM_SaleToServerRow(benchmark::State& state)
{
    QTemporaryDir dir;
    test::ScopedEnv localData("LOCALAPPDATA", dir.path().toUtf8());
    test::TempPreferences preferences;
    test::SyncAccount account;
    if (!account.env().ready()) return state.SkipWithError("no test cluster");
    AppDatabase::reinitializeForUser(QStringLiteral("syncer"));
    CurrencyService::updateSettings(QStringLiteral("USD"), 89500);
    test::composeOnce();
    AutoSyncService& sync = AutoSyncService::instance();
    sync.resetForTesting(10, 10 * 60 * 1000);
    sync.initialize();
    Composition::bindServicePorts();  // as the program binds them at its start
    reinitializeDatabaseForUser(QStringLiteral("syncer"));  // the sign-in opens the file
    AppDatabase& db = AppDatabase::getInstance();
    Product tea;
    tea.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    tea.name = QStringLiteral("Mint tea");
    tea.price = 2.5;
    db.connection().execute("INSERT INTO products (id, name, price, cost, stock_qty, display_stock_qty, updated_at, "
                            "is_pushed) VALUES (?, 'Mint tea', 2.5, 1.0, 100000, 100000, ?, 0)",
                            {tea.id, sql::SqlValue(QDateTime::currentSecsSinceEpoch())});
    // The sign-in's first sync and the product's own write go up first.
    if (!bench::waitUntil([&] { return syncIdle(sync); }, 120000, 5))
        return state.SkipWithError("the first sync never ended");

    const std::unique_ptr<pqxx::connection> server = account.connect();
    DraftCartService drafts(db.connection().path());
    CartTabs tabs(drafts);
    OrderCompletionService completion(db, tabs, nullptr);
    std::vector<double> seconds;
    int number = 0;
    for (auto _ : state) {
        const long long before = serverSales(*server);
        const CartTab tab = tabs.createNewSession();
        tab->cart.push_back(CartItem::make(tea, 1));
        tab->orderType = OrderType::posOrder;
        CompletionRequest request;
        request.orderNumber = QString::number(++number);
        request.orderTime = QDateTime::currentDateTime();
        if (completion.completeOrder(tab, request, {}).status != CompletionResult::Status::completed)
            return state.SkipWithError("the sale was not stored");
        QElapsedTimer clock;
        clock.start();
        if (!bench::waitUntil([&] { return serverSales(*server) == before + 1; }, 120000, 5))
            return state.SkipWithError("the sale never reached the server");
        const double taken = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(taken);
        seconds.push_back(taken);
        // The next sale starts from an idle worker, as a sale at a quiet till does.
        state.PauseTiming();
        bench::waitUntil([&] { return syncIdle(sync); }, 120000, 5);
        state.ResumeTiming();
    }
    sync.resetForTesting();
    test::settleCompositionLoads();
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_s"] = seconds[seconds.size() / 2];
    state.counters["slowest_s"] = seconds.back();
}

}  // namespace

BENCHMARK(BM_SaleToServerRow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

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
