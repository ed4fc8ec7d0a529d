// A run's result on the real chain runner, progress, completion and status
// services over a real business file: every row sent, rows the server
// refused, a failed step, the server unreachable; what the result says per
// table, that only the first is "completed", the failure events, and that
// the last result of a file is read back after it was left (a restart).
#include "app/data/app_database.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/core_synced_tables.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_backlog.h"
#include "app/services/sync/sync_chain_runner.h"
#include "app/services/sync/sync_completion_service.h"
#include "app/services/sync/sync_progress_service.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/sync_status_service.h"
#include "base/sqlite/connection.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <pqxx/except>

namespace orvo::test {
namespace {

class PlainEnvironment : public SyncRunEnvironment {
public:
    void checkAppVersion() override {}
    bool isFeatureEnabled(const QString&) override { return false; }
    std::optional<QString> accountDatabase() override { return QStringLiteral("till_db"); }
    void checkStillCurrent() override {}
    void triggerSupabaseNurserySync() override {}
    SyncClashResolver productClashResolver() override { return {}; }
};

using Step = std::function<void(sql::Connection&)>;

struct Case {
    const char* name;
    // Unsent rows the file holds before the run.
    std::vector<const char*> unsent;
    // What the run's steps do, by key.
    std::map<QString, Step> steps;
    SyncRunResult::Outcome outcome;
    int unsentAfter;
    // "table rows reason detail", one a table.
    QStringList tables;
    QString summary;
    bool failureEvent;
};

QString describe(const SyncTableShortfall& t)
{
    return QStringLiteral("%1 %2 %3 %4").arg(t.table).arg(t.unsent).arg(toString(t.reason), t.detail).trimmed();
}

class SyncRunResultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppDatabase::reinitializeForUser(QStringLiteral("till"));
        AutoSyncService::instance().resetForTesting();
        // Made at start-up, so every run's result is kept.
        (void)SyncStatusService::instance();
        QCoreApplication::sendPostedEvents();
        QObject::connect(&SyncCompletionService::instance(), &SyncCompletionService::completed, &context,
                         [this](const SyncCompletionEvent& e) {
                             if (!e.success) failures << e.entityType;
                         });
        QObject::connect(&SyncProgressService::instance(), &SyncProgressService::runFinished, &context,
                         [this](const SyncRunResult& r) { finished.push_back(r); });
    }
    void TearDown() override { AppDatabase::closeDatabase(); }

    // Every row of a fresh file is marked sent, then the case's rows are written unsent.
    static void prepare(sql::Connection& c, const std::vector<const char*>& unsent)
    {
        for (const QString& table : SyncBacklog::tablesFor([](const QString&) { return true; }))
            (void)c.execute("UPDATE \"" + table.toStdString() + "\" SET is_pushed = 1");
        for (const char* sql : unsent) (void)c.execute(sql);
    }

    SyncRunResult run(const Case& c)
    {
        auto& db = AppDatabase::getInstance();
        prepare(db.connection(), c.unsent);
        SyncServiceRegistry registry(SyncOrder::of(coreSyncedTables()));
        for (const auto& [key, step] : c.steps) {
            registry.add(key, std::make_unique<FunctionSyncStep>([&db, step](const SyncProgressCallback&, const SyncClashResolver&) {
                             step(db.connection());
                         }));
        }
        PlainEnvironment environment;
        const SyncRun scope(&db, {});
        try {
            SyncChainRunner(registry, environment).executeSync({SyncRequestType::manual, SyncPriority::high,
                                                                QStringLiteral("Manual sync"), std::nullopt});
        } catch (const std::exception&) {
            // The failure is the result's to tell.
        }
        EXPECT_TRUE(QTest::qWaitFor([this] { return !finished.empty(); }, 5000));
        return SyncProgressService::instance().lastResult().value_or(SyncRunResult{});
    }

    TempPreferences preferences;
    QTemporaryDir dir;
    ScopedEnv localData{"LOCALAPPDATA", dir.path().toUtf8()};
    QObject context;
    QStringList failures;
    std::vector<SyncRunResult> finished;
};

const char* const kUnsentContact = "INSERT OR REPLACE INTO contacts (id, name, updated_at, is_pushed) VALUES ('c-1', 'Rana', 1, 0)";
const char* const kUnsentProduct = "INSERT OR REPLACE INTO products (id, name, price, cost, updated_at, is_pushed) VALUES ('p-1', 'Box', 1, 1, 1, 0)";
const char* const kWarehouseRow =
    "INSERT OR IGNORE INTO warehouses (id, name, code, updated_at, is_pushed) VALUES ('w-1', 'Main', 'W1', 1, 1)";
// The row a new product's figures are kept in: its stock reaches the server by documents, never as a row.
const char* const kStockHeldHere = "INSERT OR REPLACE INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, "
                                   "updated_at, is_pushed, stock_manually_adjusted) VALUES ('s-1', 'w-1', 'p-1', 0, 1, 0, 0)";
// A count made here: the stock push sends its record.
const char* const kStockCounted = "INSERT OR REPLACE INTO stock_counts (id, warehouse_id, product_id, counted, seen, "
                                  "counted_at) VALUES ('k-1', 'w-1', 'p-1', 7, 5, 1)";

