// Fixture of the page tests that sign in on the test cluster: a main database
// with the account "amira" (password "secret1") and its not yet created account
// database, preferences and log in temporary folders, and the credential store
// as a file.
#pragma once

#include "app/data/app_database.h"
#include "app/providers/auth_provider.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/support/temp_preferences.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace orvo::test {

class SessionOnClusterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        accountDb = env.newBusinessWithUser(QStringLiteral("acct"), QStringLiteral("real_amira"),
                                            PasswordHasher::hash(QStringLiteral("secret1")));
        ConnectivityService::instance().resetForTesting();
        ConnectivityService::instance().setSecureStore(&store);
    }
    void TearDown() override
    {
        AutoSyncService::instance().stopPeriodicSyncTimer();
        AppDatabase::closeDatabase();
        PostgresService::instance().logout();
        ConnectivityService::instance().resetForTesting();
    }

    // Signs amira in; whether the sign-in succeeded.
    bool login(AuthProvider& auth)
    {
        std::optional<bool> ok;
        QObject context;
        auth.login(QStringLiteral("amira"), QStringLiteral("secret1"), &context,
                   [&ok](const LoginResult& result) { ok = result.success; });
        EXPECT_TRUE(QTest::qWaitFor([&ok] { return ok.has_value(); }, 60000));
        // A sign-in stores the password; the credential store answers later.
        if (ok.value_or(false)) {
            EXPECT_TRUE(QTest::qWaitFor(
                [this] {
                    return store.contents().contains(QLatin1String(ConnectivityService::kLastAuthenticatedPasswordKey));
                },
                30000));
        }
        return ok.value_or(false);
    }

    TempPreferences prefs;
    LogCapture log;
    RemoteTestEnv env;
    QTemporaryDir storeDir;
    FileSecureStore store{storeDir.filePath(QStringLiteral("secrets.json"))};
    QString accountDb;
};

}  // namespace orvo::test
