// Leave asked for on a real file: the days a request asks for, a request
// stored pending and taken by the approval, the balance it then uses, the
// requests refused before anything is stored, and leave types added by hand.
#include "app/features/hr/services/leave_service.h"
#include "tests/features/hr/services/hr_service_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Gives each test one employee, e1, and two leave types: annual with 21 days a year, and sick with
// no yearly grant. SetUp keeps the new types' ids in the two members, because forms, balances and
// rows refer to a type by its id.
class LeaveRequests : public test::HrServiceFixture {
public:
    void SetUp() override
    {
        // The base goes first, since addEmployee() and context() belong to it and the rows below
        // need its database.
        HrServiceFixture::SetUp();
        addEmployee(QStringLiteral("e1"), QStringLiteral("Nasser"));
        // The code goes in as small letters on purpose: the leave type test expects to read it
        // back as AL.
        annual = LeaveService(context()).addLeaveType(QStringLiteral("Annual Leave"), QStringLiteral("al"), 21).id;
        // No value means no yearly grant, which is not a grant of zero. Such a type gets a balance
        // line once approved leave uses it, and that line has nothing remaining to show.
        sick = LeaveService(context()).addLeaveType(QStringLiteral("Sick Leave"), QStringLiteral("SL"), std::nullopt).id;
    }
    // Builds a valid request of annual leave for e1, so a test changes just the field it is about.
    // The reason has blanks at both ends to show that the stored one is trimmed.
    [[nodiscard]] LeaveRequestForm form(QDate start, QDate end, bool halfStart = false, bool halfEnd = false)
    {
        LeaveRequestForm f;
        f.employeeId = QStringLiteral("e1");
        f.leaveTypeId = annual;
        f.startDate = start;
        f.endDate = end;
        f.halfDayStart = halfStart;
        f.halfDayEnd = halfEnd;
        f.reason = QStringLiteral("  Family visit ");
        return f;
    }
    // Reads the balance afresh through a new service at each call, so a check sees what the last
    // approval or rejection left. It returns nothing when the type has no line for that year.
    // Tests that use -> on the result rely on the line being there.
    [[nodiscard]] std::optional<LeaveBalanceLine> line(const QString& type, int year = 2026)
    {
        for (const auto& l : LeaveService(context()).getEmployeeLeaveBalance(QStringLiteral("e1"), year))
            if (l.leaveTypeId == type) return l;
        return std::nullopt;
    }
    QString annual, sick;
};

