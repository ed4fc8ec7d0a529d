// An employee's attendance through the contact's own subject: the work
// schedule becomes a weekly event linked to it, a schedule that cannot be a
// working day makes nothing, and only live links to live events are listed.
#include "app/features/hr/services/employee_attendance_service.h"
#include "tests/features/hr/employees/employees_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Checks how an employee's work schedule is turned into an attendance event and read back. A test
// writes an employee with withSchedule, calls createWorkScheduleEvent, then looks at the returned
// event, the problem code, the captured log or the row counts. The employee's contact leads to the
// subject, the subject to its links, and the links to the events that are listed. service() builds
// a new object at each call, so no service object is carried from one call to the next.
class EmployeeAttendanceTest : public test::EmployeesFixture {
public:
    void SetUp() override
    {
        EmployeesFixture::SetUp();
        ASSERT_TRUE(logs.isValid());
    }
    [[nodiscard]] QString attendanceLog() const { return logs.text(); }
    [[nodiscard]] EmployeeAttendanceService service() { return EmployeeAttendanceService(context()); }
    // The contact goes in before the employee that names it, and the schedule follows in an UPDATE
    // of its own because addStaff is not given one. With nullopt as contact no contact row is
    // written and the employee names none.
    void withSchedule(const QString& id, std::optional<QString> contact, std::optional<QString> schedule)
    {
        if (contact) addContact(*contact, QStringLiteral("Person ") + *contact);
        addStaff(id, QStringLiteral("L") + id, contact);
        db->connection().execute("UPDATE employees SET work_schedule = ? WHERE id = ?",
                                 {sql::SqlValue(schedule), id});
    }

    test::LogCapture logs;
    // A Monday at 10:30, which is no limit of a schedule used here, so an event that mixed up its
    // start date with the working hours would show.
    sql::DateTime start = sql::DateTime::fromLocal(2026, 6, 15, 10, 30);
};

TEST_F(EmployeeAttendanceTest, WithoutAContactNothingIsMade)
{
    withSchedule("e1", std::nullopt, QStringLiteral("Mon-Fri 9:00-17:00"));
    EXPECT_FALSE(service().createWorkScheduleEvent("e1", start).has_value());
    EXPECT_TRUE(service().getEmployeeAttendanceEvents("e1").empty());
    const QString log = attendanceLog();
    EXPECT_TRUE(log.contains("Employee e1 not found or has no contactId"));
    // The missing contact is logged twice, once by the lookup and once by the step that needed the
    // subject, and both texts carry the employee's id.
    EXPECT_TRUE(log.contains("Could not create attendance subject for employee e1"));
    EXPECT_EQ(count("attendance_subjects"), 0);
    EXPECT_EQ(count("attendance_events"), 0);
}

TEST_F(EmployeeAttendanceTest, AnEmptyScheduleMakesTheSubjectOnly)
{
    withSchedule("e1", QStringLiteral("c1"), QString());
    EXPECT_FALSE(service().createWorkScheduleEvent("e1", start).has_value());
    // The subject is made before the schedule is judged, so a refusal at the schedule still leaves
    // one subject row behind.
    EXPECT_EQ(count("attendance_subjects"), 1);
    EXPECT_EQ(count("attendance_events"), 0);
    // Asking again hands back a subject without adding a row: the count stays at 1.
    const auto again = service().ensureEmployeeAttendanceSubject("e1");
    EXPECT_EQ(count("attendance_subjects"), 1);
    EXPECT_TRUE(again.has_value());
}

TEST_F(EmployeeAttendanceTest, TheScheduleBecomesAWeeklyEvent)
{
    withSchedule("e1", QStringLiteral("c1"), QStringLiteral("Sun-Thu 8:00-16:00"));
    const auto event = service().createWorkScheduleEvent("e1", start);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->name, "Work Schedule - Fe1 Le1");
    EXPECT_EQ(event->eventType, EventType::recurring);
    ASSERT_TRUE(event->recurrencePattern && event->recurrencePattern->daysOfWeek);
    // Days count from Monday as 1 to Sunday as 7 and come out sorted. Sun-Thu runs over the end of
    // the week, so it becomes 7 and 1 to 4, stored as 1, 2, 3, 4, 7.
    EXPECT_EQ(*event->recurrencePattern->daysOfWeek, (std::vector<int>{1, 2, 3, 4, 7}));
    ASSERT_TRUE(event->timeConstraint);
    EXPECT_EQ(event->timeConstraint->startTime->time(), QTime(8, 0));
    EXPECT_EQ(event->timeConstraint->endTime->time(), QTime(16, 0));
    EXPECT_EQ(event->recurrenceStartDate, start.toLocal().toQDateTime());
    // The link keeps the moment passed in, 10:30, as whole seconds since the epoch, not the 8:00
    // at which the working day begins.
    EXPECT_EQ(db->connection().queryValue("SELECT starting_date FROM event_subject_links")->integer(),
              start.toSecsSinceEpoch());
    const auto listed = service().getEmployeeAttendanceEvents("e1");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, event->id);
}

