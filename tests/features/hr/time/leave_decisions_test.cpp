// Leave on a real file: a month's approved requests over [1st, next 1st),
// the calendar days a request covers, its date texts, the two decisions
// with the signed-in employee as approver or none, and who may decide or
// file a request: refused ones write nothing.
#include "app/data/tables/people_core_tables.h"
#include "app/features/hr/services/leave_decision_rights.h"
#include "app/features/hr/services/leave_service.h"
#include "app/features/hr/services/signed_in_employee.h"
#include "base/sqlite/connection.h"
#include "tests/features/hr/services/hr_service_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Runs LeaveService against a real database: rows are put in with plain SQL, the service reads or
// decides them, and the stored row is read back column by column. LeaveDecisions supplies a leave
// type, one employee and requests in chosen states; LeaveRights builds on it with people who have
// sign-in emails, manager links and a pending request. Who is acting comes from callbacks in the
// context, so a change of user means a new context and a new service. The email leads to an
// employee, and that employee's manager links or the main-user flag settle the right to decide.
// syncRequests shows whether a call asked for a sync.
class LeaveDecisions : public test::HrServiceFixture {
public:
    void SetUp() override
    {
        HrServiceFixture::SetUp();
        db->connection().execute("INSERT INTO leave_types (id, code, name) VALUES ('t', 'AL', 'Annual Leave')");
        addEmployee(QStringLiteral("e1"), QStringLiteral("Haddad"));
    }
    // Inserts by SQL so that a test can start from any status, or from a deleted row. The old
    // note, the pushed flag and the 1.5 days are fixed starting values: a decision has to clear
    // the first two and leave the third, which does not follow from the dates.
    void addRequest(const QString& id, const sql::DateTime& start, const sql::DateTime& end,
                    const QString& status = QStringLiteral("approved"), bool deleted = false)
    {
        db->connection().execute(
            "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, "
            "status, approval_notes, is_pushed, deleted_at) VALUES (?, 'e1', 't', ?, ?, 1.5, ?, 'old note', 1, ?)",
            {id, start, end, status, deleted ? sql::SqlValue(now) : sql::SqlValue()});
    }
    [[nodiscard]] QStringList idsIn(int year, int month)
    {
        QStringList ids;
        for (const auto& r : LeaveService(context()).getLeaveRequestsForMonth(QDate(year, month, 1))) ids << r.id;
        // Sorted so the tests depend on which requests are found, not on the order the service
        // returns them in.
        ids.sort();
        return ids;
    }
    // Goes through the stored row and fromData, so the days come from dates that have been written
    // and read back.
    [[nodiscard]] std::set<QDate> daysOf(const QString& id)
    {
        const auto row = db->leaveRequests().selectOne(QStringLiteral("WHERE id = ?"), {id});
        return LeaveRequest::fromData(*row).leaveDays();
    }
};

