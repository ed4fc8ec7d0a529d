/*
 * Checks what sign-in, program start, sign-out and password change do to the stored session keys,
 * the secret in the credential store, the offline window, the user's file and the remote
 * connection. A typical test signs in through login, which waits for the answer and for the store,
 * and then calls restart, where a new AuthProvider checks what was left behind. In between it may
 * move the clock, stop the server or alter the account, so the outcome shows whether the server or
 * the offline window decided. The services are process-wide singletons, so SetUp and TearDown
 * reset them around a test.
 */
#include "app/core/preferences.h"
#include "app/data/app_database.h"
#include "app/providers/auth_provider.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/connectivity/offline_auth.h"
#include "app/services/connectivity/session_clock.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/remote/schema_migrator.h"
#include "app/services/sync/auto_sync_service.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/services/remote/legacy_account.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/services/remote/unreachable_port.h"
#include "tests/support/temp_preferences.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::AuthProvider;
using orvo::ConnectivityService;
using orvo::LoginResult;
using orvo::Preferences;

// In milliseconds, the unit of the test clock: 48 * kHour is 172,800,000, and an added 1000 is one
// second.
constexpr qint64 kHour = 3600 * 1000;

// One machine: preferences, local data and log in temporary folders, the
// credential store as a file, a main database with one account.
class AuthProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        accountDb = env.newBusinessWithUser(QStringLiteral("acct"), QStringLiteral("real_amira"),
                                            orvo::PasswordHasher::hash(QStringLiteral("secret1")));
        connectivity.resetForTesting();
        connectivity.setSecureStore(&store);
        // The session clock asks this lambda for the time, so adding to now moves the program's
        // time at once. The lambda refers to the fixture, which is why TearDown replaces it before
        // the fixture goes.
        orvo::SessionClock::setForTesting([this] { return now; });
    }
    void TearDown() override
    {
        // Stopped first, so that no periodic sync starts while the database and the remote service
        // are being closed.
        orvo::AutoSyncService::instance().stopPeriodicSyncTimer();
        orvo::AppDatabase::closeDatabase();
        orvo::PostgresService::instance().logout();
        connectivity.resetForTesting();
        orvo::SessionClock::setForTesting({});
    }

    LoginResult login(AuthProvider& auth, const QString& user, const QString& password,
                      QStringList* statuses = nullptr)
    {
        std::optional<LoginResult> result;
        QObject context;
        auth.login(user, password, &context, [&result](const LoginResult& r) { result = r; },
                   [statuses](const std::optional<QString>& s) {
                       if (statuses) *statuses << s.value_or(QStringLiteral("<none>"));
                   });
        EXPECT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 60000));
        settleStore();  // a sign-in writes the password; the store answers later
        return result.value_or(LoginResult::failure(QStringLiteral("no answer")));
    }

    // A fresh start of the program: a new holder checks the stored session.
    std::unique_ptr<AuthProvider> restart()
    {
        // A second AuthProvider alone would still meet singletons that know the signed-in user, so
        // these are reset in place. The preferences, the store's file and the test clock stay as
        // they are, being what a real start would find.
        connectivity.resetForTesting();
        connectivity.setSecureStore(&store);
        orvo::AppDatabase::closeDatabase();
        orvo::PostgresService::instance().logout();  // a new process knows nobody yet
        auto auth = std::make_unique<AuthProvider>();
        bool finished = false;
        // Connected before the check begins, so the signal is caught even if the check ends within
        // the call.
        QObject::connect(auth.get(), &AuthProvider::sessionCheckFinished, [&finished] { finished = true; });
        auth->checkAuthStatus();
        EXPECT_TRUE(QTest::qWaitFor([&finished] { return finished; }, 60000));
        // The caller owns the holder. Used on a temporary, as in restart()->isAuthenticated(), it
        // is gone at the end of the statement.
        return auth;
    }

    // Waits until the credential store has carried out everything asked of it
    // so far: it answers in the order it is asked, so a read asked now answers
    // after every earlier write or removal has reached the file.
    void settleStore()
    {
        bool answered = false;
        QObject context;
        // The key need not exist: the arrival of the answer is what counts, and its content is
        // ignored.
        store.read(QStringLiteral("settle"), &context, [&answered](const orvo::SecretResult&) { answered = true; });
        EXPECT_TRUE(QTest::qWaitFor([&answered] { return answered; }, 30000));
    }

    // The server itself keeps running; the settings are pointed to a port where nothing answers. A
    // call of env.useSettings() without text makes it reachable again for the next sign-in.
    void stopServer() { env.useSettings(QStringLiteral("DB_PORT=%1\n").arg(orvo::test::unreachablePort())); }

    orvo::test::TempPreferences prefs;
    orvo::test::LogCapture log;  // also the local-data folder of the user files
    orvo::test::RemoteTestEnv env;
    QTemporaryDir storeDir;
    // Declared after storeDir, so the folder is there when the store takes its path and is removed
    // after the store is gone.
    orvo::test::FileSecureStore store{storeDir.filePath(QStringLiteral("secrets.json"))};
    ConnectivityService& connectivity = ConnectivityService::instance();
    QString accountDb;
    // Moves only when a test changes it, so elapsed times are exact to the millisecond however
    // long the test itself runs.
    qint64 now = 1'700'000'000'000;
};

