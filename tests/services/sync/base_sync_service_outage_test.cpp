// A push cut by the server going down hard: a private cluster of its own,
// stopped with "-m immediate" between two batches, then started again.
#include "app/services/sync/base_sync_service.h"

#include "app/core/env_config.h"
#include "base/sqlite/connection.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "tests/services/sync/sync_test_env.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <pqxx/nontransaction>

namespace orvo::test {
namespace {

const QString kPgCtl = QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl");

// A lasting cluster in a temporary folder (pg_cluster.sh "dev").
class PrivateCluster {
public:
    PrivateCluster() { started_ = script(QStringLiteral("dev")); }
    ~PrivateCluster() { script(QStringLiteral("stop")); }
    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] bool restart() { return script(QStringLiteral("dev")); }
    [[nodiscard]] bool stopImmediately()
    {
        QStringList args{kPgCtl, QStringLiteral("-D"), value(QStringLiteral("ORVO_TEST_PG_DATA")) + QStringLiteral("/db"),
                         QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")};
        QString program = args.takeFirst();
        if (geteuid() == 0) {
            args = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args;
            program = QStringLiteral("runuser");
        }
        return QProcess::execute(program, args) == 0;
    }
    [[nodiscard]] QString value(const QString& key) const
    {
        QFile file(state_.filePath(QStringLiteral("env")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith(key.toUtf8() + '=')) return QString::fromUtf8(line.mid(key.size() + 1));
        return {};
    }
    [[nodiscard]] std::string connectionString(const QString& database) const
    {
        return QStringLiteral("host=localhost port=%1 user=%2 password=%3 dbname=%4 sslmode=require")
            .arg(value(QStringLiteral("ORVO_TEST_PG_PORT")), value(QStringLiteral("ORVO_TEST_PG_USER")),
                 value(QStringLiteral("ORVO_TEST_PG_PASSWORD")), database)
            .toStdString();
    }

private:
    bool script(const QString& command) { return QProcess::execute(QStringLiteral(ORVO_PG_CLUSTER_SCRIPT), {command, state_.path()}) == 0; }

    QTemporaryDir state_;
    bool started_ = false;
};

class Cut : public BaseSyncService {
public:
    Cut(AppDatabase& db, std::function<void()> atFourHundred)
        : BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()), cut_(std::move(atFourHundred))
    {
    }

protected:
    void checkpoint(Checkpoint point, int count, pqxx::connection&) override
    {
        if (point == Checkpoint::pushBatchMarked && count == 400) cut_();
    }

private:
    std::function<void()> cut_;
};

TEST(BaseSyncServiceOutageTest, ServerStoppedMidPushKeepsWholeBatchesAndTheNextRunCompletes)
{
    PrivateCluster cluster;
    ASSERT_TRUE(cluster.started());
    const EnvConfig previous = EnvConfig::current();
    EnvConfig::setCurrent(EnvConfig::fromText(
        QStringLiteral("DB_HOST=localhost\nDB_PORT=%1\nDB_NAME=orvo_main\nDB_USERNAME=%2\nDB_PASSWORD=%3\n"
                       "DB_SSLROOTCERT=%4\n")
            .arg(cluster.value(QStringLiteral("ORVO_TEST_PG_PORT")), cluster.value(QStringLiteral("ORVO_TEST_PG_USER")),
                 cluster.value(QStringLiteral("ORVO_TEST_PG_PASSWORD")),
                 cluster.value(QStringLiteral("ORVO_TEST_PG_SSLROOTCERT")))));
    {
        pqxx::connection admin(cluster.connectionString(QStringLiteral("postgres")));
        pqxx::nontransaction(admin).exec0("CREATE DATABASE orvo_main");
        pqxx::connection main(cluster.connectionString(QStringLiteral("orvo_main")));
        pqxx::nontransaction tx(main);
        tx.exec0("CREATE TABLE users (id SERIAL PRIMARY KEY, username TEXT NOT NULL UNIQUE, db_name TEXT, "
                 "password_hash TEXT, created_at TIMESTAMPTZ NOT NULL DEFAULT now())");
        tx.exec_params0("INSERT INTO users (username, password_hash, db_name) VALUES ('real_outage', $1, 'outage_db')",
                        PasswordHasher::sha256Hex(QStringLiteral("pw-outage")).toStdString());
    }
    ASSERT_TRUE(PostgresService::instance().authenticateUserWithDetails(QStringLiteral("outage"), QStringLiteral("pw-outage")).success);

    QTemporaryDir files;
    const Device a(files.filePath(QStringLiteral("a.db")));
    a.run([](AppDatabase& db) {
        for (int i = 0; i < 1000; ++i)
            db.connection().execute("INSERT INTO expenses (id, title, description, amount, category, expense_date_time, "
                                    "color, updated_at, is_pushed) VALUES (?, 'p', 'd', 1, 'c', 1, 1, 1700000000, 0)",
                                    {QUuid::createUuid().toString(QUuid::WithoutBraces)});
    });
    LogCapture log;
    bool stopped = false;
    EXPECT_ANY_THROW(a.run([&](AppDatabase& db) { Cut(db, [&] { stopped = cluster.stopImmediately(); }).push(); }));
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(log.text().contains(QStringLiteral("expenses push failed")));
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 1")), 400);

    ASSERT_TRUE(cluster.restart());
    {
        pqxx::connection account(cluster.connectionString(QStringLiteral("outage_db")));
        EXPECT_EQ(pqxx::nontransaction(account).exec1("SELECT count(*) FROM public.expenses")[0].as<int>(), 400);
    }
    a.sync();
    pqxx::connection account(cluster.connectionString(QStringLiteral("outage_db")));
    pqxx::nontransaction tx(account);
    EXPECT_EQ(tx.exec1("SELECT count(*) FROM public.expenses")[0].as<int>(), 1000);
    EXPECT_EQ(tx.exec1("SELECT count(DISTINCT id) FROM public.expenses")[0].as<int>(), 1000);
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 1")), 1000);
    PostgresService::instance().logout();
    EnvConfig::setCurrent(previous);
}

}  // namespace
}  // namespace orvo::test