// A plain TEST without the fixture, as requestedDays() is static and works from dates and flags
// alone, with no database.
TEST(LeaveDays, EveryWorkingDayBothEndsIncludedLessTheHalfDays)
{
    // 15 June 2026 is a Monday, and the offsets below count from it: 4 is Friday, 5 Saturday, 7
    // the next Monday. Moving this date to another weekday would make the expected numbers wrong.
    const QDate mon(2026, 6, 15);
    const QDate sat = mon.addDays(5);
    // An end before its start gives 0, not a negative number. Friday to Monday is 2 working days,
    // or 1 with both halves off. Saturday to Monday with a half start stays 1, because the half
    // falls on the weekend. Monday plus 25 days ends on a Friday: 20 working days less a half is
    // 19.5.
    const struct {
        QDate start, end;
        bool halfStart, halfEnd;
        double days;
    } cases[] = {
        {mon, mon, false, false, 1.0},          {mon, mon, true, false, 0.5},
        {mon, mon, false, true, 0.5},           {mon, mon.addDays(2), false, false, 3.0},
        {mon, mon.addDays(2), true, false, 2.5}, {mon, mon.addDays(2), true, true, 2.0},
        {mon, mon.addDays(-1), false, false, 0}, {QDate(2026, 3, 30), QDate(2026, 4, 2), false, false, 4.0},
        // The timesheet's weekend costs nothing, nor does a half day on it.
        {sat, sat, false, false, 0},             {sat, sat.addDays(1), true, true, 0},
        {mon.addDays(4), mon.addDays(7), false, false, 2.0}, {mon.addDays(4), mon.addDays(7), true, true, 1.0},
        {sat, sat.addDays(2), true, false, 1.0}, {mon, mon.addDays(13), false, false, 10.0},
        {mon, mon.addDays(25), false, true, 19.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LeaveService::requestedDays(c.start, c.end, c.halfStart, c.halfEnd), c.days)
            << c.start.toString().toStdString() << " - " << c.end.toString().toStdString();
}

TEST_F(LeaveRequests, ARequestWaitsPendingUntilApprovedAndThenUsesTheBalance)
{
    // Annual has a line before any leave is taken because of its grant, so the arrow is fine here,
    // while sick has none yet.
    EXPECT_EQ(line(annual)->taken, 0);
    EXPECT_EQ(line(annual)->remaining(), 21.0);
    EXPECT_FALSE(line(sick)) << "a type without a yearly grant and no leave taken has no line";
    // Set to zero so that the next check counts the sync asked for by this one request, and not
    // anything the setup asked for.
    syncRequests = 0;
    const LeaveRequest stored = LeaveService(context()).requestLeave(form({2026, 7, 6}, {2026, 7, 8}, false, true));
    EXPECT_EQ(syncRequests, 1);
    EXPECT_EQ(stored.status, "pending");
    // 6 to 8 July 2026 is Monday to Wednesday: 3 working days less the half at the end.
    EXPECT_EQ(stored.daysRequested, 2.5);
    EXPECT_EQ(stored.reason, QStringLiteral("Family visit"));
    EXPECT_EQ(stored.startDate, sql::DateTime::fromLocal(2026, 7, 6));
    EXPECT_EQ(stored.endDate, sql::DateTime::fromLocal(2026, 7, 8));
    EXPECT_EQ(db->connection().queryValue("SELECT is_pushed FROM leave_requests")->integer(), 0) << "waits for the sync";
    const auto pending = LeaveService(context()).getPendingLeaveRequests();
    // An ASSERT, since reading the first element of an empty list would be undefined.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].id, stored.id);
    EXPECT_EQ(line(annual)->taken, 0) << "a pending request uses nothing";
    EXPECT_TRUE(LeaveService(context()).getLeaveRequestsForMonth({2026, 7, 1}).empty());

    ASSERT_TRUE(LeaveService(context()).approveLeaveRequest(stored.id));
    EXPECT_TRUE(LeaveService(context()).getPendingLeaveRequests().empty());
    EXPECT_EQ(LeaveService(context()).getLeaveRequestsForMonth({2026, 7, 1}).size(), 1u) << "on the calendar";
    EXPECT_EQ(line(annual)->taken, 2.5);
    EXPECT_EQ(line(annual)->remaining(), 18.5);
    EXPECT_EQ(line(annual, 2027)->taken, 0) << "each year has its own";

    // The lambda is called on the spot, so the form can be changed to the sick type while the
    // stored request stays const. 3 August 2026 is a Monday and counts as one day.
    const LeaveRequest sickDay = [&] {
        auto f = form({2026, 8, 3}, {2026, 8, 3});
        f.leaveTypeId = sick;
        return LeaveService(context()).requestLeave(f);
    }();
    ASSERT_TRUE(LeaveService(context()).approveLeaveRequest(sickDay.id));
    EXPECT_EQ(line(sick)->taken, 1.0);
    EXPECT_FALSE(line(sick)->remaining()) << "no yearly grant: nothing to count down";
    // The request was already approved, so a rejection also works after an approval. With no grant
    // and no leave left, the sick line goes away altogether.
    ASSERT_TRUE(LeaveService(context()).rejectLeaveRequest(sickDay.id));
    EXPECT_FALSE(line(sick)) << "a rejected request gives the day back";
}

// Leave over New Year uses each year's balance for its own days: three of
// five in the old year, two in the new, none lost or counted twice.
TEST_F(LeaveRequests, LeaveOverNewYearCountsInEachYearForItsDays)
{
    // Monday 29 December to Friday 2 January: 29, 30 and 31 December belong to 2025, 1 and 2
    // January to 2026. New Year's Day counts as a working day here.
    const LeaveRequest over = LeaveService(context()).requestLeave(form({2025, 12, 29}, {2026, 1, 2}));
    const LeaveRequest june = LeaveService(context()).requestLeave(form({2026, 6, 1}, {2026, 6, 2}, false, true));
    ASSERT_TRUE(LeaveService(context()).approveLeaveRequest(over.id));
    ASSERT_TRUE(LeaveService(context()).approveLeaveRequest(june.id));
    EXPECT_DOUBLE_EQ(line(annual, 2025)->taken, 3.0);
    // 2 days from the New Year leave plus 1.5 from June, where Monday and Tuesday lose a half.
    // That leaves 21 - 3.5 = 17.5.
    EXPECT_DOUBLE_EQ(line(annual, 2026)->taken, 3.5);
    EXPECT_DOUBLE_EQ(*line(annual, 2026)->remaining(), 17.5);
    EXPECT_DOUBLE_EQ(line(annual, 2027)->taken, 0.0);
}

// A request keeps which of its ends are half days, as they counted: a half
// day on a weekend took nothing off and is not kept, and a one-day leave's
// half day is its first.
TEST_F(LeaveRequests, HalfDaysAreKeptAsTheyCounted)
{
    // The ranges must not overlap, because each request is stored for the same employee and stays
    // approved while the next is made. In the first row the half is asked for at the end but
    // stored at the start. In the fourth, Friday's half counts and Sunday's is dropped, which
    // leaves 0.5.
    const struct {
        QDate start, end;
        bool halfStart, halfEnd;
        double days;
        int storedStart, storedEnd;
        const char* shown;
    } cases[] = {
        {{2026, 7, 6}, {2026, 7, 6}, false, true, 0.5, 1, 0, "Half day"},
        {{2026, 7, 13}, {2026, 7, 15}, true, true, 2.0, 1, 1, "Half day on the first and last days"},
        {{2026, 7, 20}, {2026, 7, 22}, false, true, 2.5, 0, 1, "Half day on the last day"},
        {{2026, 7, 31}, {2026, 8, 2}, true, true, 0.5, 1, 0, "Half day on the first day"},  // Friday to Sunday
        {{2026, 8, 10}, {2026, 8, 11}, false, false, 2.0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString());
        const LeaveRequest stored = LeaveService(context()).requestLeave(form(c.start, c.end, c.halfStart, c.halfEnd));
        EXPECT_DOUBLE_EQ(stored.daysRequested, c.days);
        // Reads the columns straight from the table, so the check covers what was written and not
        // just the object handed back.
        const auto row = db->connection().query("SELECT half_day_start, half_day_end FROM leave_requests WHERE id = ?",
                                                {stored.id});
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0].value(QStringLiteral("half_day_start")).integer(), c.storedStart);
        EXPECT_EQ(row[0].value(QStringLiteral("half_day_end")).integer(), c.storedEnd);
        EXPECT_EQ(stored.halfDaysText(), QString::fromLatin1(c.shown));
        // Read back as the employee's page reads it, and kept by a decision.
        ASSERT_TRUE(LeaveService(context()).approveLeaveRequest(stored.id));
        for (const auto& read : LeaveService(context()).getEmployeeLeaveRequests(QStringLiteral("e1")))
            if (read.id == stored.id) EXPECT_EQ(read.halfDaysText(), QString::fromLatin1(c.shown));
    }
}

