// What one installation (its login role) and one user of a business (her own
// role, which holds row rights only) can do to the others on the real server,
// with the database and its tables kept from its users as the administrator's
// step leaves them. Each attack is refused or harmless: after each, a colleague at another
// installation still signs in (the schema maintenance included) and writes a
// row through the sync's own connection, within a deadline.
#include "app/core/env_config.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/pg_connection_settings.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/sync_connection.h"
#include "tests/services/remote/remote_test_env.h"

#include <gtest/gtest.h>
#include <pqxx/except>
#include <pqxx/nontransaction>
#include <pqxx/transaction>

#include <QDeadlineTimer>
#include <QThread>

#include <chrono>
#include <vector>

namespace {

using orvo::EnvConfig;
using orvo::PasswordHasher;
using orvo::PostgresService;
using orvo::test::RemoteTestEnv;
using Role = RemoteTestEnv::Role;

class BusinessAttacksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        PostgresService::instance().logout();
        bizDb = env.newDatabaseName(QStringLiteral("biz"));
        business = env.provisionAccount(bizDb);
        env.addUser(QStringLiteral("real_ann"), PasswordHasher::hash(QStringLiteral("ann-pw")), bizDb);
        env.addUser(QStringLiteral("real_ben"), PasswordHasher::hash(QStringLiteral("ben-pw")), bizDb);
        auto main = env.connectMain();
        ASSERT_EQ(orvo::test::queryNumber(*main, "SELECT orvo_provision_business_users('" + bizDb.toStdString() + "')"), 2);
        env.keepDatabaseFromUsers(bizDb, business);
        env.maintainAsOwner(bizDb, business);
        attackerInstallation = env.provisionInstallation();
        colleagueInstallation = env.provisionInstallation();
        ann = userRole(QStringLiteral("real_ann"));
        // The administrator's step made the schema; Ann's first sign-in finds it current.
        ASSERT_TRUE(colleagueWorks(QStringLiteral("ann"), QStringLiteral("ann-pw")));
    }
    void TearDown() override { PostgresService::instance().logout(); }

    [[nodiscard]] Role userRole(const QString& username) const
    {
        auto main = env.connectMain();
        pqxx::nontransaction tx(*main);
        const auto rows = tx.exec_params("SELECT role_name, role_password FROM user_roles WHERE username = $1",
                                         username.toStdString());
        return rows.empty() ? Role{} : Role{QString::fromUtf8(rows[0][0].c_str()), QString::fromUtf8(rows[0][1].c_str())};
    }
    [[nodiscard]] std::string as(const Role& role, const QString& database) const
    {
        return "host=" + env.server().host.toStdString() + " port=" + std::to_string(env.server().port) +
               " dbname=" + database.toStdString() + " user=" + role.name.toStdString() + " password=" +
               role.password.toStdString() + " sslmode=verify-full sslrootcert=" + env.server().rootCert.toStdString();
    }

    // A colleague at the other installation signs in (with the schema
    // maintenance) and writes a row through the sync's connection, within 15 s.
    bool colleagueWorks(const QString& user, const QString& password, std::string* why = nullptr)
    {
        EnvConfig::setCurrent(EnvConfig::fromText(env.envTextAs(colleagueInstallation)));
        std::string failure;
        std::unique_ptr<QThread> till(QThread::create([&failure, user, password] {
            PostgresService& accounts = PostgresService::instance();
            accounts.logout();
            const auto result = accounts.authenticateUserWithDetails(user, password);
            if (!result.success) {
                failure = "sign-in: " + result.error.value_or(QString()).toStdString();
                return;
            }
            try {
                auto connection = orvo::SyncConnection::open();
                pqxx::work tx(*connection);
                tx.exec0("INSERT INTO public.products (name) VALUES ('written after an attack ' || gen_random_uuid())");
                tx.commit();
            } catch (const std::exception& error) {
                failure = std::string("sync: ") + error.what();
            }
        }));
        till->start();
        if (!till->wait(QDeadlineTimer(std::chrono::seconds(15)))) {
            if (why) *why = "held for more than 15 s";
            attacker.reset();  // ends whatever the attacker holds, so the colleague's work ends too
            till->wait();
            return false;
        }
        if (why) *why = failure;
        return failure.empty();
    }

    RemoteTestEnv env;
    QString bizDb;
    Role business;
    Role ann;
    Role attackerInstallation;
    Role colleagueInstallation;
    std::unique_ptr<pqxx::connection> attacker;
};

