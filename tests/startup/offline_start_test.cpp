// A till that starts while its server is down: the real program restores the
// stored session offline, a sale-side edit is written while offline, and once
// the server is back the edit reaches the account database with no new
// sign-in. The server is a cluster of this test's own, stopped before the
// program starts and started again later. And a till whose server is down
// behind a pooler that stays up ends soon after its window closes.
#include "app/core/env_config.h"
#include "app/data/app_database.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/connectivity/offline_auth.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "base/sqlite/connection.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"
#include "tests/support/private_cluster.h"
#include "tests/support/temp_env.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include "tests/services/remote/remote_test_env.h"

#include <pqxx/nontransaction>
#include <pqxx/transaction>

#include <thread>

namespace orvo::test {
namespace {

// The deployment's environment file for this server and main database, on
// the server's own port or on a pooler's in front of it.
QString envText(const PrivateCluster& server, const QString& port = {})
{
    return QStringLiteral("DB_HOST=localhost\nDB_PORT=%1\nDB_NAME=till_main\nDB_USERNAME=%2\nDB_PASSWORD=%3\n"
                          "DB_SSLROOTCERT=%4\n")
        .arg(port.isEmpty() ? server.value(QStringLiteral("ORVO_TEST_PG_PORT")) : port,
             server.value(QStringLiteral("ORVO_TEST_PG_USER")), server.value(QStringLiteral("ORVO_TEST_PG_PASSWORD")),
             server.value(QStringLiteral("ORVO_TEST_PG_SSLROOTCERT")));
}

// PgBouncer in front of the test's own server, set up as a deployment sets
// it (tests/support/pgbouncer_front.sh, transaction mode); it stays up when
// the server stops, and stops when this goes.
class PoolerFront {
public:
    explicit PoolerFront(const PrivateCluster& server)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The script takes the suites' cluster from these; this test's server is in its own file.
        for (const QString& key : env.keys())
            if (key.startsWith(QLatin1String("ORVO_TEST_PG_"))) env.remove(key);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // Run by root, the pooler is the server's account, which passes through to its own folder.
        QFile::setPermissions(scratch_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                   QFileDevice::ExeOther);
        process_.start(QStringLiteral("bash"),
                       {QStringLiteral(ORVO_PGBOUNCER_FRONT_SCRIPT), QStringLiteral("transaction"),
                        server.statePath() + QStringLiteral("/env"), scratch_.path(), QStringLiteral("--"),
                        QStringLiteral("bash"), QStringLiteral("-c"),
                        QStringLiteral("echo \"pooler port $ORVO_TEST_PG_PORT\"; exec cat >/dev/null")});
        QByteArray out;
        QDeadlineTimer guard(60000);
        const QRegularExpression line(QStringLiteral("pooler port (\\d+)\n"));
        while (!guard.hasExpired()) {
            const bool ended = process_.state() == QProcess::NotRunning;
            if (!ended) process_.waitForReadyRead(200);
            out += process_.readAllStandardOutput();
            if (const auto match = line.match(QString::fromUtf8(out)); match.hasMatch()) {
                port_ = match.captured(1);
                return;
            }
            if (ended) break;
        }
        failure_ = QStringLiteral("PgBouncer did not start (%1): %2")
                       .arg(process_.state() == QProcess::NotRunning ? QString::number(process_.exitCode())
                                                                     : QStringLiteral("still running"),
                            QString::fromUtf8(out));
    }
    ~PoolerFront()
    {
        process_.closeWriteChannel();  // the command ends, and the script stops the pooler
        if (!process_.waitForFinished(30000)) process_.kill();
    }
    PoolerFront(const PoolerFront&) = delete;
    PoolerFront& operator=(const PoolerFront&) = delete;

