// Sign-in, account databases and account administration against the test cluster.
#include "app/services/remote/postgres_service.h"
#include "app/services/remote/schema_migrator.h"

#include "app/services/remote/password_hasher.h"
#include "app/services/remote/pg_connection_settings.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/services/remote/unreachable_port.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <gtest/gtest.h>

using orvo::AuthResult;
using orvo::PasswordHasher;
using orvo::PostgresService;
using orvo::test::LogCapture;
using orvo::test::RemoteTestEnv;

namespace {

// The users added below are stored with a hash of this password, in the plain SHA-256 form or the
// slow one.
const QString kPw = QStringLiteral("pw-of-alice");

// PostgresService is one instance for the whole process, so its signed-in state and its connect
// time-out would carry over from test to test. The fixture resets both before and after each test,
// while GoogleTest builds a new fixture object, and with it a new env, every time.
class PostgresServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so the tests need not ask for
        // ready() themselves. TearDown runs even then.
        ASSERT_TRUE(env.ready());
        service().logout();
        service().setConnectTimeoutForTesting(0);
    }
    void TearDown() override
    {
        service().logout();
        // Takes back the two-second limit that the test of unusable servers sets.
        service().setConnectTimeoutForTesting(0);
    }
    static PostgresService& service() { return PostgresService::instance(); }

    // alice owns a not yet created account database.
    QString addAlice()
    {
        const QString db = env.newDatabaseName(QStringLiteral("alice"));
        // The row is called real_alice, whereas the tests sign in as alice and get alice back from
        // username(). The hash is in the plain SHA-256 form, so the first successful sign-in also
        // has an upgrade of the stored hash to do.
        env.addUser(QStringLiteral("real_alice"), PasswordHasher::sha256Hex(kPw), db);
        return db;
    }

    // Waits until `count` sessions of the main database wait for a lock the
    // test holds.
    void waitForLockWaiters(int count)
    {
        // The watching needs a session of its own, since the caller's connection is inside the
        // transaction that holds the lock.
        auto observer = env.connectMain();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Counts sessions that wait for a lock, such as one on a table or on a row another
                // transaction has changed. The comparison is "at least", so a further waiting
                // session does no harm. qWaitFor asks again until the answer is true or a minute
                // has passed, so a test goes on as soon as the sessions are there and needs no
                // fixed pause.
                return orvo::test::queryNumber(*observer, "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                                          "current_database() AND wait_event_type = 'Lock'") >= count;
            },
            60000))
            << count << " sessions never waited for the test's lock";
    }

    // The oids of every policy and trigger: the creation drops and makes them anew.
    static std::string policyAndTriggerOids(pqxx::connection& account)
    {
        // An object that is dropped and made again gets a new oid, so two equal lists mean that
        // nothing was remade in between. The ordering keeps the text comparable, and the triggers
        // PostgreSQL makes itself, for foreign keys for instance, are left out.
        return orvo::test::queryText(account, "SELECT string_agg(oid::text, ',' ORDER BY oid) FROM (SELECT oid FROM "
                                              "pg_policy UNION ALL SELECT oid FROM pg_trigger WHERE NOT tgisinternal) o")
            .toStdString();
    }

    RemoteTestEnv env;
};

// Runs `work` on a started thread of its own (a QThread, so the connection's
// per-thread TLS state is freed as the pool's threads free it); wait() joins it.
std::unique_ptr<QThread> startThread(std::function<void()> work)
{
    // The caller owns the thread and has to wait() before the pointer goes out of scope, because
    // destroying a QThread that still runs ends the program. Whatever the work captured by
    // reference must live as long.
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    thread->start();
    return thread;
}

// Runs `work` on a worker while this (the UI) thread keeps its event loop
// turning; a silent server that held the call past the connect time-out would
// leave the loop running until ctest's own time-out ends the test.
template <typename Work>
auto offUiThread(Work work)
{
    using Result = decltype(work());
    QEventLoop loop;
    QFutureWatcher<Result> watcher;
    // Connected before the future is set: work that ends at once could otherwise finish before
    // anyone listens, and the loop would not be told to quit.
    QObject::connect(&watcher, &QFutureWatcher<Result>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(work));
    loop.exec();
    return watcher.result();
}

