// The business sign-in with the hosted backend beside it: down, the sign-in
// completes and the log says why the backend step failed; up, the backend
// session's tokens land in the credential store and in no file of the
// program's own folders, and logout clears them.
#include "app/features/settings/pages/change_password_dialog.h"
#include "app/providers/auth_provider.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "app/services/backend/hosted_backend.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/data/app_database.h"
#include "tests/backend/standin_process.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/services/remote/unreachable_port.h"
#include "tests/support/temp_preferences.h"

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::HostedBackend;
using orvo::backend::BackendSession;

// Gives a test its own preferences, log, remote environment and credential store, while the
// services it signs in through are singletons of the whole process. Both SetUp and TearDown
// therefore reset them, so that no connection, open business file or backend session passes from
// one test to the next.
class AuthProviderHostedBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        // The row holds real_nadia while the tests type nadia, so the sign-in has to find the
        // stored form of the typed name.
        accountDb = env.newBusinessWithUser(QStringLiteral("acct"), QStringLiteral("real_nadia"),
                                            orvo::PasswordHasher::hash(QStringLiteral("secret7")));
        orvo::ConnectivityService::instance().resetForTesting();
        // The store is set after the reset, so it is the one in place when a sign-in starts, and
        // its file can be read back by the test.
        orvo::ConnectivityService::instance().setSecureStore(&store);
        HostedBackend::instance().reset();
    }
    void TearDown() override
    {
        // The timer is stopped before the database closes and the remote service signs out; a
        // periodic run could otherwise start on services being taken down.
        orvo::AutoSyncService::instance().stopPeriodicSyncTimer();
        orvo::AppDatabase::closeDatabase();
        orvo::PostgresService::instance().logout();
        orvo::ConnectivityService::instance().resetForTesting();
        HostedBackend::instance().reset();
    }
    // Turns the asynchronous sign-in into a yes or no: the callback fills result while qWaitFor
    // runs the event loop for up to 60 seconds. A timeout gives false like a refused sign-in,
    // because && stops before the empty optional is read.
    bool login(orvo::AuthProvider& auth, const QString& password = QStringLiteral("secret7"))
    {
        std::optional<orvo::LoginResult> result;
        QObject context;
        auth.login(QStringLiteral("nadia"), password, &context,
                   [&result](const orvo::LoginResult& r) { result = r; }, {});
        return QTest::qWaitFor([&result] { return result.has_value(); }, 60000) && result->success;
    }
    // Gives the raw stored text of the backend session; with nothing under the key the result is
    // the empty string that the tests read as "nothing saved".
    [[nodiscard]] QString savedBackendSession() const
    {
        return store.contents().value(QString::fromLatin1(BackendSession::kStoreKey));
    }

    orvo::test::TempPreferences prefs;
    orvo::test::LogCapture log;
    orvo::test::RemoteTestEnv env;
    QTemporaryDir storeDir;
    // Members are built in the order written and destroyed in reverse, so the folder exists before
    // the store takes a path in it and outlives the store.
    orvo::test::FileSecureStore store{storeDir.filePath(QStringLiteral("secrets.json"))};
    QString accountDb;
};

TEST_F(AuthProviderHostedBackendTest, WithTheBackendDownTheSignInCompletesAndLogsTheFailedStep)
{
    // The backend address points to a port where nothing answers, while the business database
    // stays within reach, so the backend step is the one that fails.
    env.useSettings(QStringLiteral("SUPABASE_URL=http://127.0.0.1:%1\nSUPABASE_ANON_KEY=k\nAUTH_EMAIL_DOMAIN=orvo.test\n")
                        .arg(orvo::test::unreachablePort()));
    orvo::AuthProvider auth;
    ASSERT_TRUE(login(auth));
    EXPECT_TRUE(auth.isAuthenticated());
    // The sign-in can answer before the backend step has ended, so the log line is waited for
    // instead of being read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.text().contains(QStringLiteral("Supabase auth failed")); }, 30000))
        << log.text().toStdString();
    // Read after the failure was logged, so an empty value means that the failed step saved
    // nothing, not that it had yet to run.
    EXPECT_TRUE(savedBackendSession().isEmpty());
}

