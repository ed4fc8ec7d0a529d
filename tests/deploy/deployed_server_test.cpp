// The program on a server made as an administrator makes one: deploy/orvo-server's
// set-up, a business, a user, and PgBouncer on the files pooler-config writes
// (tests/deploy/deployed_server.sh). The user signs in through the pooler with
// the installation's env file and pushes products with her own rights only.
#include "app/core/env_config.h"
#include "app/data/app_database.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/postgres_invoice_sync_service.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/remote/password_hasher.h"
#include "base/sqlite/connection.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <pqxx/pqxx>

#include <exception>
#include <set>
#include <string>
#include <thread>

namespace orvo {
namespace {

const QString kScript = QStringLiteral(ORVO_SOURCE_DIR "/tests/deploy/deployed_server.sh");

class DeployedServer {
public:
    DeployedServer()
    {
        // The tables' change marks are known per database name, and every server here names its business alike.
        SyncConnection::resetChangeMarkCacheForTesting();
        if (!state_.isValid()) return;
        QProcess start;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVO_ACCOUNT_SCHEMA"), QStringLiteral(ORVO_ACCOUNT_SCHEMA_TOOL));
        start.setProcessEnvironment(env);
        start.setProcessChannelMode(QProcess::ForwardedChannels);
        start.start(QStringLiteral("bash"), {kScript, QStringLiteral("start"), QStringLiteral(ORVO_SOURCE_DIR), path()});
        started_ = start.waitForFinished(240000) && start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0;
    }
    ~DeployedServer()
    {
        QProcess::execute(QStringLiteral("bash"), {kScript, QStringLiteral("stop"), path()});
    }
    DeployedServer(const DeployedServer&) = delete;
    DeployedServer& operator=(const DeployedServer&) = delete;

    [[nodiscard]] bool started() const { return started_; }
    // The pooler alone stopped or started again ("stop-pooler", "start-pooler").
    [[nodiscard]] bool pooler(const QString& command) const
    {
        return QProcess::execute(QStringLiteral("bash"), {kScript, command, path()}) == 0;
    }
    [[nodiscard]] QString path(const QString& name = {}) const { return QDir(state_.path()).filePath(QStringLiteral("server/") + name); }
    [[nodiscard]] QStringList user() const { return line(path(QStringLiteral("user"))).split(QLatin1Char(' ')); }
    // The administrator's connection to a database, straight to the server.
    [[nodiscard]] std::string admin(const QString& database) const
    {
        const auto config = EnvConfig::loadFile(path(QStringLiteral("admin.env")));
        const auto v = [&](const char* key) { return config->value(QString::fromLatin1(key)).toStdString(); };
        return "host=" + v("PGHOST") + " port=" + v("PGPORT") + " user=" + v("PGUSER") + " password=" + v("PGPASSWORD") +
               " sslmode=verify-full sslrootcert=" + v("PGSSLROOTCERT") + " dbname=" + database.toStdString();
    }

private:
    static QString line(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QString();
    }

    QTemporaryDir state_;
    bool started_ = false;
};

// Runs `work` on a thread of its own with the business file open, as the sync worker does.
void onDevice(const QString& file, const std::function<void(AppDatabase&)>& work)
{
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            auto db = AppDatabase::open(file);
            work(*db);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

TEST(DeployedServer, AUserSignsInThroughThePoolerAndPushesFiveThousandProductsInBatches)
{
    DeployedServer server;
    ASSERT_TRUE(server.started());
    test::LogCapture log;
    const auto settings = EnvConfig::loadFile(server.path(QStringLiteral("env.release")));
    ASSERT_TRUE(settings.has_value());
    EnvConfig::setCurrent(*settings);
    const QStringList user = server.user();
    ASSERT_EQ(user.size(), 2);
    const AuthResult signedIn = PostgresService::instance().authenticateUserWithDetails(user[0], user[1]);
    ASSERT_TRUE(signedIn.success) << signedIn.error.value_or(QString()).toStdString();
    // The business's users, as the account pages and the class admins' choice list them.
    QStringList users;
    for (const QVariantMap& u : PostgresService::instance().getUsersInSameDatabase()) users << u.value(QStringLiteral("username")).toString();
    EXPECT_EQ(users, QStringList{user[0]}) << log.text().right(2000).toStdString();

    QTemporaryDir device;
    const QString file = QDir(device.path()).filePath(QStringLiteral("business.db"));
    constexpr int kProducts = 5000;
    onDevice(file, [&](AppDatabase& db) {
        auto& c = db.connection();
        c.execute("BEGIN");
        for (int i = 0; i < kProducts; ++i)
            c.execute("INSERT INTO products (id, name, barcode, price, cost, stock_qty, display_stock_qty, updated_at, "
                      "is_pushed) VALUES (?, ?, ?, 2.5, 1.0, 3, 3, 1767225600, 0)",
                      {QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("Product %1").arg(i),
                       QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0'))});
        c.execute("COMMIT");
    });
    onDevice(file, [](AppDatabase& db) {
        CatalogueSyncServices services(db, {});
        services.products().pullThenPush({}, {});
        // The documents' sync finds every column it writes in the schema the set-up made.
        PostgresInvoiceSyncService(db).pullThenPush();
    });

    pqxx::connection admin(server.admin(QStringLiteral("real_shop_db")));
    pqxx::work tx(admin);
    EXPECT_EQ(tx.exec1("SELECT count(*) FROM public.products")[0].as<int>(), kProducts);
    const QString text = log.text();
    // A batch the server refused is halved down to single rows, each logged.
    EXPECT_FALSE(text.contains(QStringLiteral("record of a batch"))) << text.left(4000).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("permission denied"))) << text.left(4000).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("must be owner"))) << text.left(4000).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("column missing"))) << text.left(4000).toStdString();
    onDevice(file, [&](AppDatabase& db) {
        EXPECT_EQ(db.connection().queryValue("SELECT count(*) FROM products WHERE is_pushed = 1")->integer(), kProducts);
    });
    PostgresService::instance().logout();
}


