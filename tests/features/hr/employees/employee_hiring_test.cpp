// Hiring a contact: who is offered, the search over them, the name split,
// the salary with its currency, a refused form storing nothing, and the
// start date as the hired event keeps it.
#include "app/features/hr/services/employee_hiring_service.h"
#include "tests/features/hr/employees/employees_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

QStringList namesOf(const std::vector<db::Contact>& contacts, const std::vector<int>& at)
{
    QStringList out;
    for (int i : at) out << contacts[i].name;
    return out;
}

class EmployeeHiringTest : public test::EmployeesFixture {
public:
    [[nodiscard]] EmployeeHiringService service() { return EmployeeHiringService(context()); }
    [[nodiscard]] HireForm form(const QString& contactId, const QString& salary = {})
    {
        HireForm f;
        f.contact = *db->contacts().selectOne(QStringLiteral("WHERE id = ?"), {contactId});
        f.jobTitle = QStringLiteral("full time cook");
        f.departmentId = QStringLiteral("u1");
        f.employmentType = QStringLiteral("full_time");
        f.startDate = sql::DateTime::fromLocal(2024, 3, 5);
        f.salaryText = salary;
        f.currency = QStringLiteral("LBP");
        return f;
    }
};

TEST_F(EmployeeHiringTest, OffersLiveContactsNoLiveEmployeeHas)
{
    addContact("c1", "Badr");
    addContact("c2", "Amal");
    addContact("c3", "Celine");
    addContact("c4", "Dina", false, false, std::nullopt, std::nullopt, true);
    addStaff("e1", "A", QStringLiteral("c1"));
    db->connection().execute("UPDATE employees SET employment_status = 'terminated'");
    addStaff("e2", "B", QStringLiteral("c3"), std::nullopt, true);
    const auto offered = service().getHireableContacts();
    EXPECT_EQ(namesOf(offered, EmployeeHiringService::search(offered, {})), (QStringList{"Amal", "Celine"}));
}

TEST_F(EmployeeHiringTest, SearchesNamePhoneAndMail)
{
    addContact("c1", "Ali Karam");
    addContact("c2", "Rima", false, false, QStringLiteral("+961 555 123"));
    addContact("c3", "Zoe", false, false, std::nullopt, QStringLiteral("ALI@example.com"));
    addContact("c4", "Sami Ali");
    const auto offered = service().getHireableContacts();
    EXPECT_EQ(namesOf(offered, EmployeeHiringService::search(offered, "ali")),
              (QStringList{"Ali Karam", "Sami Ali", "Zoe"}));
    EXPECT_EQ(namesOf(offered, EmployeeHiringService::search(offered, "555")), QStringList{"Rima"});
    EXPECT_EQ(namesOf(offered, EmployeeHiringService::search(offered, "ali ")), QStringList{"Ali Karam"});
}

TEST_F(EmployeeHiringTest, SplitsNamesAtSingleSpaces)
{
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {"Ana Maria Lopez", "Ana", "Maria Lopez"}, {"Cher", "Cher", ""}, {"", "", ""}, {"Ana  Lopez", "Ana", " Lopez"}};
    for (const auto& [name, first, last] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(EmployeeHiringService::splitName(name), std::make_pair(first, last));
    }
}

TEST_F(EmployeeHiringTest, StoresTheSalaryInTheCurrencyItWasTypedIn)
{
    addContact("c1", "Ana Maria Lopez");
    const Employee e = service().hire(form("c1", "1500.5"));
    const auto row = db->employees().selectOne(QStringLiteral("WHERE id = ?"), {e.id});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->firstName, "Ana");
    EXPECT_EQ(row->lastName, "Maria Lopez");
    EXPECT_EQ(row->baseSalary, 1500.5);
    EXPECT_EQ(row->currency, QStringLiteral("LBP"));
    EXPECT_EQ(row->contactId, QStringLiteral("c1"));
    const auto payload = db->connection().queryValue("SELECT payload FROM hr_events")->text();
    EXPECT_EQ(QJsonDocument::fromJson(payload.toUtf8()).object().value("startDate").toString(),
              "2024-03-05T00:00:00.000");
    EXPECT_TRUE(service().getHireableContacts().empty());
}

TEST_F(EmployeeHiringTest, NoSalaryStoresNoCurrency)
{
    addContact("c1", "Ana");
    const Employee e = service().hire(form("c1"));
    const auto row = db->employees().selectOne(QStringLiteral("WHERE id = ?"), {e.id});
    EXPECT_FALSE(row->baseSalary.has_value());
    EXPECT_FALSE(row->currency.has_value());
}

TEST_F(EmployeeHiringTest, ARefusedFormStoresNothing)
{
    addContact("c1", "Ana");
    auto noTitle = form("c1");
    noTitle.jobTitle.clear();
    auto noDepartment = form("c1");
    noDepartment.departmentId.reset();
    const std::vector<std::pair<HireForm, QString>> cases{{form("c1", "abc"), "Salary is not a number"},
                                                          {form("c1", "12,5x"), "Salary is not a number"},
                                                          {noTitle, "Job title is required"},
                                                          {noDepartment, "Please select a department"}};
    for (const auto& [f, message] : cases) {
        SCOPED_TRACE(message.toStdString());
        try {
            (void)service().hire(f);
            ADD_FAILURE() << "hired";
        } catch (const HrRuleError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), message);
        }
    }
    EXPECT_EQ(count("employees"), 0);
    EXPECT_EQ(count("hr_events"), 0);
}

}  // namespace
