#include "app/core/service_locator.h"
#include "app/core/sync_triggers.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/data/database_file_error.h"
#include "app/models/business_rule_error.h"
#include "app/models/money_settings.h"
#include "app/services/startup/injection_container.h"
#include "app/services/sync/auto_sync_service.h"
#include "tests/support/temp_env.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/sales_tables.h"

#include <QFile>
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
    orvo::setupInjector();
    EXPECT_EQ(&sl().get<orvo::AutoSyncService>(), sync);
}

TEST_F(InjectionContainerTest, TheLocatorAnswersTheSignedInUsersFileAndNothingAfterSignOut)
{
    orvo::setupInjector();
    EXPECT_THROW((void)sl().get<AppDatabase>(), orvo::NoOpenDatabaseError) << "nobody signed in yet";
    orvo::reinitializeDatabaseForUser(QStringLiteral("amira"));
    AppDatabase* first = &sl().get<AppDatabase>();
    EXPECT_EQ(first, &AppDatabase::getInstance());
    orvo::reinitializeDatabaseForUser(QStringLiteral("omar"));
    EXPECT_EQ(&sl().get<AppDatabase>(), &AppDatabase::getInstance());
    EXPECT_EQ(AppDatabase::currentUsername(), QStringLiteral("omar"));

    AppDatabase::closeDatabase();
    EXPECT_THROW((void)sl().get<AppDatabase>(), orvo::NoOpenDatabaseError);
    EXPECT_THROW((void)AppDatabase::getInstance(), orvo::NoOpenDatabaseError);
    EXPECT_FALSE(QFile::exists(AppDatabase::pathFor(std::nullopt))) << "no \"app.db\" in the user's place";
}

TEST_F(InjectionContainerTest, SigningInLoadsTheUsersMoneySettingsAndNothingOfThePreviousUser)
{
    orvo::setupInjector();
    {
        auto file = AppDatabase::open(AppDatabase::pathFor(QStringLiteral("amira")));
        file->connection().exec("INSERT INTO settings (main_currency, exchange_rate, tax_percentage) "
                                "VALUES ('LBP', 89500, 0)");
    }
    orvo::reinitializeDatabaseForUser(QStringLiteral("amira"));
    ASSERT_TRUE(orvo::MoneySettings::loaded());
    EXPECT_EQ(orvo::MoneySettings::loaded()->mainCurrency, QStringLiteral("LBP"));
    EXPECT_DOUBLE_EQ(orvo::MoneySettings::loaded()->exchangeRate, 89500);

    // A document of amira's snapshots her currency and rate.
    orvo::Contact buyer;
    buyer.name = QStringLiteral("Rana");
    buyer.id = orvo::DataService::current().contacts().addContact(buyer);
    const qint64 id = orvo::DataService::current().documents().addInvoice(
        QDateTime::currentDateTime(), buyer, {}, orvo::OrderType::quotation, orvo::PaymentStatus::unpaid);
    const auto row = AppDatabase::getInstance().invoices().findByKey(id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->historicalMainCurrency, QStringLiteral("LBP"));
    EXPECT_EQ(row->historicalExchangeRate, 89500);

    // omar's new file has no settings row: the start values, never amira's.
    orvo::reinitializeDatabaseForUser(QStringLiteral("omar"));
    EXPECT_EQ(orvo::MoneySettings::loaded(), orvo::MoneySettings{});
    AppDatabase::closeDatabase();
    EXPECT_FALSE(orvo::MoneySettings::loaded());
}

TEST_F(InjectionContainerTest, ADocumentIsRefusedBeforeTheMoneySettingsAreLoaded)
{
    // The file is open (as the kitchen display opens it) but its settings were never read.
    AppDatabase::reinitializeForUser(QStringLiteral("amira"));
    orvo::Contact buyer;
    buyer.name = QStringLiteral("Rana");
    buyer.id = orvo::DataService::current().contacts().addContact(buyer);
    EXPECT_THROW((void)orvo::DataService::current().documents().addInvoice(
                     QDateTime::currentDateTime(), buyer, {}, orvo::OrderType::salesOrder, orvo::PaymentStatus::unpaid),
                 orvo::BusinessRuleError);
    EXPECT_EQ(AppDatabase::getInstance().invoices().count(), 0);
}

TEST_F(InjectionContainerTest, AFileThisProgramRefusesFailsTheSwitchAndLeavesNoSession)
{
    orvo::setupInjector();
    orvo::reinitializeDatabaseForUser(QStringLiteral("amira"));
    {
        auto newer = AppDatabase::open(AppDatabase::pathFor(QStringLiteral("omar")));
        newer->connection().exec("PRAGMA user_version = 999");
    }
    EXPECT_THROW(orvo::reinitializeDatabaseForUser(QStringLiteral("omar")), orvo::DatabaseFileError);
    EXPECT_FALSE(AppDatabase::hasInstance());
    EXPECT_FALSE(AppDatabase::currentUsername()) << "neither omar's refused file nor amira's stays";
    EXPECT_FALSE(orvo::MoneySettings::loaded());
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
