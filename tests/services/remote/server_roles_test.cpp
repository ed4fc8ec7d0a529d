// What one credential holder can do to the others on the real server: an
// installation with its login role, a user with his own account role. Each
// attack is either refused or reaches only the attacker.
#include "app/core/env_config.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/connection_limit.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/sync_connection.h"
#include "tests/services/remote/remote_test_env.h"

#include <gtest/gtest.h>
#include <pqxx/except>
#include <pqxx/nontransaction>

#include <functional>
#include <vector>

namespace {

using orvo::EnvConfig;
using orvo::PasswordHasher;
using orvo::PostgresService;
using orvo::test::RemoteTestEnv;
using Role = RemoteTestEnv::Role;

class ServerRolesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        PostgresService::instance().logout();
        bizDb = env.newDatabaseName(QStringLiteral("biz"));
        otherDb = env.newDatabaseName(QStringLiteral("other"));
        business = env.provisionAccount(bizDb);
        (void)env.provisionAccount(otherDb);
        env.addUser(QStringLiteral("real_ann"), PasswordHasher::hash(QStringLiteral("ann-pw")), bizDb);
        env.addUser(QStringLiteral("real_ben"), PasswordHasher::hash(QStringLiteral("ben-pw")), bizDb);
        auto main = env.connectMain();
        EXPECT_EQ(orvo::test::queryNumber(*main, "SELECT orvo_provision_business_users('" + bizDb.toStdString() + "')"), 2);
        // The administrator's step: the database and its tables kept from the users, the schema made by its owner.
        env.keepDatabaseFromUsers(bizDb, business);
        env.maintainAsOwner(bizDb, business);
        ann = userRole(QStringLiteral("real_ann"));
        ben = userRole(QStringLiteral("real_ben"));
        first = env.provisionInstallation();
        second = env.provisionInstallation();
    }
    void TearDown() override { PostgresService::instance().logout(); }

    [[nodiscard]] Role userRole(const QString& username) const
    {
        auto main = env.connectMain();
        pqxx::nontransaction tx(*main);
        const auto rows = tx.exec_params("SELECT role_name, role_password FROM user_roles WHERE username = $1",
                                         username.toStdString());
        if (rows.empty()) return {};
        return {QString::fromUtf8(rows[0][0].c_str()), QString::fromUtf8(rows[0][1].c_str())};
    }
    [[nodiscard]] std::string as(const Role& role, const QString& database) const
    {
        return "host=" + env.server().host.toStdString() + " port=" + std::to_string(env.server().port) +
               " dbname=" + database.toStdString() + " user=" + role.name.toStdString() + " password=" +
               role.password.toStdString() + " sslmode=verify-full sslrootcert=" + env.server().rootCert.toStdString();
    }
    [[nodiscard]] bool admits(const Role& role, const QString& database) const
    {
        try {
            pqxx::connection c(as(role, database));
            return orvo::test::queryNumber(c, "SELECT 1") == 1;
        } catch (const std::exception&) {
            return false;
        }
    }
    [[nodiscard]] QString setting(const Role& role, const QString& database, const char* name) const
    {
        pqxx::connection c(as(role, database));
        return orvo::test::queryText(c, std::string("SHOW ") + name);
    }
    // Opens sessions as `role` until the server refuses one; answers how many it kept.
    [[nodiscard]] int holdAll(const Role& role, const QString& database,
                              std::vector<std::unique_ptr<pqxx::connection>>& held) const
    {
        for (int i = 0; i < 100; ++i) {
            try {
                held.push_back(std::make_unique<pqxx::connection>(as(role, database)));
            } catch (const std::exception& error) {
                EXPECT_NE(std::string(error.what()).find("too many connections for role"), std::string::npos) << error.what();
                break;
            }
        }
        return int(held.size());
    }
    static void run(pqxx::connection& c, const std::string& sql) { pqxx::nontransaction(c).exec0(sql); }

    RemoteTestEnv env;
    QString bizDb;
    QString otherDb;
    Role business;
    Role ann;
    Role ben;
    Role first;   // one installation's login role
    Role second;  // another installation's
};

