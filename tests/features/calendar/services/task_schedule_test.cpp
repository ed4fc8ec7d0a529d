// Series steps keep the wall-clock time across a daylight-saving change (in
// Beirut, where the spring change skips midnight), and the typed counts and
// durations of the creation dialog.
#include "app/features/calendar/services/task_schedule.h"
#include "tests/features/nursery/local_zone.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

}  // namespace

TEST(TaskScheduleTest, StepsAddCalendarDays)
{
    const test::LocalZone beirut("Asia/Beirut");
    QDateTime d = at(2025, 3, 28, 10);
    for (int i = 0; i < 5; ++i) {
        d = TaskSchedule::nextOccurrence(d, QStringLiteral("daily"));
        EXPECT_EQ(d.time(), QTime(10, 0)) << d.toString().toStdString();
    }
    EXPECT_EQ(d.date(), QDate(2025, 4, 2));
    EXPECT_EQ(TaskSchedule::nextOccurrence(at(2025, 3, 27, 10), QStringLiteral("weekly")), at(2025, 4, 3, 10));

    // A month too short for the first day takes its last day; the series keeps the first day's number.
    const struct {
        QDateTime start;
        int index;
        QDateTime gives;
    } months[] = {
        {at(2025, 1, 31, 9), 1, at(2025, 2, 28, 9)},  {at(2025, 1, 31, 9), 2, at(2025, 3, 31, 9)},
        {at(2025, 1, 31, 9), 3, at(2025, 4, 30, 9)},  {at(2024, 1, 31, 9), 1, at(2024, 2, 29, 9)},
        {at(2024, 2, 29, 9), 12, at(2025, 2, 28, 9)}, {at(2025, 11, 30, 9), 3, at(2026, 2, 28, 9)},
        {at(2025, 3, 15, 9), 1, at(2025, 4, 15, 9)},
    };
    for (const auto& m : months)
        EXPECT_EQ(TaskSchedule::occurrence(m.start, m.index, QStringLiteral("monthly")), m.gives)
            << m.start.toString().toStdString() << " + " << m.index;
    EXPECT_EQ(TaskSchedule::nextOccurrence(at(2025, 1, 31, 9), QStringLiteral("monthly")), at(2025, 2, 28, 9));

    const struct {
        QDateTime start, end;
        const char* frequency;
        int count;
    } walks[] = {
        {at(2025, 1, 5, 10), at(2025, 1, 7), "daily", 2},
        {at(2025, 1, 5, 10), at(2025, 1, 7, 10), "daily", 3},
        {at(2025, 3, 28, 10), at(2025, 4, 1, 10), "daily", 5},
        {at(2025, 1, 1, 10), at(2025, 1, 29, 10), "weekly", 5},
        {at(2025, 1, 31, 9), at(2025, 4, 3, 9), "monthly", 3},
        {at(2025, 1, 31, 9), at(2025, 3, 3, 9), "monthly", 2},
        {at(2025, 1, 5, 10), at(2025, 1, 7), "custom_days", 1},
        {at(2025, 1, 1, 10), at(2029, 12, 31), "daily", TaskSchedule::kMaxSeriesTasks + 1},
    };
    for (const auto& w : walks)
        EXPECT_EQ(TaskSchedule::calculateOccurrences(w.start, w.end, QString::fromLatin1(w.frequency)), w.count)
            << w.frequency << " to " << w.end.toString().toStdString();
}

