#include "tests/features/recurring/recurring_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

class SubscriptionAlertTest : public orvo::test::RecurringFixture {
protected:
    qint64 count() { return SubscriptionAlertService::getDueSubscriptionsCount(*db); }
    // A due subscription written straight into the file, behind the cache's back.
    void addDueRow()
    {
        db->connection().execute("INSERT INTO subscriptions (customer_id, product_id, start_date, created_at, "
                                 "updated_at) VALUES (?, ?, ?, ?, ?)",
                                 {*rana.id, product, sql::DateTime::fromQDateTime(now.addDays(-1)),
                                  sql::DateTime::fromQDateTime(now), sql::DateTime::fromQDateTime(now)});
    }
};

TEST_F(SubscriptionAlertTest, AClockJumpPastTheDueDateShowsItOnceAndRenewalMovesFromThen)
{
    now = local(2025, 1, 1, 9);
    const qint64 id = subscriptions().createSubscription(request(now));
    ASSERT_EQ(stored(id).nextInvoiceDate, local(2025, 2, 1, 9));
    EXPECT_EQ(stored(id).nextInvoiceDate->time(), QTime(9, 0));
    now = local(2025, 1, 31, 12);
    EXPECT_FALSE(SubscriptionAlertService::hasDueSubscriptions(*db));

    // The machine slept; the clock now reads 3 March.
    now = local(2025, 3, 3, 10);
    EXPECT_TRUE(SubscriptionAlertService::hasDueSubscriptions(*db));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(subscriptions().getSubscriptionsDueForInvoicing().size(), 1u);

    (void)subscriptions().renewSubscription(id);
    SubscriptionAlertService::clearCache();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 2);
    EXPECT_EQ(stored(id).nextInvoiceDate, local(2025, 4, 3, 10));
    EXPECT_EQ(count(), 0);

    // Another zone reads the same instant.
    // Held as UTC: a local date-time held across a zone change reads its wall clock anew.
    const QDateTime due = stored(id).nextInvoiceDate->toUTC();
    orvo::test::LocalZone utc("UTC");
    const Subscription inUtc = stored(id);
    EXPECT_EQ(inUtc.nextInvoiceDate->toMSecsSinceEpoch(), due.toMSecsSinceEpoch());
    EXPECT_EQ(inUtc.nextInvoiceDate->toUTC().time(), QTime(7, 0));  // Beirut was +3 in April
    EXPECT_EQ(inUtc.nextInvoiceDate->time(), QTime(7, 0));          // read as the new zone's wall time
    EXPECT_FALSE(inUtc.isDueForInvoicing(due.addSecs(-1)));
    EXPECT_TRUE(inUtc.isDueForInvoicing(due));
    EXPECT_EQ(subscriptions().countDueForInvoicing(due), 1);
    EXPECT_EQ(subscriptions().countDueForInvoicing(due.addSecs(-1)), 0);
}

TEST_F(SubscriptionAlertTest, TheCountIsKeptFor300SecondsOfForwardTime)
{
    addDueRow();
    EXPECT_EQ(count(), 1);
    const QDateTime counted = now;

    addDueRow();
    now = counted.addSecs(299);
    EXPECT_EQ(count(), 1);  // within 300 s: no read
    now = counted.addSecs(300);
    EXPECT_EQ(count(), 2);

    // Clock set back after a count: the age is negative, the count stale.
    addDueRow();
    now = counted.addSecs(-3600);
    EXPECT_EQ(count(), 3);
    addDueRow();
    EXPECT_EQ(count(), 3);
    SubscriptionAlertService::clearCache();
    EXPECT_EQ(count(), 4);
}

TEST_F(SubscriptionAlertTest, AFailedCountAnswersNothingDueAndKeepsTheCache)
{
    addDueRow();
    EXPECT_EQ(count(), 1);
    now = now.addSecs(600);
    db->connection().execute("ALTER TABLE subscriptions RENAME TO subscriptions_gone");
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(SubscriptionAlertService::hasDueSubscriptions(*db));
    db->connection().execute("ALTER TABLE subscriptions_gone RENAME TO subscriptions");
    EXPECT_EQ(count(), 1);
}

}  // namespace