TEST_F(AuthProviderHostedBackendTest, WithTheBackendUpItsTokensAreOnlyInTheCredentialStore)
{
    orvo::test::StandinProcess server;
    QString error;
    if (!server.start({}, &error)) GTEST_SKIP() << error.toStdString();
    // The account's address is the typed name plus AUTH_EMAIL_DOMAIN, nadia and shop.test, and its
    // password is the business one. Both have to match for a single typed sign-in to open the two
    // sessions.
    const orvo::test::HttpAnswer created = server.sendJson(
        "POST", QStringLiteral("/auth/v1/admin/users"),
        QJsonDocument(QJsonObject{{QStringLiteral("email"), QStringLiteral("nadia@shop.test")},
                                  {QStringLiteral("password"), QStringLiteral("secret7")},
                                  {QStringLiteral("email_confirm"), true}}),
        server.serviceKey());
    // Integer division accepts the whole success range: 200 and 201 both give 2, while 422 gives
    // 4.
    ASSERT_EQ(created.status / 100, 2) << created.body.toStdString();
    env.useSettings(QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=%2\nAUTH_EMAIL_DOMAIN=shop.test\n")
                        .arg(server.url(), QString::fromUtf8(server.anonKey())));

    orvo::AuthProvider auth;
    ASSERT_TRUE(login(auth));
    // The expected line ends in the id the server gave the new account, so a match shows that this
    // account was signed in.
    const QString signedIn = QStringLiteral("Supabase auth successful: ") + created.json().object().value(QStringLiteral("id")).toString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.text().contains(signedIn); }, 30000)) << log.text().toStdString();
    const QByteArray token = HostedBackend::instance().session()->accessToken();
    // An empty token is contained in any text: the store check below would pass without proof and
    // the file checks would fail without cause.
    ASSERT_FALSE(token.isEmpty());
    EXPECT_TRUE(savedBackendSession().contains(QString::fromUtf8(token)));

    // Neither the preferences nor the program's local folder (logs, the user's file) holds it.
    orvo::AppDatabase::closeDatabase();
    // Files are read whole and searched as bytes, so databases are covered as well as text. The
    // store's own file lies in storeDir, outside both folders, and is not part of the search.
    for (const QString& folder : {prefs.path(), qEnvironmentVariable("LOCALAPPDATA")}) {
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            EXPECT_FALSE(file.readAll().contains(token)) << file.fileName().toStdString();
        }
    }

    auth.logout();
    // The removal is carried out after logout has returned, hence the wait on the store's
    // contents.
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedBackendSession().isEmpty(); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.text().contains(QStringLiteral("Supabase session cleared on logout")); }));
}

