// People data stays out of the application log: a planted name, pay and job
// title go through every write, succeeding and failing, and the log file
// holds the ids and fixed texts only.
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/holiday_service.h"
#include "app/features/hr/services/job_position_service.h"
#include "app/features/hr/services/organization_service.h"
#include "tests/features/hr/services/hr_service_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Runs hiring, job history, unit, job, position and holiday writes with recognisable values in
// their fields, then searches the captured log for those values. Some inserts are made to fail, by
// a trigger or a repeated position code, so that error logging is covered as well as success
// logging. The log is read once, after the last write, and must contain certain id-bearing
// messages before the absence of planted text means anything. The salary is planted as 98765
// without its decimals, so 98765.43 is found however the fraction is printed.
const QStringList kPlanted = {"Zephyrine", "Quillfeather", "98765", "Undercover Auditor", "Secret Wing"};

class HrPrivacy : public test::HrServiceFixture {
public:
    void SetUp() override
    {
        // The base setup runs first. The check after it stops the test when the capture is
        // unusable, since an empty log would pass every absence check.
        HrServiceFixture::SetUp();
        ASSERT_TRUE(logs.isValid());
    }
    [[nodiscard]] QString logText() const { return logs.text(); }
    // The trigger name is fixed, so one table can be refused at a time and allowInserts must run
    // before the next refusal.
    void refuseInserts(const char* table)
    {
        db->connection().execute(std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + table +
                                 " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    void allowInserts() { db->connection().execute("DROP TRIGGER refuse"); }

    test::LogCapture logs;
};

TEST_F(HrPrivacy, WritesLogIdsAndFixedTextsOnly)
{
    EmployeeService employees(context());
    OrganizationService organization(context());

    EmployeeFromContact hire;
    hire.contactId = "contact-1";
    hire.firstName = "Zephyrine";
    hire.lastName = "Quillfeather";
    hire.jobTitle = "Undercover Auditor";
    hire.salary = 98765.43;
    hire.startDate = now;
    const Employee made = employees.createEmployeeFromContact(hire);
    // Refusing only the event insert makes the hiring fail with the name, title and salary already
    // in the service's hands.
    refuseInserts("hr_events");
    EXPECT_ANY_THROW((void)employees.createEmployeeFromContact(hire));
    allowInserts();

    EmployeeJobHistory job;
    job.employeeId = made.id;
    job.jobTitle = "Undercover Auditor";
    job.effectiveDate = now;
    const QString jobId = employees.createEmployeeJobHistory(job);
    EXPECT_TRUE(employees.updateEmployeeJobHistory(job.copyWith(jobId)));
    refuseInserts("employee_job_history");
    EXPECT_ANY_THROW((void)employees.createEmployeeJobHistory(job));
    allowInserts();

    OrganizationalUnit unit;
    unit.name = "Secret Wing";
    unit.type = "department";
    unit.description = "Zephyrine Quillfeather 98765.43";
    unit.id = organization.createUnit(unit);
    EXPECT_TRUE(organization.updateUnit(unit));
    refuseInserts("organizational_units");
    // The copy takes another id, so the refusal comes from the trigger and not from a clash with
    // the stored unit.
    EXPECT_ANY_THROW((void)organization.createUnit(OrganizationalUnit(unit).copyWith("other")));
    allowInserts();

    JobPositionService jobs(context());
    Job catalogued;
    catalogued.title = "Undercover Auditor";
    catalogued.description = "Zephyrine Quillfeather 98765.43";
    catalogued.id = jobs.createJob(catalogued);
    EXPECT_TRUE(jobs.updateJob(catalogued));
    Position seat;
    seat.positionCode = "Secret Wing";
    seat.jobId = catalogued.id;
    seat.currentEmployeeId = made.id;
    seat.id = jobs.createPosition(seat);
    EXPECT_TRUE(jobs.updatePosition(seat));
    // No trigger is needed here: the copy has a new id but the same position code, "Secret Wing",
    // and that repeat is what gets refused.
    EXPECT_ANY_THROW((void)jobs.createPosition(Position(seat).copyWith("duplicate code")));

    HolidayService holidays(context());
    Holiday day;
    day.name = "Zephyrine Quillfeather";
    day.description = "98765.43";
    day.date = now;
    // Creating a holiday returns the whole record, and its id is needed for the update and the
    // delete that follow.
    day = holidays.createHoliday(day);
    EXPECT_TRUE(holidays.updateHoliday(day));
    EXPECT_TRUE(holidays.deleteHoliday(*day.id));

    const QString log = logText();
    // These messages prove that both the success and the failure paths reached the captured log.
    EXPECT_TRUE(log.contains("Successfully created employee with ID: " + made.id)) << log.toStdString();
    EXPECT_TRUE(log.contains("Error creating employee from contact"));
    EXPECT_TRUE(log.contains("Successfully updated job history " + jobId));
    EXPECT_TRUE(log.contains("Successfully updated unit " + *unit.id));
    for (const QString& planted : kPlanted) EXPECT_FALSE(log.contains(planted)) << planted.toStdString();
}

}  // namespace
