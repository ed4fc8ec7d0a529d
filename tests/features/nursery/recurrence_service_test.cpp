// The days a recurrence pattern gives, checked in three time zones: steps go
// by calendar date, so a day without midnight or with 25 hours neither
// repeats nor drops an occurrence, and each day starts where the zone says.
#include "app/data/queries/local_day.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/recurrence_service.h"
#include "tests/features/nursery/local_zone.h"
#include "tests/support/log_capture.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// The year defaults to 2025, so the weekdays in the cases rest on that calendar: day(3, 16) is a
// Sunday and day(3, 4) a Tuesday. The month comes before the day of the month.
QDate day(int month, int dayOfMonth, int year = 2025)
{
    return {year, month, dayOfMonth};
}

// Sets no end and no count; withEnd and withCount add those. No day list and an empty one are
// different inputs: the case "weekly without days" passes an empty vector and expects the start's
// own weekday.
RecurrencePattern pattern(RecurrenceFrequency frequency, std::optional<std::vector<int>> days = std::nullopt,
                          std::optional<QJsonObject> options = std::nullopt)
{
    RecurrencePattern p;
    p.frequency = frequency;
    p.daysOfWeek = std::move(days);
    p.customPattern = std::move(options);
    return p;
}

// Takes the pattern by value, so the caller's pattern keeps its open end.
RecurrencePattern withEnd(RecurrencePattern p, QDate end)
{
    // The end is the first moment of its day, yet that day still counts: with an end of 10 March
    // the cases expect 10 March as the last occurrence.
    p.endDate = QDateTime(end, QTime(0, 0));
    return p;
}

// The count runs from the pattern's start, not from the range asked for. Three daily occurrences
// from 1 March are used up on 3 March, so a range from 5 March gets none.
RecurrencePattern withCount(RecurrencePattern p, int count)
{
    p.occurrences = count;
    return p;
}

// One pattern with its start, the range asked for (both first and last included) and the days
// expected in order. The start may lie before, inside or after the range.
struct DateCase {
    const char* what;
    RecurrencePattern pattern;
    QDate start;
    QDate first;
    QDate last;
    std::vector<QDate> expected;
};

