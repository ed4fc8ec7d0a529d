// A device's sign-in starts its first full sync at once: the program's
// composition and sync worker, an account on the test cluster holding a
// product this device has never seen, and a periodic interval too long to
// come into it. The product is in the local file after the sign-in alone.
#include "app/data/app_database.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_progress_service.h"
#include "tests/pages/session_on_cluster_test.h"
#include "tests/startup/composition_fixture.h"

#include <QUuid>

namespace {

using orvo::AutoSyncService;
using FirstSyncTest = orvo::test::SessionOnClusterTest;

constexpr int kDayMs = 24 * 60 * 60 * 1000;

bool inLocalFile(const QString& id)
{
    if (!orvo::AppDatabase::hasInstance()) return false;
    const auto row = orvo::AppDatabase::getInstance().connection().queryValue(
        "SELECT COUNT(*) FROM products WHERE id = ?", {id});
    return row && row->integer() == 1;
}

TEST_F(FirstSyncTest, ASignInPullsTheServersCatalogueWithoutWaitingForThePeriodicTick)
{
    orvo::test::composeOnce();
    AutoSyncService& sync = AutoSyncService::instance();
    sync.resetForTesting(AutoSyncService::kDebounceMs, kDayMs);
    sync.initialize();  // the program's sync worker

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        auto server = env.connect(accountDb);
        pqxx::work tx(*server);
        tx.exec_params("INSERT INTO public.products (id, name, price, cost, barcode, updated_at) "
                       "VALUES ($1::uuid, 'Saffron Tea', 4.5, 2.0, '7701', now())",
                       id.toStdString());
        tx.commit();
    }
    orvo::AuthProvider auth;
    ASSERT_TRUE(login(auth));
    EXPECT_TRUE(sync.isPeriodicTimerActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return inLocalFile(id); }, 60000))
        << "the product never reached the new device's file";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sync.isProcessingQueue(); }, 60000));

    // A second sign-in of the same device syncs again at once: its file may be behind.
    const QString later = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        auto server = env.connect(accountDb);
        pqxx::work tx(*server);
        tx.exec_params("INSERT INTO public.products (id, name, price, cost, barcode, updated_at) "
                       "VALUES ($1::uuid, 'Mint Tea', 3.0, 1.0, '7702', now())",
                       later.toStdString());
        tx.commit();
    }
    auth.logout();
    ASSERT_TRUE(login(auth));
    EXPECT_TRUE(QTest::qWaitFor([&] { return inLocalFile(later); }, 60000))
        << "the second sign-in did not sync";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sync.isProcessingQueue(); }, 60000));
    sync.resetForTesting();
    orvo::test::settleCompositionLoads();
}

}  // namespace