TEST_F(LeaveDecisions, AMonthHoldsEveryApprovedRequestTouchingIt)
{
    using D = sql::DateTime;
    // Crosses the month end, so both March and April must list it; a query on the start date alone
    // would lose it in April.
    addRequest("spring", D::fromLocal(2026, 3, 30), D::fromLocal(2026, 4, 2));
    addRequest("overnight", D::fromLocal(2026, 3, 5, 20), D::fromLocal(2026, 3, 6, 8));
    // Starts at 09:00 on the 31st. A window closing at midnight as that day begins would miss it.
    addRequest("lastDay", D::fromLocal(2026, 3, 31, 9), D::fromLocal(2026, 3, 31, 17));
    // Starts exactly at 00:00 on 1 April, the excluded end of March's window, so it belongs to
    // April only.
    addRequest("april", D::fromLocal(2026, 4, 1), D::fromLocal(2026, 4, 1, 12));
    // This one and the next lie well inside March, so only the status and the deletion can keep
    // them out.
    addRequest("waiting", D::fromLocal(2026, 3, 10), D::fromLocal(2026, 3, 11), QStringLiteral("pending"));
    addRequest("gone", D::fromLocal(2026, 3, 10), D::fromLocal(2026, 3, 11), QStringLiteral("approved"), true);
    addRequest("leap", D::fromLocal(2028, 2, 28), D::fromLocal(2028, 3, 1));
    addRequest("plain", D::fromLocal(2027, 2, 28), D::fromLocal(2027, 3, 1));

    EXPECT_EQ(idsIn(2026, 3), (QStringList{"lastDay", "overnight", "spring"}));
    EXPECT_EQ(idsIn(2026, 4), (QStringList{"april", "spring"}));
    EXPECT_EQ(idsIn(2028, 2), QStringList{"leap"});
    EXPECT_EQ(idsIn(2028, 3), QStringList{"leap"});

    // Days are counted by calendar date, not by elapsed time: overnight runs 12 hours, from 20:00
    // to 08:00, and covers two days. The same 28 February to 1 March gives three days in 2028 and
    // two in 2027.
    const std::vector<std::pair<QString, std::set<QDate>>> days{
        {"spring", {QDate(2026, 3, 30), QDate(2026, 3, 31), QDate(2026, 4, 1), QDate(2026, 4, 2)}},
        {"overnight", {QDate(2026, 3, 5), QDate(2026, 3, 6)}},
        {"leap", {QDate(2028, 2, 28), QDate(2028, 2, 29), QDate(2028, 3, 1)}},
        {"plain", {QDate(2027, 2, 28), QDate(2027, 3, 1)}},
    };
    for (const auto& [id, expected] : days) EXPECT_EQ(daysOf(id), expected) << id.toStdString();

    // An end before the start gives an empty set, neither an error nor the days counted backwards.
    LeaveRequest backwards;
    backwards.startDate = D::fromLocal(2026, 3, 2);
    backwards.endDate = D::fromLocal(2026, 3, 1);
    EXPECT_TRUE(backwards.leaveDays().empty());
}

TEST(LeaveRequestTexts, DateAndDayTexts)
{
    LeaveRequest r;
    // Start and end differ only in their hours, so the range shrinks to a single date.
    r.startDate = sql::DateTime::fromLocal(2026, 3, 31, 9);
    r.endDate = sql::DateTime::fromLocal(2026, 3, 31, 17);
    EXPECT_EQ(r.dateRange(), "Mar 31, 2026");
    r.startDate = sql::DateTime::fromLocal(2026, 3, 30);
    r.endDate = sql::DateTime::fromLocal(2026, 4, 2);
    EXPECT_EQ(r.dateRange(), "Mar 30, 2026 - Apr 2, 2026");
    r.daysRequested = 1.5;
    EXPECT_EQ(r.daysText(), "1.5 days");
    r.daysRequested = 3;
    EXPECT_EQ(r.daysText(), "3.0 days");
}

TEST_F(LeaveDecisions, ADecisionWritesOnlyItsColumnsAndNeverAFakeApprover)
{
    addRequest("a", sql::DateTime::fromLocal(2026, 7, 1), sql::DateTime::fromLocal(2026, 7, 2), "pending");
    addRequest("r", sql::DateTime::fromLocal(2026, 7, 1), sql::DateTime::fromLocal(2026, 7, 2), "pending");
    LeaveService service(context());
    EXPECT_TRUE(service.approveLeaveRequest(QStringLiteral("a")));
    EXPECT_EQ(syncRequests, 1);
    EXPECT_TRUE(service.rejectLeaveRequest(QStringLiteral("r")));
    // A rejection leaves the same marks as an approval: approvedAt holds the time of either
    // decision, the old note is cleared and the row is flagged for pushing again.
    for (const auto& [id, status] : {std::pair{"a", "approved"}, std::pair{"r", "rejected"}}) {
        const auto row = db->leaveRequests().selectOne(QStringLiteral("WHERE id = ?"), {QString::fromLatin1(id)});
        EXPECT_EQ(row->status, QString::fromLatin1(status));
        EXPECT_EQ(row->approvedAt, now) << id;
        EXPECT_FALSE(row->approverId) << "no signed-in employee: no approver";
        EXPECT_FALSE(row->approvalNotes) << id;
        EXPECT_FALSE(row->isPushed) << id;
        EXPECT_EQ(row->daysRequested, 1.5) << id;
    }
    EXPECT_FALSE(service.approveLeaveRequest(QStringLiteral("missing")));
    // Two decisions made two sync requests; the unknown id added none.
    EXPECT_EQ(syncRequests, 2);
}

