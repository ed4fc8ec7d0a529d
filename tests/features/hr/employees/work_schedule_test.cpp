// Free-text work schedules read as weekdays and hours: ranges that wrap over
// the weekend, blanks around the dash, am/pm, and schedules refused.
#include "app/features/hr/services/work_schedule.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Days are numbered from 1 for Monday to 7 for Sunday and listed in ascending order, whatever
// order the text has them in.
struct ScheduleCase {
    const char* text;
    std::vector<int> days;
    QTime start;
    QTime end;
};

TEST(WorkScheduleTest, ReadsDaysAndHours)
{
    // What the text leaves out is filled in: no days means Monday to Friday, no hours means 8:00
    // to 16:00, and a lone start of 9:00 still ends at 16:00. "Fri-Mon" wraps over the weekend to
    // 5, 6, 7, 1 and comes back sorted as 1, 5, 6, 7.
    const std::vector<ScheduleCase> cases{
        {"Mon-Fri 9:00-17:00", {1, 2, 3, 4, 5}, {9, 0}, {17, 0}},
        {"Monday-Friday 08:30 to 16:30", {1, 2, 3, 4, 5}, {8, 30}, {16, 30}},
        {"Mon, Wed, Fri 10:00-14:00", {1, 3, 5}, {10, 0}, {14, 0}},
        {"Sun-Thu 8:00-16:00", {1, 2, 3, 4, 7}, {8, 0}, {16, 0}},
        {"Monday - Friday", {1, 2, 3, 4, 5}, {8, 0}, {16, 0}},
        {"Saturday 9:00", {6}, {9, 0}, {16, 0}},
        {"Full time", {1, 2, 3, 4, 5}, {8, 0}, {16, 0}},
        {"9:00 AM - 5:00 PM", {1, 2, 3, 4, 5}, {9, 0}, {17, 0}},
        {"Mon-Fri, Sat 9:00-13:00", {1, 2, 3, 4, 5, 6}, {9, 0}, {13, 0}},
        {"Fri-Mon 12 pm - 11:30 pm", {1, 5, 6, 7}, {12, 0}, {23, 30}},
        {"tues & thurs 7 am-3 pm", {2, 4}, {7, 0}, {15, 0}},
        // Typed on an Arabic keyboard: the hours were read as midnight.
        {"Mon-Fri ٩:٠٠-١٧:٣٠", {1, 2, 3, 4, 5}, {9, 0}, {17, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto s = WorkSchedule::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->days, c.days);
        EXPECT_EQ(s->start, c.start);
        EXPECT_EQ(s->end, c.end);
    }
}

TEST(WorkScheduleTest, RefusesHoursThatAreNoWorkingDay)
{
    // In turn: an end before the start, no length at all, an hour past 23, a minute past 59, and
    // 13 on a twelve-hour clock.
    for (const char* text : {"17:00-9:00", "9:00-9:00", "Mon 25:00-26:00", "8:75-9:00", "13 pm - 2 pm"}) {
        SCOPED_TRACE(text);
        // Declared inside the loop so that a reason left by one text cannot pass for the reason of
        // the next.
        QString problem;
        EXPECT_FALSE(WorkSchedule::parse(QString::fromUtf8(text), &problem).has_value());
        EXPECT_FALSE(problem.isEmpty());
    }
}

}  // namespace
