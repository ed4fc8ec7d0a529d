// Shared pieces of the stock sync tests: the account with the stock tables
// emptied between tests, the stock steps run through the registry inside a
// run of a device, products and warehouses put on both sides, and a
// device's file opened with a user signed in.
#pragma once

#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/services/money/money_settings_loader.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/table_sync_steps.h"
#include "tests/services/sync/catalogue_test_support.h"

namespace orvo::test {

class StockAccount : public CatalogueAccount {
public:
    void resetStock()
    {
        auto c = connect();
        execute(*c, "TRUNCATE public.transfer_order_lines, public.transfer_orders, public.warehouse_stock, "
                    "public.product_packages, public.warehouses, public.products, public.stock_counts CASCADE");
    }
    [[nodiscard]] QString remote(const std::string& sql) const
    {
        auto c = connect();
        return queryText(*c, sql);
    }
    void remoteExec(const std::string& sql) const
    {
        auto c = connect();
        execute(*c, sql);
    }
};

// A suite of tests over one such account, made once for them all.
class StockAccountSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { account_ = new StockAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    static inline StockAccount* account_ = nullptr;
};

// Runs the registered step `key` on the device, inside a run of it.
inline void runStep(const Device& device, const char* key)
{
    SyncServiceRegistry registry;
    addTableSyncSteps(registry);
    device.run([&](AppDatabase& db) {
        const SyncRun run(&db, {});
        SyncStep* step = registry.service(QString::fromLatin1(key));
        ASSERT_NE(step, nullptr) << key;
        step->pullThenPush({}, {});
    });
}

// The warehouses' step, then their stock's, as a full run takes them.
inline void runStockSteps(const Device& device)
{
    runStep(device, "warehouses");
    runStep(device, "warehouse_stock");
}

inline void addLocalProduct(const Device& d, const QString& id, const QString& name)
{
    localExec(d, "INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES (?, ?, 1, 1, ?, 1)",
              {id, name, sql::SqlValue(nowSecs())});
}

inline void addLocalWarehouse(const Device& d, const QString& id, const QString& code, bool isDefault = false,
                              bool pushed = false)
{
    localExec(d, "INSERT INTO warehouses (id, name, code, is_default, created_at, updated_at, is_pushed) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)",
              {id, QStringLiteral("W ") + code, code, sql::SqlValue(isDefault), sql::SqlValue(nowSecs()),
               sql::SqlValue(nowSecs()), sql::SqlValue(pushed)});
}

inline std::string q(const QString& text)
{
    return "'" + text.toStdString() + "'";
}

// The device's file opened on this thread with a user signed in and the money
// settings loaded, as the program has them; signed out when it goes.
struct SignedIn {
    SignedIn(const Device& device, const QString& user) : db(AppDatabase::open(device.path()))
    {
        UserSession::begin(user);
        MoneySettingsLoader::load(*db);
    }
    ~SignedIn() { UserSession::end(); }
    SignedIn(const SignedIn&) = delete;
    SignedIn& operator=(const SignedIn&) = delete;
    std::unique_ptr<AppDatabase> db;
};

}  // namespace orvo::test