TEST(TaskScheduleTest, WeekdaySeriesWalk)
{
    const test::LocalZone beirut("Asia/Beirut");
    const QDateTime wednesday = at(2025, 3, 19, 10);
    const auto offsets = [&](const std::vector<QDateTime>& dates) {
        std::vector<qint64> days;
        for (const QDateTime& d : dates) {
            EXPECT_EQ(d.time(), QTime(10, 0));
            days.push_back(wednesday.date().daysTo(d.date()));
        }
        return days;
    };
    const auto monFri = TaskSchedule::weekdayOccurrences(wednesday, std::nullopt, 2, {1, 5});
    EXPECT_EQ(offsets(monFri), (std::vector<qint64>{5, 2, 12, 9}));
    // Its own weekday starts at the base, once.
    EXPECT_EQ(offsets(TaskSchedule::weekdayOccurrences(wednesday, std::nullopt, 2, {3, 5})),
              (std::vector<qint64>{0, 2, 7, 9}));

    const struct {
        std::optional<QDateTime> end;
        std::optional<int> weeks;
        std::size_t count;
    } sizes[] = {
        {std::nullopt, std::nullopt, 2 * 52},
        {std::nullopt, 200, 2 * 104},
        {wednesday.addDays(3), std::nullopt, 2},
        {wednesday.addDays(3), 10, 2},
        // Midnight of the Friday: that day's 10:00 lies after it.
        {at(2025, 3, 21), std::nullopt, 1},
        // 20 days and 14 hours: two whole weeks and the days of the third
        // before its end (Wednesday 2 and Friday 4 April).
        {at(2025, 4, 9), std::nullopt, 6},
        // Two weeks to the minute, across the spring change (an hour short of
        // fourteen whole days): the Wednesday at the end is still in.
        {at(2025, 4, 2, 10), std::nullopt, 5},
    };
    for (const auto& s : sizes)
        EXPECT_EQ(TaskSchedule::weekdayOccurrences(wednesday, s.end, s.weeks, {3, 5}).size(), s.count)
            << s.weeks.value_or(-1);

    // Monday comes first in the list but after the end: Friday still counts.
    const QDateTime saturday = at(2025, 3, 22, 23);
    EXPECT_EQ(offsets(TaskSchedule::weekdayOccurrences(wednesday, saturday, std::nullopt, {1, 5})),
              (std::vector<qint64>{2}));
    EXPECT_TRUE(TaskSchedule::weekdayOccurrences(wednesday, saturday, std::nullopt, {1}).empty());
}

TEST(TaskScheduleTest, DialogStartAndTypedNumbers)
{
    const QDateTime today = at(2025, 6, 10);
    const struct {
        QDateTime initial, now, start;
    } starts[] = {
        {today, at(2025, 6, 10, 14, 35), at(2025, 6, 10, 15, 35)},
        {today, at(2025, 6, 10, 23, 10), at(2025, 6, 11, 0, 10)},
        {at(2025, 6, 2), at(2025, 6, 10, 14, 35), at(2025, 6, 2, 14, 35)},
        {at(2025, 6, 12, 10), at(2025, 6, 10, 14, 35), at(2025, 6, 12, 10)},
        // The day's 09:00 the calendar offers, after nine and before it.
        {at(2025, 6, 10, 9), at(2025, 6, 10, 14, 35), at(2025, 6, 10, 15, 35)},
        {at(2025, 6, 10, 9), at(2025, 6, 10, 8, 20), at(2025, 6, 10, 9)},
        {at(2025, 6, 10, 14, 35), at(2025, 6, 10, 14, 35), at(2025, 6, 10, 14, 35)},
    };
    for (const auto& s : starts) EXPECT_EQ(TaskSchedule::initialStart(s.initial, s.now), s.start);

    const struct {
        const char* text;
        int count;
    } counts[] = {{" 7 ", 7}, {"abc", 1}, {"0", 1}, {"-3", 1}, {"", 1}, {"\u0661\u0662", 12}, {"\u06F8", 8}};
    for (const auto& c : counts) EXPECT_EQ(TaskSchedule::occurrenceCount(QString::fromUtf8(c.text)), c.count) << c.text;
    // Hours and minutes typed on an Arabic or Persian keyboard.
    EXPECT_EQ(TaskSchedule::customDuration(QStringLiteral("\u0661"), QStringLiteral("\u06F3\u06F0")), 90);
    EXPECT_EQ(TaskSchedule::boundedDuration(TaskSchedule::customDuration(QStringLiteral("99999999999"), QStringLiteral("0"))),
              24 * 60) << "hours past the int's range are the longest duration, not one minute";

    EXPECT_EQ(TaskSchedule::customDuration(QStringLiteral("1"), QStringLiteral("30")), 90);
    EXPECT_EQ(TaskSchedule::customDuration(QStringLiteral("abc"), QStringLiteral("45")), 45);
    // Hours typed past what minutes can hold: the longest duration, not a
    // wrapped figure that the bound turns into one minute.
    EXPECT_EQ(TaskSchedule::boundedDuration(TaskSchedule::customDuration(QStringLiteral("99999999"), QStringLiteral("0"))),
              24 * 60);
    EXPECT_EQ(TaskSchedule::boundedDuration(TaskSchedule::customDuration(QStringLiteral("1"), QStringLiteral("2147483647"))),
              24 * 60);
    EXPECT_EQ(TaskSchedule::boundedDuration(0), 1);
    EXPECT_EQ(TaskSchedule::boundedDuration(5000), 24 * 60);
}