TEST_F(AuthProviderTest, SignInStoresTheSessionOpensTheUserFileAndKeepsTheSecretInTheStore)
{
    AuthProvider auth;
    QStringList statuses;
    const LoginResult result = login(auth, QStringLiteral("amira"), QStringLiteral("secret1"), &statuses);
    ASSERT_TRUE(result.success) << result.message.value_or(QString()).toStdString();
    // The whole list is compared, so an extra report, a missing one or one left uncleared at the
    // end fails the test.
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("migration"), QStringLiteral("<none>")}));
    EXPECT_TRUE(auth.isAuthenticated());
    EXPECT_EQ(auth.username(), QStringLiteral("amira")) << "the typed name, not the stored real_ form";
    // This field comes with the account as the server gives it; a user restored from the stored
    // keys lacks it, which the offline test uses to tell the two apart.
    EXPECT_TRUE(auth.user()->contains(QStringLiteral("created_at")));

    EXPECT_EQ(Preferences::getString(QStringLiteral("auth.stored_username")), QStringLiteral("amira"));
    EXPECT_EQ(Preferences::getString(QStringLiteral("auth.stored_user_db")), accountDb);
    // The next start compares this value and drops a session whose build mode differs or is
    // missing.
    EXPECT_EQ(Preferences::getString(QStringLiteral("auth.stored_build_mode")), QStringLiteral("release"));
    // No wait is needed here, because login has already let the store settle.
    EXPECT_EQ(store.contents().value(QLatin1String(ConnectivityService::kLastAuthenticatedPasswordKey)),
              QStringLiteral("secret1"));
    EXPECT_TRUE(orvo::OfflineAuth::hasRecentSession());
    EXPECT_EQ(orvo::AppDatabase::currentUsername(), QStringLiteral("amira"));
    EXPECT_FALSE(log.text().contains(QStringLiteral("secret1"))) << "the password never reaches the log";
}

TEST_F(AuthProviderTest, FailedSignInsPassTheServerMessageOn)
{
    AuthProvider auth;
    // One provider takes the three attempts in turn, so a refusal must leave nothing behind that
    // changes the next answer. The last name has a leading space and is not found, which shows
    // that names are not trimmed.
    for (const auto& [user, password, message] :
         {std::tuple{"amira", "wrong-pass", "Password incorrect"}, std::tuple{"nobody", "secret1", "Username not found"},
          std::tuple{" amira", "secret1", "Username not found"} /* sent as typed */}) {
        const LoginResult result = login(auth, QString::fromUtf8(user), QString::fromUtf8(password));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, QString::fromUtf8(message)) << user;
        EXPECT_FALSE(auth.isAuthenticated());
        EXPECT_FALSE(auth.user().has_value());
    }
    // After the refusals there is neither a name nor a password from which the next start could
    // restore a session.
    EXPECT_FALSE(Preferences::getString(QStringLiteral("auth.stored_username")).has_value());
    EXPECT_TRUE(store.contents().isEmpty());
}

