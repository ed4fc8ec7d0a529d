// The dashboard's figures on a real file with the clock set: head counts by
// status and the monthly hiring change across month and year ends.
#include "app/features/hr/services/hr_dashboard_service.h"
#include "tests/features/hr/employees/employees_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

using Local = sql::DateTime;

class HrDashboardServiceTest : public test::EmployeesFixture {
public:
    [[nodiscard]] HrDashboardStats stats() { return HrDashboardService(context()).getDashboardStats(); }
    void hire(const QString& id, const Local& when) { addEmployee(id, id, QStringLiteral("active"), when); }
};

TEST_F(HrDashboardServiceTest, AnEmptyFileGivesZerosAndNoChange)
{
    const auto s = stats();
    EXPECT_EQ(s, HrDashboardStats{});
    EXPECT_EQ(s.monthlyChangeText(), "No change this month");
}

TEST_F(HrDashboardServiceTest, CountsByStatusLeaveDeletedOnesOut)
{
    addEmployee("a", "A");
    addEmployee("b", "B", "on_leave");
    addEmployee("c", "C", "terminated");
    addEmployee("d", "D", "active", std::nullopt, true);
    addLeaveType();
    db->connection().execute(
        "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, status) "
        "VALUES ('r1', 'a', 't', 0, 0, 1, 'pending'), ('r2', 'a', 't', 0, 0, 1, 'approved')");
    const auto s = stats();
    EXPECT_EQ(s.totalEmployees, 3);
    EXPECT_EQ(s.activeEmployees, 1);
    EXPECT_EQ(s.onLeaveEmployees, 1);
    EXPECT_EQ(s.pendingLeaveRequests, 1);
}

struct MonthCase {
    const char* name;
    Local now;
    std::vector<Local> hires;
    int change;
    const char* text;
};

TEST_F(HrDashboardServiceTest, MonthsRunFromOneFirstToTheNext)
{
    const std::vector<MonthCase> cases{
        {"three this month, one last", Local::fromLocal(2026, 6, 15, 12),
         {Local::fromLocal(2026, 6, 1), Local::fromLocal(2026, 6, 10, 9), Local::fromLocal(2026, 6, 14, 23, 59),
          Local::fromLocal(2026, 5, 20)},
         2, "+2 this month"},
        {"none this month, two last", Local::fromLocal(2026, 6, 15, 12),
         {Local::fromLocal(2026, 5, 1), Local::fromLocal(2026, 5, 31, 23, 30)}, -2, "-2 this month"},
        {"december counts in january", Local::fromLocal(2026, 1, 10), {Local::fromLocal(2025, 12, 15)}, -1,
         "-1 this month"},
        {"last day after midnight is last month's", Local::fromLocal(2026, 2, 10),
         {Local::fromLocal(2026, 1, 31, 15)}, -1, "-1 this month"},
        {"a later month counts nowhere", Local::fromLocal(2026, 2, 10), {Local::fromLocal(2026, 3, 3)}, 0,
         "No change this month"},
        {"leap day", Local::fromLocal(2028, 3, 1), {Local::fromLocal(2028, 2, 29, 10)}, -1, "-1 this month"},
        {"two months back counts nowhere", Local::fromLocal(2026, 6, 15), {Local::fromLocal(2026, 4, 30, 23)}, 0,
         "No change this month"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->connection().execute("DELETE FROM employees");
        now = c.now;
        for (std::size_t i = 0; i < c.hires.size(); ++i) hire(QStringLiteral("h%1").arg(i), c.hires[i]);
        const auto s = stats();
        EXPECT_EQ(s.monthlyChange, c.change);
        EXPECT_EQ(s.monthlyChangeText(), c.text);
    }
}

TEST_F(HrDashboardServiceTest, AFailedReadGivesAllZeros)
{
    addEmployee("a", "A");
    db->connection().execute("DROP TABLE leave_requests");
    db->connection().execute("ALTER TABLE employees RENAME TO employees_gone");
    EXPECT_EQ(stats(), HrDashboardStats{});
}

}  // namespace