// Built anew on each call. The tests call it from their bodies, when the fixture's zone member
// already exists, so the local date-times made by withEnd belong to the zone under test.
std::vector<DateCase> dateCases()
{
    using F = RecurrenceFrequency;
    // An explicit day of month behaves differently from a plain monthly pattern: here 31 becomes
    // 28 February and 30 April, while a plain pattern started on 31 January leaves those months
    // out.
    const QJsonObject dayOfMonth31{{"monthlyType", "dayOfMonth"}, {"dayOfMonth", 31}};
    const QJsonObject dayOfMonth20{{"monthlyType", "dayOfMonth"}, {"dayOfMonth", 20}};
    // Days of the week count from Monday as 1 to Sunday as 7, as in QDate::dayOfWeek. Sunday 30
    // March 2025 is the fifth and last Sunday of its month.
    const QJsonObject lastSunday{{"monthlyType", "special"}, {"weekOfMonth", 5}, {"dayOfWeek", 7}};
    // In 2025 the Tuesdays of January begin on the 7th, so the second is the 14th; February and
    // March both begin on the 4th and give the 11th.
    const QJsonObject secondTuesday{{"monthlyType", "special"}, {"weekOfMonth", 2}, {"dayOfWeek", 2}};
    // Days before the start are dropped even within its week: Monday and Wednesday from Tuesday 4
    // March begin on the 5th, and the day list need not be sorted. Occurrences before the range
    // still use up the count: five from 3 March are 3, 5, 10, 12 and 17 March, so a range from the
    // 10th gets the last three. Skipped months use none of it: three monthly ones from 31 January
    // end on 31 May.
    return {
        {"daily over a week", pattern(F::daily), day(3, 1), day(3, 1), day(3, 7),
         {day(3, 1), day(3, 2), day(3, 3), day(3, 4), day(3, 5), day(3, 6), day(3, 7)}},
        {"daily to an end date across a skipped midnight", withEnd(pattern(F::daily), day(3, 31)), day(3, 28),
         day(3, 1), day(4, 30), {day(3, 28), day(3, 29), day(3, 30), day(3, 31)}},
        {"daily across a 25-hour day", pattern(F::daily), day(10, 24), day(10, 24), day(10, 27),
         {day(10, 24), day(10, 25), day(10, 26), day(10, 27)}},
        {"daily across both autumn changes", pattern(F::daily), day(10, 1), day(11, 1), day(11, 3),
         {day(11, 1), day(11, 2), day(11, 3)}},
        {"weekly on Sunday", pattern(F::weekly, std::vector<int>{7}), day(3, 16), day(3, 1), day(4, 6),
         {day(3, 16), day(3, 23), day(3, 30), day(4, 6)}},
        {"Monday and Wednesday from a Tuesday", pattern(F::weekly, std::vector<int>{3, 1}), day(3, 4), day(3, 1),
         day(3, 12), {day(3, 5), day(3, 10), day(3, 12)}},
        {"weekly without days", pattern(F::weekly, std::vector<int>{}), day(3, 1), day(3, 1), day(3, 22),
         {day(3, 1), day(3, 8), day(3, 15), day(3, 22)}},
        {"monthly on the 31st skips short months", pattern(F::monthly), day(1, 31), day(1, 1), day(6, 30),
         {day(1, 31), day(3, 31), day(5, 31)}},
        {"monthly on the 29th in a leap year", pattern(F::monthly), day(1, 29, 2024), day(1, 1, 2024),
         day(3, 31, 2024), {day(1, 29, 2024), day(2, 29, 2024), day(3, 29, 2024)}},
        {"day of month 31 takes a short month's last day", pattern(F::monthly, std::nullopt, dayOfMonth31),
         day(1, 31), day(1, 1), day(4, 30), {day(1, 31), day(2, 28), day(3, 31), day(4, 30)}},
        {"day of month 20 chosen on the 3rd", pattern(F::monthly, std::nullopt, dayOfMonth20), day(3, 3), day(3, 1),
         day(5, 31), {day(3, 20), day(4, 20), day(5, 20)}},
        {"last Sunday of March", pattern(F::monthly, std::nullopt, lastSunday), day(3, 1), day(3, 1), day(3, 31),
         {day(3, 30)}},
        {"second Tuesday", pattern(F::monthly, std::nullopt, secondTuesday), day(1, 1), day(1, 1), day(3, 31),
         {day(1, 14), day(2, 11), day(3, 11)}},
        {"three occurrences, range after the third", withCount(pattern(F::daily), 3), day(3, 1), day(3, 5),
         day(3, 10), {}},
        {"three occurrences, whole range", withCount(pattern(F::daily), 3), day(3, 1), day(3, 1), day(3, 31),
         {day(3, 1), day(3, 2), day(3, 3)}},
        {"weekday count spent before the range", withCount(pattern(F::weekly, std::vector<int>{1, 3}), 5),
         day(3, 3), day(3, 10), day(3, 31), {day(3, 10), day(3, 12), day(3, 17)}},
        {"monthly count spent before the range", withCount(pattern(F::monthly), 3), day(1, 31), day(4, 1),
         day(12, 31), {day(5, 31)}},
        {"end date included, nothing after", withEnd(pattern(F::daily), day(3, 10)), day(3, 1), day(3, 8),
         day(3, 15), {day(3, 8), day(3, 9), day(3, 10)}},
        {"custom every 2 weeks", pattern(F::custom, std::nullopt, QJsonObject{{"interval", 2}, {"unit", "weeks"}}),
         day(3, 3), day(3, 3), day(4, 7), {day(3, 3), day(3, 17), day(3, 31)}},
        {"custom unit years steps by day", pattern(F::custom, std::nullopt, QJsonObject{{"interval", 2}, {"unit", "years"}}),
         day(3, 1), day(3, 1), day(3, 3), {day(3, 1), day(3, 2), day(3, 3)}},
        {"custom months take a short month's last day",
         pattern(F::custom, std::nullopt, QJsonObject{{"interval", 1}, {"unit", "months"}}), day(1, 31), day(1, 1),
         day(4, 30), {day(1, 31), day(2, 28), day(3, 31), day(4, 30)}},
        {"range before the start", pattern(F::daily), day(3, 10), day(3, 1), day(3, 5), {}},
        {"one-day range off the pattern", pattern(F::weekly, std::vector<int>{1}), day(3, 3), day(3, 4), day(3, 4),
         {}},
        {"one-day range on the pattern", pattern(F::weekly, std::vector<int>{1}), day(3, 3), day(3, 10), day(3, 10),
         {day(3, 10)}},
        {"started decades before the range", pattern(F::daily), day(1, 1, 1990), day(3, 1), day(3, 3),
         {day(3, 1), day(3, 2), day(3, 3)}},
    };
}