struct Attack {
    const char* what;
    std::string sql;
    enum class From { user, userElsewhere, installation } from;
    bool refused;  // else allowed, and it must reach nobody else
};

// Runs each attack on a fresh connection of its own, kept open (with what it
// holds) while the colleague works; answers nothing, asserts each.
TEST_F(BusinessAttacksTest, EveryAttackIsRefusedOrHarmlessAndColleaguesStillWork)
{
    const std::string db = "\"" + bizDb.toStdString() + "\"";
    const std::string biz = "\"" + business.name.toStdString() + "\"";
    const std::string self = "\"" + ann.name.toStdString() + "\"";
    const std::string main = "\"" + env.mainDatabase().toStdString() + "\"";
    using From = Attack::From;
    const std::vector<Attack> attacks = {
        {"a read-only default on the database", "ALTER DATABASE " + db + " SET default_transaction_read_only = on", From::user, true},
        {"an empty search path on the database", "ALTER DATABASE " + db + " SET search_path = ''", From::user, true},
        {"another date style and time zone on the database",
         "ALTER DATABASE " + db + " SET DateStyle = 'SQL, DMY'", From::user, true},
        {"connection limit 0", "ALTER DATABASE " + db + " CONNECTION LIMIT 0", From::user, true},
        {"connection limit 0 from another database", "ALTER DATABASE " + db + " CONNECTION LIMIT 0", From::userElsewhere, true},
        {"turning connections off", "ALTER DATABASE " + db + " ALLOW_CONNECTIONS false", From::userElsewhere, true},
        {"renaming the database", "ALTER DATABASE " + db + " RENAME TO taken", From::userElsewhere, true},
        {"taking the database", "ALTER DATABASE " + db + " OWNER TO " + self, From::user, true},
        {"dropping the database while nobody is connected", "DROP DATABASE " + db, From::userElsewhere, true},
        {"revoking connect", "REVOKE CONNECT ON DATABASE " + db + " FROM PUBLIC, " + biz, From::user, false},
        {"acting as the business's role", "SET ROLE " + biz, From::user, true},
        {"a read-only default on the business's role",
         "ALTER ROLE " + biz + " SET default_transaction_read_only = on", From::user, true},
        {"an empty search path and a 1 ms time-out on the business's role",
         "ALTER ROLE " + biz + " SET search_path = ''; ALTER ROLE " + biz + " SET statement_timeout = 1", From::user, true},
        {"a failing trigger",
         "CREATE FUNCTION public.refuse_rows() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RAISE EXCEPTION 'no'; "
         "END $f$; CREATE TRIGGER a_refuse BEFORE INSERT ON public.products FOR EACH ROW "
         "EXECUTE FUNCTION public.refuse_rows()", From::user, true},
        {"a trigger of the business's own function that fails on that table",
         "CREATE TRIGGER a_refuse BEFORE INSERT ON public.products FOR EACH ROW "
         "EXECUTE FUNCTION public.product_stock_from_rows()", From::user, true},
        {"a check that refuses every row", "ALTER TABLE public.products ADD CONSTRAINT none CHECK (false) NOT VALID",
         From::user, true},
        {"a policy that refuses every row",
         "CREATE POLICY none ON public.products AS RESTRICTIVE FOR INSERT WITH CHECK (false)", From::user, true},
        {"dropping a table", "DROP TABLE public.products CASCADE", From::user, true},
        {"emptying a table", "TRUNCATE public.products CASCADE", From::user, true},
        {"a forged schema version", "INSERT INTO public.schema_version (version) VALUES (999)", From::user, true},
        {"locking a table, with her own time-outs lifted",
         "SET statement_timeout = 0; SET idle_in_transaction_session_timeout = 0; BEGIN; "
         "LOCK TABLE public.products IN ACCESS EXCLUSIVE MODE", From::user, false},
        {"locking a table against writers", "BEGIN; LOCK TABLE public.products IN SHARE MODE", From::user, false},
        {"the business role's connection limit", "ALTER ROLE " + biz + " CONNECTION LIMIT 0", From::user, true},
        {"making herself an administrator of the business's role", "GRANT " + biz + " TO " + self + " WITH ADMIN OPTION",
         From::user, true},
        {"holding the earlier maintenance lock", "SELECT pg_advisory_lock(7201084)", From::user, false},
        {"keeping the maintenance claim for ever",
         "UPDATE orvo_maintenance.claim SET holder = 'ann', until = 'infinity'", From::user, true},
        {"holding the maintenance claim's row",
         "BEGIN; SELECT * FROM orvo_maintenance.claim FOR UPDATE", From::user, true},
        {"holding the earlier database-creation lock", "SELECT pg_advisory_lock(7201085, hashtext('" +
                                                           bizDb.toStdString() + "'))", From::installation, false},
        {"a read-only default on the main database",
         "ALTER DATABASE " + main + " SET default_transaction_read_only = on", From::installation, true},
        {"the business database's connection limit from an installation",
         "ALTER DATABASE " + db + " CONNECTION LIMIT 0", From::installation, true},
        {"reading the names of databases", "SELECT datname FROM pg_database", From::installation, true},
        {"reading the names of roles", "SELECT rolname FROM pg_roles", From::installation, true},
        {"reading other sessions", "SELECT usename, datname FROM pg_stat_activity", From::installation, true},
        {"reading the sign-in log", "SELECT * FROM sign_in_log", From::installation, true},
        // Last: what these change reaches their own later sessions.
        {"an installation's own defaults", "ALTER ROLE CURRENT_USER SET search_path = ''; ALTER ROLE CURRENT_USER "
                                           "SET default_transaction_read_only = on", From::installation, false},
        {"a read-only default and an empty search path on her own role",
         "SET ROLE NONE; ALTER ROLE SESSION_USER SET default_transaction_read_only = on; "
         "ALTER ROLE SESSION_USER SET search_path = ''", From::user, false},
    };
    for (const Attack& attack : attacks) {
        SCOPED_TRACE(attack.what);
        const Role& role = attack.from == From::installation ? attackerInstallation : ann;
        const QString database = attack.from == From::user ? bizDb
                                 : attack.from == From::userElsewhere ? QStringLiteral("postgres")
                                                                      : env.mainDatabase();
        attacker = std::make_unique<pqxx::connection>(as(role, database));
        bool refused = false;
        try {
            pqxx::nontransaction(*attacker).exec(attack.sql);
        } catch (const pqxx::sql_error& error) {
            refused = true;
            EXPECT_TRUE(attack.refused) << "refused: " << error.what();
            // Refused for want of the right (42501), not by accident of how it was sent.
            EXPECT_NE(dynamic_cast<const pqxx::insufficient_privilege*>(&error), nullptr) << error.what();
        }
        EXPECT_EQ(refused, attack.refused);
        std::string why;
        EXPECT_TRUE(colleagueWorks(QStringLiteral("ben"), QStringLiteral("ben-pw"), &why)) << why;
        attacker.reset();
    }
    // Ann herself still works as well, whatever defaults she gave her own role.
    std::string why;
    EXPECT_TRUE(colleagueWorks(QStringLiteral("ann"), QStringLiteral("ann-pw"), &why)) << why;
}

}  // namespace