TEST_F(LeaveDecisions, TheApproverIsTheOneEmployeeWithTheSignInEmail)
{
    addEmployee(QStringLiteral("boss"), QStringLiteral("Saleh"));
    addEmployee(QStringLiteral("twin1"), QStringLiteral("A"));
    addEmployee(QStringLiteral("twin2"), QStringLiteral("B"));
    addEmployee(QStringLiteral("left"), QStringLiteral("C"), QStringLiteral("terminated"), std::nullopt, true);
    db->connection().execute("UPDATE employees SET email = ' Boss@Example.com' WHERE id = 'boss'");
    db->connection().execute("UPDATE employees SET email = 'shared@example.com' WHERE id IN ('twin1', 'twin2')");
    db->connection().execute("UPDATE employees SET email = 'left@example.com' WHERE id = 'left'");
    // An address held by two employees gives no one rather than the first match. An empty address
    // and no address at all also give no one.
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases{
        {QStringLiteral("boss@example.com"), QStringLiteral("boss")},
        {QStringLiteral("shared@example.com"), std::nullopt},
        {QStringLiteral("left@example.com"), std::nullopt},
        {QStringLiteral("nobody@example.com"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [email, expected] : cases) {
        auto c = context();
        // The init-capture copies the value, because C++17 does not let a lambda capture a
        // structured binding directly.
        c.signedInEmail = [email = email] { return email; };
        EXPECT_EQ(SignedInEmployee(c).employeeId(), expected) << email.value_or("<none>").toStdString();
    }
    addRequest("a", sql::DateTime::fromLocal(2026, 7, 1), sql::DateTime::fromLocal(2026, 7, 2), "pending");
    auto c = context();
    // This time the capitals are on the sign-in side. What gets stored is the employee's id, not
    // the address.
    c.signedInEmail = [] { return std::optional<QString>(QStringLiteral("BOSS@example.com")); };
    EXPECT_TRUE(LeaveService(c).approveLeaveRequest(QStringLiteral("a")));
    EXPECT_EQ(db->leaveRequests().selectOne(QStringLiteral("WHERE id = 'a'"))->approverId, QStringLiteral("boss"));
}


// Maya asks; Hala is her line manager; Omar is a colleague.
class LeaveRights : public LeaveDecisions {
public:
    void SetUp() override
    {
        // Runs first because the request below refers to leave type 't', which the parent inserts.
        LeaveDecisions::SetUp();
        for (const auto& [id, email] : {std::pair{"maya", "maya@school.test"}, std::pair{"hala", "hala@school.test"},
                                        std::pair{"omar", "omar@school.test"}}) {
            addEmployee(QString::fromLatin1(id), QString::fromLatin1(id));
            db->connection().execute("UPDATE employees SET email = ? WHERE id = ?",
                                     {QString::fromLatin1(email), QString::fromLatin1(id)});
        }
        // The request starts as pushed and with an old updated_at, so any write to it would show.
        db->connection().execute(
            "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, "
            "status, is_pushed, updated_at) VALUES ('asked', 'maya', 't', ?, ?, 2, 'pending', 1, ?)",
            {sql::DateTime::fromLocal(2026, 7, 1), sql::DateTime::fromLocal(2026, 7, 2), before});
    }
    // Links a manager to an employee from 1 January 2025, by default with no end. The row's id is
    // the two names joined, "halamaya" for instance, so linking the same pair twice in one test
    // would repeat an id.
    void link(const char* manager, const char* employee, std::optional<sql::DateTime> end = std::nullopt,
              bool deleted = false)
    {
        db->connection().execute(
            "INSERT INTO employee_managers (id, employee_id, manager_id, effective_date, end_date, deleted_at) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {QString::fromLatin1(manager) + QString::fromLatin1(employee), QString::fromLatin1(employee),
             QString::fromLatin1(manager), sql::DateTime::fromLocal(2025, 1, 1), sql::SqlValue(end),
             deleted ? sql::SqlValue(now) : sql::SqlValue()});
    }
    // A context for one user. A null email means nobody is signed in, and isMain is set apart from
    // it, because the main user need not be an employee. The lambdas capture by value since they
    // outlive this call.
    [[nodiscard]] HrServiceContext as(const char* email, bool isMain)
    {
        auto c = context();
        const auto address = email ? std::optional<QString>(QString::fromLatin1(email)) : std::nullopt;
        c.signedInEmail = [address] { return address; };
        c.isMainUser = [isMain] { return isMain; };
        return c;
    }
    const sql::DateTime before = sql::DateTime::fromLocal(2026, 6, 1, 9, 0);
};

TEST_F(LeaveRights, OnlyTheRequestersManagerOrTheMainUserDecidesAndARefusalWritesNothing)
{
    // This is the only line in force; the next two must give no rights.
    link("hala", "maya");
    link("omar", "maya", sql::DateTime::fromLocal(2026, 1, 1));  // a line that has ended
    link("hala", "omar", std::nullopt, true);                    // a line taken back
    struct Case {
        const char* who;
        bool mainUser;
        bool approve;
        std::optional<const char*> refusal;  // none: decided
        std::optional<QString> approver;
    };
    // Maya is refused her own request even as main user, with Hala as her manager. The main-user
    // flag lets Omar decide without a line, and he is recorded as approver. The owner's address
    // belongs to no employee, so that decision stands with no approver.
    const std::vector<Case> cases{
        {"maya@school.test", false, true, LeaveDecisionRights::kOwnRequest, {}},
        {"MAYA@school.test", true, false, LeaveDecisionRights::kOwnRequest, {}},
        {"omar@school.test", false, true, LeaveDecisionRights::kNoRight, {}},
        {"stranger@school.test", false, false, LeaveDecisionRights::kNoRight, {}},
        {nullptr, false, true, LeaveDecisionRights::kNoRight, {}},
        {"hala@school.test", false, true, std::nullopt, QStringLiteral("hala")},
        {"omar@school.test", true, false, std::nullopt, QStringLiteral("omar")},
        {"owner@school.test", true, true, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.who ? c.who : "<nobody>") + (c.mainUser ? " (main user)" : "");
        // All cases share this one row, and an earlier case may have decided it, so each starts by
        // putting it back to pending with known values.
        db->connection().execute("UPDATE leave_requests SET status = 'pending', approver_id = NULL, approved_at = NULL, "
                                 "approval_notes = 'kept', is_pushed = 1, updated_at = ? WHERE id = 'asked'",
                                 {before});
        syncRequests = 0;
        LeaveService service(as(c.who, c.mainUser));
        const auto decide = [&] {
            return c.approve ? service.approveLeaveRequest(QStringLiteral("asked"))
                             : service.rejectLeaveRequest(QStringLiteral("asked"));
        };
        // Reads the row afresh at each call, so the checks see what was stored and not an earlier
        // copy.
        const auto row = [&] { return *db->leaveRequests().selectOne(QStringLiteral("WHERE id = 'asked'")); };
        // The rights check on its own must agree with what the service then does, as each is
        // called separately.
        EXPECT_EQ(LeaveDecisionRights(as(c.who, c.mainUser)).mayDecideFor(QStringLiteral("maya")), !c.refusal)
            << label;
        if (c.refusal) {
            try {
                (void)decide();
                ADD_FAILURE() << label << ": decided";
            } catch (const HrRuleError& error) {
                EXPECT_STREQ(error.what(), *c.refusal) << label;
            }
            // Every column a decision writes is compared with its starting value. A changed
            // isPushed or updatedAt alone would mean that the refusal had touched the row.
            const auto kept = row();
            EXPECT_EQ(kept.status, QStringLiteral("pending")) << label;
            EXPECT_FALSE(kept.approverId) << label;
            EXPECT_FALSE(kept.approvedAt) << label;
            EXPECT_EQ(kept.approvalNotes, QStringLiteral("kept")) << label;
            EXPECT_TRUE(kept.isPushed) << label;
            EXPECT_EQ(kept.updatedAt, before) << label;
            EXPECT_EQ(syncRequests, 0) << label;
        } else {
            EXPECT_TRUE(decide()) << label;
            const auto decided = row();
            EXPECT_EQ(decided.status, QString::fromLatin1(c.approve ? "approved" : "rejected")) << label;
            EXPECT_EQ(decided.approverId, c.approver) << label;
            EXPECT_FALSE(decided.isPushed) << label;
            EXPECT_EQ(syncRequests, 1) << label;
        }
    }
}

TEST_F(LeaveRights, LeaveIsFiledForOneselfOrForThoseOneMayDecide)
{
    link("hala", "maya");
    // One form serves all cases, with only the employee changed. Each person has at most one
    // successful filing, since a second on the same day would meet the first and be refused as
    // overlapping. Maya's July request is clear of this date.
    LeaveRequestForm form;
    form.leaveTypeId = QStringLiteral("t");
    form.startDate = QDate(2026, 8, 3);
    form.endDate = QDate(2026, 8, 3);
    struct Case {
        const char* who;
        bool mainUser;
        const char* forWhom;
        bool filed;
    };
    // Filing for others follows the right to decide: Hala may file for Maya, whom she manages, but
    // not for e1. Filing for oneself needs no such right, as Omar's first case shows.
    const std::vector<Case> cases{
        {"omar@school.test", false, "omar", true},   // one's own
        {"omar@school.test", false, "maya", false},  // a colleague's
        {nullptr, false, "maya", false},
        {"hala@school.test", false, "maya", true},   // her report's
        {"hala@school.test", false, "e1", false},
        {"owner@school.test", true, "e1", true},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.who ? c.who : "<nobody>") + " for " + c.forWhom;
        form.employeeId = QString::fromLatin1(c.forWhom);
        // Counted anew for each case, because successful filings stay in the table for the cases
        // after them.
        const qint64 stored = count("leave_requests");
        LeaveService service(as(c.who, c.mainUser));
        if (c.filed) {
            EXPECT_NO_THROW((void)service.requestLeave(form)) << label;
            EXPECT_EQ(count("leave_requests"), stored + 1) << label;
        } else {
            try {
                (void)service.requestLeave(form);
                ADD_FAILURE() << label << ": filed";
            } catch (const HrRuleError& error) {
                EXPECT_STREQ(error.what(), LeaveService::kFileForOthers) << label;
            }
            EXPECT_EQ(count("leave_requests"), stored) << label;
        }
    }
}

// Leave types set what every employee's year grants: only the main user adds
// one; anyone else is refused and nothing is stored.
TEST_F(LeaveRights, OnlyTheMainUserAddsLeaveTypes)
{
    // A row count, which hides the fixture's date of the same name inside this test.
    const qint64 before = count("leave_types");
    try {
        (void)LeaveService(as("hala@school.test", false)).addLeaveType(QStringLiteral("Extra"), QStringLiteral("EX"), 365);
        ADD_FAILURE() << "a manager added a leave type";
    } catch (const HrRuleError& error) {
        EXPECT_STREQ(error.what(), LeaveService::kManageTypes);
    }
    EXPECT_EQ(count("leave_types"), before);
    // Uses the name and code that were just refused, so the count rises by exactly one only if the
    // refusal stored nothing.
    EXPECT_NO_THROW(
        (void)LeaveService(as("owner@school.test", true)).addLeaveType(QStringLiteral("Extra"), QStringLiteral("EX"), 5));
    EXPECT_EQ(count("leave_types"), before + 1);
}

}  // namespace

