// The server change mark the auto-sync looks at between periodic runs, over
// the test cluster: a look through the signed-in account's settings on a
// connection of its own, answered on the UI thread; a row another device
// writes moves it; signed out, there is nothing to look at.
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_change_check.h"
#include "tests/services/sync/sync_test_env.h"

#include <QTest>

#include <gtest/gtest.h>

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
    ServerChangeCheck check;
    const std::optional<qint64> before = look(check);
    ASSERT_TRUE(before.has_value()) << "the signed-in account's server answered nothing";

    {
        auto other = account.connect();
        pqxx::work tx(*other);
        tx.exec0("INSERT INTO public.expenses (title, amount, category, date_time) VALUES ('Flour', 12.5, 'Supplies', now())");
        tx.commit();
    }
    // The server counts a commit within about a second of the writer going idle.
    std::optional<qint64> after;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        after = look(check);
        return after && *after != *before;
    }, 60000)) << "the mark stayed at " << *before;

    orvo::PostgresService::instance().logout();
    EXPECT_FALSE(look(check).has_value()) << "signed out";
}

}  // namespace
