/*
 * Checks how attended sessions are counted against a subscription's limit, from the choice of
 * limit and period to the check-in verdict. The fixture creates a monthly subscription limited to
 * ten sessions and writes attendance rows straight into the database; a fresh service then reads
 * them back. The tests steer by moving now, which the services take as the current time, so the
 * order of setting now, adding sessions and renewing decides which period a session falls in.
 */
#include "app/features/recurring/services/session_usage_service.h"
#include "tests/features/recurring/recurring_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

class SessionUsageTest : public orvo::test::RecurringFixture {
protected:
    void SetUp() override
    {
        // Runs first: the product, the plans and the open database used below come from the base.
        RecurringFixture::SetUp();
        const QString ten = plans().addRecurringPrice(product, 1, QStringLiteral("months"), QStringLiteral("Ten"), 50,
                                                      std::nullopt, 10);
        id = subscriptions().createSubscription(request(now, std::nullopt, ten));
        // The records written by attend() and checkIn() name event 1, so it has to exist.
        db->connection().execute("INSERT INTO attendance_events (id, name) VALUES (1, 'Class')");
        subject = addSubject(id);
    }
    qint64 addSubject(qint64 subscriptionId)
    {
        db->connection().execute("INSERT INTO attendance_subjects (subscription_id) VALUES (?)", {subscriptionId});
        return db->connection().lastInsertRowId();
    }
    // Stores the given moment itself as attendance_date and leaves check_in_time out, unlike
    // checkIn(). The row goes to the fixture's subject unless on names another; deleted stamps it
    // with now, otherwise deleted_at is null.
    void attend(const QDateTime& at, const char* status = "present", bool bonus = false, bool deleted = false,
                std::optional<qint64> on = std::nullopt)
    {
        db->connection().execute("INSERT INTO attendance_records (event_id, subject_id, attendance_date, status, "
                                 "is_bonus_session, deleted_at) VALUES (1, ?, ?, ?, ?, ?)",
                                 {on.value_or(subject), sql::DateTime::fromQDateTime(at), QString::fromUtf8(status),
                                  bonus, deleted ? sql::SqlValue(sql::DateTime::fromQDateTime(now)) : sql::SqlValue()});
    }
    // As the attendance page stores a check-in: the day's start, and the moment of arrival.
    void checkIn(const QDateTime& at)
    {
        db->connection().execute("INSERT INTO attendance_records (event_id, subject_id, attendance_date, "
                                 "check_in_time, status) VALUES (1, ?, ?, ?, 'present')",
                                 {subject, sql::DateTime::fromQDateTime(at.date().startOfDay()),
                                  sql::DateTime::fromQDateTime(at)});
    }
    // Writes n records a minute apart, back from one minute before now: with now at 10:00 and n =
    // 3 they fall at 09:59, 09:58 and 09:57. A second call at the same now repeats those moments,
    // and the repeated rows still count.
    void attendTimes(int n)
    {
        for (int i = 0; i < n; ++i) attend(now.addSecs(-60 * (i + 1)));
    }
    SessionUsageService usage() const { return SessionUsageService(*db); }

    qint64 id = 0;
    qint64 subject = 0;
};

TEST_F(SessionUsageTest, UsageTurnsFromGreenToYellowToRedAtTheLimit)
{
    struct Case {
        int used;
        qint64 remaining;
        double percent;
        SessionStatus status;
        bool reached;
    };
    int done = 0;
    // The fourth case goes past the limit: 12 of 10 leaves 0 sessions rather than -2, and 100 %
    // rather than 120 %.
    for (const Case& c : {Case{7, 3, 70.0, SessionStatus::green, false}, Case{8, 2, 80.0, SessionStatus::yellow, false},
                          Case{10, 0, 100.0, SessionStatus::red, true}, Case{12, 0, 100.0, SessionStatus::red, true}}) {
        // Adds only what is missing, since the earlier rows stay: 7 first, then 1, 2 and 2 more.
        attendTimes(c.used - done);
        done = c.used;
        const SessionCheckResult check = usage().canCheckIn(id);
        ASSERT_TRUE(check.usage) << c.used;
        EXPECT_EQ(check.usage->usedSessions, c.used);
        EXPECT_EQ(check.usage->remainingSessions, c.remaining);
        EXPECT_DOUBLE_EQ(check.usage->usagePercent, c.percent);
        EXPECT_EQ(check.usage->status, c.status) << c.used;
        EXPECT_EQ(check.limitReached, c.reached) << c.used;
    }
    EXPECT_EQ(SessionUsageService::usageOf(3, 4).status, SessionStatus::yellow);  // exactly 75 %
}

