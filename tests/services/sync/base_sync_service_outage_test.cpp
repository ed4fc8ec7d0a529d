// A push cut by the server going down hard: a private cluster of its own,
// stopped with "-m immediate" between two batches, then started again.
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/push_batch.h"

#include "app/core/env_config.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "tests/services/sync/sync_test_env.h"
#include "tests/support/private_cluster.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include "tests/services/remote/remote_test_env.h"

#include <pqxx/nontransaction>

namespace orvo::test {
namespace {

// Runs a callback inside the push, right after the first batch has been marked as sent on the
// device. By then that batch is settled on both sides, and the next one has yet to be settled.
class Cut : public BaseSyncService {
public:
    Cut(AppDatabase& db, std::function<void()> afterFirstBatch)
        : BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()), cut_(std::move(afterFirstBatch))
    {
    }

protected:
    void checkpoint(Checkpoint point, int count, pqxx::connection&) override
    {
        // The count is compared with the size of the first batch, worked out from the same total
        // as the test inserts. If the row count in the test changes, this expression has to change
        // with it, or the callback does not run at the intended batch.
        if (point == Checkpoint::pushBatchMarked && count == int(push_batch::rows(0, kPushBatchSize * 5 / 2, kPushBatchSize))) cut_();
    }

private:
    std::function<void()> cut_;
};

TEST(BaseSyncServiceOutageTest, ServerStoppedMidPushKeepsWholeBatchesAndTheNextRunCompletes)
{
    PrivateCluster cluster;
    ASSERT_TRUE(cluster.started());
    // The configuration is global to the process, so the old one is kept and put back at the end.
    const EnvConfig previous = EnvConfig::current();
    EnvConfig::setCurrent(EnvConfig::fromText(
        QStringLiteral("DB_HOST=localhost\nDB_PORT=%1\nDB_NAME=orvo_main\nDB_USERNAME=%2\nDB_PASSWORD=%3\n"
                       "DB_SSLROOTCERT=%4\n")
            .arg(cluster.value(QStringLiteral("ORVO_TEST_PG_PORT")), cluster.value(QStringLiteral("ORVO_TEST_PG_USER")),
                 cluster.value(QStringLiteral("ORVO_TEST_PG_PASSWORD")),
                 cluster.value(QStringLiteral("ORVO_TEST_PG_SSLROOTCERT")))));
    {
        pqxx::connection admin(cluster.connectionString(QStringLiteral("postgres")));
        // PostgreSQL refuses CREATE DATABASE inside a transaction block, hence the nontransaction.
        pqxx::nontransaction(admin).exec0("CREATE DATABASE orvo_main");
        pqxx::connection main(cluster.connectionString(QStringLiteral("orvo_main")));
        pqxx::nontransaction tx(main);
        tx.exec0("CREATE TABLE users (id SERIAL PRIMARY KEY, username TEXT NOT NULL UNIQUE, db_name TEXT, "
                 "password_hash TEXT, created_at TIMESTAMPTZ NOT NULL DEFAULT now())");
        // The password is stored as its SHA-256 hex text, and db_name points to the database in
        // which the pushed rows are counted later.
        tx.exec_params0("INSERT INTO users (username, password_hash, db_name) VALUES ('real_outage', $1, 'outage_db')",
                        PasswordHasher::sha256Hex(QStringLiteral("pw-outage")).toStdString());
        orvo::test::installMainAccess(tx);
    }
    ASSERT_TRUE(PostgresService::instance().authenticateUserWithDetails(QStringLiteral("outage"), QStringLiteral("pw-outage")).success);

    QTemporaryDir files;
    const Device a(files.filePath(QStringLiteral("a.db")));
    // Two and a half full batches: the server stops after the first.
    constexpr int rows = BaseSyncService::kPushBatchSize * 5 / 2;
    const int batch = int(push_batch::rows(0, rows, BaseSyncService::kPushBatchSize));
    a.run([](AppDatabase& db) {
        // One transaction for the whole set spares a disk sync per row; without the commit the
        // rows would be rolled back.
        sql::Transaction t(db.connection());
        for (int i = 0; i < rows; ++i)
            db.connection().execute("INSERT INTO expenses (id, title, description, amount, category, expense_date_time, "
                                    "color, updated_at, is_pushed) VALUES (?, 'p', 'd', 1, 'c', 1, 1, 1700000000, 0)",
                                    {QUuid::createUuid().toString(QUuid::WithoutBraces)});
        t.commit();
    });
    LogCapture log;
    bool stopped = false;
    // The result of the stop is kept, so the next assertion can tell a push that broke on the
    // stopped server from one that threw for another reason.
    EXPECT_ANY_THROW(a.run([&](AppDatabase& db) { Cut(db, [&] { stopped = cluster.stop(QStringLiteral("immediate")); }).push(); }));
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(log.text().contains(QStringLiteral("expenses push failed")));
    // The same number is expected here and on the server: no row is marked that the server lacks,
    // and no part of a later batch counts as sent.
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 1")), batch);

    ASSERT_TRUE(cluster.start());
    {
        pqxx::connection account(cluster.connectionString(QStringLiteral("outage_db")));
        // An immediate stop skips the clean shutdown, so the server replays its log on start; the
        // committed batch has to be there afterwards.
        EXPECT_EQ(pqxx::nontransaction(account).exec1("SELECT count(*) FROM public.expenses")[0].as<int>(), batch);
    }
    // Runs against the restarted server, so the connection lost in the outage has to be replaced
    // before the remaining rows can go up.
    a.sync();
    pqxx::connection account(cluster.connectionString(QStringLiteral("outage_db")));
    pqxx::nontransaction tx(account);
    EXPECT_EQ(tx.exec1("SELECT count(*) FROM public.expenses")[0].as<int>(), rows);
    // Together with the plain count this shows that the resumed push neither left out a row nor
    // stored one twice.
    EXPECT_EQ(tx.exec1("SELECT count(DISTINCT id) FROM public.expenses")[0].as<int>(), rows);
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 1")), rows);
    PostgresService::instance().logout();
    EnvConfig::setCurrent(previous);
}

}  // namespace
}  // namespace orvo::test
