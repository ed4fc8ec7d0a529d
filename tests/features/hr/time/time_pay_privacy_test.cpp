// Pay figures and leave reasons stay out of the application log: planted
// ones go through the leave, payslip, benefit, export and timesheet reads and
// writes, succeeding and failing, and the log holds ids and fixed texts only.
#include "app/features/hr/services/leave_service.h"
#include "app/features/hr/services/pay_record_service.h"
#include "app/features/hr/services/payroll_export_service.h"
#include "app/features/hr/services/timesheet_service.h"
#include "base/sqlite/connection.h"
#include "tests/features/hr/services/hr_service_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// In order: the leave reason, the gross pay, the net pay, and a figure used both as benefit
// contribution and as hours. They repeat the literals in the test below, so change both together,
// or the log is searched for a text that was never planted.
const QStringList kPlantedTimePay = {"Zanzibar honeymoon", "98765.43", "4321.98", "13.37"};

class HrTimePayPrivacy : public test::HrServiceFixture {
public:
    void SetUp() override
    {
        HrServiceFixture::SetUp();
        // A capture that failed to start would have nothing to search and the checks for absent
        // texts would prove nothing. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(logs.isValid());
    }
    [[nodiscard]] QString logText() const { return logs.text(); }
    // Makes the database itself refuse a write, so the services run their real failure paths. The
    // trigger stays for the rest of the test, and its name comes from the table alone, so a table
    // can be refused once.
    void refuse(const char* table, const char* when)
    {
        db->connection().execute(std::string("CREATE TRIGGER refuse_") + table + " BEFORE " + when + " ON " + table +
                                 " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }

    test::LogCapture logs;
};

TEST_F(HrTimePayPrivacy, LogsHoldIdsAndFixedTextsOnly)
{
    addEmployee(QStringLiteral("e1"), QStringLiteral("Haddad"));
    auto& c = db->connection();
    c.execute("INSERT INTO leave_types (id, code, name) VALUES ('t', 'AL', 'Annual Leave')");
    // Both requests carry the planted reason: r1 goes through the approval that succeeds, r2
    // through the rejection that fails.
    c.execute("INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, "
              "reason) VALUES ('r1', 'e1', 't', ?, ?, 2, 'Zanzibar honeymoon'), "
              "('r2', 'e1', 't', ?, ?, 2, 'Zanzibar honeymoon')",
              {now, now, now, now});
    c.execute("INSERT INTO payslips (id, employee_id, pay_period_start, pay_period_end, pay_date, gross_pay, net_pay, "
              "updated_at) VALUES ('p1', 'e1', ?, ?, ?, 98765.43, 4321.98, ?)",
              {now, now, now, now});
    c.execute("INSERT INTO benefits_eligibility (id, employee_id, benefit_type, employee_contribution, updated_at) "
              "VALUES ('b1', 'e1', 'dental', 13.37, ?)",
              {now});

    LeaveService leave(context());
    EXPECT_EQ(leave.getPendingLeaveRequests().size(), 2u);
    EXPECT_TRUE(leave.approveLeaveRequest(QStringLiteral("r1")));
    // Has to follow the approval, which updates the same table and would be refused as well.
    refuse("leave_requests", "UPDATE");
    EXPECT_ANY_THROW((void)leave.rejectLeaveRequest(QStringLiteral("r2")));

    // The counts show that the planted rows really were read, so their absence from the log means
    // something.
    EXPECT_EQ(PayslipService(context()).getActiveEmployeesPayslips().size(), 1u);
    EXPECT_EQ(BenefitsService(context()).getActiveEmployeesBenefits().size(), 1u);

    TimesheetService sheets(context());
    const Timesheet sheet = sheets.getOrCreateTimesheetForWeek(QStringLiteral("e1"), QDate(2026, 6, 15));
    TimeEntry entry;
    entry.timesheetId = sheet.id;
    entry.date = now;
    entry.hours = 13.37;
    EXPECT_TRUE(sheets.updateTimeEntry(entry));
    refuse("time_entries", "INSERT");
    // The entry still has no id, so the repeated call is expected to insert again and meet the
    // trigger.
    EXPECT_ANY_THROW((void)sheets.updateTimeEntry(entry));

    PayrollExportService exports(context());
    (void)exports.createExport(QStringLiteral("e1"), now, now, QStringLiteral("ADP"), QStringLiteral("CSV"));
    refuse("payroll_exports", "INSERT");
    EXPECT_ANY_THROW((void)exports.createExport(QStringLiteral("e1"), now, now, QStringLiteral("ADP"),
                                                QStringLiteral("CSV")));

    // Failing reads.
    c.execute("ALTER TABLE payslips RENAME TO payslips_gone");
    // With the table renamed the query fails. This read answers with an empty list and a log line,
    // where the refused writes above throw.
    EXPECT_TRUE(PayslipService(context()).getActiveEmployeesPayslips().empty());

    // Taken after the last action so that it covers all of them. The two expected error texts show
    // that the failures were logged, so the search for planted values does not run over an empty
    // log.
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Error rejecting leave request r2"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Error getting payslips"))) << log.toStdString();
    for (const QString& planted : kPlantedTimePay) EXPECT_FALSE(log.contains(planted)) << planted.toStdString();
}

}  // namespace