TEST_F(ServerRolesTest, NoInstallationLocksOutAnother)
{
    const QString main = env.mainDatabase();
    pqxx::connection attacker(as(first, main));
    struct Attack {
        const char* what;
        std::string sql;
        bool refused;  // else allowed, and it must reach nobody else
    };
    const std::vector<Attack> attacks = {
        {"change another installation's password", "ALTER ROLE " + second.name.toStdString() + " PASSWORD 'x'", true},
        {"lift its own connection limit", "ALTER ROLE " + first.name.toStdString() + " CONNECTION LIMIT -1", true},
        {"change the sign-in group", "ALTER ROLE orvo_sign_in LOGIN PASSWORD 'x'", true},
        {"a tiny statement time-out as its own default", "ALTER ROLE " + first.name.toStdString() + " SET statement_timeout = 1", false},
        {"change its own password", "ALTER ROLE " + first.name.toStdString() + " PASSWORD 'changed'", false},
    };
    for (const Attack& attack : attacks) {
        SCOPED_TRACE(attack.what);
        if (attack.refused) EXPECT_THROW(run(attacker, attack.sql), pqxx::insufficient_privilege);
        else EXPECT_NO_THROW(run(attacker, attack.sql));
        EXPECT_TRUE(admits(second, main));
        EXPECT_EQ(setting(second, main, "statement_timeout"), QStringLiteral("30s"));
        EXPECT_TRUE(admits(ann, bizDb));
    }
    EXPECT_FALSE(admits(first, main)) << "its own password changed: that installation alone is out";

    // Every session the second installation may hold: the first and the users still get in.
    std::vector<std::unique_ptr<pqxx::connection>> held;
    const int kept = holdAll(second, main, held);
    EXPECT_GE(kept, 1);
    EXPECT_LE(kept, 4);
    EXPECT_EQ(setting(ann, bizDb, "idle_in_transaction_session_timeout"), QStringLiteral("5min"));
    EXPECT_TRUE(admits(ben, bizDb));
    EXPECT_EQ(orvo::test::queryText(*held.front(), "SHOW idle_in_transaction_session_timeout"), QStringLiteral("30s"));
}

