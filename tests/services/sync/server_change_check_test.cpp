// The server change mark the auto-sync looks at between periodic runs, over
// the test cluster: a look through the signed-in account's settings on a
// connection opened for it, answered on the UI thread; a row another device
// writes moves it at once; signed out, there is nothing to look at. A check
// ended while its look waits on the server does not wait it out.
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_change_check.h"
#include "app/services/sync/sync_connection.h"
#include "tests/services/sync/sync_test_env.h"

#include "tests/support/log_capture.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include <pqxx/nontransaction>
#include <pqxx/transaction>

namespace {

using orvo::ServerChangeCheck;

// The mark one look answers; a look that never answers fails the test.
std::optional<qint64> look(ServerChangeCheck& check)
{
    std::optional<std::optional<qint64>> answered;
    check.ask([&answered](std::optional<qint64> mark) { answered = mark; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered.has_value(); }, 60000)) << "the look never answered";
    return answered.value_or(std::nullopt);
}

TEST(ServerChangeCheckTest, AnotherDevicesWriteMovesTheMark)
{
    orvo::test::SyncAccount account;
    {
        // As the table's first sync leaves it: with its change marks.
        auto first = account.connect();
        orvo::SyncConnection::ensureChangeMarks(*first, QStringLiteral("public.expenses"));
    }
    ServerChangeCheck check;
    const std::optional<qint64> before = look(check);
    ASSERT_TRUE(before.has_value()) << "the signed-in account's server answered nothing";

    {
        auto other = account.connect();
        pqxx::work tx(*other);
        tx.exec0("INSERT INTO public.expenses (title, amount, category, date_time) VALUES ('Flour', 12.5, 'Supplies', now())");
        tx.commit();
    }
    // Seen as soon as the writer committed.
    const std::optional<qint64> after = look(check);
    ASSERT_TRUE(after.has_value());
    EXPECT_GT(*after, *before);
    // Straight to the server a look holds none of the business's few sessions once answered.
    EXPECT_EQ(orvo::SyncConnection::restingCount(), 0u);

    orvo::PostgresService::instance().logout();
    EXPECT_FALSE(look(check).has_value()) << "signed out";
}

TEST(ServerChangeCheckTest, EndingWhileTheLookWaitsOnTheServerShutsItsConnection)
{
    orvo::test::LogCapture log;
    orvo::test::SyncAccount account;
    {
        auto first = account.connect();
        orvo::SyncConnection::ensureChangeMarks(*first, QStringLiteral("public.expenses"));
    }
    // The look's read of the marks waits behind this lock, as a statement a
    // pooler holds waits for a server that went away.
    auto holder = account.connect();
    pqxx::work locked(*holder);
    locked.exec0("LOCK TABLE public.expenses IN ACCESS EXCLUSIVE MODE");

    auto check = std::make_unique<ServerChangeCheck>();
    bool answered = false;
    check->ask([&answered](std::optional<qint64>) { answered = true; });
    auto watcher = account.connect();
    const auto waitingLooks = [&] {
        pqxx::nontransaction tx(*watcher);
        return tx.exec("SELECT 1 FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'")
            .size();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return waitingLooks() > 0; }, 30000)) << "the look never reached the lock";

    QElapsedTimer ending;
    ending.start();
    check.reset();
    const qint64 tookMs = ending.elapsed();
    // Its own statement time-out (10 s) would end the look too; the end does not wait for it, nor for its bound.
    EXPECT_LT(tookMs, 2000) << "the end waited on the server";
    EXPECT_FALSE(log.text().contains(QStringLiteral("left to end with the program"))) << log.text().toStdString();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered) << "an ended check answers nothing";
    locked.abort();
}

}  // namespace