TEST_F(PostgresServiceTest, SignInAnswers)
{
    addAlice();
    const QString upper = env.newDatabaseName();
    // The right password, but its hash is stored in upper-case hex. The last row of the table
    // expects a refusal, so the stored text is compared as written, letter case included.
    env.addUser(QStringLiteral("real_upper"), PasswordHasher::sha256Hex(kPw).toUpper(), upper);
    struct Case {
        QString user;
        QString password;
        QString error;
    };
    // Names are matched exactly: Alice, or alice with a blank on either side, is an unknown user
    // and is not tidied into alice. An empty password is an ordinary wrong one.
    const Case cases[] = {
        {QStringLiteral("nobody"), kPw, QStringLiteral("Username not found")},
        {QStringLiteral("alice"), QStringLiteral("wrong"), QStringLiteral("Password incorrect")},
        {QStringLiteral("alice"), QString(), QStringLiteral("Password incorrect")},
        {QStringLiteral("Alice"), kPw, QStringLiteral("Username not found")},
        {QStringLiteral(" alice"), kPw, QStringLiteral("Username not found")},
        {QStringLiteral("alice "), kPw, QStringLiteral("Username not found")},
        {QStringLiteral("upper"), kPw, QStringLiteral("Password incorrect")},
    };
    for (const Case& c : cases) {
        const AuthResult result = service().authenticateUserWithDetails(c.user, c.password);
        EXPECT_FALSE(result.success) << c.user.toStdString();
        EXPECT_EQ(result.error.value_or(QString()), c.error) << c.user.toStdString();
        EXPECT_FALSE(service().dbname()) << c.user.toStdString();
    }
}

TEST_F(PostgresServiceTest, MissingAccountDatabaseIsCreatedAtTheCurrentVersion)
{
    const QString db = addAlice();
    std::vector<std::optional<QString>> statuses;
    const AuthResult result = service().authenticateUserWithDetails(
        QStringLiteral("alice"), kPw, [&](const std::optional<QString>& status) { statuses.push_back(status); });

    ASSERT_TRUE(result.success) << result.error.value_or(QString()).toStdString();
    // The exact sequence matters: the text announces the work on the database, and nullopt ends
    // the announcement. Nothing else may be reported for a first sign-in.
    EXPECT_EQ(statuses, (std::vector<std::optional<QString>>{QStringLiteral("migration"), std::nullopt}));
    ASSERT_TRUE(env.databaseExists(db));
    auto account = env.connect(db);
    // The row with the highest id states the version a database is at;
    // FailingMigrationDoesNotFailTheSignIn uses the same rule to set one back.
    EXPECT_EQ(orvo::test::queryNumber(*account, "SELECT version FROM public.schema_version ORDER BY id DESC LIMIT 1"), orvo::SchemaMigrator::kTargetVersion);
    // The session settings are the new database's own defaults: a pooler's
    // server connections start with them, and a new session needs none set.
    const auto settings = orvo::PgConnectionSettings::fromConfig(orvo::EnvConfig::current(), db);
    pqxx::connection fresh(settings.connectionString());
    EXPECT_EQ(settings.applySession(fresh), std::vector<std::string>{});

    EXPECT_EQ(service().username(), QStringLiteral("alice"));
    EXPECT_EQ(service().dbname(), db);
    const QVariantMap& user = *result.user;
    // QVariantMap keeps its keys sorted, hence the alphabetical list. Comparing the whole of it
    // also shows that the stored password hash is not handed out with the user.
    EXPECT_EQ(user.keys(), (QStringList{"created_at", "db_name", "id", "username"}));
    EXPECT_EQ(user.value(QStringLiteral("username")).toString(), QStringLiteral("real_alice"));
    EXPECT_EQ(user.value(QStringLiteral("db_name")).toString(), db);
    EXPECT_EQ(user.value(QStringLiteral("id")).toLongLong(), 1);
    // A minute either way leaves room for a slow run and for a small difference between the
    // clocks.
    EXPECT_LE(qAbs(user.value(QStringLiteral("created_at")).toDateTime().secsTo(QDateTime::currentDateTime())), 60);
}

