// What the sync benches share: an account signed in on the test cluster,
// the program composed with its sync worker and its look at the server, one
// product to sell and the first sync over; a till that completes sales as
// the program does. UI thread.
#pragma once

#include "app/data/app_database.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/services/money/currency_service.h"
#include "app/services/startup/injection_container.h"
#include "app/services/sync/auto_sync_change_check.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/startup/composition.h"
#include "base/sqlite/connection.h"
#include "bench/wait_until.h"
#include "tests/services/sync/sync_test_env.h"
#include "tests/startup/composition_fixture.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace orvo::bench {

// On one connection held for the run: a connection per look would add its
// set-up to every look and hold the UI thread while the sale's run is due.
inline long long serverSales(pqxx::connection& server)
{
    pqxx::read_transaction tx(server);
    return tx.exec1("SELECT count(*) FROM public.invoices")[0].as<long long>();
}

inline bool syncIdle(AutoSyncService& sync) { return !sync.isWriteSyncPending() && !sync.isProcessingQueue(); }

// The account signed in, the program composed, one product to sell, the
// first sync over; a till that completes sales as the program does.
struct SignedInTill {
    QTemporaryDir dir;
    orvo::test::ScopedEnv localData{"LOCALAPPDATA", dir.path().toUtf8()};
    orvo::test::TempPreferences preferences;
    orvo::test::SyncAccount account;
    std::unique_ptr<ServerChangeCheck> changes;
    std::unique_ptr<DraftCartService> drafts;
    std::unique_ptr<CartTabs> tabs;
    std::unique_ptr<OrderCompletionService> completion;
    Product tea;
    int number = 0;

    // Empty when ready, else why not.
    QString open()
    {
        if (!account.env().ready()) return QStringLiteral("no test cluster");
        AppDatabase::reinitializeForUser(QStringLiteral("syncer"));
        CurrencyService::updateSettings(QStringLiteral("USD"), 89500);
        orvo::test::composeOnce();
        AutoSyncService& sync = AutoSyncService::instance();
        sync.resetForTesting(10, 10 * 60 * 1000);
        sync.initialize();
        // The look at the server between periodic runs, as the composition binds it.
        changes = std::make_unique<ServerChangeCheck>();
        sync.setChangeCheck([check = changes.get()](AutoSyncService::ChangeMarkAnswer answer) { check->ask(answer); });
        Composition::bindServicePorts();  // as the program binds them at its start
        reinitializeDatabaseForUser(QStringLiteral("syncer"));  // the sign-in opens the file
        if (!sync.isPeriodicTimerActive()) sync.startPeriodicSyncIfEnabled();
        AppDatabase& db = AppDatabase::getInstance();
        tea.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        tea.name = QStringLiteral("Mint tea");
        tea.price = 2.5;
        db.connection().execute("INSERT INTO products (id, name, price, cost, stock_qty, display_stock_qty, updated_at, "
                                "is_pushed) VALUES (?, 'Mint tea', 2.5, 1.0, 100000, 100000, ?, 0)",
                                {tea.id, sql::SqlValue(QDateTime::currentSecsSinceEpoch())});
        // The sign-in's first sync and the product's own write go up first.
        if (!bench::waitUntil([&] { return syncIdle(sync); }, 120000, 5)) return QStringLiteral("the first sync never ended");
        drafts = std::make_unique<DraftCartService>(db.connection().path());
        tabs = std::make_unique<CartTabs>(*drafts);
        completion = std::make_unique<OrderCompletionService>(db, *tabs, nullptr);
        return {};
    }
    bool sell()
    {
        const CartTab tab = tabs->createNewSession();
        tab->cart.push_back(CartItem::make(tea, 1));
        tab->orderType = OrderType::posOrder;
        CompletionRequest request;
        request.orderNumber = QString::number(++number);
        request.orderTime = QDateTime::currentDateTime();
        return completion->completeOrder(tab, request, {}).status == CompletionResult::Status::completed;
    }
    ~SignedInTill()
    {
        completion.reset();
        tabs.reset();
        drafts.reset();
        AutoSyncService::instance().resetForTesting();
        changes.reset();
        orvo::test::settleCompositionLoads();
    }
};

inline void medianAndSlowest(benchmark::State& state, std::vector<double> seconds)
{
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_s"] = seconds[seconds.size() / 2];
    state.counters["slowest_s"] = seconds.back();
}

}  // namespace orvo::bench
