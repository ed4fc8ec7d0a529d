// The all-tasks list as groups and rows: time bands, shared category and
// contact groups, the order inside groups and the rows paging counts.
#include "app/features/calendar/services/calendar_page_groups.h"

#include "app/features/calendar/services/calendar_page_items.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Checks how calendar_groups turns events and tasks into a flat list. listedEntries() merges both
// and drops what lies before the selected day, group() splits the entries into named groups and
// sorts inside them, and rows() lays the groups out as headers followed by entries. group() also
// takes the tasks themselves, because it looks up category and assignees there.
Task listTask(qint64 id, const char* title, QTime time, const char* category = nullptr)
{
    Task t;
    t.id = id;
    t.title = QString::fromLatin1(title);
    t.dateTime = QDateTime(QDate(2025, 3, 7), time);
    if (category) t.category = QString::fromLatin1(category);
    return t;
}

// Puts name and size in one string, so a single comparison covers the names, the sizes and the
// order of the groups.
QStringList groupNames(const std::vector<CalendarEntryGroup>& groups)
{
    QStringList names;
    for (const auto& g : groups) names << g.name + "=" + QString::number(g.entries.size());
    return names;
}

// Times sit on the band edges: 05:59 is night, 06:00 morning, 11:59 still morning, 12:00
// afternoon, 18:00 evening and 22:00 night again. A band thus includes its start and excludes its
// end.
TEST(CalendarListGroups, GroupsByTimeCategoryAndContactInOrderOfFirstMembers)
{
    Contact ann;
    ann.name = QStringLiteral("Ann");
    Contact bob;
    bob.name = QStringLiteral("Bob");
    std::vector<Task> tasks{listTask(1, "a", QTime(22, 0), "Home"), listTask(2, "b", QTime(5, 59), "home"),
                            listTask(3, "c", QTime(6, 0)), listTask(4, "d", QTime(12, 0), "work"),
                            listTask(5, "e", QTime(18, 0))};
    tasks[0].assignedContacts = {ann};
    tasks[1].assignedContacts = {ann, bob};
    OrderEvent order;
    order.id = QStringLiteral("41");
    order.dateTime = QDateTime(QDate(2025, 3, 8), QTime(11, 59));
    // Differs from the order only in its id, so the ATTENDANCE_ prefix is what moves it into the
    // attendance groups.
    OrderEvent attendance = order;
    attendance.id = QStringLiteral("ATTENDANCE_2");
    const auto entries = calendar_groups::listedEntries({order, attendance}, tasks, QDate(2025, 3, 7));
    struct Case {
        TaskGroupingType grouping;
        QStringList groups;
    };
    // Groups follow the entry list, where events come before tasks: the order opens Morning, then
    // task 1 at 22:00 opens Night. "Home" and "home" share one group, and tasks without a category
    // count as work, giving 3 with task 4.
    const Case cases[] = {
        {TaskGroupingType::none, {"All Tasks=7"}},
        {TaskGroupingType::date,
         {"Morning (6 AM - 12 PM)=3", "Night (10 PM - 6 AM)=2", "Afternoon (12 PM - 6 PM)=1",
          "Evening (6 PM - 10 PM)=1"}},
        {TaskGroupingType::category, {"SCHEDULED ORDERS=1", "ATTENDANCE EVENTS=1", "HOME=2", "WORK=3"}},
        {TaskGroupingType::contact,
         {"Unknown Customer=1", "Attendance Events=1", "Ann=1", "Ann, Bob=1", "Unassigned Tasks=3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(groupNames(calendar_groups::group(entries, tasks, c.grouping, TaskSortOrder::ascending)), c.groups)
            << int(c.grouping);

    // A task item whose task is gone stands for a work task without assignees.
    const auto lone = calendar_groups::listedEntries({}, {listTask(9, "x", QTime(9, 0), "urgent")}, QDate(2025, 3, 7));
    EXPECT_EQ(groupNames(calendar_groups::group(lone, {}, TaskGroupingType::category, TaskSortOrder::ascending)),
              QStringList{"WORK=1"});
    // Entries before the selected day are not listed; midnight of it is.
    Task midnight = listTask(6, "m", QTime(0, 0));
    midnight.dateTime = QDateTime(QDate(2025, 3, 8), QTime(0, 0));
    // Of the three candidates, task 1 at 22:00 on 7 March is dropped; the order and the midnight
    // task remain.
    EXPECT_EQ(calendar_groups::listedEntries({order}, {tasks[0], midnight}, QDate(2025, 3, 8)).size(), 2U);
}

TEST(CalendarListGroups, SortsInsideGroupsAndFlattensIntoRows)
{
    const std::vector<Task> tasks{listTask(1, "Alpha", QTime(9, 0)), listTask(2, "Beta", QTime(9, 0)),
                                  listTask(3, "Early", QTime(7, 0))};
    const auto entries = calendar_groups::listedEntries({}, tasks, QDate(2025, 3, 7));
    auto groups = calendar_groups::group(entries, tasks, TaskGroupingType::none, TaskSortOrder::descending);
    QStringList titles;
    for (const auto& e : groups[0].entries) titles << e.title;
    // The two 09:00 tasks come before the 07:00 one, with their titles in descending order as
    // well.
    EXPECT_EQ(titles, (QStringList{"Beta", "Alpha", "Early"}));

    std::vector<CalendarEntryGroup> three(3);
    for (auto& g : three) g.entries.resize(20);
    const auto rows = calendar_groups::rows(three);
    // Each group takes one header and 20 entries: 3 x 21 = 63 rows, with headers at 0, 21 and 42.
    // Row 62 is the last entry of the last group, index 19.
    ASSERT_EQ(rows.size(), 63U);
    EXPECT_TRUE(rows[0].isHeader);
    EXPECT_TRUE(rows[21].isHeader);
    EXPECT_EQ(rows[21].group, 1);
    EXPECT_EQ(rows[62].entry, 19);
}

}  // namespace
}  // namespace orvo
