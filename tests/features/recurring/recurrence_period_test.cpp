#include "app/features/recurring/services/recurrence_period.h"
#include "app/features/recurring/services/recurring_clock.h"
#include "app/features/recurring/services/recurring_product_service.h"
#include "tests/features/nursery/local_zone.h"

#include <gtest/gtest.h>

using namespace orvo;
using orvo::test::LocalZone;

namespace {

QDateTime wall(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

struct PeriodCase {
    int from[5];  // y, m, d, h, min (local)
    qint64 value;
    const char* unit;
    int gives[5];
};

// Calendar periods keep the clock time and clamp the day, in every zone.
TEST(RecurrencePeriodAddTest, MonthsAndYearsClampTheDayAndKeepTheClockInAnyZone)
{
    const PeriodCase cases[] = {
        {{2025, 1, 31, 10, 30}, 1, "months", {2025, 2, 28, 10, 30}},
        {{2024, 1, 31, 0, 0}, 1, "months", {2024, 2, 29, 0, 0}},
        {{2024, 3, 31, 0, 0}, 11, "months", {2025, 2, 28, 0, 0}},
        {{2024, 3, 31, 9, 0}, 1, "Months", {2024, 4, 30, 9, 0}},
        {{2024, 11, 15, 8, 0}, 3, "months", {2025, 2, 15, 8, 0}},
        {{2024, 5, 10, 8, 0}, 24, "months", {2026, 5, 10, 8, 0}},
        {{2024, 2, 29, 12, 0}, 1, "years", {2025, 2, 28, 12, 0}},
        {{2024, 2, 29, 12, 0}, 4, "years", {2028, 2, 29, 12, 0}},
        {{2000, 2, 29, 12, 0}, 100, "years", {2100, 2, 28, 12, 0}},
        {{2025, 3, 1, 12, 0}, 2, "weeks", {2025, 3, 15, 12, 0}},
    };
    for (const char* zone : {"Europe/Berlin", "Asia/Beirut", "UTC"}) {
        LocalZone inZone(zone);
        for (const auto& c : cases) {
            const QDateTime from = wall(c.from[0], c.from[1], c.from[2], c.from[3], c.from[4]);
            const QDateTime got = RecurrencePeriod::addPeriod(from, c.value, QString::fromUtf8(c.unit));
            EXPECT_EQ(got, wall(c.gives[0], c.gives[1], c.gives[2], c.gives[3], c.gives[4]))
                << zone << ' ' << from.toString(Qt::ISODate).toStdString() << " + " << c.value << ' ' << c.unit
                << " gave " << got.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(RecurrencePeriodAddTest, DaylightSavingChangesGiveOneValidInstant)
{
    {
        LocalZone berlin("Europe/Berlin");
        // Days and weeks keep the clock time across either change, so a period
        // from midnight ends on its day, not at 23:00 of the one before.
        const struct {
            QDateTime from;
            qint64 value;
            const char* unit;
            QDateTime gives;
        } shifts[] = {
            {wall(2025, 3, 29, 10), 1, "days", wall(2025, 3, 30, 10)},
            {wall(2025, 3, 24), 1, "weeks", wall(2025, 3, 31)},
            {wall(2025, 10, 20), 1, "weeks", wall(2025, 10, 27)},
            {wall(2025, 10, 1), 30, "days", wall(2025, 10, 31)},
        };
        for (const auto& c : shifts) {
            const QDateTime got = RecurrencePeriod::addPeriod(c.from, c.value, QString::fromUtf8(c.unit));
            EXPECT_EQ(got, c.gives) << c.from.toString(Qt::ISODate).toStdString() << " + " << c.value << ' '
                                    << c.unit << " gave " << got.toString(Qt::ISODate).toStdString();
        }
        EXPECT_EQ(RecurrencePeriod::addPeriod(wall(2025, 3, 15, 10), 1, QStringLiteral("months")),
                  wall(2025, 4, 15, 10));
        // 02:30 on 26 October happens twice; the first (summer time) is the one.
        const QDateTime twice = RecurrencePeriod::addPeriod(wall(2025, 9, 26, 2, 30), 1, QStringLiteral("months"));
        EXPECT_EQ(twice.date(), QDate(2025, 10, 26));
        EXPECT_EQ(twice.time(), QTime(2, 30));
        EXPECT_EQ(twice.offsetFromUtc(), 2 * 3600);
        EXPECT_EQ(twice.toUTC(), QDateTime(QDate(2025, 10, 26), QTime(0, 30), Qt::UTC));
    }
    {
        LocalZone beirut("Asia/Beirut");
        // Midnight of 30 March 2025 does not exist there: 01:00, never an invalid date.
        const QDateTime skipped = RecurrencePeriod::addPeriod(wall(2025, 1, 30), 2, QStringLiteral("months"));
        ASSERT_TRUE(skipped.isValid());
        EXPECT_EQ(skipped.date(), QDate(2025, 3, 30));
        EXPECT_EQ(skipped.time(), QTime(1, 0));
    }
}

TEST(RecurrencePeriodAddTest, NextOccurrenceStopsAtTheEnd)
{
    LocalZone beirut("Asia/Beirut");
    const QDateTime now = wall(2025, 6, 15, 10);
    RecurringClock::setForTesting([now] { return now; });
    const auto next = [](std::optional<QDateTime> end, std::optional<QDateTime> from = std::nullopt) {
        return RecurringProductService::calculateNextOccurrence(end, from, QStringLiteral("months"), 1);
    };
    EXPECT_EQ(next(std::nullopt), wall(2025, 7, 15, 10));
    EXPECT_EQ(next(wall(2025, 6, 14, 10)), std::nullopt);                        // ended yesterday
    EXPECT_EQ(next(wall(2025, 7, 1)), std::nullopt);                             // ends before the next
    // Ending on the next date's day, at any hour: the last day is no period to bill.
    EXPECT_EQ(next(wall(2025, 7, 15, 10)), std::nullopt);
    EXPECT_EQ(next(QDateTime(QDate(2025, 7, 15), QTime(23, 59, 59))), std::nullopt);
    EXPECT_EQ(next(wall(2025, 7, 16)), wall(2025, 7, 15, 10));                   // a day more: billed
    EXPECT_EQ(next(std::nullopt, wall(2025, 1, 31, 9)), wall(2025, 2, 28, 9));  // from a given date
    RecurringClock::setForTesting({});
}

}  // namespace
