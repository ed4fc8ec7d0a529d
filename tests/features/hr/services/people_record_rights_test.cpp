// Who may change and read an employee's record, on a real file: a nursery
// whose director Dina is the business's main user, Maya reports to her and
// Omar has no manager. A refused change writes nothing and asks no sync; a
// colleague reads no leave reason and no pay; the director's own leave is
// decided by the holder of the people-management rights, and the card knows
// who decides each request.
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/leave_decision_rights.h"
#include "app/features/hr/services/leave_service.h"
#include "app/features/hr/services/pay_record_service.h"
#include "app/features/hr/services/payroll_export_service.h"
#include "app/features/hr/services/people_record_rights.h"
#include "tests/features/hr/services/hr_service_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Checks who may change a profile or job history, read leave reasons and pay, and decide leave.
// The set-up stores three people with one manager link, from Dina to Maya, and gives each person a
// leave request, a payroll export and a payslip. A sign-in from this list becomes a service
// context through `as`, which fixes the email and whether that user is the main one. Most tests
// walk a table of sign-in, target and expected outcome, and compare the stored rows and often the
// sync counter. Dina appears twice, so her rights as a manager can be told from those of the main
// user.
enum class Who { dina, dinaAsMainUser, maya, omar, stranger, nobody };

class PeopleRecordRightsTest : public test::HrServiceFixture {
public:
    // The base set-up must run first, since it opens the database that the inserts below write to.
    void SetUp() override
    {
        HrServiceFixture::SetUp();
        for (const char* id : {"dina", "maya", "omar"}) {
            addEmployee(QString::fromLatin1(id), QString::fromLatin1(id));
            // The email is what ties a sign-in to an employee. The pushed flag and the older
            // update time are set on purpose, so that even a write of equal values would leave a
            // trace.
            db->connection().execute("UPDATE employees SET email = ?, phone = '100', is_pushed = 1, updated_at = ? "
                                     "WHERE id = ?",
                                     {QString::fromLatin1(id) + QStringLiteral("@school.test"), before,
                                      QString::fromLatin1(id)});
        }
        // The single manager link: Maya reports to Dina since January 2025, well before the
        // fixture's clock. Omar and Dina have nobody above them.
        db->connection().execute(
            "INSERT INTO employee_managers (id, employee_id, manager_id, effective_date) VALUES ('l', 'maya', 'dina', ?)",
            {sql::DateTime::fromLocal(2025, 1, 1)});
        // Stored before the leave requests, which refer to it by its id.
        db->connection().execute("INSERT INTO leave_types (id, code, name) VALUES ('t', 'AL', 'Annual Leave')");
        for (const char* id : {"dina", "maya", "omar"}) {
            // The request takes the employee's id as its own, so a test can name a person's
            // request by the person. Start and end are the same day, matching the one day
            // requested.
            db->connection().execute(
                "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, "
                "status, reason, is_pushed) VALUES (?, ?, 't', ?, ?, 1, 'pending', 'a private reason', 1)",
                {QString::fromLatin1(id), QString::fromLatin1(id), sql::DateTime::fromLocal(2026, 7, 1),
                 sql::DateTime::fromLocal(2026, 7, 1)});
            db->connection().execute(
                "INSERT INTO payroll_exports (id, employee_id, pay_period_start, pay_period_end, vendor_name, "
                "export_format, status) VALUES (?, ?, ?, ?, 'Vendor', 'csv', 'pending')",
                {QString::fromLatin1(id), QString::fromLatin1(id), sql::DateTime::fromLocal(2026, 5, 1),
                 sql::DateTime::fromLocal(2026, 5, 31)});
            // One payslip and one export for each person, so a list either holds that person's row
            // or shows none of hers. The amounts agree: 900 gross less 100 in taxes is 800 net.
            db->connection().execute(
                "INSERT INTO payslips (id, employee_id, pay_period_start, pay_period_end, pay_date, gross_pay, "
                "net_pay, total_taxes) VALUES (?, ?, ?, ?, ?, 900, 800, 100)",
                {QString::fromLatin1(id), QString::fromLatin1(id), sql::DateTime::fromLocal(2026, 5, 1),
                 sql::DateTime::fromLocal(2026, 5, 31), sql::DateTime::fromLocal(2026, 6, 1)});
        }
    }
    // Starts from the common context and replaces both answers about the user. Without the second
    // replacement the fixture's default would make everybody the main user.
    [[nodiscard]] HrServiceContext as(Who who)
    {
        auto c = context();
        // Indexed by the number of the sign-in, so the order must follow the enumeration. Both
        // Dina entries share one address, and the null pointer stands for nobody signed in.
        static const char* const emails[] = {"dina@school.test", "dina@school.test", "maya@school.test",
                                             "omar@school.test", "stranger@school.test", nullptr};
        const char* email = emails[int(who)];
        const auto address = email ? std::optional<QString>(QString::fromLatin1(email)) : std::nullopt;
        // Captured by value, because the context outlives this function and its local variables.
        c.signedInEmail = [address] { return address; };
        const bool main = who == Who::dinaAsMainUser;
        c.isMainUser = [main] { return main; };
        return c;
    }
    // Reads the table directly, past the services and their rights, so a test sees what is really
    // stored. The row must exist, as the result is dereferenced unchecked.
    [[nodiscard]] db::Employee row(const char* id)
    {
        return *db->employees().selectOne(QStringLiteral("WHERE id = ?"), {QString::fromLatin1(id)});
    }
    // Two weeks before the fixture's clock, so a row stamped by a write cannot be mistaken for an
    // untouched one.
    const sql::DateTime before = sql::DateTime::fromLocal(2026, 6, 1, 9, 0);
};