// Leave over New Year with a half day on its last day: the half falls in the
// year that holds that day. A request counted elsewhere, whose days its flags
// do not give (another device's), is still shared by working days.
TEST_F(LeaveRequests, AHalfDayOverNewYearCountsInTheYearItFallsIn)
{
    // The last day, Friday 2 January, is the half one. 2025 keeps its 3 full days and 2026 gets 1
    // + 0.5 = 1.5. Sharing 4.5 evenly over the five days would give 2.7 and 1.8 instead.
    const LeaveRequest over = LeaveService(context()).requestLeave(form({2025, 12, 29}, {2026, 1, 2}, false, true));
    ASSERT_DOUBLE_EQ(over.daysRequested, 4.5);
    ASSERT_TRUE(LeaveService(context()).approveLeaveRequest(over.id));
    EXPECT_DOUBLE_EQ(line(annual, 2025)->taken, 3.0);
    EXPECT_DOUBLE_EQ(line(annual, 2026)->taken, 1.5);

    // Written past the service and without the half-day columns, so nothing in the row explains
    // why five working days count as 4.5. It uses the sick type to stay apart from the annual
    // leave above.
    db->connection().execute(
        "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, status) "
        "VALUES ('pulled', 'e1', ?, ?, ?, 4.5, 'approved')",
        {sick, sql::DateTime::fromLocal(2026, 12, 28), sql::DateTime::fromLocal(2027, 1, 1)});
    // Four of the five working days fall in 2026, so 4.5 * 4 / 5 = 3.6, and the fifth gives 0.9 to
    // 2027. The results are compared with a tolerance because they are fractions a double cannot
    // hold exactly.
    EXPECT_NEAR(line(sick, 2026)->taken, 3.6, 1e-9);
    EXPECT_NEAR(line(sick, 2027)->taken, 0.9, 1e-9);
}