TEST_F(AuthProviderTest, StartRestoresOnlineWhileTheServerAcceptsTheStoredSignIn)
{
    {
        // The provider goes out of scope without a logout, as when the program is closed, so the
        // stored session stays for restart to find.
        AuthProvider auth;
        ASSERT_TRUE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
    }
    // 72 hours is beyond the 48 of the offline rule, so a restore here can only rest on the server
    // accepting the stored password.
    now += 72 * kHour;  // the offline window is long gone; the server decides
    auto auth = restart();
    EXPECT_TRUE(auth->isAuthenticated());
    EXPECT_FALSE(auth->isLoading());
    EXPECT_EQ(auth->username(), QStringLiteral("amira"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("Online session restored successfully")));
    EXPECT_EQ(orvo::AppDatabase::currentUsername(), QStringLiteral("amira"));
    EXPECT_EQ(orvo::PostgresService::instance().dbname(), accountDb) << "signed in for the remote services";
    EXPECT_EQ(orvo::PostgresService::instance().username(), QStringLiteral("amira"));
}

// An account of a server set up before businesses had roles of their own: the
// installation's role is the one the server says to use (here the cluster's
// administrator, as such servers ran), so its sign-ins keep the schema.
TEST_F(AuthProviderTest, AnOnlineRestoreBringsAnAccountAtAnOlderRemoteVersionUpToDate)
{
    env.useSettings();
    const QString olderDb = env.newCurrentDatabase(QStringLiteral("older"));
    env.addUser(QStringLiteral("real_rami"), orvo::PasswordHasher::hash(QStringLiteral("secret1")), olderDb);
    {
        AuthProvider auth;
        ASSERT_TRUE(login(auth, QStringLiteral("rami"), QStringLiteral("secret1")).success);
    }
    // The account as an earlier release left it, after the last typed sign-in.
    env.dropDatabase(olderDb);
    // The database comes back under the same name, so the user's row and the stored session still
    // lead to it and just its contents are older.
    env.createEmptyDatabase(olderDb);
    orvo::test::LegacyAccount::build(*env.connect(olderDb), 79);
    // Guards the starting point: if the account were not at 79, finding the target version later
    // would not show that the restore had raised it.
    ASSERT_EQ(orvo::SchemaMigrator::getSchemaVersion(*env.connect(olderDb)), 79);

    auto auth = restart();
    ASSERT_TRUE(auth->isAuthenticated());
    auto account = env.connect(olderDb);
    // Read as soon as restart returns, so the steps have to be complete before the session check
    // reports its end.
    EXPECT_EQ(orvo::SchemaMigrator::getSchemaVersion(*account), orvo::SchemaMigrator::kTargetVersion);
    EXPECT_EQ(orvo::test::queryText(*account, orvo::test::LegacyAccount::kLinksQuery),
              QString::fromUtf8(orvo::test::LegacyAccount::kLinks))
        << "the steps kept every link";
    // The first holder is destroyed before the next start, so the two do not exist side by side.
    auth.reset();

    // A capture of its own, so the line looked for below has to come from the second start.
    orvo::test::LogCapture second;
    ASSERT_TRUE(restart()->isAuthenticated());
    EXPECT_TRUE(second.text().contains(QStringLiteral("Schema is at the current version and complete")))
        << "an account already up to date is only checked";
}