TEST_F(ServerRolesTest, NoUserLocksOutAnotherOfHisBusiness)
{
    ASSERT_FALSE(ann.name.isEmpty());
    ASSERT_NE(ann.name, ben.name);
    EXPECT_FALSE(admits(business, bizDb)) << "the business's own role admits nobody";
    pqxx::connection attacker(as(ann, bizDb));
    // A session is her own role, with row rights only: the business's tables are not hers to change.
    EXPECT_EQ(orvo::test::queryText(attacker, "SELECT current_user"), ann.name);
    EXPECT_THROW(run(attacker, "CREATE TABLE ann_made (id INT)"), pqxx::insufficient_privilege);
    run(attacker, "INSERT INTO public.products (name) VALUES ('ann made')");

    struct Attack {
        const char* what;
        std::string sql;
        bool refused;
    };
    const std::string self = ann.name.toStdString();
    const std::vector<Attack> attacks = {
        {"change another user's password", "ALTER ROLE " + ben.name.toStdString() + " PASSWORD 'x'", true},
        {"let the business's role log in", "ALTER ROLE " + business.name.toStdString() + " LOGIN", true},
        {"lift her own connection limit", "SET ROLE NONE; ALTER ROLE " + self + " CONNECTION LIMIT -1", true},
        {"act as the business's role", "SET ROLE " + business.name.toStdString(), true},
        {"change the business's password", "ALTER ROLE " + business.name.toStdString() + " PASSWORD 'x'", true},
        {"a tiny time-out on the business's role",
         "ALTER ROLE " + business.name.toStdString() + " SET statement_timeout = 1", true},
        {"change her own password", "SET ROLE NONE; ALTER ROLE " + self + " PASSWORD 'changed'", false},
    };
    for (const Attack& attack : attacks) {
        SCOPED_TRACE(attack.what);
        if (attack.refused) EXPECT_THROW(run(attacker, attack.sql), pqxx::insufficient_privilege);
        else EXPECT_NO_THROW(run(attacker, attack.sql));
        EXPECT_TRUE(admits(ben, bizDb));
        EXPECT_EQ(setting(ben, bizDb, "statement_timeout"), QStringLiteral("10min"));
        EXPECT_FALSE(admits({business.name, QStringLiteral("x")}, bizDb));
    }
    EXPECT_FALSE(admits(ann, bizDb)) << "her own password changed: she alone is out";
    EXPECT_FALSE(admits(ben, otherDb));

    // Ben may change the rows Ann wrote, and holding every session he may have leaves Ann's new ones in.
    pqxx::connection benConnection(as(ben, bizDb));
    EXPECT_EQ(orvo::test::queryNumber(benConnection,
                                      "WITH c AS (UPDATE public.products SET name = 'ben changed' "
                                      "WHERE name = 'ann made' RETURNING 1) SELECT count(*) FROM c"),
              1);
    std::vector<std::unique_ptr<pqxx::connection>> held;
    EXPECT_LE(holdAll(ben, bizDb, held), 8 - 1);
    EXPECT_TRUE(admits(second, env.mainDatabase()));
}

// The sign-in hands out the user's own role; removing the user ends it at
// once, open sessions included; a user added later gets his own.
// A user may change what his own role starts with; the program's account
// connections still set their own time limits, and what his desktop writes
// are rows of the business's tables, changeable by every other user.
TEST_F(ServerRolesTest, AUsersChangedRoleDefaultsDoNotChangeHowTheProgramConnects)
{
    {
        // Short, yet above a busy core's pause: a role's limit holds for the
        // first statement of every session, before anyone can lift it.
        pqxx::connection own(as(ann, bizDb));
        run(own, "SET ROLE NONE; ALTER ROLE " + ann.name.toStdString() + " RESET role; ALTER ROLE " +
                     ann.name.toStdString() + " SET statement_timeout = '1s'");
    }
    {
        pqxx::connection plain(as(ann, bizDb));
        ASSERT_EQ(orvo::test::queryText(plain, "SELECT current_user"), ann.name) << "the changed default holds";
    }
    env.useSettings();
    PostgresService::instance().setAccountCredentials({bizDb, ann.name, ann.password});
    auto connection = PostgresService::instance().getUserConnection(bizDb);
    EXPECT_EQ(orvo::test::queryText(*connection, "SELECT session_user"), ann.name);
    EXPECT_EQ(orvo::test::queryText(*connection, "SELECT current_user"), ann.name);
    EXPECT_EQ(orvo::test::queryText(*connection, "SHOW statement_timeout"), QStringLiteral("5min"));
    run(*connection, "INSERT INTO public.products (name) VALUES ('made by ann')");
    pqxx::connection other(as(ben, bizDb));
    EXPECT_NO_THROW(run(other, "UPDATE public.products SET name = 'changed by ben' WHERE name = 'made by ann'"));
    EXPECT_EQ(orvo::test::queryNumber(other, "SELECT count(*) FROM public.products WHERE name = 'changed by ben'"), 1);
}