namespace {

// What a device's connection ends (a lock of a whole table that blocks
// writers) and what it leaves alone (another device's ordinary work, an
// administrator's lock).
TEST_F(BusinessAttacksTest, AConnectionEndsTableLocksAgainstWritersOnly)
{
    struct Holder {
        const char* what;
        std::string sql;
        bool administrator;
        bool ended;
    };
    const std::vector<Holder> holders = {
        {"a writer's open transaction", "BEGIN; INSERT INTO public.products (name) VALUES ('unsent')", false, false},
        {"a reader's open transaction", "BEGIN; SELECT count(*) FROM public.products", false, false},
        {"rows held for update", "BEGIN; SELECT * FROM public.products FOR UPDATE", false, false},
        {"a share lock", "BEGIN; LOCK TABLE public.products IN SHARE MODE", false, true},
        {"an exclusive lock on another table", "BEGIN; LOCK TABLE public.contacts IN EXCLUSIVE MODE",
         false, true},
        {"an administrator's lock", "BEGIN; LOCK TABLE public.products IN SHARE MODE", true, false},
    };
    const Role ben = userRole(QStringLiteral("real_ben"));
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.what);
        std::unique_ptr<pqxx::connection> held =
            holder.administrator ? env.connect(bizDb) : std::make_unique<pqxx::connection>(as(ann, bizDb));
        pqxx::nontransaction(*held).exec(holder.sql);
        {
            pqxx::connection colleague(as(ben, bizDb));
            orvo::PgConnectionSettings::endTableLockHolders(colleague);
        }
        bool alive = true;
        try {
            pqxx::nontransaction(*held).exec("SELECT 1");
        } catch (const pqxx::broken_connection&) {
            alive = false;
        }
        EXPECT_EQ(alive, !holder.ended);
        held.reset();
    }
}

}  // namespace
