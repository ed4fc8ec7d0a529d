// A stored hash of the provisioned SHA-256 form is rewritten in the slow form
// by whichever path proves the password first, and proves the same password
// afterwards.
#include "app/core/env_config.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/support/temp_preferences.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using orvo::ConnectivityService;
using orvo::EnvConfig;
using orvo::PasswordHasher;
using orvo::PostgresService;
using orvo::test::RemoteTestEnv;

PostgresService& signIns() { return PostgresService::instance(); }

// Both services are process-wide singletons that outlive a test, so the fixture puts them in a
// known state first and detaches them from its own members afterwards.
class HashUpgradeTest : public ::testing::Test {
protected:
    // A failed ready() check ends SetUp and googletest skips the test body, yet TearDown still
    // runs and has to cope with a half-prepared fixture.
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        signIns().logout();
        db = env.newDatabaseName(QStringLiteral("upgrade"));
        (void)env.provisionAccount(db);
        EnvConfig::setCurrent(EnvConfig::fromText(env.envTextAs(env.newLoginRole())));
        connectivity.resetForTesting();
        connectivity.setSecureStore(&store);
    }
    void TearDown() override
    {
        // The clearing happens while the store is still attached, and settleStore() waits before
        // the pointer becomes null. The store dies with the fixture, so the singleton must not
        // keep it.
        connectivity.clearLastAuthentication();
        settleStore();
        connectivity.setSecureStore(nullptr);
        connectivity.resetForTesting();
        signIns().logout();
    }

public:
    // Sends a read of its own and waits up to 30 seconds for the answer, whose content is ignored.
    // This proves that earlier writes are done only as long as the store answers requests in the
    // order they came.
    void settleStore()
    {
        bool answered = false;
        QObject context;
        store.read(QStringLiteral("settle"), &context, [&answered](const orvo::SecretResult&) { answered = true; });
        EXPECT_TRUE(QTest::qWaitFor([&answered] { return answered; }, 30000));
    }

    RemoteTestEnv env;
    QString db;
    orvo::test::TempPreferences prefs;
    QTemporaryDir storeDir;
    // Members are built in declaration order, so storeDir has to stay above this line: the file
    // path is taken from it.
    orvo::test::FileSecureStore store{storeDir.filePath(QStringLiteral("secrets.json"))};
    ConnectivityService& connectivity = ConnectivityService::instance();
};

TEST_F(HashUpgradeTest, EveryPathThatProvesAPasswordRewritesTheProvisionedForm)
{
    using Path = std::function<bool(HashUpgradeTest&, const QString& user, const QString& password)>;
    struct Case {
        const char* path;
        Path prove;
        const char* passwordAfter;  // the one that signs in afterwards
    };
    const QString old = QStringLiteral("old-pw");
    const Case cases[] = {
        {"sign-in on the login page",
         [](HashUpgradeTest&, const QString& user, const QString& password) {
             return signIns().authenticateUserWithDetails(user, password).success;
         },
         "old-pw"},
        {"the stored sign-in checked at start",
         [](HashUpgradeTest& t, const QString& user, const QString& password) {
             t.connectivity.storeLastAuthentication(user, password);
             t.settleStore();
             signIns().logout();  // a new process knows nobody yet
             t.connectivity.reportServerAnswered();
             std::optional<ConnectivityService::StoredSignIn> answer;
             QObject context;
             t.connectivity.validateStoredCredentials(&context, [&answer](auto value) { answer = value; });
             // The answer arrives through the event loop. After a timeout the optional stays
             // empty, which compares unequal to accepted, so the path counts as failed.
             EXPECT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }, 60000));
             return answer == ConnectivityService::StoredSignIn::accepted;
         },
         "old-pw"},
        {"a password check without the account set-up",
         [](HashUpgradeTest&, const QString& user, const QString& password) {
             return signIns()
                 .authenticateUserWithDetails(user, password, {}, PostgresService::AccountSetup::credentialsOnly)
                 .success;
         },
         "old-pw"},
        {"a password change",
         [](HashUpgradeTest&, const QString& user, const QString& password) {
             // Here the new hash belongs to new-pw, which is why this case names a different
             // password for afterwards.
             return signIns().changePassword(user, password, QStringLiteral("new-pw")).success;
         },
         "new-pw"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString user = QStringLiteral("hashed%1").arg(n++);
        // The account is stored as real_hashed0, real_hashed1 and so on, while the sign-in uses
        // the name without the prefix. A fresh user per path keeps one path's rewrite from hiding
        // another's failure.
        env.addUser(QStringLiteral("real_") + user, PasswordHasher::sha256Hex(old), db);

        ASSERT_TRUE(c.prove(*this, user, old));
        const QString stored = env.storedHash(QStringLiteral("real_") + user);
        EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2_sha256$"))) << stored.toStdString();
        EXPECT_FALSE(PasswordHasher::needsUpgrade(stored));

        signIns().logout();
        const auto check = [&user](const QString& password) {
            return signIns().authenticateUserWithDetails(user, password, {}, PostgresService::AccountSetup::credentialsOnly);
        };
        EXPECT_TRUE(check(QString::fromUtf8(c.passwordAfter)).success);
        EXPECT_EQ(check(QStringLiteral("wrong-pw")).error, QStringLiteral("Password incorrect"));
        // Skipped where the password did not change, since old-pw is then the right one.
        if (QString::fromUtf8(c.passwordAfter) != old)
            EXPECT_EQ(check(old).error, QStringLiteral("Password incorrect"));
        // The slow form is compared as a whole string, so even a rewrite of the same password
        // under another salt would show.
        EXPECT_EQ(env.storedHash(QStringLiteral("real_") + user), stored) << "a later sign-in keeps the slow form";
        signIns().logout();
    }
}

}  // namespace