// The parameter is a zone name, and each test in this suite runs once for each name in the
// instantiation below.
class RecurrenceInZone : public ::testing::TestWithParam<const char*> {
protected:
    // As a fixture member it is built before the test body and destroyed after it, so the dates
    // and moments made in the body fall within its lifetime.
    test::LocalZone zone{GetParam()};
};

TEST_P(RecurrenceInZone, PatternsGiveTheirDaysEachStartingItsOwnDay)
{
    for (const DateCase& c : dateCases()) {
        SCOPED_TRACE(c.what);
        // Whole lists are compared, so a repeated, missing or misplaced day fails, not just a
        // wrong count.
        EXPECT_EQ(RecurrenceService::generateEventDates(c.pattern, c.start, c.first, c.last), c.expected);
        // The date-time form: the moment each day starts, on that day (never the evening before).
        const auto instances = RecurrenceService::generateEventInstances(
            c.pattern, QDateTime(c.start, QTime(9, 30)), c.first.startOfDay(), QDateTime(c.last, QTime(23, 0)));
        // Stops the test on a mismatch, because the loop below indexes c.expected by the position
        // in instances.
        ASSERT_EQ(instances.size(), c.expected.size());
        for (std::size_t i = 0; i < instances.size(); ++i) {
            EXPECT_TRUE(instances[i].isValid());
            EXPECT_EQ(instances[i].date(), c.expected[i]);
            // The start passed in is at 9:30, but an instance carries the start of its day, not
            // that time. In Beirut on 30 March 2025 this is 01:00, since that day has no 00:00.
            EXPECT_EQ(instances[i], c.expected[i].startOfDay());
        }
    }
}

// Asks about single days instead of a range. The event starts at noon, and its first day must
// still count as a whole.
TEST_P(RecurrenceInZone, AnEventOccursOnEachOfItsDaysWhateverTheirLength)
{
    AttendanceEvent sundays;
    sundays.eventType = EventType::recurring;
    sundays.recurrencePattern = pattern(RecurrenceFrequency::weekly, std::vector<int>{7});
    sundays.recurrenceStartDate = QDateTime(day(3, 16), QTime(12, 0));
    // All four are Sundays: the start itself, the 23-hour 30 March in Beirut, the day after
    // Beirut's 25-hour 25 October, and the 25-hour 2 November in Los Angeles.
    for (const QDate& sunday : {day(3, 16), day(3, 30), day(10, 26), day(11, 2)})
        EXPECT_TRUE(AttendanceEventService::occursOn(sundays, sunday)) << sunday.toString(Qt::ISODate).toStdString();
    // 9 March is a Sunday too, so only the start date rules it out.
    EXPECT_FALSE(AttendanceEventService::occursOn(sundays, day(3, 9))) << "before the start";
    EXPECT_FALSE(AttendanceEventService::occursOn(sundays, day(3, 29)));
    // 24 March is a Monday, so the search has to move on six days to reach the next Sunday.
    EXPECT_EQ(AttendanceEventService::firstOccurrenceFrom(sundays, day(3, 24)), day(3, 30));
}