TEST_F(AuthProviderTest, WithTheServerDownTheStoredSessionRestoresOfflineWithinFortyEightHours)
{
    // The steps below count from this moment and not from the previous step: going from 47 to 48
    // hours moves the clock by one hour.
    const qint64 signedInAt = now;
    {
        AuthProvider auth;
        ASSERT_TRUE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
    }
    stopServer();
    // The limit is inclusive: exactly 48 hours is restored and one second more is not. The order
    // matters too, for if the restore at 48 hours had renewed the window, the start one second
    // later would be let in.
    for (const auto& [elapsed, restored] : {std::pair{47 * kHour, true}, std::pair{48 * kHour, true},
                                            std::pair{48 * kHour + 1000, false}, std::pair{49 * kHour, false}}) {
        now = signedInAt + elapsed;
        auto auth = restart();
        // The division drops the remainder, so the step of 48 hours and one second is also
        // reported as "48 h".
        EXPECT_EQ(auth->isAuthenticated(), restored) << elapsed / kHour << " h";
        EXPECT_EQ(orvo::PostgresService::instance().dbname().has_value(), restored)
            << "an offline restore is signed in for the remote services, so its edits sync once the server is back";
        // A refused start has no user, so the checks that read the user's fields are left out for
        // it.
        if (!restored) continue;
        EXPECT_EQ(auth->username(), QStringLiteral("amira"));
        EXPECT_FALSE(auth->user()->contains(QStringLiteral("created_at"))) << "restored from the stored keys";
        EXPECT_EQ(orvo::AppDatabase::currentUsername(), QStringLiteral("amira"));
    }
    EXPECT_FALSE(connectivity.isPostgresConnected());
    EXPECT_TRUE(log.text().contains(QStringLiteral("Offline session restored successfully")));
}

// The installation's role may not read the server's list of databases (the
// set-up closes it), so the start opens the account's database to see it is
// there; a refusal that says nothing of it (its connection limit, here) is
// the offline window's to decide, and the start finishes either way.
TEST_F(AuthProviderTest, AnAccountDatabaseThatCannotBeOpenedNowLetsTheOfflineWindowDecide)
{
    const qint64 signedInAt = now;
    {
        AuthProvider auth;
        ASSERT_TRUE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
    }
    // PostgreSQL does not apply a connection limit to superusers, so this refusal depends on the
    // program connecting with an ordinary role. The limit stays in force for both starts below.
    orvo::test::execute(*env.connect(QStringLiteral("postgres")),
                        "ALTER DATABASE \"" + accountDb.toStdString() + "\" CONNECTION LIMIT 0");
    // One hour lies within the window and 49 lie beyond it, so the same refusal from the server
    // leads to opposite outcomes.
    for (const auto& [elapsed, restored] : {std::pair{kHour, true}, std::pair{49 * kHour, false}}) {
        now = signedInAt + elapsed;
        auto auth = restart();
        EXPECT_FALSE(auth->isLoading()) << elapsed / kHour << " h";
        EXPECT_EQ(auth->isAuthenticated(), restored) << elapsed / kHour << " h";
    }
    EXPECT_TRUE(log.text().contains(QStringLiteral("Account database could not be checked - using the offline rule")));
}

TEST_F(AuthProviderTest, WithoutACredentialStoreOnlyAnUnreachableServerLetsTheOfflineWindowDecide)
{
    // Switched off before the sign-in, so the password is not kept anywhere for later, yet the
    // sign-in itself has to succeed.
    store.setAvailable(false);
    {
        AuthProvider auth;
        ASSERT_TRUE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
    }
    EXPECT_TRUE(store.contents().isEmpty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("No credential store answers")));
    // Half of the 48 hours, so the refusal with the server up cannot be put down to an expired
    // window.
    now += 24 * kHour;
    // Server up, nothing to re-validate with: a password changed on the server
    // would otherwise be let in. The login page asks for it.
    auto up = restart();
    EXPECT_FALSE(up->isAuthenticated());
    EXPECT_FALSE(up->isLoading());
    EXPECT_FALSE(orvo::PostgresService::instance().dbname().has_value());
    EXPECT_TRUE(log.text().contains(QStringLiteral("stored sign-in cannot be re-validated - user must authenticate")));
    // Checked before the server is made unreachable, because the same log goes on to record the
    // offline start that follows.
    EXPECT_FALSE(log.text().contains(QStringLiteral("Offline session restored successfully")));
    up.reset();
    // Server unreachable: the offline window as before, 48 hours from the sign-in.
    stopServer();
    auto down = restart();
    EXPECT_TRUE(down->isAuthenticated());
    EXPECT_TRUE(log.text().contains(QStringLiteral("Valid offline session found - allowing offline access")));
    down.reset();
    // 24 and 25 make 49 hours since the sign-in. The restore at 24 hours did not start a new
    // window, or this start would be only 25 hours into it.
    now += 25 * kHour;
    EXPECT_FALSE(restart()->isAuthenticated()) << "past the offline window";
}

