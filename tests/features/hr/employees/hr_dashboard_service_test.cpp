// The dashboard's figures on a real file with the clock set: head counts by
// status, who is on leave today, and the monthly hiring change across month
// and year ends.
#include "app/features/hr/services/hr_dashboard_service.h"
#include "tests/features/hr/employees/employees_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

using Local = sql::DateTime;

// Every figure is read through a service built for that one call, so a test may change rows or
// move the clock between two calls and see the effect at once.
class HrDashboardServiceTest : public test::EmployeesFixture {
public:
    [[nodiscard]] HrDashboardStats stats() { return HrDashboardService(context()).getDashboardStats(); }
    // The id doubles as the last name, and the time given is the one the monthly change is counted
    // by.
    void hire(const QString& id, const Local& when) { addEmployee(id, id, QStringLiteral("active"), when); }
};

TEST_F(HrDashboardServiceTest, AnEmptyFileGivesZerosAndNoChange)
{
    const auto s = stats();
    // Compared with a default-built value as a whole, so a figure that is not zero fails here even
    // if no test names it.
    EXPECT_EQ(s, HrDashboardStats{});
    EXPECT_EQ(s.monthlyChangeText(), "No change this month");
}

TEST_F(HrDashboardServiceTest, CountsByStatusLeaveDeletedOnesOut)
{
    addEmployee("a", "A");
    addEmployee("b", "B", "on_leave");
    addEmployee("c", "C", "terminated");
    // The last argument marks the row deleted. If it counted, the total would be 4 and the active
    // figure 2. The terminated employee stays in the total of 3 but adds to neither of the other
    // head counts.
    addEmployee("d", "D", "active", std::nullopt, true);
    addLeaveType();
    // Both requests run from 0 to 0, far from today, so the approved one does not put "a" on leave
    // and the figure stays 1, from "b". The pending one counts whatever its dates are.
    db->connection().execute(
        "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, status) "
        "VALUES ('r1', 'a', 't', 0, 0, 1, 'pending'), ('r2', 'a', 't', 0, 0, 1, 'approved')");
    const auto s = stats();
    EXPECT_EQ(s.totalEmployees, 3);
    EXPECT_EQ(s.activeEmployees, 1);
    EXPECT_EQ(s.onLeaveEmployees, 1);
    EXPECT_EQ(s.pendingLeaveRequests, 1);
}

// On Leave counts whoever is on approved leave today beside those marked on
// leave, once each; pending, rejected, deleted and other days' leave do not.
TEST_F(HrDashboardServiceTest, OnLeaveCountsApprovedLeaveTodayOncePerPerson)
{
    // Noon matters: a request stored as midnight to midnight of the 15th has already ended as an
    // instant, yet it must count. Leave is therefore matched by day, not by the time of day.
    now = Local::fromLocal(2026, 6, 15, 12);
    // Ids tell which case an employee stands for. "marked" has the status on_leave, the others are
    // active, and "left" is a deleted employee whose approved leave must not count.
    for (const char* id : {"away", "twice", "marked", "waits", "refused", "gone", "yesterday", "tomorrow", "left"})
        addEmployee(id, id, std::string_view(id) == "marked" ? "on_leave" : "active", std::nullopt,
                    std::string_view(id) == "left");
    addLeaveType();
    struct Request {
        const char* employee;
        Local start, end;
        const char* status;
        bool deleted;
    };
    const Local today = Local::fromLocal(2026, 6, 15), morning = Local::fromLocal(2026, 6, 15, 9);
    // "away" covers the 15th from the 12th to the 16th. "twice" has two requests for the same day
    // and counts once, as does "marked", who qualifies by status and by request. "yesterday" ends
    // on the 14th at 23:00 and "tomorrow" starts on the 16th, so both miss the day by a narrow
    // margin.
    const std::vector<Request> requests{
        {"away", Local::fromLocal(2026, 6, 12), Local::fromLocal(2026, 6, 16), "approved", false},
        {"twice", today, today, "approved", false},
        {"twice", morning, Local::fromLocal(2026, 6, 15, 13), "approved", false},
        {"marked", today, today, "approved", false},
        {"waits", today, today, "pending", false},
        {"refused", today, today, "rejected", false},
        {"gone", today, today, "approved", true},
        {"yesterday", Local::fromLocal(2026, 6, 10), Local::fromLocal(2026, 6, 14, 23), "approved", false},
        {"tomorrow", Local::fromLocal(2026, 6, 16), Local::fromLocal(2026, 6, 17), "approved", false},
        {"left", today, today, "approved", false},
    };
    // Numbers the requests r1 to r10. The employee's id could not serve as the key, since "twice"
    // has two rows.
    int n = 0;
    for (const auto& r : requests)
        db->connection().execute(
            "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, status, "
            "deleted_at) VALUES (?, ?, 't', ?, ?, 1, ?, ?)",
            {QStringLiteral("r%1").arg(++n), QString::fromLatin1(r.employee), r.start, r.end,
             QString::fromLatin1(r.status), r.deleted ? sql::SqlValue(now) : sql::SqlValue()});
    EXPECT_EQ(stats().onLeaveEmployees, 3) << "away, twice and marked";
}

// One clock setting with the hires on file, and the change expected: hires in the month of now
// less hires in the month before.
struct MonthCase {
    const char* name;
    Local now;
    std::vector<Local> hires;
    int change;
    const char* text;
};

TEST_F(HrDashboardServiceTest, MonthsRunFromOneFirstToTheNext)
{
    // In the first case 1, 10 and 14 June give 3 and 20 May gives 1, so the change is 3 - 1 = 2.
    // Hires late on 31 May or 31 January still belong to their month; a range that stopped at
    // midnight when the last day begins would lose them. Last month for January 2026 is December
    // 2025, so the year has to step back too.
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
        // The cases share one file and reuse the ids h0, h1 and so on, so the rows of the case
        // before must go first or they would clash and be counted.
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
    // With an employee on file a read that worked would give a total of 1. The zeros below can
    // then come from the failed read alone, not from an empty file.
    addEmployee("a", "A");
    db->connection().execute("DROP TABLE leave_requests");
    db->connection().execute("ALTER TABLE employees RENAME TO employees_gone");
    EXPECT_EQ(stats(), HrDashboardStats{});
}

}  // namespace