TEST_F(SessionUsageTest, TheOverrideWinsUnlessItIsZero)
{
    EXPECT_EQ(usage().getEffectiveSessionLimit(id), 10);
    db->connection().execute("UPDATE subscriptions SET session_limit_override = 5 WHERE id = ?", {id});
    EXPECT_EQ(usage().getEffectiveSessionLimit(id), 5);
    // Zero stands for no override, not for a limit of no sessions, so the plan's 10 applies again.
    db->connection().execute("UPDATE subscriptions SET session_limit_override = 0 WHERE id = ?", {id});
    EXPECT_EQ(usage().getEffectiveSessionLimit(id), 10);

    // The monthly plan has no limit: no usage, never reached.
    db->connection().execute("UPDATE subscriptions SET recurring_price_id = ?, session_limit_override = NULL "
                             "WHERE id = ?", {monthly, id});
    EXPECT_FALSE(usage().getEffectiveSessionLimit(id));
    const auto check = usage().canCheckIn(id);
    EXPECT_FALSE(check.limitReached);
    EXPECT_FALSE(check.usage);
    // An unknown id gives no usage rather than an error.
    EXPECT_FALSE(usage().canCheckIn(999).usage);
}

TEST_F(SessionUsageTest, OnlyPresentSessionsFromStartMidnightUpToEndMidnightCount)
{
    // Invoiced 15 June 10:00, next 15 July 10:00: the period is [15 June 00:00, 15 July 00:00).
    const QDateTime start = local(2025, 6, 15);
    const QDateTime end = local(2025, 7, 15);
    attend(start);                      // counts
    attend(end);                        // does not
    attend(start.addSecs(-1));          // before: does not
    attend(now, "absent");              // never
    attend(now, "present", true);       // a bonus session never
    attend(now, "present", false, true);  // deleted
    // A second subject of the same subscription: its record would count by itself, but no longer
    // does once the subject is deleted.
    const qint64 gone = addSubject(id);
    attend(now, "present", false, false, gone);
    db->connection().execute("UPDATE attendance_subjects SET deleted_at = 1 WHERE id = ?", {gone});
    // Lies a day ahead of the clock: the period bounds the count, not now.
    attend(now.addDays(1));             // counts
    EXPECT_EQ(usage().countSessionsInBillingPeriod(id, start, end), 2);
    // Works the period out from the stored subscription and must reach the same two sessions.
    ASSERT_TRUE(usage().getSessionUsage(id));
    EXPECT_EQ(usage().getSessionUsage(id)->usedSessions, 2);
}

// A period runs until it is renewed: sessions attended while the renewal is
// due, or on a covered subscription's last day, count against its limit.
TEST_F(SessionUsageTest, SessionsAttendedWhileTheRenewalIsDueCountUntilItIsRenewed)
{
    attendTimes(3);
    now = local(2025, 7, 17, 18);  // due since 15 July 10:00, not renewed
    // These fall on 17 July, past the next invoice date; with the three of 15 June they make ten.
    attendTimes(7);
    const SessionCheckResult due = usage().canCheckIn(id);
    ASSERT_TRUE(due.usage);
    EXPECT_EQ(due.usage->usedSessions, 10);
    EXPECT_TRUE(due.limitReached);

    now = local(2025, 7, 18, 9);
    (void)subscriptions().renewSubscription(id);
    now = local(2025, 7, 18, 12);
    // The new period starts on 18 July, so this is its first session and the ten before it are
    // left behind.
    attend(now.addSecs(-60));
    const SessionCheckResult renewed = usage().canCheckIn(id);
    ASSERT_TRUE(renewed.usage);
    EXPECT_EQ(renewed.usage->usedSessions, 1);
    EXPECT_FALSE(renewed.limitReached);

    // Covered to its end (no next invoice): the last day's sessions count.
    db->connection().execute("UPDATE subscriptions SET next_invoice_date = NULL, end_date = ? WHERE id = ?",
                             {sql::DateTime::fromQDateTime(now.addSecs(3600)), id});
    // At 11:59:30, within the hour left until the end date; with the 11:59:00 session it makes
    // two.
    attend(now.addSecs(-30));
    const auto lastDay = usage().getSessionUsage(id);
    ASSERT_TRUE(lastDay);
    EXPECT_EQ(lastDay->usedSessions, 2);
}