TEST_F(ServerRolesTest, ASignInGetsTheUsersOwnRoleAndARemovedUserIsRefused)
{
    EnvConfig::setCurrent(EnvConfig::fromText(env.envTextAs(first)));
    PostgresService& accounts = PostgresService::instance();
    const auto result = accounts.authenticateUserWithDetails(QStringLiteral("ann"), QStringLiteral("ann-pw"));
    ASSERT_TRUE(result.success) << result.error.value_or(QString()).toStdString();
    ASSERT_TRUE(accounts.accountCredentials());
    EXPECT_EQ(accounts.accountCredentials()->role, ann.name);
    EXPECT_GT(orvo::test::queryNumber(*accounts.getUserConnection(bizDb), "SELECT count(*) FROM public.schema_version"), 0);

    pqxx::connection open(as(ann, bizDb));
    auto main = env.connectMain();
    run(*main, "DELETE FROM users WHERE username = 'real_ann'");
    EXPECT_THROW((void)orvo::test::queryNumber(open, "SELECT 1"), pqxx::broken_connection);
    EXPECT_FALSE(admits(ann, bizDb));
    EXPECT_TRUE(userRole(QStringLiteral("real_ann")).name.isEmpty());
    EXPECT_TRUE(admits(ben, bizDb));

    env.addUser(QStringLiteral("real_cat"), PasswordHasher::hash(QStringLiteral("cat-pw")), bizDb);
    const Role cat = userRole(QStringLiteral("real_cat"));
    ASSERT_FALSE(cat.name.isEmpty());
    EXPECT_TRUE(admits(cat, bizDb));
    EXPECT_FALSE(admits(cat, otherDb));
}

// A limit reached names the server's figure, read when the program last
// connected, whatever the provisioning gave: the login role's at sign-in, a
// user's role's or the business database's at sync.
TEST_F(ServerRolesTest, ALimitReachedTellsTheServersOwnFigure)
{
    const std::string db = "\"" + bizDb.toStdString() + "\"";
    struct Case {
        const char* what;
        std::string limit;  // run by the administrator before, undone after
        std::string undo;
        const Role* holder;
        QString heldDatabase;
        bool atSignIn;  // else at the sync's connection
        int figure;
    };
    const std::vector<Case> cases = {
        {"the installation's login role at sign-in", "ALTER ROLE \"" + first.name.toStdString() + "\" CONNECTION LIMIT 2",
         "ALTER ROLE \"" + first.name.toStdString() + "\" CONNECTION LIMIT 4", &first, env.mainDatabase(), true, 2},
        {"a user's role at sync", "ALTER ROLE \"" + ann.name.toStdString() + "\" CONNECTION LIMIT 3",
         "ALTER ROLE \"" + ann.name.toStdString() + "\" CONNECTION LIMIT 8", &ann, bizDb, false, 3},
        {"the business database at sync", "ALTER DATABASE " + db + " CONNECTION LIMIT 2",
         "ALTER DATABASE " + db + " CONNECTION LIMIT -1", &ben, bizDb, false, 2},
    };
    PostgresService& accounts = PostgresService::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvo::ConnectionLimit::forgetForTesting();
        auto admin = env.connect(QStringLiteral("postgres"));
        run(*admin, c.limit);
        EnvConfig::setCurrent(EnvConfig::fromText(env.envTextAs(first)));
        accounts.logout();
        // Ann's sign-in goes through while seats are free, and reads the limits.
        const auto before = accounts.authenticateUserWithDetails(QStringLiteral("ann"), QStringLiteral("ann-pw"));
        ASSERT_TRUE(before.success) << before.error.value_or(QString()).toStdString();
        std::vector<std::unique_ptr<pqxx::connection>> held;
        for (int i = 0; i < c.figure; ++i) held.push_back(std::make_unique<pqxx::connection>(as(*c.holder, c.heldDatabase)));
        QString told;
        if (c.atSignIn) {
            accounts.logout();
            const auto refused = accounts.authenticateUserWithDetails(QStringLiteral("ann"), QStringLiteral("ann-pw"));
            EXPECT_FALSE(refused.success);
            told = refused.error.value_or(QString());
        } else {
            try {
                (void)orvo::SyncConnection::open();
                ADD_FAILURE() << "the sync's connection was admitted";
            } catch (const std::exception& error) {
                told = QString::fromUtf8(error.what());
            }
        }
        EXPECT_TRUE(told.contains(orvo::ConnectionLimit::englishMessage(c.figure))) << told.toStdString();
        held.clear();
        run(*admin, c.undo);
        accounts.logout();
    }
}