const char* whoName(Who who)
{
    // Follows the order of the enumeration as well; a new sign-in needs an entry here and among
    // the addresses.
    static const char* const names[] = {"dina", "dina (main user)", "maya", "omar", "stranger", "nobody"};
    return names[int(who)];
}

TEST_F(PeopleRecordRightsTest, AProfileChangesOnlyByItsOwnerHerManagerOrThePeopleRights)
{
    // A case alters one field. The last kind puts Omar's own address on another person's record,
    // which would tie his sign-in to it.
    enum class Change { names, phone, email, ownSignIn };
    struct Case {
        Who who;
        const char* target;
        Change change;
        const char* refusal;  // nullptr: stored
    };
    using R = PeopleRecordRights;
    // Names and phone are open to the owner, her manager and the main user, the email to the main
    // user alone. Standing towards the record is judged before the email rule: Maya changing her
    // own email gets kSignInLink, while Omar changing Dina's gets kNotYours.
    const std::vector<Case> cases{
        {Who::maya, "maya", Change::names, nullptr},
        {Who::maya, "maya", Change::phone, nullptr},
        {Who::maya, "maya", Change::email, R::kSignInLink},
        {Who::maya, "omar", Change::phone, R::kNotYours},
        {Who::omar, "maya", Change::names, R::kNotYours},       // "HaddadX"
        {Who::omar, "dina", Change::ownSignIn, R::kNotYours},   // taking over the director's record
        {Who::omar, "omar", Change::email, R::kSignInLink},     // even her own link is the rights'
        {Who::stranger, "maya", Change::names, R::kNotYours},
        {Who::nobody, "maya", Change::phone, R::kNotYours},
        {Who::dina, "maya", Change::names, nullptr},            // her manager
        {Who::dina, "maya", Change::email, R::kSignInLink},
        {Who::dina, "omar", Change::names, R::kNotYours},       // not her report
        {Who::dinaAsMainUser, "omar", Change::names, nullptr},
        {Who::dinaAsMainUser, "omar", Change::email, nullptr},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(whoName(c.who)) + " on " + c.target + " #" + std::to_string(int(c.change));
        const auto stored = row(c.target);
        // The edit carries all four fields, changed or not. Maya may store a new name with her
        // email included, so an email equal to the stored one must not count as a change of the
        // sign-in link.
        EmployeeProfileEdit edit{stored.firstName, stored.lastName, stored.email, stored.phone};
        switch (c.change) {
        case Change::names: edit.lastName = QStringLiteral("HaddadX"); break;
        case Change::phone: edit.phone = QStringLiteral("555"); break;
        case Change::email: edit.email = QStringLiteral("new@school.test"); break;
        case Change::ownSignIn: edit.email = QStringLiteral("omar@school.test"); break;
        }
        // This is a reference to the recorder's own counter, so the assignment clears the
        // recorder. Earlier cases and their restoring SQL thus stay out of this count.
        syncRequests = 0;
        const auto ctx = as(c.who);
        if (c.refusal) {
            try {
                (void)EmployeeService(ctx).updateProfile(QString::fromLatin1(c.target), edit);
                ADD_FAILURE() << label << ": stored";
            } catch (const HrRuleError& error) {
                // Compares the characters of the message, not the pointers. An exception of
                // another type is not caught here and fails the test.
                EXPECT_STREQ(error.what(), c.refusal) << label;
            }
            // The flag and the time are compared besides the visible fields, to catch a refusal
            // that came after part of the write.
            const auto kept = row(c.target);
            EXPECT_EQ(kept.lastName, stored.lastName) << label;
            EXPECT_EQ(kept.email, stored.email) << label;
            EXPECT_EQ(kept.phone, stored.phone) << label;
            EXPECT_EQ(kept.updatedAt, stored.updatedAt) << label;
            EXPECT_EQ(kept.isPushed, stored.isPushed) << label;
            EXPECT_EQ(syncRequests, 0) << label;
        } else {
            EXPECT_TRUE(EmployeeService(ctx).updateProfile(QString::fromLatin1(c.target), edit)) << label;
            const auto changed = row(c.target);
            // Compared with the whole edit, so the new value must be stored and the untouched
            // fields must keep theirs.
            EXPECT_EQ(changed.lastName, edit.lastName) << label;
            EXPECT_EQ(changed.email, edit.email) << label;
            EXPECT_EQ(changed.phone, edit.phone) << label;
            EXPECT_FALSE(changed.isPushed) << label;
            EXPECT_EQ(syncRequests, 1) << label;
            // Puts the row back for the next case. Maya's own edit stores "HaddadX", and Dina's
            // later one stores the same name; without this the second would change nothing and
            // could not prove a write.
            db->connection().execute("UPDATE employees SET last_name = ?, email = ?, phone = ?, is_pushed = 1, "
                                     "updated_at = ? WHERE id = ?",
                                     {stored.lastName, sql::SqlValue(stored.email), sql::SqlValue(stored.phone),
                                      before, QString::fromLatin1(c.target)});
        }
    }
}

