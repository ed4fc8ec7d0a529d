// People data stays out of the log: planted names, pay and leave reasons go
// through hiring (stored and refused), the dashboard, the card facts and the
// employee's reads, and the log holds ids and fixed texts only.
#include "app/features/hr/services/employee_attendance_service.h"
#include "app/features/hr/services/employee_card_facts.h"
#include "app/features/hr/services/employee_hiring_service.h"
#include "app/features/hr/services/hr_dashboard_service.h"
#include "app/features/hr/services/leave_service.h"
#include "tests/features/hr/employees/employees_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Planted values the test looks for one by one, so a log line that holds a single part of the name
// fails too. "73519" is also contained in "73519x", which covers the refused salary text as well
// as the accepted one.
const QStringList kPlantedPeople = {"Zephyrine", "Quillfeather", "73519", "Vacation in Ravenmoor", "Nightwatch"};

class EmployeesPrivacyTest : public test::EmployeesFixture {
public:
    void SetUp() override
    {
        // The base set-up comes first. The capture is asserted because a log that was never caught
        // would hold no planted value and let the absence checks pass on nothing.
        EmployeesFixture::SetUp();
        ASSERT_TRUE(logs.isValid());
    }
    test::LogCapture logs;
};

TEST_F(EmployeesPrivacyTest, NoPlantedValueReachesTheLog)
{
    addContact("c1", "Zephyrine Quillfeather");
    HireForm form;
    form.contact = *db->contacts().selectOne(QStringLiteral("WHERE id = 'c1'"));
    form.jobTitle = QStringLiteral("Nightwatch");
    form.departmentId = QStringLiteral("u1");
    form.startDate = now;
    form.currency = QStringLiteral("USD");
    // The trailing x is the sole reason for the refusal: the same form with "73519" is hired two
    // lines further down. Both paths see the planted name and job title.
    form.salaryText = QStringLiteral("73519x");
    EXPECT_THROW((void)EmployeeHiringService(context()).hire(form), HrRuleError);
    form.salaryText = QStringLiteral("73519");
    const Employee e = EmployeeHiringService(context()).hire(form);
    // Written straight to the column, so the schedule event call below meets a text with a planted
    // word and an hour past 23.
    db->connection().execute("UPDATE employees SET work_schedule = 'Nightwatch 25:00' WHERE id = ?", {e.id});
    addLeaveType();
    db->connection().execute(
        "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, reason) "
        "VALUES ('r1', ?, 't', 0, 0, 1, 'Vacation in Ravenmoor')",
        {e.id});
    (void)HrDashboardService(context()).getDashboardStats();
    (void)EmployeeCardFactsService(context()).loadOne(e);
    (void)LeaveService(context()).getEmployeeLeaveRequests(e.id);
    (void)EmployeeAttendanceService(context()).createWorkScheduleEvent(e.id, now);
    const QString log = logs.text();
    // Finding the employee's id proves the calls above did write to the captured log. Without it
    // an empty log would satisfy the loop that follows.
    EXPECT_TRUE(log.contains(e.id));
    for (const auto& planted : kPlantedPeople) EXPECT_FALSE(log.contains(planted)) << planted.toStdString();
}

}  // namespace
