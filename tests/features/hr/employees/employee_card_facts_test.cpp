// Roles and department names of employee rows, read for the whole list at
// once: the contact's flags, live students naming it, units that exist.
#include "app/features/hr/services/employee_card_facts.h"
#include "app/features/hr/services/employee_service.h"
#include "tests/features/hr/employees/employees_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Checks the role list and department name worked out for each employee. Tests fill the tables
// first; facts() then reads all employees and passes that list to one load call, whose result is
// looked up by employee id. The last test makes the two calls itself, because it has to change the
// database between them.
class EmployeeCardFactsTest : public test::EmployeesFixture {
public:
    [[nodiscard]] QHash<QString, EmployeeCardFacts> facts()
    {
        return EmployeeCardFactsService(context()).load(EmployeeService(context()).getAllEmployees());
    }
};

// Roles come in a fixed order with Employee last. Two students on one contact give a single
// Student, and a deleted student gives none, yet a deleted contact still lends its Customer flag.
TEST_F(EmployeeCardFactsTest, RolesFollowTheContact)
{
    addContact("both", "Both", true, true);
    addStudent("both");
    addContact("twice", "Twice");
    addStudent("twice");
    addStudent("twice");
    addContact("gone-student", "Gone", false, true);
    addStudent("gone-student", true);
    addContact("deleted", "Deleted", true, false, std::nullopt, std::nullopt, true);
    addStaff("e1", "A", std::nullopt);
    addStaff("e2", "B", QStringLiteral("both"));
    addStaff("e3", "C", QStringLiteral("twice"));
    addStaff("e4", "D", QStringLiteral("gone-student"));
    addStaff("e5", "E", QStringLiteral("missing"));
    addStaff("e6", "F", QStringLiteral("deleted"));
    const auto f = facts();
    EXPECT_EQ(f["e1"].roles, QStringList{"Employee"});
    EXPECT_EQ(f["e2"].roles, (QStringList{"Customer", "Vendor", "Student", "Employee"}));
    EXPECT_EQ(f["e3"].roles, (QStringList{"Student", "Employee"}));
    EXPECT_EQ(f["e4"].roles, (QStringList{"Vendor", "Employee"}));
    EXPECT_EQ(f["e5"].roles, QStringList{"Employee"});
    EXPECT_EQ(f["e6"].roles, (QStringList{"Customer", "Employee"}));
}

// An employee without a department id and one whose id matches no unit get different texts.
TEST_F(EmployeeCardFactsTest, DepartmentNames)
{
    addUnit("u1", "Kitchen");
    addStaff("e1", "A", std::nullopt);
    addStaff("e2", "B", std::nullopt, QStringLiteral("u1"));
    addStaff("e3", "C", std::nullopt, QStringLiteral("nowhere"));
    const auto f = facts();
    EXPECT_EQ(f["e1"].departmentName, "No Department");
    EXPECT_EQ(f["e2"].departmentName, "Kitchen");
    EXPECT_EQ(f["e3"].departmentName, "Unknown Department");
}

TEST_F(EmployeeCardFactsTest, AFailedReadFallsBack)
{
    addContact("c", "C", true);
    addStaff("e1", "A", QStringLiteral("c"), QStringLiteral("u1"));
    // The list is read while the tables still stand, so only the reads inside load meet the
    // missing ones.
    const auto employees = EmployeeService(context()).getAllEmployees();
    db->connection().execute("DROP TABLE students");
    db->connection().execute("DROP TABLE organizational_units");
    const auto f = EmployeeCardFactsService(context()).load(employees);
    // The contact is a customer, but without the students table the roles fall back to Employee
    // alone, not to a partial list.
    EXPECT_EQ(f["e1"].roles, QStringList{"Employee"});
    EXPECT_EQ(f["e1"].departmentName, "Department");
}

}  // namespace