TEST_F(PostgresServiceTest, FailingMigrationDoesNotFailTheSignIn)
{
    const QString db = addAlice();
    // Makes the database at the current version first, so that the statements below have a
    // complete schema to damage.
    service().createUserDatabase(db);
    auto account = env.connect(db);
    // Without the constraint the same pair of warehouse and product can be stored twice, and then
    // the constraint cannot be added again. The new schema_version row has the highest id, so the
    // database counts as version 75: the next sign-in finds step 76 due and fails on the two equal
    // rows.
    orvo::test::execute(*account, R"SQL(
        ALTER TABLE public.warehouse_stock DROP CONSTRAINT unique_warehouse_product;
        INSERT INTO warehouses (id, name, code) VALUES ('10000000-0000-0000-0000-000000000001', 'A', 'A');
        INSERT INTO products (id, name) VALUES ('20000000-0000-0000-0000-000000000001', 'p');
        INSERT INTO warehouse_stock (warehouse_id, product_id) VALUES
          ('10000000-0000-0000-0000-000000000001', '20000000-0000-0000-0000-000000000001'),
          ('10000000-0000-0000-0000-000000000001', '20000000-0000-0000-0000-000000000001');
        INSERT INTO public.schema_version (version) VALUES (75);
    )SQL");
    LogCapture log;
    std::vector<std::optional<QString>> statuses;
    const AuthResult result = service().authenticateUserWithDetails(
        QStringLiteral("alice"), kPw, [&](const std::optional<QString>& status) { statuses.push_back(status); });
    EXPECT_TRUE(result.success);
    // Both status calls are expected although the migration failed, so a caller that shows a
    // notice on the first still gets the second.
    EXPECT_EQ(statuses.size(), 2u);
    EXPECT_TRUE(log.text().contains(QStringLiteral("[ERROR] Migration 76: Error adding unique_warehouse_product")));
    // A failed step must not be recorded as done, so the version stays where the statements above
    // put it.
    EXPECT_EQ(orvo::test::queryNumber(*account, "SELECT version FROM public.schema_version ORDER BY id DESC LIMIT 1"), 75);
}

TEST_F(PostgresServiceTest, FailedAttemptLeavesTheSignedInStateAsItWas)
{
    addAlice();
    ASSERT_TRUE(service().authenticateUserWithDetails(QStringLiteral("alice"), kPw).success);
    const auto aliceDb = service().dbname();

    // The server refuses to create bob's database: this role may not.
    const QString role = env.newRole(QStringLiteral("limited-pw"));
    {
        // The grant takes the role as far as reading bob's row. Without it the attempt would end
        // before the missing database is noticed, and with a different error from the one expected
        // below.
        auto main = env.connectMain();
        orvo::test::execute(*main, "GRANT orvo_sign_in TO \"" + role.toStdString() + "\"");
    }
    env.addUser(QStringLiteral("real_bob"), PasswordHasher::sha256Hex(kPw), env.newDatabaseName(QStringLiteral("bob")));
    env.useSettings(QStringLiteral("DB_USERNAME=%1\nDB_PASSWORD=limited-pw\n").arg(role));
    int statusCalls = 0;
    const AuthResult result = service().authenticateUserWithDetails(
        QStringLiteral("bob"), kPw, [&](const std::optional<QString>&) { ++statusCalls; });

    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, QStringLiteral("User database is missing and could not be recreated. Please contact support."));
    // The refusal comes before any status is reported, so a caller has no notice to take back.
    EXPECT_EQ(statusCalls, 0);
    // The failed attempt must not touch the name or the database of the user who is signed in;
    // both are replaced by a successful sign-in or cleared by logout().
    EXPECT_EQ(service().username(), QStringLiteral("alice"));
    EXPECT_EQ(service().dbname(), aliceDb);
}