// The limit reached, the session-limit dialog renews: the fresh period takes
// the sessions checked in from that moment, not those of the same morning
// (which kept the limit reached after every renewal, each one a new invoice).
TEST_F(SessionUsageTest, ARenewalOnTheDayTheLimitIsReachedOpensAFreshPeriod)
{
    now = local(2025, 7, 15, 18);  // due since 10:00
    // Ten arrivals, 08:00 to 17:00, reach the limit. They share the same midnight as
    // attendance_date, so only check_in_time can tell them from a session after the 18:00 renewal.
    for (int hour = 8; hour < 18; ++hour) checkIn(local(2025, 7, 15, hour));
    ASSERT_TRUE(usage().canCheckIn(id).limitReached);
    (void)subscriptions().renewSubscription(id);
    const SessionCheckResult renewed = usage().canCheckIn(id);
    ASSERT_TRUE(renewed.usage);
    EXPECT_EQ(renewed.usage->usedSessions, 0);
    EXPECT_FALSE(renewed.limitReached);
    now = local(2025, 7, 15, 18, 30);
    checkIn(now);
    const auto after = usage().getSessionUsage(id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->usedSessions, 1);
    // A record with no check-in time is counted by its day, as before.
    attend(local(2025, 7, 15));
    EXPECT_EQ(usage().getSessionUsage(id)->usedSessions, 2);
}

TEST_F(SessionUsageTest, BillingPeriodsStartAtLocalMidnightAndRefuseABackwardEnd)
{
    Subscription s = stored(id);
    s.lastInvoiceDate = local(2025, 3, 30, 12);  // Beirut skipped that midnight
    const auto period = SessionUsageService::calculateBillingPeriod(s);
    ASSERT_TRUE(period);
    EXPECT_EQ(period->start.date(), QDate(2025, 3, 30));
    EXPECT_EQ(period->start.time(), QTime(1, 0));

    // A day before the last invoice: the end would lie before the start, so there is no period.
    s.nextInvoiceDate = local(2025, 3, 29, 12);
    EXPECT_FALSE(SessionUsageService::calculateBillingPeriod(s));

    // With neither invoice date the period opens at the start date's midnight and runs to 365 days
    // from now.
    s.lastInvoiceDate.reset();
    s.nextInvoiceDate.reset();
    s.startDate = local(2025, 6, 1, 15);
    const auto open = SessionUsageService::calculateBillingPeriod(s);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->start, local(2025, 6, 1));
    // The LL is needed: the product, 31,536,000,000 ms, does not fit a 32-bit int.
    EXPECT_EQ(open->end, now.addMSecs(365LL * 24 * 60 * 60 * 1000));

    // Paused or cancelled: no usage.
    db->connection().execute("UPDATE subscriptions SET paused_at = ? WHERE id = ?",
                             {sql::DateTime::fromQDateTime(now), id});
    EXPECT_FALSE(usage().getSessionUsage(id));
    // Lifted first, so the empty answer after cancelling comes from the cancellation alone.
    db->connection().execute("UPDATE subscriptions SET paused_at = NULL WHERE id = ?", {id});
    subscriptions().cancelSubscription(id);
    EXPECT_FALSE(usage().getSessionUsage(id));
}

}  // namespace
