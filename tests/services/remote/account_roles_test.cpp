// The installation's environment file holds a login role that may only call
// the main database's sign-in functions; each account database is reached
// with that account's own role, handed out after a proved password.
#include "app/core/env_config.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/sync_connection.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/services/remote/remote_test_env.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <pqxx/except>
#include <pqxx/nontransaction>

namespace {

using orvo::EnvConfig;
using orvo::PasswordHasher;
using orvo::PostgresService;
using orvo::test::RemoteTestEnv;

PostgresService& accounts() { return PostgresService::instance(); }

class AccountRolesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        accounts().logout();
        aliceDb = env.newDatabaseName(QStringLiteral("alice"));
        carolDb = env.newDatabaseName(QStringLiteral("carol"));
        aliceRole = env.provisionAccount(aliceDb);
        carolRole = env.provisionAccount(carolDb);
        env.addUser(QStringLiteral("real_alice"), PasswordHasher::hash(QStringLiteral("alice-pw")), aliceDb);
        env.addUser(QStringLiteral("real_ali_staff"), PasswordHasher::sha256Hex(QStringLiteral("staff-pw")), aliceDb);
        env.addUser(QStringLiteral("real_carol"), PasswordHasher::hash(QStringLiteral("carol-pw")), carolDb);
        login = env.newLoginRole();
        EnvConfig::setCurrent(EnvConfig::fromText(env.envTextAs(login)));
    }
    void TearDown() override { accounts().logout(); }

    // A connection string as `role` to `database`.
    std::string as(const RemoteTestEnv::Role& role, const QString& database) const
    {
        return "host=" + env.server().host.toStdString() + " port=" + std::to_string(env.server().port) +
               " dbname=" + database.toStdString() + " user=" + role.name.toStdString() +
               " password=" + role.password.toStdString() + " sslmode=verify-full sslrootcert=" +
               env.server().rootCert.toStdString();
    }

    static QString currentUser(pqxx::connection& connection)
    {
        return orvo::test::queryText(connection, "SELECT current_user");
    }

    RemoteTestEnv env;
    QString aliceDb;
    QString carolDb;
    RemoteTestEnv::Role aliceRole;
    RemoteTestEnv::Role carolRole;
    RemoteTestEnv::Role login;
};

TEST_F(AccountRolesTest, TheInstallationsRoleReadsNoHashAndOpensNoAccountDatabase)
{
    pqxx::connection main(as(login, env.mainDatabase()));
    for (const char* sql : {"SELECT password_hash FROM users", "SELECT role_password FROM account_roles",
                            "UPDATE users SET password_hash = 'x'"}) {
        pqxx::nontransaction tx(main);
        EXPECT_THROW(tx.exec(sql), pqxx::insufficient_privilege) << sql;
    }
    for (const QString& db : {aliceDb, carolDb}) EXPECT_THROW(pqxx::connection(as(login, db)), pqxx::broken_connection);
    // A wrong proof, or the stored hash's salt as a guess, answers nothing.
    pqxx::nontransaction tx(main);
    EXPECT_TRUE(tx.exec_params("SELECT * FROM orvo_sign_in('real_alice', $1)", "AAAA").empty());
    EXPECT_TRUE(tx.exec("SELECT * FROM orvo_sign_in('real_alice', '')").empty());
    EXPECT_THROW(tx.exec("SELECT * FROM orvo_account_users('" + aliceDb.toStdString() + "')"), pqxx::insufficient_privilege);
}

