// The one way a write asks for a sync: every commit of the signed-in file,
// on the UI thread's connection or a worker's own, reaches the orchestrator
// through the data layer's report, with no call of the writer's own. A write
// of each kind asks for one run after the debounce; a module switched off,
// another file, a sync run's own object and the rows its relay announces ask
// for none.
#include "app/core/sync_triggers.h"
#include "app/data/app_database.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/table_change_relay.h"
#include "tests/services/sync/commit_touching.h"
#include "tests/services/sync/fake_sync_clock.h"
#include "tests/support/temp_env.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace orvo {
namespace {

// Records the requests it is handed; answers each at once.
class CountingExecutor : public SyncRequestExecutor {
public:
    void execute(const SyncRequest& request, std::function<void(Outcome, const QString&)> done) override
    {
        handed.push_back(request);
        done(Outcome::succeeded, QString());
    }
    void stop() override {}
    void cancelCurrent() override {}

    std::vector<SyncRequest> handed;
};

using test::commitTouching;

class WriteSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        localData = std::make_unique<test::ScopedEnv>("LOCALAPPDATA", dir.path().toUtf8());
        AppDatabase::reinitializeForUser(QStringLiteral("writer"));
        service.resetForTesting(AutoSyncService::kDebounceMs, AutoSyncService::kPeriodicIntervalMs, &clock);
        executor = std::make_shared<CountingExecutor>();
        service.setExecutor(executor);
        bound = std::make_unique<SyncTriggers::Scope>(&service);
    }
    void TearDown() override
    {
        bound.reset();
        service.resetForTesting();
        AppDatabase::closeDatabase();
    }

    // Lets queued hops from worker threads arrive, then passes the debounce.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        clock.advance(AutoSyncService::kWriteDebounceMs);
    }
    // Runs `write` on a thread of its own with its own connection to the signed-in file.
    static void onWorker(const std::function<void(AppDatabase&)>& write)
    {
        const QString path = AppDatabase::getInstance().connection().path();
        std::thread worker([&] {
            const auto db = AppDatabase::open(path);
            write(*db);
        });
        worker.join();
    }

    QTemporaryDir dir;
    std::unique_ptr<test::ScopedEnv> localData;
    test::FakeSyncClock clock;
    AutoSyncService& service = AutoSyncService::instance();
    std::shared_ptr<CountingExecutor> executor;
    std::unique_ptr<SyncTriggers::Scope> bound;
};

TEST_F(WriteSyncTest, AWriteOfEachKindAsksForOneRunOnceTheDebounceHasPassed)
{
    struct Case {
        const char* name;
        QStringList tables;  // one commit each, in a burst
        QString module;      // switched on for the case
        bool onWorker;
        std::size_t runs;
    };
    const Case cases[] = {
        {"product", {"products", "warehouse_stock"}, {}, false, 1},
        {"contact", {"contacts"}, {}, false, 1},
        {"document and its lines", {"invoices", "invoice_lines", "invoices"}, {}, false, 1},
        {"settings", {"settings"}, {}, false, 1},
        {"warehouse", {"warehouses"}, {}, false, 1},
        {"module switch", {"schema_features"}, {}, false, 1},
        {"nursery, on", {"students", "student_notes"}, "nursery", false, 1},
        {"attendance marked on a worker", {"attendance_records"}, "nursery", true, 1},
        {"transfer on a worker", {"transfer_orders", "transfer_order_lines"}, "warehouse", true, 1},
        {"sale on a worker", {"invoices"}, {}, true, 1},
        {"nursery, off", {"students"}, {}, false, 0},
        {"transfer, warehouse off", {"transfer_orders"}, {}, true, 0},
        {"a table the sync never sends", {"draft_carts", "sync_log"}, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.resetForTesting(AutoSyncService::kDebounceMs, AutoSyncService::kPeriodicIntervalMs, &clock);
        executor = std::make_shared<CountingExecutor>();
        service.setExecutor(executor);
        const QString module = c.module;
        service.setFeatureGate([module](const QString& id) { return id == module; });
        for (const QString& table : c.tables) {
            if (c.onWorker)
                onWorker([&table](AppDatabase& db) { commitTouching(db.connection(), table); });
            else
                commitTouching(AppDatabase::getInstance().connection(), table);
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        clock.advance(AutoSyncService::kWriteDebounceMs - 1);
        EXPECT_TRUE(executor->handed.empty()) << "before the debounce";
        clock.advance(1);
        ASSERT_EQ(executor->handed.size(), c.runs);
        if (c.runs) {
            EXPECT_EQ(executor->handed[0].type, SyncRequestType::periodic) << "a full run, each table under its switch";
            EXPECT_EQ(executor->handed[0].description, QStringLiteral("Local change auto-sync"));
        }
        settle();
        EXPECT_EQ(executor->handed.size(), c.runs) << "asked once";
    }
}

// What came from the server, or belongs to no signed-in file, asks for nothing.
TEST_F(WriteSyncTest, PulledRowsAndOtherFilesAskForNoRun)
{
    struct Case {
        const char* name;
        std::function<void()> commit;
    };
    const QString otherFile = dir.filePath(QStringLiteral("other_device.db"));
    const Case cases[] = {
        {"a sync run's own object on a worker",
         [] {
             onWorker([](AppDatabase& db) {
                 db.stopReportingWrites();
                 commitTouching(db.connection(), QStringLiteral("products"));
             });
         }},
        {"the run's pulled rows announced to the views",
         [] {
             QObject ui;
             onWorker([&ui](AppDatabase& db) {
                 db.stopReportingWrites();
                 TableChangeRelay relay(&ui, db.connection(), TableChangeRelay::shownFile(), 0);
                 commitTouching(db.connection(), QStringLiteral("contacts"));
             });
             QCoreApplication::sendPostedEvents(&ui);  // announced on this thread's connection now
         }},
        {"another device's file in this process",
         [otherFile] {
             const auto other = AppDatabase::open(otherFile);
             commitTouching(other->connection(), QStringLiteral("invoices"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.commit();
        settle();
        EXPECT_TRUE(executor->handed.empty());
        EXPECT_FALSE(service.isWriteSyncPending());
    }
}

// Offline the write waits; the server's return sends it.
TEST_F(WriteSyncTest, AWriteMadeOfflineGoesWhenTheServerIsBack)
{
    auto& connectivity = ConnectivityService::instance();
    connectivity.setProbe([] { return ConnectivityService::ProbeResult{}; });
    connectivity.reportServerUnreachable();
    onWorker([](AppDatabase& db) { commitTouching(db.connection(), QStringLiteral("invoices")); });
    settle();
    EXPECT_TRUE(executor->handed.empty()) << "a run bound to fail";
    EXPECT_TRUE(service.isWriteSyncPending());
    connectivity.reportServerAnswered();
    service.connectivityChanged(true);
    ASSERT_EQ(executor->handed.size(), 1u);
    EXPECT_FALSE(service.isWriteSyncPending());
    connectivity.resetForTesting();
}

}  // namespace
}  // namespace orvo