// The settings page's password change, with the hosted account beside the
// business one: both take the new password; a hosted account that refuses
// leaves the business change standing and the user is told which part failed.
TEST_F(AuthProviderHostedBackendTest, APasswordChangedInTheSettingsSignsInToBothAfterwards)
{
    // One run of the password change: hostedAccount decides whether the server gets an account for
    // nadia, and fresh is the password to change to.
    struct Case {
        const char* name;
        bool hostedAccount;
        const char* fresh;
    };
    // The business password carries over from one case to the next.
    QString current = QStringLiteral("secret7");
    // The first case goes from secret7 to fresh-pass9; the second starts with fresh-pass9 and ends
    // with other-pass8.
    for (const Case& c : {Case{"both accounts", true, "fresh-pass9"}, Case{"no hosted account", false, "other-pass8"}}) {
        SCOPED_TRACE(c.name);
        const QString fresh = QString::fromLatin1(c.fresh);
        // A server per case keeps the account created in the first from being found in the second,
        // which relies on there being none.
        orvo::test::StandinProcess server;
        QString error;
        if (!server.start({}, &error)) GTEST_SKIP() << error.toStdString();
        if (c.hostedAccount) {
            const orvo::test::HttpAnswer created = server.sendJson(
                "POST", QStringLiteral("/auth/v1/admin/users"),
                QJsonDocument(QJsonObject{{QStringLiteral("email"), QStringLiteral("nadia@shop.test")},
                                          {QStringLiteral("password"), current},
                                          {QStringLiteral("email_confirm"), true}}),
                server.serviceKey());
            ASSERT_EQ(created.status / 100, 2) << created.body.toStdString();
        }
        // The backend singleton outlives the server of the previous case, so it is reset before
        // the settings name the new address.
        HostedBackend::instance().reset();
        env.useSettings(QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=%2\nAUTH_EMAIL_DOMAIN=shop.test\n")
                            .arg(server.url(), QString::fromUtf8(server.anonKey())));
        orvo::AuthProvider auth;
        ASSERT_TRUE(login(auth, current));

        QWidget window;
        window.resize(900, 700);
        window.show();
        bool changed = false;
        orvo::ChangePasswordDialog::open(&window, &auth, [&changed] { changed = true; });
        // Typed into passwordField0 to passwordField2 in this order: the current password, then
        // the new one twice.
        const QStringList typed{current, fresh, fresh};
        for (int i = 0; i < 3; ++i) {
            auto* field = window.findChild<QLineEdit*>(QStringLiteral("passwordField%1").arg(i));
            ASSERT_TRUE(field);
            field->setText(typed[i]);
        }
        auto* button = window.findChild<QPushButton*>(QStringLiteral("changePasswordButton"));
        ASSERT_TRUE(button);
        button->click();
        // The callback is expected in both cases, since a missing hosted account does not undo the
        // business change.
        ASSERT_TRUE(QTest::qWaitFor([&] { return changed; }, 60000)) << log.text().toStdString();

        // The hosted account answers to the new password where it exists.
        const auto hostedSignIn = [&server](const QString& password) {
            return server
                .sendJson("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                          QJsonDocument(QJsonObject{{QStringLiteral("email"), QStringLiteral("nadia@shop.test")},
                                                    {QStringLiteral("password"), password}}))
                .status;
        };
        // Comparing with the flag covers both directions: 200 is required where the account exists
        // and ruled out where it does not.
        EXPECT_EQ(hostedSignIn(fresh) == 200, c.hostedAccount);
        EXPECT_NE(hostedSignIn(current), 200);
        const auto* card = orvo::EnhancedSnackBar::current();
        QStringList shown;
        if (card)
            for (const QLabel* label : card->findChildren<QLabel*>()) shown << label->text();
        // With no card on show the joined text is empty, which passes for the case with a hosted
        // account and fails for the one without, where the user has to be told.
        EXPECT_EQ(shown.join(QLatin1Char(' ')).contains(QStringLiteral("not for messaging")), !c.hostedAccount)
            << shown.join(QLatin1Char(' ')).toStdString();

        // The business sign-in takes the new password, and with it the hosted one.
        auth.logout();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !auth.isAuthenticated(); }, 30000));
        const auto signIns = [this] { return log.text().count(QStringLiteral("Supabase auth successful")); };
        // The log spans both cases and already holds success lines, so a new hosted sign-in shows
        // only as a count above this one.
        const qsizetype before = signIns();
        orvo::AuthProvider again;
        // The old password is tried first on the same provider, so the accepted sign-in after it
        // also shows that a refusal does not block the next attempt.
        EXPECT_FALSE(login(again, current));
        ASSERT_TRUE(login(again, fresh));
        if (c.hostedAccount) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return signIns() > before; }, 30000)) << log.text().toStdString();
        }
        again.logout();
        // The business account lives in the fixture's environment and keeps its new password, so
        // the next case has to start from it.
        current = fresh;
    }
}

}  // namespace