// The pooler gone for a moment: a device's run fails as the program counts a
// server out of reach (a broken connection, which its sync runs report as
// offline, and the till's marker shows), its sale waits unsent, and the first
// run once the pooler is back sends it. Between runs the device keeps its
// connection to the pooler (no new TLS handshake and password exchange every
// few seconds), and a run whose kept connection the pooler dropped connects anew.
TEST(DeployedServer, ADeviceKeepsItsSaleWhileThePoolerIsGoneAndSendsItOnceItIsBack)
{
    DeployedServer server;
    ASSERT_TRUE(server.started());
    const auto settings = EnvConfig::loadFile(server.path(QStringLiteral("env.release")));
    ASSERT_TRUE(settings.has_value());
    EnvConfig::setCurrent(*settings);
    const QStringList user = server.user();
    ASSERT_EQ(user.size(), 2);
    ASSERT_TRUE(PostgresService::instance().authenticateUserWithDetails(user[0], user[1]).success);
    SyncConnection::closeResting();

    QTemporaryDir device;
    const QString file = QDir(device.path()).filePath(QStringLiteral("business.db"));
    // A run as the sync worker makes it.
    const auto sync = [&] {
        onDevice(file, [](AppDatabase& db) {
            SyncRun run(&db, {});
            CatalogueSyncServices(db, {}).products().pullThenPush({}, {});
        });
    };
    const auto sell = [&](const QString& name) {
        onDevice(file, [&](AppDatabase& db) {
            db.connection().execute("INSERT INTO products (id, name, barcode, price, cost, stock_qty, display_stock_qty, "
                                    "updated_at, is_pushed) VALUES (?, ?, ?, 2.5, 1.0, 3, 3, 1767225600, 0)",
                                    {QUuid::createUuid().toString(QUuid::WithoutBraces), name, name});
        });
    };
    const auto unsent = [&] {
        long long n = -1;
        onDevice(file, [&](AppDatabase& db) {
            n = db.connection().queryValue("SELECT count(*) FROM products WHERE is_pushed = 0")->integer();
        });
        return n;
    };
    pqxx::connection admin(server.admin(QStringLiteral("real_shop_db")));
    const auto onServer = [&](const char* name) {
        return pqxx::nontransaction(admin).exec_params1("SELECT count(*) FROM public.products WHERE name = $1", name)[0].as<int>();
    };

    sync();
    EXPECT_EQ(SyncConnection::restingCount(), 1u);
    const long long opened = SyncConnection::openedCount();
    sell(QStringLiteral("Sold first"));
    sync();
    EXPECT_EQ(SyncConnection::openedCount(), opened) << "the second run connected anew";
    EXPECT_EQ(onServer("Sold first"), 1);

    sell(QStringLiteral("Sold offline"));
    ASSERT_TRUE(server.pooler(QStringLiteral("stop-pooler")));
    try {
        sync();
        ADD_FAILURE() << "a run went through with the pooler gone";
    } catch (const std::exception& error) {
        EXPECT_NE(dynamic_cast<const pqxx::broken_connection*>(&error), nullptr) << error.what();
    }
    EXPECT_EQ(unsent(), 1);
    EXPECT_EQ(SyncConnection::restingCount(), 0u);

    ASSERT_TRUE(server.pooler(QStringLiteral("start-pooler")));
    sync();
    EXPECT_EQ(unsent(), 0);
    EXPECT_EQ(onServer("Sold offline"), 1);

    // The change check's look between runs takes the resting connection too.
    const long long beforeLook = SyncConnection::openedCount();
    SyncConnection::look(*SyncConnection::signedInDatabase(),
                         [](pqxx::connection& c) { pqxx::nontransaction(c).exec1("SELECT 1"); });
    EXPECT_EQ(SyncConnection::openedCount(), beforeLook);

    // The pooler restarted while the connection rested: the next look and run go through.
    ASSERT_EQ(SyncConnection::restingCount(), 1u);
    ASSERT_TRUE(server.pooler(QStringLiteral("stop-pooler")));
    ASSERT_TRUE(server.pooler(QStringLiteral("start-pooler")));
    SyncConnection::look(*SyncConnection::signedInDatabase(),
                         [](pqxx::connection& c) { pqxx::nontransaction(c).exec1("SELECT 1"); });
    EXPECT_EQ(SyncConnection::openedCount(), beforeLook + 1);
    ASSERT_EQ(SyncConnection::restingCount(), 1u);
    ASSERT_TRUE(server.pooler(QStringLiteral("stop-pooler")));
    ASSERT_TRUE(server.pooler(QStringLiteral("start-pooler")));
    sell(QStringLiteral("Sold after the restart"));
    const long long beforeRestartRun = SyncConnection::openedCount();
    sync();
    EXPECT_EQ(SyncConnection::openedCount(), beforeRestartRun + 1);
    EXPECT_EQ(unsent(), 0);
    EXPECT_EQ(onServer("Sold after the restart"), 1);

    PostgresService::instance().logout();
    SyncConnection::closeResting();
    EXPECT_EQ(SyncConnection::restingCount(), 0u);
}