TEST_F(PostgresServiceTest, UnusableServerFailsWithinTheConnectTimeOutAndKeepsSecrets)
{
    addAlice();
    // A client gets its TCP connection and then waits for an answer to its first message that does
    // not come, which leaves the connect time-out as the way out.
    QTcpServer silent;  // accepts TCP and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));

    const QString realPassword = env.server().password;
    const QString wrongPassword = QStringLiteral("Wr0ng-Secret-Value");
    struct Case {
        const char* name;
        QString extra;
    };
    const Case cases[] = {
        {"closed port", QStringLiteral("DB_HOST=127.0.0.1\nDB_PORT=%1\n").arg(orvo::test::unreachablePort())},
        {"silent server", QStringLiteral("DB_HOST=127.0.0.1\nDB_PORT=%1\n").arg(silent.serverPort())},
        {"wrong password", QStringLiteral("DB_PASSWORD=%1\n").arg(wrongPassword)},
        {"port not a number", QStringLiteral("DB_PORT=five\n")},
    };
    // Two seconds keep the silent case short.
    service().setConnectTimeoutForTesting(2);
    LogCapture log;
    for (const Case& c : cases) {
        env.useSettings(c.extra);
        const AuthResult result = offUiThread(
            [] { return PostgresService::instance().authenticateUserWithDetails(QStringLiteral("alice"), kPw); });
        EXPECT_FALSE(result.success) << c.name;
        // Four different causes give the user the same sentence. What went wrong is left to the
        // log, which is searched for both passwords once all cases have run.
        EXPECT_EQ(result.error, QStringLiteral("Authentication failed. Please try again.")) << c.name;
        EXPECT_FALSE(service().checkUserExists(QStringLiteral("alice"))) << c.name;
        EXPECT_FALSE(service().dbname()) << c.name;
    }
    const QString logged = log.text();
    EXPECT_TRUE(logged.contains(QStringLiteral("Authentication failed")));
    EXPECT_TRUE(logged.contains(QStringLiteral("Error checking user existence")));
    EXPECT_FALSE(logged.contains(realPassword));
    EXPECT_FALSE(logged.contains(wrongPassword));
}

TEST_F(PostgresServiceTest, SignsInWithTheServerCertificateVerified)
{
    addAlice();
    // verify-full compares DB_HOST with the names in the certificate, so the host is given by name
    // here, along with the root that signed the cluster's certificate.
    env.useSettings(QStringLiteral("DB_HOST=localhost\nDB_SSLMODE=verify-full\nDB_SSLROOTCERT=%1\n").arg(env.server().rootCert));
    const AuthResult verified = service().authenticateUserWithDetails(QStringLiteral("alice"), kPw);
    EXPECT_TRUE(verified.success) << verified.error.value_or(QString()).toStdString();

    service().logout();
    // The cluster's authority is not among the system's, so the same server can no longer be
    // verified. The user is told of the certificate, not given the general sentence about a failed
    // authentication.
    env.useSettings(QStringLiteral("DB_HOST=localhost\nDB_SSLMODE=verify-full\n"
                                   "DB_SSLROOTCERT=/etc/ssl/certs/ca-certificates.crt\n"));
    const AuthResult unverified = service().authenticateUserWithDetails(QStringLiteral("alice"), kPw);
    EXPECT_FALSE(unverified.success);
    EXPECT_EQ(unverified.error, QStringLiteral("The server's certificate could not be verified"));

    // This mode is turned down while the settings are read, so no connection is tried. Only the
    // beginning of the message is compared, as the reason follows it.
    env.useSettings(QStringLiteral("DB_HOST=localhost\nDB_SSLMODE=require\n"));
    const AuthResult weak = service().authenticateUserWithDetails(QStringLiteral("alice"), kPw);
    EXPECT_FALSE(weak.success);
    EXPECT_TRUE(weak.error.value_or(QString()).startsWith(QStringLiteral("The server settings are refused: DB_SSLMODE require")))
        << weak.error.value_or(QString()).toStdString();
}

TEST_F(PostgresServiceTest, ProvisionedHashIsUpgradedBySignIn)
{
    addAlice();
    ASSERT_TRUE(service().authenticateUserWithDetails(QStringLiteral("alice"), kPw).success);
    // The sign-in has the password in clear at hand, so it can replace the provisioned SHA-256
    // hash by the slow form without asking the user for anything.
    const QString upgraded = env.storedHash(QStringLiteral("real_alice"));
    EXPECT_TRUE(upgraded.startsWith(QStringLiteral("pbkdf2_sha256$"))) << upgraded.toStdString();

    service().logout();
    EXPECT_TRUE(service().authenticateUserWithDetails(QStringLiteral("alice"), kPw).success);
    EXPECT_EQ(env.storedHash(QStringLiteral("real_alice")), upgraded);  // already in the slow form
    // "pw" is the beginning of the right password, pw-of-alice: the upgraded hash must not accept
    // a part of it.
    EXPECT_EQ(service().authenticateUserWithDetails(QStringLiteral("alice"), QStringLiteral("pw")).error,
              QStringLiteral("Password incorrect"));
}