TEST_P(RecurrenceInZone, LocalDaysFollowTheZonesClockChanges)
{
    // Expected hours of one date in the two zones that change their clocks on the dates below.
    struct Length {
        QDate date;
        qint64 beirut, losAngeles;
    };
    const QByteArray zone = GetParam();
    // 30 March and 25 October are the changes in Beirut, 9 March and 2 November those in Los
    // Angeles, and 1 June is an ordinary day in both. Beirut's long day is the Saturday, because
    // the clock goes back at midnight to 23:00.
    for (const Length& l : {Length{day(3, 30), 23, 24}, Length{day(10, 25), 25, 24}, Length{day(3, 9), 24, 23},
                            Length{day(11, 2), 24, 25}, Length{day(6, 1), 24, 24}}) {
        SCOPED_TRACE(l.date.toString(Qt::ISODate).toStdString());
        // A zone other than these two is expected to have 24 hours on all five dates.
        const qint64 hours = zone == "Asia/Beirut" ? l.beirut : zone == "America/Los_Angeles" ? l.losAngeles : 24;
        const LocalDay range = LocalDay::of(l.date);
        // Start and end are in seconds, so a 23-hour day spans 82800 and a 25-hour day 90000.
        EXPECT_EQ(range.end - range.start, hours * 3600);
        EXPECT_EQ(range.end, LocalDay::of(l.date.addDays(1)).start) << "days tile without gaps";
    }
    if (zone == "Asia/Beirut") {
        // Beirut is two hours ahead of UTC until the change, so 30 March begins at 22:00 UTC on
        // the 29th, the very moment the clock jumps from 00:00 to 01:00.
        EXPECT_EQ(LocalDay::of(day(3, 30)).start, QDateTime(day(3, 29), QTime(22, 0), Qt::UTC).toSecsSinceEpoch());
        EXPECT_EQ(LocalDay::startOf(day(3, 30)).time(), QTime(1, 0)) << "midnight is skipped that day";
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, RecurrenceInZone, ::testing::ValuesIn(test::kCheckedZones),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter's test name, so "Asia/Beirut" becomes "Asia_Beirut".
                             QByteArray name(info.param);
                             return name.replace('/', '_').toStdString();
                         });

// The application log of one test, in a temporary folder.
class LoggedRecurrence : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test reads a log that could
    // not be set up.
    void SetUp() override { ASSERT_TRUE(logs.isValid()); }
    [[nodiscard]] QString logText() const { return logs.text(); }

    test::LogCapture logs;
};

// From 2000 to 2029 there are 30 * 365 + 8 = 10958 days, more than the limit allows, so the
// range's end is never reached.
TEST_F(LoggedRecurrence, ThirtyYearsOfDaysStopAtTheLimitWithAWarning)
{
    const auto dates = RecurrenceService::generateEventDates(pattern(RecurrenceFrequency::daily), day(1, 1, 2000),
                                                             day(1, 1, 2000), day(12, 31, 2029));
    ASSERT_EQ(dates.size(), std::size_t(RecurrenceService::kMaxInstances));
    // The start is itself the first occurrence, so the last one lies the limit less one day later.
    EXPECT_EQ(dates.back(), day(1, 1, 2000).addDays(RecurrenceService::kMaxInstances - 1));
    // The message spells the number out, so a changed kMaxInstances needs this text changed too.
    EXPECT_TRUE(logText().contains("RecurrenceService: Stopped after 10000 occurrences to prevent infinite loop"));
}

TEST_F(LoggedRecurrence, OptionsOfTheWrongKindGiveNoDaysAndAreLogged)
{
    // A text where a number belongs, a number where a text belongs, and a fraction where a whole
    // number belongs. Each gives an empty list instead of an exception that reaches the caller.
    for (const QJsonObject& options : {QJsonObject{{"interval", "2"}}, QJsonObject{{"unit", 3}},
                                       QJsonObject{{"interval", 1.5}, {"unit", "days"}}}) {
        EXPECT_TRUE(RecurrenceService::generateEventDates(
                        pattern(RecurrenceFrequency::custom, std::nullopt, options), day(3, 1), day(3, 1), day(3, 9))
                        .empty());
    }
    EXPECT_TRUE(logText().contains("Error generating event instances"));
    // Monthly choices are read leniently: an unusable one keeps the start's day.
    const auto dates = RecurrenceService::generateEventDates(
        pattern(RecurrenceFrequency::monthly, std::nullopt, QJsonObject{{"monthlyType", "dayOfMonth"}, {"dayOfMonth", "x"}}),
        day(1, 15), day(1, 1), day(2, 28));
    EXPECT_EQ(dates, (std::vector<QDate>{day(1, 15), day(2, 15)}));
}

}  // namespace
}  // namespace orvo
