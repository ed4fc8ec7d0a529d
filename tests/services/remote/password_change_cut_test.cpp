// A password change whose connection is lost while the server commits it:
// the answer says what the server holds afterwards (the new password taken,
// or not), and says it could not tell when the server cannot be asked.
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/support/loopback_proxy.h"

#include <QFutureWatcher>
#include <QTest>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace {

using orvo::ChangePasswordResult;
using orvo::PasswordHasher;
using orvo::PostgresService;
using orvo::test::LoopbackProxy;
using orvo::test::RemoteTestEnv;

const QString kOld = QStringLiteral("pw-of-alice");
const QString kNew = QStringLiteral("new pass of alice");
constexpr int kCommitLock = 73011;

class PasswordChangeCutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        PostgresService::instance().logout();
        env.addUser(QStringLiteral("real_alice"), PasswordHasher::sha256Hex(kOld), env.newDatabaseName(QStringLiteral("alice")));
        // The change's commit waits for a lock the test holds, so the test can
        // cut the connection while the server has it in hand.
        main = env.connectMain();
        orvo::test::execute(*main, "CREATE FUNCTION test_hold_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                   "PERFORM pg_advisory_xact_lock(" + std::to_string(kCommitLock) + "); RETURN NULL; END $$");
        orvo::test::execute(*main, "CREATE CONSTRAINT TRIGGER test_hold_commit AFTER UPDATE ON users DEFERRABLE "
                                   "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION test_hold_commit()");
        holder = env.connectMain();
        orvo::test::execute(*holder, "SELECT pg_advisory_lock(" + std::to_string(kCommitLock) + ")");
        proxy = std::make_unique<LoopbackProxy>(quint16(env.server().port));
        ASSERT_TRUE(proxy->start());
        env.useSettings(QStringLiteral("DB_PORT=%1\n").arg(proxy->port()));
    }
    void TearDown() override { PostgresService::instance().logout(); }

    // Starts the change off this thread (the proxy forwards on this one) and
    // returns once its commit waits at the server.
    void startChangeAndReachTheCommit()
    {
        watcher.setFuture(QtConcurrent::run(
            [] { return PostgresService::instance().changePassword(QStringLiteral("alice"), kOld, kNew); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return committingPid() != 0; }, 60000)) << "the commit never waited";
    }
    long long committingPid()
    {
        // This lock of this database only: other suites on the cluster wait on advisory locks of their own.
        return orvo::test::queryNumber(*main, "SELECT coalesce(max(pid), 0) FROM pg_locks WHERE locktype = 'advisory' "
                                              "AND NOT granted AND classid = 0 AND objid = " + std::to_string(kCommitLock) +
                                                  " AND database = (SELECT oid FROM pg_database WHERE datname = "
                                                  "current_database())");
    }
    void releaseTheCommit() { orvo::test::execute(*holder, "SELECT pg_advisory_unlock_all()"); }
    ChangePasswordResult answer()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.isFinished(); }, 90000));
        return watcher.isFinished() ? watcher.result() : ChangePasswordResult::failure(QStringLiteral("no answer"));
    }
    [[nodiscard]] bool holdsNewPassword() const
    {
        return PasswordHasher::verify(kNew, env.storedHash(QStringLiteral("real_alice")));
    }

    RemoteTestEnv env;
    std::unique_ptr<pqxx::connection> main;
    std::unique_ptr<pqxx::connection> holder;
    std::unique_ptr<LoopbackProxy> proxy;
    QFutureWatcher<ChangePasswordResult> watcher;
};

TEST_F(PasswordChangeCutTest, TakenAtTheServerIsASuccess)
{
    startChangeAndReachTheCommit();
    proxy->cutConnections();
    releaseTheCommit();
    const ChangePasswordResult result = answer();
    EXPECT_TRUE(result.success) << result.error.value_or(QString()).toStdString();
    EXPECT_TRUE(holdsNewPassword());
}

TEST_F(PasswordChangeCutTest, EndedByTheServerBeforeItCommittedIsAFailure)
{
    startChangeAndReachTheCommit();
    orvo::test::execute(*main, "SELECT pg_terminate_backend(" + std::to_string(committingPid()) + ")");
    const ChangePasswordResult result = answer();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, QStringLiteral("Failed to change password. Please try again."));
    EXPECT_TRUE(PasswordHasher::verify(kOld, env.storedHash(QStringLiteral("real_alice"))));
}

TEST_F(PasswordChangeCutTest, AServerThatCannotBeAskedAfterwardsIsSaidSo)
{
    startChangeAndReachTheCommit();
    proxy->refuse();
    const ChangePasswordResult result = answer();
    releaseTheCommit();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, ChangePasswordResult::unconfirmed().error);
}

}  // namespace
