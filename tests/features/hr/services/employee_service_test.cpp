// The employee service on a real business file: the lists and their orders,
// the manager and job-title rules against a fixed clock, an employee made
// from a contact as one write, and job-history records.
#include "app/features/hr/services/employee_service.h"
#include "tests/features/hr/services/hr_service_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Drives the employee service against the fixture's database and checks both what it answers and
// which rows it leaves behind. The helpers plant manager links and job records for one employee
// with the fixed id "emp", while the hiring tests write through the service and then read the
// tables directly. Table-driven tests empty their table before each case, because the cases reuse
// the same ids. The fixture's clock value and its sync counter are shared state: expected update
// times compare with the first, and the second shows whether a write asked for a sync.
QStringList idsOf(const std::vector<Employee>& employees)
{
    QStringList ids;
    for (const auto& e : employees) ids << e.id;
    return ids;
}

sql::DateTime day(int year, int month, int dayOfMonth) { return sql::DateTime::fromLocal(year, month, dayOfMonth); }

// The helpers are public because the case lambdas call them through an EmployeeServiceTest
// reference. A TEST_F body belongs to a class derived from this one, and protected members could
// not be reached from there through the base type.
class EmployeeServiceTest : public test::HrServiceFixture {
public:
    // Builds a new service on each call, so a value read back after a write cannot come from state
    // held in the service object that wrote it.
    [[nodiscard]] EmployeeService service() { return EmployeeService(context()); }

    // An absent end date makes an open link, and the deleted flag stamps the row with the
    // fixture's clock instead of removing it. The employee "emp" should be added before the links
    // are.
    void addLink(const QString& id, const QString& managerId, bool primary, sql::DateTime effective,
                 std::optional<sql::DateTime> end = std::nullopt, bool deleted = false)
    {
        auto link = db::EmployeeManagersCompanion::insert(id, QStringLiteral("emp"), managerId, effective);
        link.isPrimary = primary;
        link.endDate = end;
        if (deleted) link.deletedAt = std::optional<sql::DateTime>(now);
        db->employeeManagers().insert(link);
    }

    // The id comes from the title, so two records in one case need different titles to get
    // different ids.
    void addJob(const QString& title, sql::DateTime effective, std::optional<sql::DateTime> end)
    {
        EmployeeJobHistory record;
        record.id = QStringLiteral("job-") + title;
        record.employeeId = QStringLiteral("emp");
        record.jobTitle = title;
        record.effectiveDate = effective;
        record.endDate = end;
        record.createdAt = now;
        record.updatedAt = now;
        db->employeeJobHistory().insert(record.toCompanion());
    }

    // Returns equal input on every call with the same manager, which lets a test compare a stored
    // value with a fresh hire(). The start time has seconds so that the event payload shows the
    // time is kept.
    [[nodiscard]] EmployeeFromContact hire(std::optional<QString> managerId = std::nullopt)
    {
        EmployeeFromContact input;
        input.contactId = QStringLiteral("contact-7");
        input.firstName = QStringLiteral("Rana");
        input.lastName = QStringLiteral("Haddad");
        input.departmentId = QStringLiteral("dept-1");
        input.jobTitle = QStringLiteral("Cashier");
        input.employmentType = QStringLiteral("full_time");
        input.salary = 1200.5;
        input.startDate = sql::DateTime::fromLocal(2026, 7, 1, 9, 30, 5);
        input.managerId = std::move(managerId);
        return input;
    }
};

TEST_F(EmployeeServiceTest, ListsLeaveOutDeletedAndNotExactlyActive)
{
    addEmployee("e1", "Zayed");
    addEmployee("e2", "Abbas", "Active");
    addEmployee("e3", "Mansour", "on_leave");
    addEmployee("e4", "Bakr", "active", std::nullopt, true);
    addEmployee("e5", "Khoury");

    // The order follows the last names: Abbas, Khoury, Mansour, Zayed. Bakr is soft-deleted and
    // drops out, but the employee on leave stays in this list.
    EXPECT_EQ(idsOf(service().getAllEmployees()), (QStringList{"e2", "e5", "e3", "e1"}));
    // The status match is case-sensitive, so e2 with "Active" is left out here although the full
    // list has it.
    EXPECT_EQ(idsOf(service().getActiveEmployees()), (QStringList{"e5", "e1"}));
    EXPECT_EQ(idsOf(service().getRecentEmployees()), (QStringList{"e5", "e1"}));
    // Lookup by id still finds a soft-deleted employee, unlike the lists, so a caller has to look
    // at deletedAt itself. Only an unknown id gives an empty result.
    const auto deleted = service().getEmployeeById("e4");
    ASSERT_TRUE(deleted);
    EXPECT_TRUE(deleted->deletedAt);
    EXPECT_FALSE(service().getEmployeeById("missing"));
}