// What a role may do in the database it is connected to, one line a right:
// the database's, each schema's, table's and sequence's privileges (its own or
// its groups'), what it owns, its attributes and limits, and the predefined
// roles it acts as. Names of the business's own roles and database are left out.
std::set<std::string> rightsOf(pqxx::connection& admin, const std::string& role)
{
    const char* const sql = R"SQL(
SELECT 'database ' || p FROM unnest(ARRAY['CONNECT', 'CREATE', 'TEMPORARY']) p
 WHERE has_database_privilege($1, current_database(), p)
UNION ALL SELECT 'database limit ' || datconnlimit FROM pg_database WHERE datname = current_database()
UNION ALL SELECT 'owns the database' FROM pg_database WHERE datname = current_database() AND pg_has_role($1, datdba, 'USAGE')
UNION ALL SELECT 'schema ' || n.nspname || ' ' || p FROM pg_namespace n, unnest(ARRAY['USAGE', 'CREATE']) p
 WHERE n.nspname NOT LIKE 'pg\_%' AND n.nspname <> 'information_schema' AND has_schema_privilege($1, n.oid, p)
UNION ALL SELECT 'owns schema ' || n.nspname FROM pg_namespace n
 WHERE n.nspname NOT LIKE 'pg\_%' AND n.nspname <> 'information_schema' AND pg_has_role($1, n.nspowner, 'USAGE')
UNION ALL SELECT 'table ' || n.nspname || '.' || c.relname || ' ' || p
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace,
       unnest(ARRAY['SELECT', 'INSERT', 'UPDATE', 'DELETE', 'TRUNCATE', 'REFERENCES', 'TRIGGER']) p
 WHERE c.relkind IN ('r', 'p', 'v', 'm') AND n.nspname NOT LIKE 'pg\_%' AND n.nspname <> 'information_schema'
   AND has_table_privilege($1, c.oid, p)
UNION ALL SELECT 'sequence ' || n.nspname || '.' || c.relname || ' ' || p
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace, unnest(ARRAY['USAGE', 'SELECT', 'UPDATE']) p
 WHERE c.relkind = 'S' AND n.nspname NOT LIKE 'pg\_%' AND has_sequence_privilege($1, c.oid, p)
UNION ALL SELECT 'owns ' || n.nspname || '.' || c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE c.relkind IN ('r', 'p', 'v', 'm', 'S') AND n.nspname NOT LIKE 'pg\_%' AND n.nspname <> 'information_schema'
   AND pg_has_role($1, c.relowner, 'USAGE')
UNION ALL SELECT 'role ' || a FROM pg_roles r,
       LATERAL (VALUES ('superuser', r.rolsuper), ('createdb', r.rolcreatedb), ('createrole', r.rolcreaterole),
                       ('replication', r.rolreplication), ('bypassrls', r.rolbypassrls)) v(a, held)
 WHERE r.rolname = $1 AND held
UNION ALL SELECT 'role limit ' || rolconnlimit FROM pg_roles WHERE rolname = $1
UNION ALL SELECT 'acts as ' || m.rolname FROM pg_roles m
 WHERE m.rolname LIKE 'pg\_%' AND m.rolname <> 'pg_database_owner' AND pg_has_role($1, m.oid, 'USAGE')
)SQL";
    std::set<std::string> out;
    pqxx::nontransaction tx(admin);
    for (const auto& row : tx.exec_params(sql, role)) out.insert(row[0].c_str());
    return out;
}