TEST_F(PeopleRecordRightsTest, JobHistoryIsWrittenByTheManagerOrThePeopleRightsOnly)
{
    // Leaves the id unset, so creation has to supply one, which the test below checks.
    const auto job = [](const char* employee) {
        EmployeeJobHistory record;
        record.employeeId = QString::fromLatin1(employee);
        record.jobTitle = QStringLiteral("Teacher");
        record.effectiveDate = sql::DateTime::fromLocal(2026, 1, 1);
        return record;
    };
    struct Case {
        Who who;
        const char* target;
        bool stored;
    };
    // Narrower than the profile rule: Maya may change her own name but may not write her own job
    // history.
    const std::vector<Case> cases{
        {Who::maya, "maya", false}, {Who::omar, "maya", false}, {Who::nobody, "omar", false},
        {Who::dina, "maya", true},  {Who::dina, "omar", false}, {Who::dinaAsMainUser, "omar", true},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(whoName(c.who)) + " on " + c.target;
        // Taken anew for each case, since rows stored by earlier cases stay in the table.
        const qint64 rows = count("employee_job_history");
        if (c.stored) {
            EXPECT_FALSE(EmployeeService(as(c.who)).createEmployeeJobHistory(job(c.target)).isEmpty()) << label;
            EXPECT_EQ(count("employee_job_history"), rows + 1) << label;
        } else {
            EXPECT_THROW((void)EmployeeService(as(c.who)).createEmployeeJobHistory(job(c.target)), HrRuleError) << label;
            EXPECT_EQ(count("employee_job_history"), rows) << label;
        }
    }
    // Maya's stored record handed in as Omar's own is still Maya's.
    auto record = job("maya");
    // Keeps the id the service gave, so the later update points at Maya's stored row.
    record.id = EmployeeService(as(Who::dina)).createEmployeeJobHistory(record);
    record.employeeId = QStringLiteral("omar");
    record.jobTitle = QStringLiteral("Cleaner");
    // Makes Omar his own manager, which gives him a manager's standing over the employee named in
    // the altered record. The refusal must therefore rest on the owner of the stored row, not on
    // the employee the caller wrote in.
    db->connection().execute("INSERT INTO employee_managers (id, employee_id, manager_id, effective_date) "
                             "VALUES ('o', 'omar', 'omar', ?)",
                             {sql::DateTime::fromLocal(2025, 1, 1)});
    EXPECT_THROW((void)EmployeeService(as(Who::omar)).updateEmployeeJobHistory(record), HrRuleError);
    // Read with SQL, so the check does not pass through the service that refused.
    EXPECT_EQ(db->connection().queryValue("SELECT job_title FROM employee_job_history WHERE id = ?", {*record.id})->text(),
              "Teacher");
}