TEST_F(SyncRunResultTest, ARunIsCompletedOnlyWhenEveryRowWentUp)
{
    using Outcome = SyncRunResult::Outcome;
    const auto sends = [](const char* table) -> Step {
        return [table](sql::Connection& c) { (void)c.execute(std::string("UPDATE ") + table + " SET is_pushed = 1"); };
    };
    const Step refuseContact = [](sql::Connection&) {
        SyncRefusals::record(QStringLiteral("contacts"), QStringLiteral("c-1"),
                             QStringLiteral("new row violates check constraint \"name_check\"\nDETAIL: …"));
    };
    const Step fails = [](sql::Connection&) { throw std::runtime_error("products refused by the server"); };
    const Step unreachable = [](sql::Connection&) { throw pqxx::broken_connection("could not connect to server"); };
    const Case cases[] = {
        {"all sent", {kUnsentContact, kUnsentProduct}, {{"contacts", sends("contacts")}, {"products", sends("products")}},
         Outcome::completed, 0, {}, QStringLiteral("Sync completed successfully"), false},
        {"a refused contact", {kUnsentContact, kUnsentProduct}, {{"contacts", refuseContact}},
         Outcome::incomplete, 2,
         {QStringLiteral("contacts 1 refused new row violates check constraint \"name_check\""),
          QStringLiteral("products 1 waiting")},
         QStringLiteral("Sync finished: 2 rows not sent (contacts 1: refused [c-1] - new row violates check constraint "
                        "\"name_check\"; products 1: waiting)"),
         false},
        {"a new product's stock row, which no push sends", {kUnsentProduct, kWarehouseRow, kStockHeldHere},
         {{"products", sends("products")}}, Outcome::completed, 0, {}, QStringLiteral("Sync completed successfully"), false},
        {"a count not sent yet", {kUnsentProduct, kWarehouseRow, kStockCounted}, {{"products", sends("products")}},
         Outcome::incomplete, 1, {QStringLiteral("stock_counts 1 waiting")},
         QStringLiteral("Sync finished: 1 row not sent (stock_counts 1: waiting)"), false},
        {"a failed step", {kUnsentContact, kUnsentProduct}, {{"contacts", sends("contacts")}, {"products", fails}},
         Outcome::failed, 1, {QStringLiteral("products 1 failed products refused by the server")},
         QStringLiteral("Sync failed: products refused by the server"), true},
        {"offline", {kUnsentProduct}, {{"schema_features", unreachable}},
         Outcome::offline, 1, {QStringLiteral("products 1 offline could not connect to server")},
         QStringLiteral("Sync failed: the server could not be reached (could not connect to server): 1 row not sent "
                        "(products 1: offline)"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failures.clear();
        finished.clear();
        const SyncRunResult r = run(c);
        EXPECT_EQ(r.outcome, c.outcome) << toString(r.outcome).toStdString();
        EXPECT_EQ(r.completed(), c.outcome == Outcome::completed);
        EXPECT_EQ(r.unsent, c.unsentAfter);
        QStringList tables;
        for (const SyncTableShortfall& t : r.tables) tables << describe(t);
        EXPECT_EQ(tables.join(u'|').toStdString(), c.tables.join(u'|').toStdString());
        EXPECT_EQ(r.summary().toStdString(), c.summary.toStdString());
        EXPECT_EQ(r.file, AppDatabase::getInstance().connection().path());
        const auto progress = SyncProgressService::instance().lastProgress();
        ASSERT_TRUE(progress.has_value());
        EXPECT_TRUE(progress->complete);
        EXPECT_EQ(progress->message.toStdString(), c.summary.toStdString()) << "the final report says the same";
        QCoreApplication::processEvents();
        EXPECT_EQ(failures.contains(QStringLiteral("manual")), c.failureEvent) << failures.join(u',').toStdString();
        // The status the views show follows the run.
        auto& status = SyncStatusService::instance();
        status.watchCurrentFile();
        EXPECT_EQ(status.unsentCount(), c.unsentAfter);
        ASSERT_TRUE(status.lastResult().has_value());
        EXPECT_EQ(status.lastResult()->outcome, c.outcome);
        EXPECT_EQ(status.isOffline(), c.outcome == Outcome::offline || !ConnectivityService::instance().isPostgresConnected());
    }
}

TEST_F(SyncRunResultTest, TheLastResultOfAFileIsThereAfterItWasLeft)
{
    Case refused{"refused", {kUnsentContact}, {{"contacts", [](sql::Connection&) {
                                              SyncRefusals::record(QStringLiteral("contacts"), QStringLiteral("c-1"),
                                                                   QStringLiteral("duplicate key"));
                                          }}},
                 SyncRunResult::Outcome::incomplete, 1, {}, {}, false};
    (void)run(refused);
    auto& status = SyncStatusService::instance();
    status.watchCurrentFile();
    QCoreApplication::processEvents();
    AppDatabase::reinitializeForUser(QStringLiteral("other"));
    status.watchCurrentFile();
    EXPECT_FALSE(status.lastResult().has_value()) << "another user's file has its own";
    AppDatabase::reinitializeForUser(QStringLiteral("till"));
    status.watchCurrentFile();
    ASSERT_TRUE(status.lastResult().has_value());
    EXPECT_EQ(status.lastResult()->outcome, SyncRunResult::Outcome::incomplete);
    EXPECT_EQ(status.lastResult()->unsent, 1);
    ASSERT_EQ(status.lastResult()->tables.size(), 1u);
    EXPECT_EQ(describe(status.lastResult()->tables.front()), QStringLiteral("contacts 1 refused duplicate key"));
    EXPECT_EQ(status.unsentCount(), 1);
}

}  // namespace
}  // namespace orvo::test