// The lines of `held` that `shipped` lacks, one a line.
std::string extraRights(const std::set<std::string>& held, const std::set<std::string>& shipped)
{
    std::string extra;
    for (const std::string& right : held)
        if (!shipped.count(right)) extra += right + "\n";
    return extra;
}

// The user and the installation role a test's fixture makes (RemoteTestEnv, the
// administrator's path of the sign-in and rights tests) hold no right, in the
// business's database or the main one, that those the administrator's command
// makes lack: a test passing on the fixture proves nothing about the
// shipped server otherwise (its pushes once passed only for a right the
// shipped set-up did not grant).
TEST(DeployedServer, TheTestFixturesRolesHoldNoRightTheShippedOnesLack)
{
    DeployedServer server;
    ASSERT_TRUE(server.started());
    pqxx::connection shippedMain(server.admin(QStringLiteral("orvo")));
    const std::string shippedRole =
        pqxx::nontransaction(shippedMain).exec1("SELECT role_name FROM user_roles WHERE username = 'real_ann'")[0].c_str();
    pqxx::connection shippedDb(server.admin(QStringLiteral("real_shop_db")));
    const std::set<std::string> shipped = rightsOf(shippedDb, shippedRole);
    const std::set<std::string> shippedInMain = rightsOf(shippedMain, shippedRole);
    const auto installation = EnvConfig::loadFile(server.path(QStringLiteral("env.release")));
    ASSERT_TRUE(installation.has_value());
    const std::set<std::string> shippedLogin =
        rightsOf(shippedMain, installation->value(QStringLiteral("DB_USERNAME")).toStdString());

    ASSERT_FALSE(shipped.empty());
    test::RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    // Both ways the fixture makes a business: an empty database its owner's
    // maintenance fills (the sign-in and rights tests), and a copy of the
    // schema template handed to its role (the sync tests' account).
    for (const bool fromTemplate : {false, true}) {
        SCOPED_TRACE(fromTemplate ? "a copy of the schema template" : "an empty database made by its owner");
        const QString bizDb = env.newDatabaseName(QStringLiteral("biz"));
        if (fromTemplate) {
            (void)env.provisionCurrentAccount(bizDb);
        } else {
            const auto business = env.provisionAccount(bizDb);
            env.keepDatabaseFromUsers(bizDb, business);
            env.maintainAsOwner(bizDb, business);
        }
        const QString user = fromTemplate ? QStringLiteral("real_ann_copy") : QStringLiteral("real_ann");
        env.addUser(user, PasswordHasher::hash(QStringLiteral("ann-pw")), bizDb);
        auto main = env.connectMain();
        ASSERT_EQ(test::queryNumber(*main, "SELECT orvo_provision_business_users('" + bizDb.toStdString() + "')"), 1);
        const QString fixtureRole =
            test::queryText(*main, "SELECT role_name FROM user_roles WHERE username = '" + user.toStdString() + "'");
        ASSERT_FALSE(fixtureRole.isEmpty());
        auto fixtureDb = env.connect(bizDb);
        EXPECT_EQ(extraRights(rightsOf(*fixtureDb, fixtureRole.toStdString()), shipped), "")
            << "the fixture's user holds this in the business database, the shipped user does not";
        EXPECT_EQ(extraRights(rightsOf(*main, fixtureRole.toStdString()), shippedInMain), "")
            << "the fixture's user holds this in the main database, the shipped user does not";
    }
    // The installation's login role, in the main database it signs users in through.
    const auto login = env.provisionInstallation();
    auto main = env.connectMain();
    EXPECT_EQ(extraRights(rightsOf(*main, login.name.toStdString()), shippedLogin), "")
        << "the fixture's installation role holds this, the shipped one does not";
}

}  // namespace
}  // namespace orvo