TEST_F(PeopleRecordRightsTest, LeaveReasonsAndPayAreReadByTheirOwnerHerManagerAndThePeopleRights)
{
    struct Case {
        Who who;
        const char* owner;
        bool seen;
    };
    // Managing runs one way: Dina reads Maya's reason and pay, Maya does not read Dina's. Dina
    // without the main user's rights does not see Omar's either.
    const std::vector<Case> cases{
        {Who::maya, "maya", true},  {Who::dina, "maya", true},  {Who::dinaAsMainUser, "omar", true},
        {Who::omar, "maya", false}, {Who::maya, "dina", false}, {Who::dina, "omar", false},
        {Who::nobody, "maya", false},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(whoName(c.who)) + " reads " + c.owner;
        const auto ctx = as(c.who);
        const auto leave = LeaveService(ctx).getEmployeeLeaveRequests(QString::fromLatin1(c.owner));
        // Leave and pay are withheld differently: a leave request keeps its row and loses its
        // reason, while a payslip is missing from the list. The size is asserted because the next
        // check reads the first element.
        ASSERT_EQ(leave.size(), 1u) << label << ": the dates are everyone's";
        EXPECT_EQ(leave[0].reason.has_value(), c.seen) << label;
        EXPECT_EQ(PayslipService(ctx).getEmployeePayslips(QString::fromLatin1(c.owner)).size(), c.seen ? 1u : 0u)
            << label;
        bool listed = false;
        // The list spans several people, so the loop looks for this owner's row instead of
        // counting. The three employees are active, so a missing row means the reader has no right
        // to it.
        for (const auto& p : PayslipService(ctx).getActiveEmployeesPayslips()) listed |= p.employeeId == c.owner;
        EXPECT_EQ(listed, c.seen) << label;
        bool exported = false;
        for (const auto& e : PayrollExportService(ctx).getAllExports()) exported |= e.employeeId == c.owner;
        EXPECT_EQ(exported, c.seen) << label;
    }
}

TEST_F(PeopleRecordRightsTest, TheDirectorsOwnLeaveIsDecidedByThePeopleRightsAndEveryCardKnowsWhoDecides)
{
    // The fixture builds the first name as "F" and the id, and set-up uses the id as last name,
    // hence "Fdina dina".
    EXPECT_EQ(LeaveDecisionRights(as(Who::dina)).decidersOf(QStringLiteral("maya")), QStringList{"Fdina dina"});
    // Empty means that no manager stands above the person; the cases below show who decides then.
    EXPECT_TRUE(LeaveDecisionRights(as(Who::dina)).decidersOf(QStringLiteral("dina")).isEmpty());
    EXPECT_TRUE(LeaveDecisionRights(as(Who::dina)).decidersOf(QStringLiteral("omar")).isEmpty());

    struct Case {
        Who who;
        const char* requester;
        const char* refusal;  // nullptr: decided
    };
    // The two refusals tell apart somebody without standing from somebody asking for herself. For
    // her own leave Dina gets kOwnRequest as a plain user and no refusal as the main user.
    const std::vector<Case> cases{
        {Who::maya, "dina", LeaveDecisionRights::kNoRight},
        {Who::omar, "dina", LeaveDecisionRights::kNoRight},
        {Who::dina, "dina", LeaveDecisionRights::kOwnRequest},  // the rights are not hers on this sign-in
        {Who::maya, "maya", LeaveDecisionRights::kOwnRequest},
        {Who::dinaAsMainUser, "dina", nullptr},                  // nobody above her: hers to decide
        {Who::dinaAsMainUser, "omar", nullptr},                  // no manager: the rights decide
    };
    for (const auto& c : cases) {
        const std::string label = std::string(whoName(c.who)) + " decides " + c.requester;
        // An empty result means the user may decide; otherwise it holds the message.
        const auto refusal = LeaveDecisionRights(as(c.who)).decisionRefusal(QString::fromLatin1(c.requester));
        if (c.refusal) {
            ASSERT_TRUE(refusal) << label;
            EXPECT_EQ(*refusal, QString::fromLatin1(c.refusal)) << label;
        } else {
            EXPECT_FALSE(refusal) << label;
            // Carries the decision out as well, so the answer of the rights and the behaviour of
            // the leave service are held to the same rule.
            EXPECT_TRUE(LeaveService(as(c.who)).approveLeaveRequest(QString::fromLatin1(c.requester))) << label;
            EXPECT_EQ(db->leaveRequests().selectOne(QStringLiteral("WHERE id = ?"), {QString::fromLatin1(c.requester)})
                          ->status,
                      "approved")
                << label;
        }
    }
    // With a manager above her, the main user's own leave is her manager's again.
    db->connection().execute("INSERT INTO employee_managers (id, employee_id, manager_id, effective_date) "
                             "VALUES ('up', 'dina', 'omar', ?)",
                             {sql::DateTime::fromLocal(2025, 1, 1)});
    // The loop above let the same sign-in decide this leave. The new link to Omar alone turns the
    // answer into a refusal.
    EXPECT_EQ(LeaveDecisionRights(as(Who::dinaAsMainUser)).decisionRefusal(QStringLiteral("dina")),
              QString::fromLatin1(LeaveDecisionRights::kOwnRequest));
    // Omar is not the main user, so his right comes from the manager link just stored.
    EXPECT_TRUE(LeaveDecisionRights(as(Who::omar)).mayDecideFor(QStringLiteral("dina")));
}

}  // namespace
