#include "app/core/service_locator.h"
#include "app/core/sync_triggers.h"
#include "app/data/app_database.h"
#include "app/services/startup/injection_container.h"
#include "app/services/sync/auto_sync_service.h"
#include "tests/support/temp_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using orvo::AppDatabase;
using orvo::sl;

class InjectionContainerTest : public ::testing::Test {
protected:
    void SetUp() override { sl().resetForTesting(); }
    void TearDown() override
    {
        orvo::setFeatureRefreshAfterUserChange({});
        AppDatabase::closeDatabase();
        sl().resetForTesting();
    }

    QTemporaryDir local;
    orvo::test::ScopedEnv env{"LOCALAPPDATA", local.path().toUtf8()};
};

TEST_F(InjectionContainerTest, ASecondSetupKeepsTheFirstRegistrations)
{
    orvo::setupInjector();
    orvo::AutoSyncService* sync = &sl().get<orvo::AutoSyncService>();
    EXPECT_EQ(&sl().get<orvo::SyncTriggers>(), static_cast<orvo::SyncTriggers*>(sync));
    orvo::setupInjector();
    EXPECT_EQ(&sl().get<orvo::AutoSyncService>(), sync);
}

TEST_F(InjectionContainerTest, TheLocatorAnswersTheDatabaseOpenAtTheTime)
{
    orvo::setupInjector();
    orvo::reinitializeDatabaseForUser(QStringLiteral("amira"));
    AppDatabase* first = &sl().get<AppDatabase>();
    EXPECT_EQ(first, &AppDatabase::getInstance());
    orvo::reinitializeDatabaseForUser(QStringLiteral("omar"));
    EXPECT_EQ(&sl().get<AppDatabase>(), &AppDatabase::getInstance());
    EXPECT_EQ(AppDatabase::currentUsername(), QStringLiteral("omar"));
}

TEST_F(InjectionContainerTest, AFailedFeatureRefreshLeavesTheNewDatabaseOpen)
{
    orvo::setupInjector();
    int refreshes = 0;
    orvo::setFeatureRefreshAfterUserChange([&refreshes] {
        ++refreshes;
        throw std::runtime_error("schema_features is unreadable");
    });
    EXPECT_NO_THROW(orvo::reinitializeDatabaseForUser(QStringLiteral("amira")));
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(AppDatabase::hasInstance());
    EXPECT_EQ(AppDatabase::currentUsername(), QStringLiteral("amira"));
}

}  // namespace