// A user's sync adds a table's change marks through the function the owner
// defines: made on the business's tables, owned by the business; refused
// for anything else.
TEST_F(ServerRolesTest, AUsersSyncGetsChangeMarksOnlyOnTheBusinesssTables)
{
    struct Case {
        const char* table;
        bool made;
    };
    const std::vector<Case> cases = {
        {"public.products", true},
        {"hr.employees", true},
        {"pg_catalog.pg_class", false},
        {"public.no_such_table", false},
    };
    orvo::SyncConnection::resetChangeMarkCacheForTesting();
    pqxx::connection own(as(ann, bizDb));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        if (!c.made) {
            EXPECT_THROW(orvo::SyncConnection::ensureChangeMarks(own, QString::fromLatin1(c.table)), pqxx::sql_error);
            continue;
        }
        orvo::SyncConnection::ensureChangeMarks(own, QString::fromLatin1(c.table));
        const std::string table = c.table;
        EXPECT_EQ(orvo::test::queryText(own, "SELECT r.rolname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                                             "JOIN pg_roles r ON r.oid = c.relowner WHERE t.tgname = 'zz_sync_change_mark' "
                                             "AND c.oid = '" + table + "'::regclass"),
                  business.name);
    }
    // Her rows now carry a mark a pull can follow.
    run(own, "INSERT INTO public.products (name) VALUES ('marked')");
    EXPECT_GT(orvo::test::queryNumber(own, "SELECT sync_xid FROM public.products WHERE name = 'marked'"), 0);
    orvo::SyncConnection::resetChangeMarkCacheForTesting();
}

// The owner's function reads the catalogs, never a caller's temporary tables
// named like them: a user who may make temporary tables and says the marks
// are there gets them made all the same.
TEST_F(ServerRolesTest, AUsersTemporaryTablesDoNotAnswerForTheCatalogsInTheOwnersFunction)
{
    {
        auto admin = env.connect(bizDb);
        run(*admin, "GRANT TEMPORARY ON DATABASE \"" + bizDb.toStdString() + "\" TO \"" + ann.name.toStdString() + "\"");
    }
    pqxx::connection own(as(ann, bizDb));
    run(own, "CREATE TEMP TABLE pg_trigger AS SELECT 'public.contacts'::regclass::oid AS tgrelid, "
             "'zz_sync_change_mark'::name AS tgname");
    run(own, "CREATE TEMP TABLE pg_attribute AS SELECT 'public.contacts'::regclass::oid AS attrelid, n::name AS attname, "
             "false AS attisdropped FROM unnest(ARRAY['sync_xid', 'sync_edits']) n");
    run(own, "GRANT SELECT ON pg_temp.pg_trigger, pg_temp.pg_attribute TO PUBLIC");
    EXPECT_EQ(orvo::test::queryText(own, "SELECT public.orvo_ensure_change_marks('public', 'contacts')"),
              QStringLiteral("t"));
    run(own, "DISCARD TEMP");
    EXPECT_EQ(orvo::test::queryNumber(own, "SELECT count(*) FROM pg_trigger WHERE tgname = 'zz_sync_change_mark' "
                                           "AND tgrelid = 'public.contacts'::regclass"),
              1);
    EXPECT_EQ(orvo::test::queryNumber(own, "SELECT count(*) FROM pg_attribute WHERE attrelid = 'public.contacts'::regclass "
                                           "AND attname IN ('sync_xid', 'sync_edits') AND NOT attisdropped"),
              2);
}

}  // namespace