TEST_F(AuthProviderTest, AStoredSessionOfAnotherBuildIsDropped)
{
    // Two ways for the build mode not to match: another value, and none at all.
    for (const std::optional<QString>& mode : {std::optional<QString>(QStringLiteral("debug")), std::optional<QString>()}) {
        {
            AuthProvider auth;
            ASSERT_TRUE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
        }
        // Altered behind the provider's back, after the sign-in has stored its own value.
        if (mode) Preferences::setString(QStringLiteral("auth.stored_build_mode"), *mode);
        else Preferences::remove(QStringLiteral("auth.stored_build_mode"));
        // With the server out of reach and no time passed, the offline rule would let this session
        // in, so the build mode is what turns it away.
        stopServer();
        auto auth = restart();
        EXPECT_FALSE(auth->isAuthenticated());
        // The stored name is gone as well, so the session is removed and not just passed over for
        // this start.
        EXPECT_FALSE(Preferences::getString(QStringLiteral("auth.stored_username")).has_value());
        // The next case begins with a typed sign-in, which needs the server again.
        env.useSettings();
    }
}

TEST_F(AuthProviderTest, SignOutClearsTheSessionTheSecretAndTheOfflineWindow)
{
    AuthProvider auth;
    ASSERT_TRUE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
    bool signedOut = false;
    QObject::connect(&auth, &AuthProvider::signedOut, [&signedOut] { signedOut = true; });
    auth.logout();
    // The password is removed by the store in its own time, so the store is left to settle before
    // its contents are read.
    settleStore();
    EXPECT_TRUE(signedOut);
    EXPECT_FALSE(auth.isAuthenticated());
    EXPECT_FALSE(auth.isLoading());
    EXPECT_FALSE(orvo::AppDatabase::hasInstance());
    EXPECT_FALSE(orvo::AppDatabase::currentUsername()) << "nothing of amira's session is left";
    // Asking for the database after a sign-out throws; it does not open a file on demand. The cast
    // to void marks the result as deliberately unused.
    EXPECT_THROW((void)orvo::AppDatabase::getInstance(), orvo::NoOpenDatabaseError);
    EXPECT_FALSE(orvo::PostgresService::instance().dbname().has_value());
    EXPECT_FALSE(Preferences::getString(QStringLiteral("auth.stored_username")).has_value());
    EXPECT_FALSE(orvo::OfflineAuth::hasRecentSession());
    EXPECT_TRUE(store.contents().isEmpty());
    // The server is up and the password still holds, so this start stays signed out because logout
    // left nothing to restore from.
    auto restarted = restart();
    EXPECT_FALSE(restarted->isAuthenticated());
}

