/*
 * Checks how a day is cut into time slots and how the calendar's time settings are read back from
 * the preference store. The generation tests pass a day, a slot length in minutes and two hours
 * straight to the generator, then compare count, bounds and joins. The settings tests write raw
 * values past the service and read them through its getters, so unusable values are covered too.
 * The captured log shows when a getter fell back to its default because of such a value.
 */
#include "app/features/calendar/services/time_slot_settings_service.h"

#include "app/core/preferences.h"
#include "tests/features/nursery/local_zone.h"
#include "tests/support/print_test_tools.h"
#include "tests/support/temp_preferences.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace orvo {
namespace {

// Gives local time, so the instant depends on the zone in force at the call. The clock-change test
// therefore sets its zone before using this.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

TEST(TimeSlotGeneration, CountsAndBoundsOfADay)
{
    struct Case {
        int length, start, end;
        std::size_t count;
        QString first, last;
    };
    // A slot that would run past the end hour is left out: 06:00 to 22:00 is 960 minutes, which
    // holds 19 slots of 50, so the last starts 900 minutes in, at 21:00, and 10 minutes stay
    // unused. An end hour at or before the start gives no slots.
    const Case cases[] = {
        {30, 0, 24, 48, "00:00 - 00:30", "23:30 - 00:00"},
        {45, 0, 24, 32, "00:00 - 00:45", "23:15 - 00:00"},
        {50, 6, 22, 19, "06:00 - 06:50", "21:00 - 21:50"},
        {30, 10, 10, 0, "", ""},
        {30, 12, 8, 0, "", ""},
        // A stored length of zero or less would never end: 30 instead.
        {0, 0, 24, 48, "00:00 - 00:30", "23:30 - 00:00"},
        {-15, 8, 9, 2, "08:00 - 08:30", "08:30 - 09:00"},
        // Hours outside the day are kept to it.
        {60, -3, 30, 24, "00:00 - 01:00", "23:00 - 00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 min %2-%3").arg(c.length).arg(c.start).arg(c.end).toStdString());
        const auto daySlots = generateTimeSlotsForDay(at(2025, 3, 5), c.length, c.start, c.end);
        ASSERT_EQ(daySlots.size(), c.count);
        // front() and back() below are undefined on an empty list.
        if (c.count == 0) continue;
        EXPECT_EQ(daySlots.front().formattedRange(), c.first);
        EXPECT_EQ(daySlots.back().toString(), c.last);
        for (std::size_t i = 1; i < daySlots.size(); ++i) EXPECT_EQ(daySlots[i - 1].endTime, daySlots[i].startTime);
    }
    const auto day = generateTimeSlotsForDay(at(2025, 3, 5), 30, 0, 24);
    // The text "00:00" cannot tell which midnight is meant, so the date is checked as well.
    EXPECT_EQ(day.back().endTime, at(2025, 3, 6));
    EXPECT_EQ(day.back().formattedEnd(), "00:00");
    // The time of day in the argument is ignored: 10:15 gives the same slots as midnight.
    EXPECT_EQ(generateTimeSlotsForDay(at(2025, 3, 5, 10, 15), 30, 0, 24), day);
}

