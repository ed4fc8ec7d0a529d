// The e-commerce switch against the test cluster: the account database's own
// schema_features row, and a failed remote write that changes nothing locally.
#include "tests/features/core/feature_test_fixture.h"

#include "app/services/remote/postgres_service.h"

using namespace orvo;
using orvo::test::await;
using orvo::test::FeatureTest;
using orvo::test::queryText;
using orvo::test::RemoteTestEnv;

namespace {

// Passed as the feature id in each test here; remoteSwitch() spells the same id out in its SQL
// text.
const QString kEcommerce = QStringLiteral("ecommerce");

class EcommerceFeatureTest : public FeatureTest {
protected:
    // The base set-up comes first because it signs alice in, and her local file is the one rows()
    // reads. A failed ASSERT here is fatal, so GoogleTest skips the test body when the cluster is
    // not ready.
    void SetUp() override
    {
        FeatureTest::SetUp();
        ASSERT_TRUE(env.ready());
        env.useSettings();
        account = env.newDatabaseName(QStringLiteral("shop"));
        PostgresService::instance().createUserDatabase(account);
    }
    QString remoteSwitch()
    {
        // string_agg joins all matching rows into one text, so a duplicate row would give
        // "true,true" and fail the comparison with "true". With no matching row the tests expect
        // an empty string.
        auto connection = env.connect(account);
        return queryText(*connection, "SELECT string_agg(is_enabled::text, ',') FROM public.schema_features "
                                      "WHERE feature_name = 'ecommerce'");
    }

    RemoteTestEnv env;
    QString account;
};

TEST_F(EcommerceFeatureTest, SwitchingOnWritesTheAccountDatabase)
{
    ASSERT_TRUE(await(manager().enableFeature(kEcommerce, account)));
    EXPECT_EQ(remoteSwitch(), "true");
    EXPECT_TRUE(manager().isFeatureEnabled(kEcommerce));
    ASSERT_EQ(rows(kEcommerce).size(), 1u);
    EXPECT_TRUE(log().contains("Created schema_features entry for ecommerce"));

    ASSERT_TRUE(manager().disableFeature(kEcommerce));
    EXPECT_EQ(remoteSwitch(), "true") << "switching off writes only the local row; sync carries it";
    auto connection = env.connect(account);
    // The remote row is turned off by hand so that the next switch-on has something to change;
    // without this step the value would read "true" whether or not it was written.
    test::execute(*connection, "UPDATE public.schema_features SET is_enabled = false");
    ASSERT_TRUE(await(manager().enableFeature(kEcommerce, account)));
    EXPECT_EQ(remoteSwitch(), "true");
    EXPECT_TRUE(log().contains("Updated schema_features entry for ecommerce"));
}

TEST_F(EcommerceFeatureTest, AFailedRemoteWriteChangesNothing)
{
    // Only a name is made, with no createUserDatabase for it, so the remote step fails and the
    // local row must be absent too.
    const QString missing = env.newDatabaseName(QStringLiteral("gone"));
    EXPECT_FALSE(await(manager().enableFeature(kEcommerce, missing)));
    EXPECT_FALSE(manager().isFeatureEnabled(kEcommerce));
    EXPECT_TRUE(rows(kEcommerce).empty());
    EXPECT_TRUE(log().contains("Error applying ecommerce schema"));
    EXPECT_TRUE(log().contains("Error enabling feature: ecommerce"));
}

TEST_F(EcommerceFeatureTest, SignedOutRemotelyOnlyTheLocalRowIsWritten)
{
    ASSERT_TRUE(await(manager().enableFeature(kEcommerce, std::nullopt)));
    // The set-up did create the account database, so an empty answer means that no row was written
    // there.
    EXPECT_EQ(remoteSwitch(), "");
    ASSERT_EQ(rows(kEcommerce).size(), 1u);
    EXPECT_TRUE(rows(kEcommerce)[0].isEnabled);
}

}  // namespace