// The end, 9:00, lies before the start, 17:00. Such a range is not carried over into the next day;
// it is refused and logged as not read.
TEST_F(EmployeeAttendanceTest, ASchedulePastMidnightIsRefused)
{
    withSchedule("e1", QStringLiteral("c1"), QStringLiteral("17:00-9:00"));
    EXPECT_FALSE(service().createWorkScheduleEvent("e1", start).has_value());
    EXPECT_EQ(count("attendance_events"), 0);
    EXPECT_TRUE(attendanceLog().contains("Work schedule of employee e1 not read"));
}

// The button that makes the event is told why it made none.
TEST_F(EmployeeAttendanceTest, EachRefusalSaysWhy)
{
    withSchedule("e1", std::nullopt, QStringLiteral("Mon-Fri 9:00-17:00"));
    withSchedule("e2", QStringLiteral("c2"), QString());
    withSchedule("e3", QStringLiteral("c3"), QStringLiteral("17:00-9:00"));
    withSchedule("e4", QStringLiteral("c4"), QStringLiteral("Mon-Fri 9:00-17:00"));
    const std::vector<std::pair<const char*, WorkScheduleProblem>> cases{
        {"gone", WorkScheduleProblem::noEmployee},
        {"e1", WorkScheduleProblem::noContact},
        {"e2", WorkScheduleProblem::noSchedule},
        {"e3", WorkScheduleProblem::unreadableSchedule},
        {"e4", WorkScheduleProblem::none}};
    for (const auto& [id, expected] : cases) {
        // Starts at a value that no case expects, so a call that left the problem unwritten would
        // fail, the successful one included, which has to write none.
        WorkScheduleProblem problem = WorkScheduleProblem::notSaved;
        const auto event = service().createWorkScheduleEvent(QString::fromLatin1(id), start, &problem);
        EXPECT_EQ(problem, expected) << id;
        EXPECT_EQ(event.has_value(), expected == WorkScheduleProblem::none) << id;
        EXPECT_EQ(EmployeeAttendanceService::problemText(problem, false).isEmpty(),
                  expected == WorkScheduleProblem::none)
            << id;
    }
    EXPECT_EQ(EmployeeAttendanceService::problemText(WorkScheduleProblem::noSchedule, false),
              "No work schedule event was made: the employee has no work schedule");
    EXPECT_FALSE(EmployeeAttendanceService::problemText(WorkScheduleProblem::noSchedule, true).contains("work"));
}

TEST_F(EmployeeAttendanceTest, ListsOnlyLiveLinksToLiveEventsOfTheOwnSubject)
{
    withSchedule("e1", QStringLiteral("c1"), QStringLiteral("Mon-Fri 9:00-17:00"));
    // Three calls with the same employee and start make three separate events; an earlier one is
    // not reused.
    const auto kept = service().createWorkScheduleEvent("e1", start);
    const auto archived = service().createWorkScheduleEvent("e1", start);
    const auto unlinked = service().createWorkScheduleEvent("e1", start);
    ASSERT_TRUE(kept && archived && unlinked);
    // One event loses its own row and another only its link, so each of the two deletion marks is
    // shown to be enough to drop an event from the list.
    db->connection().execute("UPDATE attendance_events SET deleted_at = 1 WHERE id = ?", {*archived->id});
    db->connection().execute("UPDATE event_subject_links SET deleted_at = 1 WHERE event_id = ?", {*unlinked->id});
    // A subject of the same contact for a child is not the employee's own.
    addStudent("c1");
    db->connection().execute(
        "INSERT INTO attendance_subjects (individual_contact_id, student_id) SELECT 'c1', MAX(id) FROM students");
    // All three links belong to the employee's own subject. Had the read picked the student's
    // subject, which shares the contact, it would have found no event.
    const auto listed = service().getEmployeeAttendanceEvents("e1");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, kept->id);
}

}  // namespace