TEST_F(EmployeeServiceTest, RecentAreTheNewestHiresWhateverTheirIds)
{
    // Ids run against hire order, so an order by id would pick the oldest.
    for (int i = 0; i < 8; ++i)
        addEmployee(QStringLiteral("e%1").arg(9 - i), QStringLiteral("L%1").arg(i), "active", day(2026, 1, 1 + i));
    // Being active without a hire date does not put this row ahead of dated ones. The next row has
    // the latest date of all, but its status keeps it out.
    addEmployee("z-no-date", "Later", "active");
    addEmployee("z-gone", "Gone", "terminated", day(2026, 5, 1));

    // The list stops at five. The loop gives e9 the hire date 1 January and e2 8 January, so the
    // newest five run from e2 (8 January) down to e6 (4 January).
    EXPECT_EQ(idsOf(service().getRecentEmployees()), (QStringList{"e2", "e3", "e4", "e5", "e6"}));
}

TEST_F(EmployeeServiceTest, ManagerIsTheLatestCurrentPrimaryLink)
{
    addEmployee("emp", "Self");
    addEmployee("m-old", "Older");
    addEmployee("m-new", "Newer");
    addEmployee("m-other", "Other");
    addEmployee("m-gone", "Gone", "terminated", std::nullopt, true);
    struct Case {
        const char* name;
        std::function<void(EmployeeServiceTest&)> links;
        std::optional<QString> manager;
    };
    const sql::DateTime lastYear = day(2025, 6, 1);
    // A link counts when it is primary, not deleted, and either open or not yet past its end. The
    // end is inclusive: a link ending exactly at the clock's value still names the manager.
    const std::vector<Case> cases = {
        {"none", [](auto&) {}, std::nullopt},
        {"not primary", [&](auto& t) { t.addLink("l1", "m-old", false, lastYear); }, std::nullopt},
        {"soft-deleted", [&](auto& t) { t.addLink("l1", "m-old", true, lastYear, std::nullopt, true); },
         std::nullopt},
        {"ended last month", [&](auto& t) { t.addLink("l1", "m-old", true, lastYear, day(2026, 5, 15)); },
         std::nullopt},
        {"ends later", [&](auto& t) { t.addLink("l1", "m-old", true, lastYear, day(2026, 7, 1)); },
         QString("m-old")},
        {"ends this very second", [&](auto& t) { t.addLink("l1", "m-old", true, lastYear, t.now); },
         QString("m-old")},
        {"later effective wins",
         [&](auto& t) {
             // The winner is neither the last row inserted nor the latest date overall: l2 is
             // added after l1 but took effect earlier, and l3 is the latest but not primary.
             t.addLink("l1", "m-new", true, day(2026, 3, 1));
             t.addLink("l2", "m-old", true, lastYear);
             t.addLink("l3", "m-other", false, day(2026, 6, 1));
         },
         QString("m-new")},
        {"deleted manager still answered", [&](auto& t) { t.addLink("l1", "m-gone", true, lastYear); },
         QString("m-gone")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Most cases insert a link called l1, so rows left from the previous case would clash or
        // change the answer.
        db->connection().execute("DELETE FROM employee_managers");
        c.links(*this);
        const auto manager = service().getEmployeeManager("emp");
        // Reduces the employee to an optional id, so that finding no manager and finding the wrong
        // one are both caught by one comparison.
        EXPECT_EQ(manager ? std::optional<QString>(manager->id) : std::nullopt, c.manager);
    }
}

TEST_F(EmployeeServiceTest, CurrentJobTitleIsTheNewestOpenRecord)
{
    addEmployee("emp", "Self");
    struct Case {
        const char* name;
        std::function<void(EmployeeServiceTest&)> records;
        std::optional<QString> title;
    };
    // An open or not yet ended record is preferred, even over a newer one that has ended. When all
    // have ended, the newest still supplies the title, so the answer is empty only without any
    // history.
    const std::vector<Case> cases = {
        {"no history", [](auto&) {}, std::nullopt},
        {"newest ended, older open",
         [](auto& t) {
             t.addJob("Lead", day(2026, 3, 1), day(2026, 5, 15));
             t.addJob("Clerk", day(2024, 1, 1), std::nullopt);
         },
         QString("Clerk")},
        {"newest ends later",
         [](auto& t) {
             t.addJob("Lead", day(2026, 3, 1), day(2026, 9, 1));
             t.addJob("Clerk", day(2024, 1, 1), std::nullopt);
         },
         QString("Lead")},
        {"every record ended",
         [](auto& t) {
             // Both records are over, and Lead wins because it took effect in 2025 against 2024
             // for Clerk.
             t.addJob("Clerk", day(2024, 1, 1), day(2025, 1, 1));
             t.addJob("Lead", day(2025, 1, 1), day(2026, 1, 1));
         },
         QString("Lead")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->connection().execute("DELETE FROM employee_job_history");
        c.records(*this);
        EXPECT_EQ(service().getCurrentJobTitle("emp"), c.title);
    }
}

TEST_F(EmployeeServiceTest, HiringFromAContactStoresEmployeeLinkAndEventTogether)
{
    addEmployee("boss", "Boss");
    const Employee made = service().createEmployeeFromContact(hire(QString("boss")));

    const auto stored = service().getEmployeeById(made.id);
    ASSERT_TRUE(stored);
    // The pattern is a lowercase version 4 UUID: the third group starts with 4 and the fourth with
    // 8, 9, a or b.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(made.id)
                    .hasMatch());
    EXPECT_EQ(stored->contactId, QString("contact-7"));
    EXPECT_EQ(stored->employmentStatus, "active");
    EXPECT_EQ(stored->hireDate, hire().startDate);
    EXPECT_EQ(stored->baseSalary, 1200.5);
    EXPECT_EQ(stored->departmentId, QString("dept-1"));
    EXPECT_FALSE(stored->rehireEligible);
    EXPECT_FALSE(stored->isPushed);
    EXPECT_EQ(stored->updatedAt, now);
    // The returned employee does not carry the update time that the stored row has, so code that
    // needs it must read the row again.
    EXPECT_FALSE(made.hasUpdatedAt);

    const auto links = db->employeeManagers().select();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].employeeId, made.id);
    EXPECT_EQ(links[0].managerId, "boss");
    EXPECT_EQ(links[0].relationshipType, "line_manager");
    EXPECT_TRUE(links[0].isPrimary);
    // The link row gets an id of its own, 36 characters long like the employee's, rather than
    // borrowing the employee's id.
    EXPECT_NE(links[0].id, made.id);
    EXPECT_EQ(links[0].id.size(), 36);
    EXPECT_EQ(service().getEmployeeManager(made.id)->id, "boss");

    const auto events = db->hrEvents().select();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventType, "hired");
    EXPECT_EQ(events[0].employeeId, made.id);
    // The payload is compared as text, so key order, spacing and the milliseconds in the date are
    // all part of what is checked.
    EXPECT_EQ(events[0].payload,
              QString(R"({"jobTitle":"Cashier","departmentId":"dept-1","startDate":"2026-07-01T09:30:05.000"})"));
    EXPECT_FALSE(events[0].isPushed);
    // The typed title is kept as the employee's current job.
    EXPECT_EQ(count("employee_job_history"), 1);
    EXPECT_EQ(service().getCurrentJobTitle(made.id).value_or(""), "Cashier");
    // The employee, link, event and job record together ask for a single sync, not one per row.
    EXPECT_EQ(syncRequests, 1);
}