    // What PgBouncer logged so far.
    [[nodiscard]] QString log() const
    {
        QDirIterator it(scratch_.path(), {QStringLiteral("pgbouncer.log")}, QDir::Files, QDirIterator::Subdirectories);
        if (!it.hasNext()) return {};
        QFile file(it.next());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Its port; empty when it did not start (failure() says how).
    [[nodiscard]] const QString& port() const { return port_; }
    [[nodiscard]] const QString& failure() const { return failure_; }

private:
    QTemporaryDir scratch_;
    QProcess process_;
    QString port_;
    QString failure_;
};

// The account "till" with its account database made by a real sign-in; answers the user id.
QString makeAccount(const PrivateCluster& server)
{
    {
        pqxx::connection admin(server.connectionString(QStringLiteral("postgres")));
        pqxx::nontransaction(admin).exec0("CREATE DATABASE till_main");
        pqxx::connection main(server.connectionString(QStringLiteral("till_main")));
        pqxx::nontransaction tx(main);
        tx.exec0("CREATE TABLE users (id SERIAL PRIMARY KEY, username TEXT NOT NULL UNIQUE, db_name TEXT, "
                 "password_hash TEXT, created_at TIMESTAMPTZ NOT NULL DEFAULT now())");
        tx.exec_params0("INSERT INTO users (username, password_hash, db_name) VALUES ('real_till', $1, 'till_db')",
                        PasswordHasher::hash(QStringLiteral("till-pw")).toStdString());
        orvo::test::installMainAccess(tx);
    }
    const EnvConfig previous = EnvConfig::current();
    EnvConfig::setCurrent(EnvConfig::fromText(envText(server)));
    const AuthResult signedIn =
        PostgresService::instance().authenticateUserWithDetails(QStringLiteral("till"), QStringLiteral("till-pw"));
    PostgresService::instance().logout();
    EnvConfig::setCurrent(previous);
    EXPECT_TRUE(signedIn.success) << signedIn.error.value_or(QString()).toStdString();
    return signedIn.user ? signedIn.user->value(QStringLiteral("id")).toString() : QString();
}

// What an earlier typed sign-in left on this machine: the stored session and
// a recent mark inside the offline window (no credential store here).
void storeSignedInSession(const OrvoInstallation& installation, const QString& userId)
{
    const QString now = QString::number(QDateTime::currentMSecsSinceEpoch());
    installation.storePreference(QStringLiteral("auth.stored_username"), QStringLiteral("till"));
    installation.storePreference(QStringLiteral("auth.stored_user_db"), QStringLiteral("till_db"));
    installation.storePreference(QStringLiteral("auth.stored_user_id"), userId);
    installation.storePreference(QStringLiteral("auth.stored_build_mode"), QStringLiteral("release"));
    installation.storePreference(QString::fromLatin1(OfflineAuth::kLastLoginAtKey), now);
    installation.storePreference(QString::fromLatin1(OfflineAuth::kValidityHoursKey), QStringLiteral("48"));
    installation.storePreference(QString::fromLatin1(ConnectivityService::kLastSuccessfulConnectionKey), now);
    installation.storePreference(QString::fromLatin1(ConnectivityService::kLastAuthenticatedUserKey),
                                 QStringLiteral("till"));
}

// Writes into the till's business file from this process, as a sale screen would.
void addProductOffline(const OrvoInstallation& installation, const QString& id)
{
    ScopedEnv localData("LOCALAPPDATA", installation.localAppData().toUtf8());
    const QString path = AppDatabase::pathFor(QStringLiteral("till"));
    std::thread([&] {
        auto db = AppDatabase::open(path);
        db->connection().execute("INSERT INTO products (id, name, barcode, price, cost, stock_qty, display_stock_qty, "
                                 "updated_at, is_pushed) VALUES (?, 'Offline tea', '9001', 2.5, 1.0, 0, 0, ?, 0)",
                                 {id, sql::SqlValue(QDateTime::currentSecsSinceEpoch())});
    }).join();
}

long long remoteProducts(const PrivateCluster& server, const QString& id)
{
    try {
        pqxx::connection account(server.connectionString(QStringLiteral("till_db")));
        pqxx::work tx(account);
        return tx.exec_params("SELECT count(*) FROM public.products WHERE id::text = $1", id.toStdString())[0][0]
            .as<long long>();
    } catch (const std::exception&) {
        return -1;
    }
}

TEST(OfflineStart, AnEditWrittenOfflineReachesTheServerOnceItIsBackWithoutANewSignIn)
{
    PrivateCluster server;
    ASSERT_TRUE(server.started());
    const QString userId = makeAccount(server);
    ASSERT_FALSE(userId.isEmpty());

    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), envText(server).toUtf8());
    storeSignedInSession(installation, userId);
    ASSERT_TRUE(server.stop());

