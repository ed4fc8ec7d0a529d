// A business's server made as `orvo-server add-business` makes it, and one of
// the release before upgraded by the administrator's step: each holds one live
// renewal per subscription and period (two devices renewing one period apart
// cannot both bill it); a renewal removed since, another period, and the
// invoices of earlier releases (no period) stay as they are.
#include "app/services/remote/schema_migrator.h"

#include "tests/services/remote/remote_test_env.h"

#include <gtest/gtest.h>

#include <pqxx/except>

#include <memory>
#include <string>

namespace {

using orvo::test::RemoteTestEnv;

class RenewalPeriodUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.ready()); }
    void newServer()
    {
        db = env.newDatabaseName(QStringLiteral("renewals"));
        role = env.provisionCurrentAccount(db);
        owner = env.connectAsOwner(db, role);
    }
    std::string value(const std::string& sql) { return orvo::test::queryText(*owner, sql).toStdString(); }
    void run(const std::string& sql) { orvo::test::execute(*owner, sql); }
    // The server's answer to a renewal: empty when stored, else the SQL state.
    std::string renewal(const std::string& subscription, const char* period, bool deleted = false)
    {
        try {
            run(std::string("INSERT INTO invoices (order_type, date, subscription_id, renewal_period, deleted_at) VALUES "
                            "('subscriptionOrder', now(), ") +
                subscription + ", '" + period + "', " + (deleted ? "now()" : "NULL") + ")");
            return {};
        } catch (const pqxx::sql_error& error) {
            return error.sqlstate();
        }
    }
    std::string subscription()
    {
        const std::string customer = value("INSERT INTO contacts (id, name) VALUES (gen_random_uuid(), 'Customer') RETURNING id");
        const std::string product = value("INSERT INTO products (name) VALUES ('Lessons ' || gen_random_uuid()) RETURNING id");
        return value("INSERT INTO subscriptions (customer_id, product_id, start_date) VALUES ('" + customer + "', '" +
                     product + "', now()) RETURNING id");
    }
    void checkOneRenewalAPeriod()
    {
        const std::string s = subscription();
        EXPECT_EQ(renewal(s, "2026-12-01 00:00:00+00"), "");
        EXPECT_EQ(renewal(s, "2026-12-01 00:00:00+00"), "23505") << "a second renewal of that period";
        EXPECT_EQ(renewal(s, "2027-01-01 00:00:00+00"), "") << "the next period";
        run("UPDATE invoices SET deleted_at = now() WHERE renewal_period = '2027-01-01 00:00:00+00'");
        EXPECT_EQ(renewal(s, "2027-01-01 00:00:00+00"), "") << "renewed again once the first was removed";
        EXPECT_EQ(renewal(subscription(), "2026-12-01 00:00:00+00"), "") << "another subscription";
    }

    RemoteTestEnv env;
    QString db;
    RemoteTestEnv::Role role;
    std::unique_ptr<pqxx::connection> owner;
};

TEST_F(RenewalPeriodUpgradeTest, ANewBusinessAndAnUpgradedOneHoldOneRenewalPerSubscriptionPeriod)
{
    newServer();
    checkOneRenewalAPeriod();

    // The release before: no period on its invoices, its last upgrade recorded.
    newServer();
    run("DROP INDEX invoices_one_renewal_per_period; ALTER TABLE invoices DROP COLUMN renewal_period");
    const std::string earlier = subscription();
    for (int i = 0; i < 2; ++i)
        run("INSERT INTO invoices (order_type, date, subscription_id) VALUES ('subscriptionOrder', now(), " + earlier + ")");
    run("INSERT INTO schema_version (version) VALUES (86)");
    env.maintainAsOwner(db, role);
    EXPECT_EQ(value("SELECT max(version) FROM schema_version"), std::to_string(orvo::SchemaMigrator::kTargetVersion));
    EXPECT_EQ(value("SELECT count(*) FROM invoices WHERE subscription_id = " + earlier + " AND renewal_period IS NULL"),
              "2");
    checkOneRenewalAPeriod();
    // A second maintenance finds nothing to do.
    env.maintainAsOwner(db, role);
    EXPECT_EQ(value("SELECT count(*) FROM pg_indexes WHERE indexname = 'invoices_one_renewal_per_period'"), "1");
}

}  // namespace