TEST(TimeSlotGeneration, SlotsStandAtClockTimesOnClockChangeDays)
{
    const test::LocalZone zone("Asia/Beirut");
    // Clocks jump from 00:00 to 01:00 that night: the grid still starts at 06:00.
    const auto spring = generateTimeSlotsForDay(at(2025, 3, 30), 30, 6, 22);
    ASSERT_EQ(spring.size(), 32u);
    EXPECT_EQ(spring.front().startTime.time(), QTime(6, 0));
    EXPECT_EQ(spring.front().startTime.date(), QDate(2025, 3, 30));
    EXPECT_EQ(spring.back().endTime.time(), QTime(22, 0));
    // The whole spring day: the slots of the skipped hour still start at a
    // real moment, none before the one above it and none ending before it starts.
    const auto wholeSpring = generateTimeSlotsForDay(at(2025, 3, 30), 30, 0, 24);
    // The count follows clock times, not elapsed time: 24 clock hours give 48 half hours although
    // one hour is skipped.
    ASSERT_EQ(wholeSpring.size(), 48u);
    for (std::size_t i = 0; i < wholeSpring.size(); ++i) {
        SCOPED_TRACE(wholeSpring[i].formattedRange().toStdString());
        EXPECT_TRUE(wholeSpring[i].startTime.isValid());
        EXPECT_LE(wholeSpring[i].startTime, wholeSpring[i].endTime);
        if (i > 0) EXPECT_LE(wholeSpring[i - 1].startTime, wholeSpring[i].startTime);
    }
    // The autumn day has 25 hours; the last slot still ends at the next midnight.
    const auto autumn = generateTimeSlotsForDay(at(2025, 10, 25), 60, 0, 24);
    ASSERT_EQ(autumn.size(), 24u);
    EXPECT_EQ(autumn.back().endTime, at(2025, 10, 26));
}

// The fixture is built anew for each test, so values stored by one do not reach the next.
class TimeSlotSettingsTest : public ::testing::Test {
protected:
    test::TempPreferences prefs_;
    test::LogCapture log_;

    // Goes around the service so that a test can store a value of the wrong type or range.
    static void store(const char* key, const QVariant& value)
    {
        auto settings = Preferences::open();
        settings->setValue(QLatin1String(key), value);
        // Writes the value out before the service opens the preferences for itself.
        settings->sync();
    }
};

TEST_F(TimeSlotSettingsTest, DefaultsStoredValuesAndUnreadableOnes)
{
    EXPECT_EQ(TimeSlotSettingsService::getSlotDuration(), 30);
    EXPECT_EQ(TimeSlotSettingsService::getStartHour(), 0);
    EXPECT_EQ(TimeSlotSettingsService::getEndHour(), 24);
    EXPECT_EQ(TimeSlotSettingsService::getViewMode(), CalendarViewMode::month);

    store(TimeSlotSettingsService::kSlotDurationKey, 45);
    store(TimeSlotSettingsService::kEndHourKey, 22);
    EXPECT_EQ(TimeSlotSettingsService::getSlotDuration(), 45);
    EXPECT_EQ(TimeSlotSettingsService::getEndHour(), 22);

    // Text that is no number yields the default hour and a log line, not an exception.
    store(TimeSlotSettingsService::kStartHourKey, QStringLiteral("seven"));
    EXPECT_EQ(TimeSlotSettingsService::getStartHour(), 0);
    EXPECT_TRUE(log_.text().contains("Error loading start hour")) << log_.text().toStdString();
}

TEST_F(TimeSlotSettingsTest, ViewModeByIndexAndItsLogLines)
{
    struct Case {
        int stored;
        CalendarViewMode mode;
        bool logged;
    };
    // The stored number is an index into the view modes: 2 is day and 3 is allTasks. The indexes 7
    // and -1 match no mode, so they give month and one log line.
    for (const Case& c : {Case{2, CalendarViewMode::day, false}, Case{7, CalendarViewMode::month, true},
                          Case{-1, CalendarViewMode::month, true}, Case{3, CalendarViewMode::allTasks, false}}) {
        SCOPED_TRACE(c.stored);
        store(TimeSlotSettingsService::kViewModeKey, c.stored);
        // The log grows through the whole loop, so the lines of one case are the difference
        // between two counts.
        const qsizetype before = log_.text().count("Error loading view mode");
        EXPECT_EQ(TimeSlotSettingsService::getViewMode(), c.mode);
        EXPECT_EQ(log_.text().count("Error loading view mode") - before, c.logged ? 1 : 0);
    }
    TimeSlotSettingsService::setViewMode(CalendarViewMode::week);
    EXPECT_EQ(Preferences::getInt(TimeSlotSettingsService::kViewModeKey), 1);
    EXPECT_EQ(TimeSlotSettingsService::getViewMode(), CalendarViewMode::week);
    EXPECT_TRUE(log_.text().contains("Calendar view mode set to week"));
}

}  // namespace
}  // namespace orvo