TEST_F(PostgresServiceTest, HashUpgradeKeepsAHashChangedBetweenItsReadAndItsWrite)
{
    addAlice();
    const QString newer = PasswordHasher::hash(QStringLiteral("changed on another device"));
    LogCapture log;

    // Another device changes the password while this sign-in is between
    // reading the provisioned hash and upgrading it: the row stays locked
    // until the change commits.
    auto other = env.connectMain();
    pqxx::work change(*other);
    // Until the commit, other sessions still read the old hash, so the sign-in finds its password
    // correct. Its own update of the row then has to wait for this transaction.
    change.exec_params("UPDATE users SET password_hash = $1 WHERE username = 'real_alice'", newer.toStdString());
    AuthResult result;
    const auto signIn = startThread([&] {
        // The account database plays no part here.
        result = service().authenticateUserWithDetails(QStringLiteral("alice"), kPw, {},
                                                       PostgresService::AccountSetup::credentialsOnly);
    });
    // The order is vital. A commit before the sign-in is seen waiting could let it read the newer
    // hash, and kPw would rightly be refused.
    waitForLockWaiters(1);
    change.commit();
    // The other thread writes result, so it may be read only after this join.
    signIn->wait();

    EXPECT_TRUE(result.success) << "the password matched the hash it read";
    // Once released, the sign-in meets a hash other than the one it checked and has to leave it.
    // Writing its upgrade would bring the old password back and undo the change made on the other
    // device.
    EXPECT_EQ(env.storedHash(QStringLiteral("real_alice")).toStdString(), newer.toStdString());
    EXPECT_TRUE(log.text().contains(QStringLiteral("The stored password hash changed meanwhile; kept it for user: real_alice")));
    EXPECT_FALSE(log.text().contains(QStringLiteral("Upgraded the stored password hash")));
}

TEST_F(PostgresServiceTest, TwoDevicesSigningInFirstAtOnceShareOneNewDatabase)
{
    const QString db = env.newDatabaseName(QStringLiteral("alice"));
    // The hash is already in the slow form, so neither sign-in has an upgrade to write, and the
    // creation of the database is the only work they compete for.
    env.addUser(QStringLiteral("real_alice"), PasswordHasher::hash(kPw), db);
    LogCapture log;

    // Both sign-ins wait at their first read of `users`, so they look for the
    // account database at the same moment once it is released.
    auto main = env.connectMain();
    // The optional lets the transaction be destroyed on demand, while its connection lives on.
    std::optional<pqxx::work> hold(std::in_place, *main);
    // This lock mode holds up even a plain SELECT, which the row lock in the hash upgrade test
    // does not.
    hold->exec0("LOCK TABLE users IN ACCESS EXCLUSIVE MODE");
    AuthResult first;
    AuthResult second;
    // Both threads use the one service instance at the same time, each with a result of its own
    // that is read after the thread has been joined.
    const auto deviceA = startThread([&] { first = service().authenticateUserWithDetails(QStringLiteral("alice"), kPw); });
    const auto deviceB = startThread([&] { second = service().authenticateUserWithDetails(QStringLiteral("alice"), kPw); });
    // Released earlier, one device could be through before the other begins, and the two would not
    // meet at the creation at all.
    waitForLockWaiters(2);
    // Nothing was changed under the lock, so giving up the transaction is enough to let both go
    // on.
    hold->abort();
    hold.reset();
    deviceA->wait();
    deviceB->wait();

    EXPECT_TRUE(first.success) << first.error.value_or(QString()).toStdString();
    EXPECT_TRUE(second.success) << second.error.value_or(QString()).toStdString();
    ASSERT_TRUE(env.databaseExists(db));
    auto account = env.connect(db);
    // All versions are joined in one text: a creation that ran twice and recorded itself twice
    // would show the target version two times, separated by a comma.
    EXPECT_EQ(orvo::test::queryText(*account, "SELECT string_agg(version::text, ',' ORDER BY id) FROM public.schema_version"),
              QString::number(orvo::SchemaMigrator::kTargetVersion));
    EXPECT_EQ(orvo::test::queryNumber(*account, "SELECT count(*) FROM public.schema_version WHERE creation_checksum IS NOT NULL"), 1);
    // Catches a second run that would leave the tables as they are, which the version rows alone
    // could not show.
    EXPECT_EQ(log.text().count(QStringLiteral("Creating all feature tables upfront for new database...")), 1)
        << "the creation ran once";
    EXPECT_FALSE(log.text().contains(QStringLiteral("[ERROR]")));
}