TEST_F(LeaveRequests, RefusedRequestsStoreNothing)
{
    (void)LeaveService(context()).requestLeave(form({2026, 7, 6}, {2026, 7, 8}));
    // Starts from a valid form in September, clear of the leave stored in July, and lets the
    // caller break one thing. Each case then meets the rule it is meant for.
    const auto with = [&](auto change) {
        auto f = form({2026, 9, 1}, {2026, 9, 2});
        change(f);
        return f;
    };
    // 11 and 12 July 2026 are a weekend. The last case shares just 8 July with the stored leave,
    // so one common day at the edge is enough to refuse it, and a pending request already holds
    // its days.
    const std::pair<LeaveRequestForm, const char*> cases[] = {
        {with([](LeaveRequestForm& f) { f.employeeId.clear(); }), "Please select an employee"},
        {with([](LeaveRequestForm& f) { f.employeeId = QStringLiteral("nobody"); }), "This employee no longer exists"},
        {with([](LeaveRequestForm& f) { f.leaveTypeId.clear(); }), "Please select a leave type"},
        {with([](LeaveRequestForm& f) { f.leaveTypeId = QStringLiteral("gone"); }), "This leave type no longer exists"},
        {with([](LeaveRequestForm& f) { f.endDate = QDate(2026, 8, 31); }), "The end date is before the start date"},
        {with([](LeaveRequestForm& f) { f.startDate = QDate(2026, 7, 11), f.endDate = QDate(2026, 7, 12); }),
         LeaveService::kNoWorkingDay},
        {with([](LeaveRequestForm& f) { f.startDate = QDate(2026, 7, 8), f.endDate = QDate(2026, 7, 10); }),
         "This employee already has leave on Jul 6, 2026 - Jul 8, 2026"},
    };
    for (const auto& [f, message] : cases) {
        try {
            (void)LeaveService(context()).requestLeave(f);
            // Reached when no exception came, so a request that was wrongly accepted fails the
            // test by name.
            ADD_FAILURE() << "stored: " << message;
        } catch (const HrRuleError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
    // The one row is the request made at the start of the test.
    EXPECT_EQ(count("leave_requests"), 1);
    // A rejected request no longer holds its days.
    ASSERT_TRUE(LeaveService(context()).rejectLeaveRequest(LeaveService(context()).getPendingLeaveRequests()[0].id));
    // 7 July lies inside the rejected 6 to 8 July and would have been refused before.
    EXPECT_NO_THROW((void)LeaveService(context()).requestLeave(form({2026, 7, 7}, {2026, 7, 7})));
}

TEST_F(LeaveRequests, LeaveTypesAddedByHandAreOfferedWithUniqueCodes)
{
    const auto types = LeaveService(context()).getAllLeaveTypes();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].name, "Annual Leave");
    EXPECT_EQ(types[0].code, "AL") << "codes are kept in capitals";
    // Both types from the setup are marked as not yet pushed, as a new request is.
    EXPECT_EQ(db->connection().queryValue("SELECT COUNT(*) FROM leave_types WHERE is_pushed = 0")->integer(), 2);
    // The first code differs from AL in case and blanks, so codes are trimmed and put in capitals
    // before they are compared. A name or code of blanks counts as missing. -1 and 367 lie just
    // outside the accepted range.
    const std::tuple<QString, QString, std::optional<int>, const char*> cases[] = {
        {"Annual again", " Al ", 10, "A leave type with this code already exists"},
        {"  ", "X", 1, "Leave type name is required"},
        {"Unpaid", " ", 1, "Leave type code is required"},
        {"Unpaid", "UL", -1, "Days per year cannot be negative"},
        {"Unpaid", "UL", 367, "Days per year cannot be more than 366"},
    };
    for (const auto& [name, code, days, message] : cases) {
        try {
            (void)LeaveService(context()).addLeaveType(name, code, days);
            ADD_FAILURE() << "stored: " << message;
        } catch (const HrRuleError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
    // Still the two types of the setup: none of the refused ones was stored.
    EXPECT_EQ(count("leave_types"), 2);
}

}  // namespace