// The main database's functions run with their owner's rights and read its
// own tables, never a caller's temporary tables named like them: a user the
// installation made up, pointing at Carol's database, gets nothing of hers,
// and Carol's role posing as an administrator lists nobody of Alice's.
TEST_F(AccountRolesTest, AClientsTemporaryTablesDoNotStandForTheMainDatabasesOwn)
{
    pqxx::connection main(as(login, env.mainDatabase()));
    // The set-up keeps temporary tables out of the main database...
    EXPECT_THROW(pqxx::nontransaction(main).exec0("CREATE TEMP TABLE users (id BIGINT)"), pqxx::insufficient_privilege);
    // ...and where an administrator opened them again, the sign-in functions still never read a client's own.
    orvo::test::execute(*env.connect(QStringLiteral("postgres")),
                        "GRANT TEMPORARY ON DATABASE \"" + env.mainDatabase().toStdString() + "\" TO PUBLIC");
    pqxx::nontransaction tx(main);
    tx.exec_params("CREATE TEMP TABLE users AS SELECT 1::BIGINT AS id, 'real_thief'::TEXT AS username, "
                   "$1::TEXT AS password_hash, $2::TEXT AS db_name",
                   PasswordHasher::sha256Hex(QStringLiteral("thief-pw")).toStdString(), carolDb.toStdString());
    tx.exec0("GRANT SELECT ON pg_temp.users TO PUBLIC");
    EXPECT_FALSE(tx.exec1("SELECT orvo_user_exists('real_thief')")[0].as<bool>());
    EXPECT_TRUE(tx.exec("SELECT * FROM orvo_sign_in_params('real_thief')").empty());
    EXPECT_TRUE(tx.exec_params("SELECT * FROM orvo_sign_in('real_thief', $1)",
                               PasswordHasher::sha256Hex(QStringLiteral("thief-pw")).toStdString())
                    .empty());
    tx.exec0("DISCARD TEMP");

    // Carol's role, with a catalog of roles of its own that calls it an administrator, lists none of Alice's users.
    pqxx::connection carols(as(carolRole, env.mainDatabase()));
    pqxx::nontransaction asCarol(carols);
    asCarol.exec0("CREATE TEMP TABLE pg_roles AS SELECT session_user::name AS rolname, true AS rolsuper");
    asCarol.exec0("GRANT SELECT ON pg_temp.pg_roles TO PUBLIC");
    EXPECT_TRUE(asCarol.exec("SELECT * FROM orvo_account_users('" + aliceDb.toStdString() + "')").empty());

    // Every such function of the main database names pg_temp last.
    auto admin = env.connectMain();
    EXPECT_EQ(orvo::test::queryText(*admin, "SELECT coalesce(string_agg(p.proname, ', ' ORDER BY p.proname), '') "
                                            "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                            "WHERE p.prosecdef AND n.nspname = 'public' AND NOT EXISTS (SELECT 1 FROM "
                                            "unnest(p.proconfig) c WHERE c ~ '^search_path=.*pg_temp$')")
                  .toStdString(),
              "");
}

TEST_F(AccountRolesTest, ASignInReachesOnlyItsOwnAccountDatabase)
{
    const auto result = accounts().authenticateUserWithDetails(QStringLiteral("alice"), QStringLiteral("alice-pw"));
    ASSERT_TRUE(result.success) << result.error.value_or(QString()).toStdString();
    ASSERT_TRUE(accounts().accountCredentials());
    EXPECT_EQ(accounts().accountCredentials()->role, aliceRole.name);

    // The sign-in made the schema as the account's role, and every way in uses it.
    auto account = accounts().getUserConnection(aliceDb);
    EXPECT_EQ(currentUser(*account), aliceRole.name);
    EXPECT_GT(orvo::test::queryNumber(*account, "SELECT count(*) FROM public.schema_version"), 0);
    EXPECT_EQ(currentUser(*orvo::SyncConnection::open()), aliceRole.name);

    // Carol's database refuses Alice's role.
    EXPECT_THROW(pqxx::connection(as(aliceRole, carolDb)), pqxx::broken_connection);
    EXPECT_THROW((void)accounts().getUserConnection(carolDb), pqxx::broken_connection);

    // Alice's account lists its own users, not Carol's.
    QStringList names;
    for (const QVariantMap& user : accounts().getUsersInSameDatabase()) names << user.value(QStringLiteral("username")).toString();
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("ali_staff"), QStringLiteral("alice")}));
}