TEST_F(PostgresServiceTest, SignInRunsTheCreationOnlyWhenDueAndAStartChecksOnlyThePassword)
{
    const QString db = addAlice();
    ASSERT_TRUE(service().authenticateUserWithDetails(QStringLiteral("alice"), kPw).success);
    auto account = env.connect(db);
    const std::string made = policyAndTriggerOids(*account);
    // Two empty lists would be equal as well, and the comparisons below would prove nothing.
    ASSERT_FALSE(made.empty());

    service().logout();
    ASSERT_TRUE(service().authenticateUserWithDetails(QStringLiteral("alice"), kPw).success);
    EXPECT_EQ(policyAndTriggerOids(*account), made) << "a second sign-in dropped and made the policies and triggers again";

    // A start's credential check leaves a missing object missing...
    orvo::test::execute(*account, "DROP POLICY settings_update_own ON public.settings");
    // A lambda, so that each call asks the server again instead of keeping the count from before a
    // sign-in.
    const auto policies = [&] {
        return orvo::test::queryNumber(*account, "SELECT count(*) FROM pg_policies WHERE policyname = 'settings_update_own'");
    };
    service().logout();
    // The empty braces stand for a status callback that is not given. The credential check still
    // signs the user in, so dbname() is set as after a full sign-in.
    const AuthResult start = service().authenticateUserWithDetails(QStringLiteral("alice"), kPw, {},
                                                                   PostgresService::AccountSetup::credentialsOnly);
    EXPECT_TRUE(start.success);
    EXPECT_EQ(service().dbname(), db);
    EXPECT_EQ(policies(), 0);

    // ...which the next sign-in makes again.
    service().logout();
    ASSERT_TRUE(service().authenticateUserWithDetails(QStringLiteral("alice"), kPw).success);
    EXPECT_EQ(policies(), 1);
    const std::string remade = policyAndTriggerOids(*account);
    // The policy made again has a new oid at least, so the list must differ. It becomes the new
    // baseline: the sign-in after it has to leave everything alone, which shows that the repair is
    // done once and not repeated.
    EXPECT_NE(remade, made);
    service().logout();
    ASSERT_TRUE(service().authenticateUserWithDetails(QStringLiteral("alice"), kPw).success);
    EXPECT_EQ(policyAndTriggerOids(*account), remade);

    // Nor does a start make a missing account database.
    account.reset();
    // The test's own connection was given up just before, since PostgreSQL does not drop a
    // database that has sessions unless it is forced to.
    env.dropDatabase(db);
    service().logout();
    int statusCalls = 0;
    EXPECT_TRUE(service()
                    .authenticateUserWithDetails(QStringLiteral("alice"), kPw,
                                                 [&](const std::optional<QString>&) { ++statusCalls; },
                                                 PostgresService::AccountSetup::credentialsOnly)
                    .success);
    // The sign-in succeeds without the database and without a status call: in this mode the
    // password decides, and the account database is not looked after.
    EXPECT_FALSE(env.databaseExists(db));
    EXPECT_EQ(statusCalls, 0);
}

TEST_F(PostgresServiceTest, ChangePassword)
{
    addAlice();
    const QString before = env.storedHash(QStringLiteral("real_alice"));
    // An unknown user and a wrong current password get different answers, and neither may alter
    // the stored hash.
    EXPECT_EQ(service().changePassword(QStringLiteral("nobody"), kPw, QStringLiteral("new")).error,
              QStringLiteral("User not found"));
    EXPECT_EQ(service().changePassword(QStringLiteral("alice"), QStringLiteral("wrong"), QStringLiteral("new")).error,
              QStringLiteral("Current password is incorrect"));
    EXPECT_EQ(env.storedHash(QStringLiteral("real_alice")), before);

    const auto changed = service().changePassword(QStringLiteral("alice"), kPw, QStringLiteral("new pass"));
    EXPECT_TRUE(changed.success);
    EXPECT_FALSE(service().dbname()) << "a password change does not sign in";
    const QString after = env.storedHash(QStringLiteral("real_alice"));
    EXPECT_TRUE(after.startsWith(QStringLiteral("pbkdf2_sha256$")));
    // Both directions are needed: the new password must be accepted, and the old one must no
    // longer work.
    EXPECT_TRUE(PasswordHasher::verify(QStringLiteral("new pass"), after));
    EXPECT_FALSE(PasswordHasher::verify(kPw, after));

    // A port that is not a number makes the settings themselves fail, so the call ends before it
    // reaches a server. The user gets a general sentence and not the name of the faulty key.
    env.useSettings(QStringLiteral("DB_PORT=none\n"));
    EXPECT_EQ(service().changePassword(QStringLiteral("alice"), QStringLiteral("new pass"), QStringLiteral("x")).error,
              QStringLiteral("Failed to change password. Please try again."));
}