TEST_F(EmployeeServiceTest, HiringWithoutManagerOrDepartment)
{
    auto input = hire();
    input.departmentId.reset();
    input.salary.reset();
    const Employee made = service().createEmployeeFromContact(input);
    EXPECT_EQ(count("employee_managers"), 0);
    EXPECT_FALSE(service().getEmployeeById(made.id)->baseSalary);
    // A missing department stays in the payload as a JSON null; the key is not dropped.
    EXPECT_EQ(db->hrEvents().select()[0].payload,
              QString(R"({"jobTitle":"Cashier","departmentId":null,"startDate":"2026-07-01T09:30:05.000"})"));
    EXPECT_GE(syncRequests, 1);
}

TEST_F(EmployeeServiceTest, AFailedStepOfAHiringLeavesNothing)
{
    addEmployee("boss", "Boss");
    // Fails the hiring at a different insert in each round. RAISE(ABORT) undoes only the statement
    // that fired it, so rows written by earlier steps vanish only if the service wraps the hiring
    // in a transaction.
    for (const char* table : {"hr_events", "employee_managers", "employees"}) {
        SCOPED_TRACE(table);
        const std::string trigger = std::string("refuse_") + table;
        db->connection().execute("CREATE TRIGGER " + trigger + " BEFORE INSERT ON " + table +
                                 " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        EXPECT_THROW((void)service().createEmployeeFromContact(hire(QString("boss"))), std::exception);
        // The one remaining employee is the boss, added before any trigger existed.
        EXPECT_EQ(count("employees"), 1);
        EXPECT_EQ(count("employee_managers"), 0);
        EXPECT_EQ(count("hr_events"), 0);
        EXPECT_EQ(syncRequests, 0);
        // Without this drop, later rounds and the final retry would still be refused by the
        // earlier trigger.
        db->connection().execute("DROP TRIGGER " + trigger);
    }
    // Nothing half-made is in the way of the retry.
    (void)service().createEmployeeFromContact(hire(QString("boss")));
    EXPECT_EQ(count("employees"), 2);
    EXPECT_EQ(count("hr_events"), 1);
}

TEST_F(EmployeeServiceTest, JobHistoryCreateAndUpdate)
{
    addEmployee("emp", "Self");
    EmployeeJobHistory record;
    // With an empty id the service makes one and returns it. The local record keeps its empty id,
    // which the last update below depends on.
    record.id = QString();
    record.employeeId = "emp";
    record.jobTitle = "Clerk";
    record.effectiveDate = day(2025, 1, 1);
    record.createdAt = day(2025, 1, 2);
    record.updatedAt = day(2025, 1, 2);
    const QString id = service().createEmployeeJobHistory(record);
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(syncRequests, 1);
    ASSERT_EQ(service().getEmployeeJobHistory("emp").size(), 1u);
    EXPECT_EQ(service().getEmployeeJobHistory("emp")[0].id, id);

    // A sync run gives the row its remote id after the page read it.
    pulled("UPDATE employee_job_history SET remote_id = 41, is_pushed = 1");
    // The edit starts from the record as it was before the sync, so it knows nothing of remote id
    // 41. The update has to keep the stored value instead of overwriting it with the edit's empty
    // one.
    auto edited = record.copyWith(id);
    edited.jobTitle = "Senior clerk";
    edited.endDate = day(2026, 1, 1);
    EXPECT_TRUE(service().updateEmployeeJobHistory(edited));
    EXPECT_EQ(syncRequests, 2);
    const auto after = service().getEmployeeJobHistory("emp")[0];
    EXPECT_EQ(after.jobTitle, "Senior clerk");
    EXPECT_EQ(after.endDate, day(2026, 1, 1));
    EXPECT_EQ(after.remoteId, 41);
    EXPECT_EQ(after.createdAt, day(2025, 1, 2));
    // The update time comes from the clock, not from the edit, which still says 2 January 2025.
    // The pushed flag set by the sync is cleared again.
    EXPECT_EQ(after.updatedAt, now);
    EXPECT_FALSE(after.isPushed);

    // An id that matches no row is reported as false and asks for no sync, while a missing id
    // below is a rule error that throws.
    EXPECT_FALSE(service().updateEmployeeJobHistory(record.copyWith("not-stored")));
    EXPECT_EQ(syncRequests, 2);
    try {
        (void)service().updateEmployeeJobHistory(record);
        // ADD_FAILURE records the failure without leaving the test, so the sync count after the
        // block is still checked.
        ADD_FAILURE() << "an update without an id was accepted";
    } catch (const HrRuleError& error) {
        EXPECT_STREQ(error.what(), "Job history ID is required");
    }
    EXPECT_EQ(syncRequests, 2);
}

}  // namespace