TEST_F(AccountRolesTest, PasswordsAreCheckedAndChangedOnTheServer)
{
    struct Case {
        const char* user;
        const char* password;
        const char* expectedError;  // nullptr: signs in
    };
    const Case cases[] = {
        {"alice", "alice-pw", nullptr},
        {"alice", "wrong", "Password incorrect"},
        {"nobody", "alice-pw", "Username not found"},
        {"ali_staff", "staff-pw", nullptr},  // the provisioned form, upgraded by the sign-in
    };
    for (const Case& c : cases) {
        const auto result = accounts().authenticateUserWithDetails(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        if (c.expectedError) {
            EXPECT_FALSE(result.success) << c.user;
            EXPECT_EQ(result.error, QString::fromUtf8(c.expectedError)) << c.user;
        } else {
            EXPECT_TRUE(result.success) << c.user << ": " << result.error.value_or(QString()).toStdString();
        }
    }
    EXPECT_TRUE(env.storedHash(QStringLiteral("real_ali_staff")).startsWith(QStringLiteral("pbkdf2_sha256$")));
    EXPECT_TRUE(accounts().checkUserExists(QStringLiteral("carol")));
    EXPECT_FALSE(accounts().checkUserExists(QStringLiteral("nobody")));

    EXPECT_FALSE(accounts().changePassword(QStringLiteral("alice"), QStringLiteral("wrong"), QStringLiteral("n1")).success);
    const auto changed = accounts().changePassword(QStringLiteral("alice"), QStringLiteral("alice-pw"), QStringLiteral("new-pw"));
    EXPECT_TRUE(changed.success);
    EXPECT_FALSE(accounts().authenticateUserWithDetails(QStringLiteral("alice"), QStringLiteral("alice-pw")).success);
    EXPECT_TRUE(accounts().authenticateUserWithDetails(QStringLiteral("alice"), QStringLiteral("new-pw")).success);

    // Only a hash of the slow form is ever written.
    pqxx::connection main(as(login, env.mainDatabase()));
    pqxx::nontransaction tx(main);
    EXPECT_THROW(tx.exec("SELECT orvo_replace_password('real_ali_staff', 'x', 'plain')"), pqxx::sql_error);
}

// A session restored at the next start, before the server answers, still
// reaches its database as the account's role once it is back: the role is
// kept in the credential store beside the password, and cleared with it.
TEST_F(AccountRolesTest, ARestoredSessionGetsItsAccountRoleFromTheCredentialStore)
{
    QTemporaryDir storeDir;
    orvo::test::FileSecureStore store(storeDir.filePath(QStringLiteral("secrets.json")));
    auto& connectivity = orvo::ConnectivityService::instance();
    connectivity.resetForTesting();
    connectivity.setSecureStore(&store);
    const auto settle = [&store] {
        bool answered = false;
        QObject context;
        store.read(QStringLiteral("settle"), &context, [&answered](const orvo::SecretResult&) { answered = true; });
        EXPECT_TRUE(QTest::qWaitFor([&answered] { return answered; }, 30000));
    };

    ASSERT_TRUE(accounts().authenticateUserWithDetails(QStringLiteral("alice"), QStringLiteral("alice-pw")).success);
    connectivity.storeLastAuthentication(QStringLiteral("alice"), QStringLiteral("alice-pw"));
    settle();

    accounts().logout();  // a new process knows nobody yet
    accounts().restoreSignedIn(QStringLiteral("alice"), aliceDb);
    connectivity.restoreAccountRole(aliceDb);
    ASSERT_TRUE(QTest::qWaitFor([] { return accounts().accountCredentials().has_value(); }, 30000));
    EXPECT_EQ(currentUser(*accounts().getUserConnection(aliceDb)), aliceRole.name);

    connectivity.clearLastAuthentication();
    settle();
    accounts().logout();
    accounts().restoreSignedIn(QStringLiteral("alice"), aliceDb);
    connectivity.restoreAccountRole(aliceDb);
    settle();
    EXPECT_FALSE(accounts().accountCredentials());
    connectivity.resetForTesting();
}

}  // namespace