    OrvoRun run(installation);
    ASSERT_TRUE(run.waitForLine(QStringLiteral("Offline session restored successfully"))) << run.output().toStdString();
    ASSERT_TRUE(run.waitForLine(QStringLiteral("AutoSyncService initialized successfully")));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    addProductOffline(installation, id);
    run.pump(500);
    const qsizetype offlineEnd = run.output().size();

    ASSERT_TRUE(server.start());
    // Back within one probe interval; the returning connection syncs at once,
    // and the periodic run would within a minute. Generous for a loaded machine.
    QDeadlineTimer guard(240000);
    while (remoteProducts(server, id) != 1 && !guard.hasExpired()) run.pump(500);
    EXPECT_EQ(remoteProducts(server, id), 1) << run.output().toStdString();

    const QString output = run.output();
    EXPECT_FALSE(output.contains(QStringLiteral("no user logged in"))) << "the restored session is signed in";
    EXPECT_FALSE(output.left(offlineEnd).contains(QStringLiteral("Sync completed successfully")))
        << "nothing reached the server while it was down";
}

TEST(OfflineStart, ATillWhoseServerWentDownBehindAPoolerEndsSoonAfterItsWindowCloses)
{
    PrivateCluster server;
    ASSERT_TRUE(server.started());
    const QString userId = makeAccount(server);
    ASSERT_FALSE(userId.isEmpty());
    PoolerFront pooler(server);
    ASSERT_FALSE(pooler.port().isEmpty()) << pooler.failure().toStdString();

    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), envText(server, pooler.port()).toUtf8());
    storeSignedInSession(installation, userId);
    // Signed in offline at the start, the till connects once the server is
    // up: its sync and its looks at the server go through the pooler.
    ASSERT_TRUE(server.stop());
    XDisplay x;
    ASSERT_FALSE(x.name().isEmpty()) << x.error().toStdString();
    OrvoRun run(installation, {}, x.environmentFor(installation.environment()));
    ASSERT_TRUE(run.waitForLine(QStringLiteral("Offline session restored successfully"))) << run.output().toStdString();
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(run.waitForLine(QStringLiteral("Sync completed successfully"), {}, 120000)) << run.output().toStdString();

    // The server goes; the pooler stays and holds what the till sends it,
    // waiting for a server that does not come (it says so in its log).
    const qsizetype logBefore = pooler.log().size();
    ASSERT_TRUE(server.stop());
    QDeadlineTimer held(60000);
    while (!pooler.log().mid(logBefore).contains(QLatin1String("connect failed")) && !held.hasExpired()) run.pump(200);
    ASSERT_TRUE(pooler.log().mid(logBefore).contains(QLatin1String("connect failed"))) << "nothing waits on the pooler";

    const auto window = x.findWindow(QStringLiteral("orvo"));
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window}));
    QElapsedTimer closing;
    closing.start();
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    ASSERT_TRUE(run.waitForLine(QStringLiteral("Shutting down"))) << run.output().toStdString();
    // The waits at the end are bounded (2.5 s each); the rest is slack for a loaded machine.
    const int exitCode = run.waitForExit(12000);
    const qint64 tookMs = closing.elapsed();
    EXPECT_EQ(exitCode, 0) << "still running " << tookMs << " ms after the close\n"
                           << run.output().right(4000).toStdString();
    std::fprintf(stderr, "orvo ended %lld ms after the close\n", static_cast<long long>(tookMs));
}

}  // namespace
}  // namespace orvo::test
