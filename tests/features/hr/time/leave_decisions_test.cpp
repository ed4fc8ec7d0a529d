// Leave on a real file: a month's approved requests over [1st, next 1st),
// the calendar days a request covers, its date texts, and the two decisions
// with the signed-in employee as approver or none.
#include "app/data/tables/people_core_tables.h"
#include "app/features/hr/services/leave_service.h"
#include "app/features/hr/services/signed_in_employee.h"
#include "base/sqlite/connection.h"
#include "tests/features/hr/services/hr_service_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

class LeaveDecisions : public test::HrServiceFixture {
public:
    void SetUp() override
    {
        HrServiceFixture::SetUp();
        db->connection().execute("INSERT INTO leave_types (id, code, name) VALUES ('t', 'AL', 'Annual Leave')");
        addEmployee(QStringLiteral("e1"), QStringLiteral("Haddad"));
    }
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
        ids.sort();
        return ids;
    }
    [[nodiscard]] std::set<QDate> daysOf(const QString& id)
    {
        const auto row = db->leaveRequests().selectOne(QStringLiteral("WHERE id = ?"), {id});
        return LeaveRequest::fromData(*row).leaveDays();
    }
};

TEST_F(LeaveDecisions, AMonthHoldsEveryApprovedRequestTouchingIt)
{
    using D = sql::DateTime;
    addRequest("spring", D::fromLocal(2026, 3, 30), D::fromLocal(2026, 4, 2));
    addRequest("overnight", D::fromLocal(2026, 3, 5, 20), D::fromLocal(2026, 3, 6, 8));
    addRequest("lastDay", D::fromLocal(2026, 3, 31, 9), D::fromLocal(2026, 3, 31, 17));
    addRequest("april", D::fromLocal(2026, 4, 1), D::fromLocal(2026, 4, 1, 12));
    addRequest("waiting", D::fromLocal(2026, 3, 10), D::fromLocal(2026, 3, 11), QStringLiteral("pending"));
    addRequest("gone", D::fromLocal(2026, 3, 10), D::fromLocal(2026, 3, 11), QStringLiteral("approved"), true);
    addRequest("leap", D::fromLocal(2028, 2, 28), D::fromLocal(2028, 3, 1));
    addRequest("plain", D::fromLocal(2027, 2, 28), D::fromLocal(2027, 3, 1));

    EXPECT_EQ(idsIn(2026, 3), (QStringList{"lastDay", "overnight", "spring"}));
    EXPECT_EQ(idsIn(2026, 4), (QStringList{"april", "spring"}));
    EXPECT_EQ(idsIn(2028, 2), QStringList{"leap"});
    EXPECT_EQ(idsIn(2028, 3), QStringList{"leap"});

    const std::vector<std::pair<QString, std::set<QDate>>> days{
        {"spring", {QDate(2026, 3, 30), QDate(2026, 3, 31), QDate(2026, 4, 1), QDate(2026, 4, 2)}},
        {"overnight", {QDate(2026, 3, 5), QDate(2026, 3, 6)}},
        {"leap", {QDate(2028, 2, 28), QDate(2028, 2, 29), QDate(2028, 3, 1)}},
        {"plain", {QDate(2027, 2, 28), QDate(2027, 3, 1)}},
    };
    for (const auto& [id, expected] : days) EXPECT_EQ(daysOf(id), expected) << id.toStdString();

    LeaveRequest backwards;
    backwards.startDate = D::fromLocal(2026, 3, 2);
    backwards.endDate = D::fromLocal(2026, 3, 1);
    EXPECT_TRUE(backwards.leaveDays().empty());
}

TEST(LeaveRequestTexts, DateAndDayTexts)
{
    LeaveRequest r;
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
        c.signedInEmail = [email = email] { return email; };
        EXPECT_EQ(SignedInEmployee(c).employeeId(), expected) << email.value_or("<none>").toStdString();
    }
    addRequest("a", sql::DateTime::fromLocal(2026, 7, 1), sql::DateTime::fromLocal(2026, 7, 2), "pending");
    auto c = context();
    c.signedInEmail = [] { return std::optional<QString>(QStringLiteral("BOSS@example.com")); };
    EXPECT_TRUE(LeaveService(c).approveLeaveRequest(QStringLiteral("a")));
    EXPECT_EQ(db->leaveRequests().selectOne(QStringLiteral("WHERE id = 'a'"))->approverId, QStringLiteral("boss"));
}

}  // namespace