TEST_F(PostgresServiceTest, UsersOfTheSignedInDatabaseAndItsOwner)
{
    // With nobody signed in there is no database to ask about, and both calls answer quietly with
    // an empty list and false.
    EXPECT_TRUE(service().getUsersInSameDatabase().isEmpty());
    EXPECT_FALSE(service().isMainUser());

    const QString db = QStringLiteral("real_user_alice_db_%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    const QString ownerDb = env.newDatabaseName(QStringLiteral("own"));  // a name with no owner form
    env.registerDatabase(db);
    env.addUser(QStringLiteral("real_alice"), PasswordHasher::sha256Hex(kPw), ownerDb);
    env.addUser(QStringLiteral("test_carol"), PasswordHasher::sha256Hex(kPw), ownerDb);
    // Belongs to a different database name, so the list below has to leave this user out.
    env.addUser(QStringLiteral("real_dave"), PasswordHasher::sha256Hex(kPw), QStringLiteral("other_db"));
    ASSERT_TRUE(service().authenticateUserWithDetails(QStringLiteral("alice"), kPw).success);

    const auto users = service().getUsersInSameDatabase();
    ASSERT_EQ(users.size(), 2);
    // The stored names real_alice and test_carol come back without their prefixes, alice before
    // carol.
    EXPECT_EQ(users[0].value(QStringLiteral("username")).toString(), QStringLiteral("alice"));
    EXPECT_EQ(users[1].value(QStringLiteral("username")).toString(), QStringLiteral("carol"));
    // Unlike the map that a sign-in returns, these entries carry no db_name.
    EXPECT_EQ(users[0].keys(), (QStringList{"created_at", "id", "username"}));
    EXPECT_FALSE(service().isMainUser()) << "the database name names no owner";
}

TEST_F(PostgresServiceTest, ExistenceChecksAndLogout)
{
    addAlice();
    EXPECT_TRUE(service().checkUserExists(QStringLiteral("alice")));
    // Letter case counts for user names and, two lines further on, for database names.
    EXPECT_FALSE(service().checkUserExists(QStringLiteral("Alice")));
    EXPECT_TRUE(service().checkDatabaseExists(env.mainDatabase()));
    EXPECT_FALSE(service().checkDatabaseExists(env.mainDatabase().toUpper()));

    ASSERT_TRUE(service().authenticateUserWithDetails(QStringLiteral("alice"), kPw).success);
    // The settings are replaced while alice is signed in, so the calls below have to clear the
    // state from memory alone.
    env.useSettings(QStringLiteral("DB_HOST=127.0.0.1\nDB_PORT=1\n"));  // logout needs no server
    service().logout();
    service().close();
    EXPECT_FALSE(service().username());
    EXPECT_FALSE(service().dbname());
}

// A database made for an account with its own role is closed to every other
// role, or not left at all: a creator that may make it but not close it nor
// set its defaults (a member of the account's role without its rights, whose
// REVOKE only warns) gets a failure, and the half-made database is gone.
TEST_F(PostgresServiceTest, ANewAccountDatabaseIsClosedToOthersOrNotLeftBehind)
{
    struct Case {
        const char* what;
        const char* inherit;
        bool made;
    };
    // Inheritance is all that differs between the rows. Both creators are members of the account's
    // role, but only a role that inherits can use the owner's rights on the new database without
    // switching to it.
    const Case cases[] = {
        {"a creator with the owner's rights", "INHERIT", true},
        {"a creator without the owner's rights", "NOINHERIT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RemoteTestEnv::Role creator{env.newRole(QStringLiteral("creator-pw")), QStringLiteral("creator-pw")};
        const RemoteTestEnv::Role account{env.newRole(QStringLiteral("account-pw")), QStringLiteral("account-pw")};
        {
            // PostgreSQL lets a role hand a new database to another owner only if it is a member
            // of that owner, hence the grant. INHERIT or NOINHERIT is set first, since the server
            // may settle at the moment of the grant whether a membership passes its rights on.
            auto admin = env.connect(QStringLiteral("postgres"));
            // A role that may create databases and reach the main one (the set-up opens it to no role by itself).
            orvo::test::execute(*admin, "ALTER ROLE \"" + creator.name.toStdString() + "\" CREATEDB " + c.inherit +
                                            "; GRANT \"" + account.name.toStdString() + "\" TO \"" +
                                            creator.name.toStdString() + "\"; GRANT CONNECT ON DATABASE \"" +
                                            env.mainDatabase().toStdString() + "\" TO \"" + creator.name.toStdString() + "\"");
        }
        const QString db = env.newDatabaseName(QStringLiteral("closed"));
        // The login comes from the settings and belongs to the creator, while the account's own
        // role is given separately. This is how a database can be made by one role and owned by
        // the other, as the last check asks.
        orvo::EnvConfig::setCurrent(orvo::EnvConfig::fromText(env.envTextAs(creator)));
        service().setAccountCredentials({db, account.name, account.password});
        LogCapture log;
        if (c.made) {
            EXPECT_NO_THROW(service().createUserDatabase(db));
        } else {
            EXPECT_THROW(service().createUserDatabase(db), std::exception);
            EXPECT_TRUE(log.text().contains(QStringLiteral("Could not finish the new database; dropping it")));
        }
        // Puts the usual settings back before anything is checked, so the next row does not start
        // with this creator's login.
        env.useSettings();
        service().logout();
        EXPECT_EQ(env.databaseExists(db), c.made);
        if (!c.made) continue;
        auto admin = env.connect(QStringLiteral("postgres"));
        // aclexplode turns the database's grants into rows, and grantee 0 stands for PUBLIC, that
        // is, for every role. No such row may be left.
        EXPECT_EQ(orvo::test::queryNumber(*admin, "SELECT count(*) FROM pg_database d, aclexplode(d.datacl) a WHERE "
                                                  "d.datname = '" + db.toStdString() + "' AND a.grantee = 0"),
                  0);
        EXPECT_EQ(orvo::test::queryText(*admin, "SELECT r.rolname FROM pg_database d JOIN pg_roles r ON r.oid = d.datdba "
                                                "WHERE d.datname = '" + db.toStdString() + "'"),
                  account.name);
    }
}

TEST_F(PostgresServiceTest, DatabaseNamesAreQuotedNeverSpliced)
{
    // Pasted as it is between double quotes, the name would end at its own quote, and the rest
    // would be read as SQL up to the comment mark. Quoted properly, the inner quote is doubled and
    // the database bears the whole name, which databaseExists then looks for.
    const QString hostile = env.newDatabaseName(QStringLiteral("q")) + QStringLiteral("\" x; --");
    // The suffix was added after env handed out the name, so the full name has to be made known to
    // it.
    env.registerDatabase(hostile);
    ASSERT_TRUE(service().recreateUserDatabase(hostile));
    EXPECT_TRUE(env.databaseExists(hostile));
    EXPECT_TRUE(service().recreateUserDatabase(hostile)) << "an existing database is kept";

    // PostgreSQL identifiers hold at most 63 bytes in a standard build, and longer ones are cut
    // without an error, so a name of 64 characters would lead to a database with a different name.
    // The limit is tried from both sides; a line break and an empty name are refused too.
    EXPECT_FALSE(PostgresService::isValidDatabaseName(QString(64, QLatin1Char('a'))));
    EXPECT_FALSE(PostgresService::isValidDatabaseName(QStringLiteral("a\nb")));
    EXPECT_FALSE(PostgresService::isValidDatabaseName(QString()));
    EXPECT_TRUE(PostgresService::isValidDatabaseName(QString(63, QLatin1Char('a'))));
    // The same rule has to hold where a database would be made, not just in the check by itself.
    EXPECT_FALSE(service().recreateUserDatabase(QString(64, QLatin1Char('a'))));
}

}  // namespace