TEST_F(AuthProviderTest, PasswordChangeReplacesTheStoredSecret)
{
    AuthProvider auth;
    std::optional<LoginResult> result;
    QObject context;
    auth.changePassword(QStringLiteral("secret1"), QStringLiteral("secret2"), &context,
                        [&result](const LoginResult& r) { result = r; });
    // Asserted without a wait: with nobody signed in, the answer arrives within the call itself.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->message, QStringLiteral("No user is currently logged in"));
    EXPECT_FALSE(auth.isLoading());

    ASSERT_TRUE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
    // The loading state would replace the main window, and the asking page, by the progress view.
    bool everLoading = false;
    // Gathers the state at each change signal with |=, so a loading phase that has already ended
    // by the time of the check still counts.
    QObject::connect(&auth, &AuthProvider::changed, [&auth, &everLoading] { everLoading |= auth.isLoading(); });
    // Cleared before the next request, or the wait would be satisfied by the previous answer.
    result.reset();
    auth.changePassword(QStringLiteral("wrong-pass"), QStringLiteral("secret2"), &context,
                        [&result](const LoginResult& r) { result = r; });
    // Set before the call returns, so a page can show the change as running straight away; the
    // checks after the answers show it cleared on failure and success alike.
    EXPECT_TRUE(auth.isChangingPassword());
    ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 30000));
    EXPECT_EQ(result->message, QStringLiteral("Current password is incorrect"));
    EXPECT_FALSE(auth.isChangingPassword());
    result.reset();
    auth.changePassword(QStringLiteral("secret1"), QStringLiteral("secret2"), &context,
                        [&result](const LoginResult& r) { result = r; });
    ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 30000));
    EXPECT_TRUE(result->success);
    EXPECT_FALSE(auth.isChangingPassword());
    EXPECT_FALSE(everLoading);
    EXPECT_TRUE(auth.isAuthenticated());
    // The new password is written to the store after the answer. Until then the file may hold the
    // old one, with which the next start would be refused.
    settleStore();
    EXPECT_EQ(store.contents().value(QLatin1String(ConnectivityService::kLastAuthenticatedPasswordKey)),
              QStringLiteral("secret2"));
}

TEST_F(AuthProviderTest, AStoredSignInTheServerRefusesGoesToTheLoginPageAndClosesTheOfflineWindow)
{
    // A second account is needed because the first case changes amira's password, after which
    // secret1 no longer signs her in.
    const QString omarDb = env.newBusinessWithUser(QStringLiteral("acct"), QStringLiteral("real_omar"),
                                                   orvo::PasswordHasher::hash(QStringLiteral("secret1")));
    // Runs one statement with one parameter as the server's own side would. Without the commit,
    // the transaction would be rolled back when work is destroyed.
    const auto onServer = [this](const char* sql, const QString& value) {
        auto connection = env.connectMain();
        pqxx::work work(*connection);
        work.exec_params(sql, value.toStdString());
        work.commit();
    };
    struct Case {
        const char* what;
        QString user;
        // Carried out between the sign-in and the restart, so the stored session was good when it
        // was made.
        std::function<void()> change;
    };
    const Case cases[] = {
        {"password changed elsewhere", QStringLiteral("amira"),
         [&] {
             // The store still holds secret1, so the check at the next start meets a hash that no
             // longer fits it.
             onServer("UPDATE users SET password_hash = $1 WHERE username = 'real_amira'",
                      orvo::PasswordHasher::hash(QStringLiteral("changed1")));
         }},
        {"user removed", QStringLiteral("omar"),
         [&] { onServer("DELETE FROM users WHERE username = $1", QStringLiteral("real_omar")); }},
    };
    for (const Case& c : cases) {
        {
            AuthProvider auth;
            ASSERT_TRUE(login(auth, c.user, QStringLiteral("secret1")).success) << c.what;
        }
        c.change();
        now += kHour;  // well inside the offline window
        auto auth = restart();
        EXPECT_FALSE(auth->isAuthenticated()) << c.what;
        // The refusal also ends the offline window. If it stayed open, losing the server an hour
        // after the sign-in would let the refused user back in.
        EXPECT_FALSE(orvo::OfflineAuth::hasRecentSession()) << c.what;
        EXPECT_FALSE(orvo::AppDatabase::hasInstance()) << c.what;

        // The server going away afterwards does not open the window again.
        stopServer();
        EXPECT_FALSE(restart()->isAuthenticated()) << c.what;
        env.useSettings();
    }
}

