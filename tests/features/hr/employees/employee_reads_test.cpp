// One employee's leave requests and documents as the employee page reads
// them, and the checks a job-history entry passes before it is stored.
#include "app/features/hr/services/job_history_rules.h"
#include "app/features/hr/services/leave_service.h"
#include "app/features/hr/services/onboarding_service.h"
#include "tests/features/hr/employees/employees_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Checks the reads of leave requests and documents, and the rules for a job-history entry. SetUp
// makes two employees, so that a read for one can be shown to leave out the other's rows. addLeave
// and addDocument write rows straight into the tables, which lets a test choose dates and deletion
// marks freely before it asks the service. The job-history test stands apart: it needs no database
// and calls the rules directly.
class EmployeeReadsTest : public test::EmployeesFixture {
public:
    void SetUp() override
    {
        EmployeesFixture::SetUp();
        addEmployee("e1", "One");
        addEmployee("e2", "Two");
        addLeaveType();
    }
    // startDay is a day in March 2026 and serves as both start and end. The number of days is
    // stored as given, not worked out from the dates: "b" starts and ends on 9 March yet asks for
    // 2 days.
    void addLeave(const char* id, const char* employee, int startDay, double days, const char* status,
                  bool deleted = false)
    {
        db->connection().execute(
            "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, "
            "status, deleted_at) VALUES (?, ?, 't', ?, ?, ?, ?, ?)",
            {id, employee, sql::DateTime::fromLocal(2026, 3, startDay), sql::DateTime::fromLocal(2026, 3, startDay),
             days, status, deleted ? sql::SqlValue(now) : sql::SqlValue()});
    }
    // createdDay is a day in January 2026 and decides the order under test. The id is used as the
    // document's name too.
    void addDocument(const char* id, const char* employee, int createdDay, std::optional<sql::DateTime> expiry,
                     bool deleted = false)
    {
        db->connection().execute(
            "INSERT INTO onboarding_documents (id, employee_id, document_type, name, expiry_date, created_at, "
            "deleted_at) VALUES (?, ?, 'id_card', ?, ?, ?, ?)",
            {id, employee, id, sql::SqlValue(expiry), sql::DateTime::fromLocal(2026, 1, createdDay),
             deleted ? sql::SqlValue(now) : sql::SqlValue()});
    }
};

TEST_F(EmployeeReadsTest, LeaveRequestsOfOneEmployeeLatestFirst)
{
    addLeave("a", "e1", 3, 1.5, "pending");
    addLeave("b", "e1", 9, 2, "approved");
    addLeave("c", "e1", 12, 1, "rejected", true);
    addLeave("d", "e2", 5, 1, "pending");
    const auto list = LeaveService(context()).getEmployeeLeaveRequests("e1");
    ASSERT_EQ(list.size(), 2u);
    // "b" starts on 9 March and "a" on 3 March. "c" would come first with 12 March but is deleted.
    EXPECT_EQ(list[0].id, "b");
    EXPECT_EQ(list[0].daysText(), "2.0 days");
    EXPECT_EQ(list[1].daysText(), "1.5 days");
    // This read spans all employees. "a" of e1, from 3 March, comes before "d" of e2, from 5
    // March, so the latest-first order does not apply here.
    const auto pending = LeaveService(context()).getPendingLeaveRequests();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].id, "a");
}

TEST_F(EmployeeReadsTest, DocumentsOldestFirstWithExpiry)
{
    addDocument("later", "e1", 20, std::nullopt);
    addDocument("first", "e1", 2, sql::DateTime::fromLocal(2026, 6, 14));  // yesterday
    addDocument("gone", "e1", 1, std::nullopt, true);
    addDocument("other", "e2", 1, std::nullopt);
    const auto docs = OnboardingService(context()).getEmployeeDocuments("e1");
    ASSERT_EQ(docs.size(), 2u);
    // "first" was inserted after "later" but created on 2 January, not the 20th, so the creation
    // date sets the order.
    EXPECT_EQ(docs[0].id, "first");
    EXPECT_TRUE(docs[0].isExpiredAt(now));
    // A document without an expiry date does not expire.
    EXPECT_FALSE(docs[1].isExpiredAt(now));
}

TEST(JobHistoryRulesTest, ChecksAndTidiesAnEntry)
{
    EmployeeJobHistory r;
    r.employeeId = QStringLiteral("e1");
    r.jobTitle = QStringLiteral("  Chef ");
    r.jobGrade = QStringLiteral("   ");
    r.effectiveDate = sql::DateTime::fromLocal(2025, 1, 1);
    // Nine hours after the effective date on the same day, which is accepted.
    r.endDate = sql::DateTime::fromLocal(2025, 1, 1, 9);
    const auto tidy = JobHistoryRules::checked(r);
    EXPECT_EQ(tidy.jobTitle, "Chef");
    // A grade of nothing but spaces is stored as no grade, whereas a title of spaces is refused
    // below.
    EXPECT_FALSE(tidy.jobGrade.has_value());

    auto blank = r;
    blank.jobTitle = QStringLiteral("  ");
    auto early = r;
    // One hour before the effective date, which is midnight on 1 January 2025.
    early.endDate = sql::DateTime::fromLocal(2024, 12, 31, 23);
    auto nobody = r;
    nobody.employeeId.clear();
    for (const auto& [record, message] :
         std::vector<std::pair<EmployeeJobHistory, QString>>{{blank, "Job title is required"},
                                                             {early, "End date cannot be before the effective date"},
                                                             {nobody, "Please select an employee"}}) {
        SCOPED_TRACE(message.toStdString());
        try {
            (void)JobHistoryRules::checked(record);
            ADD_FAILURE() << "accepted";
        } catch (const HrRuleError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), message);
        }
    }
    // With the first flag false both texts speak of an update; the second flag tells whether an
    // entry was found to change.
    EXPECT_EQ(JobHistoryRules::outcomeText(false, false), "Job history not found: nothing was updated");
    EXPECT_EQ(JobHistoryRules::outcomeText(false, true), "Job history updated successfully");
}

}  // namespace