TEST_F(AuthProviderTest, ASignInEndingOnTheVersionMismatchKeepsNothingForTheNextStart)
{
    {
        AuthProvider auth;
        ASSERT_TRUE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
        // The logout removes what this good sign-in stored, so anything found further down would
        // have to come from the mismatched one.
        auth.logout();
    }
    {
        auto connection = env.connect(accountDb);
        pqxx::work work(*connection);
        // Gives the account a version that differs from the program's; the name and password stay
        // right.
        work.exec("UPDATE public.settings SET app_version = '9.9.9'");
        work.commit();
    }
    AuthProvider auth;
    // The credentials are accepted, yet the result is a failure, and versionMismatch is what tells
    // this case from a wrong password.
    EXPECT_FALSE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
    ASSERT_TRUE(auth.versionMismatch().has_value());
    EXPECT_FALSE(Preferences::getString(QStringLiteral("auth.stored_username")).has_value());
    EXPECT_TRUE(store.contents().isEmpty()) << "no stored password";
    EXPECT_FALSE(orvo::OfflineAuth::hasRecentSession());
    EXPECT_FALSE(orvo::AppDatabase::hasInstance()) << "the mismatch screen needs no business file";

    // Without a server the offline rule would decide, so this shows that the failed sign-in opened
    // no window.
    stopServer();
    EXPECT_FALSE(restart()->isAuthenticated()) << "an outdated program is not restored offline";
}

TEST_F(AuthProviderTest, AUserFileThisProgramRefusesFailsTheSignInAndTheRestore)
{
    // Marks the file at the path the sign-in opens with user_version 999, the integer SQLite keeps
    // in a database for the application's use. The program takes it for a file newer than itself
    // and refuses it.
    const auto makeNewer = [] {
        auto file = orvo::AppDatabase::open(orvo::AppDatabase::pathFor(QStringLiteral("amira")));
        file->connection().exec("PRAGMA user_version = 999");
    };
    makeNewer();
    {
        AuthProvider auth;
        // The server accepts this password; the failure comes from the local file. The checks
        // below require the remote sign-in, the stored name and the offline window to be undone
        // with it.
        const LoginResult result = login(auth, QStringLiteral("amira"), QStringLiteral("secret1"));
        EXPECT_FALSE(result.success);
        EXPECT_TRUE(result.message.value_or(QString()).startsWith(QStringLiteral("Your business file could not be opened")))
            << result.message.value_or(QString()).toStdString();
        EXPECT_TRUE(result.message.value_or(QString()).contains(QStringLiteral("newer than this program")));
        EXPECT_FALSE(auth.isAuthenticated());
        EXPECT_FALSE(orvo::AppDatabase::hasInstance());
        EXPECT_FALSE(orvo::PostgresService::instance().dbname().has_value());
        EXPECT_FALSE(Preferences::getString(QStringLiteral("auth.stored_username")).has_value());
        EXPECT_FALSE(orvo::OfflineAuth::hasRecentSession());
    }

    // A stored session whose file is refused at the next start ends on the login page.
    QFile::remove(orvo::AppDatabase::pathFor(QStringLiteral("amira")));
    {
        AuthProvider auth;
        ASSERT_TRUE(login(auth, QStringLiteral("amira"), QStringLiteral("secret1")).success);
    }
    // The provider has gone but the user's file is still open in the singleton, so it is closed
    // before its version is changed.
    orvo::AppDatabase::closeDatabase();
    makeNewer();
    // The session is fresh and would be restored offline, which leaves the refused file as the
    // reason for ending on the login page.
    stopServer();
    auto restored = restart();
    EXPECT_FALSE(restored->isAuthenticated());
    EXPECT_FALSE(restored->user().has_value());
    EXPECT_FALSE(orvo::AppDatabase::hasInstance());
    // The login page it ends on says why, as a sign-in would.
    const QString notice = restored->startupNotice().value_or(QString());
    EXPECT_TRUE(notice.startsWith(QStringLiteral("Your business file could not be opened"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("newer than this program"))) << notice.toStdString();
    // A new sign-in attempt has its own answer.
    EXPECT_FALSE(login(*restored, QStringLiteral("amira"), QStringLiteral("secret1")).success);
    // The attempt fails for the same reason as the start did, but its answer is in the result, so
    // the notice of the start is withdrawn.
    EXPECT_FALSE(restored->startupNotice().has_value());
}

}  // namespace
