// Hiring a contact: who is offered, the search over them, the name split,
// the salary with its currency, a refused form storing nothing, and the
// start date as the hired event keeps it.
#include "app/features/hr/services/employee_hiring_service.h"
#include "app/features/hr/services/signed_in_employee.h"
#include "tests/features/hr/employees/employees_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Checks the way from a contact to an employee and the later edit of that employee's profile.
// getHireableContacts gives the list, search returns positions in that same list, and namesOf
// turns the positions into names, so both must be given the same vector. form() fills in a form
// that hire accepts, and the refusal cases each spoil one part of it. A hire is then judged by the
// employees row, the hr_events row and the contacts still on offer. The profile tests build on the
// same fixture and add a signed-in e-mail address.
QStringList namesOf(const std::vector<db::Contact>& contacts, const std::vector<int>& at)
{
    QStringList out;
    for (int i : at) out << contacts[i].name;
    return out;
}

class EmployeeHiringTest : public test::EmployeesFixture {
public:
    [[nodiscard]] EmployeeHiringService service() { return EmployeeHiringService(context()); }
    // The contact has to be in the database before this is called, since the result of the lookup
    // is dereferenced at once. The currency is filled in even when no salary is given.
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
    // Runs before e2 is added, so only e1 becomes terminated. Its contact c1 stays taken all the
    // same: what frees a contact is the deletion of the employee, as with e2 and c3.
    db->connection().execute("UPDATE employees SET employment_status = 'terminated'");
    addStaff("e2", "B", QStringLiteral("c3"), std::nullopt, true);
    const auto offered = service().getHireableContacts();
    // An empty search keeps the whole list.
    EXPECT_EQ(namesOf(offered, EmployeeHiringService::search(offered, {})), (QStringList{"Amal", "Celine"}));
}

TEST_F(EmployeeHiringTest, SearchesNamePhoneAndMail)
{
    addContact("c1", "Ali Karam");
    addContact("c2", "Rima", false, false, QStringLiteral("+961 555 123"));
    addContact("c3", "Zoe", false, false, std::nullopt, QStringLiteral("ALI@example.com"));
    addContact("c4", "Sami Ali");
    const auto offered = service().getHireableContacts();
    // Case does not matter, and a match in the name or the mail address is enough. The order is
    // not that of insertion: Sami Ali was added after Zoe and comes before her.
    EXPECT_EQ(namesOf(offered, EmployeeHiringService::search(offered, "ali")),
              (QStringList{"Ali Karam", "Sami Ali", "Zoe"}));
    EXPECT_EQ(namesOf(offered, EmployeeHiringService::search(offered, "555")), QStringList{"Rima"});
    // The trailing space is part of the search. Only "Ali Karam" has a space after "ali"; "Sami
    // Ali" ends there and the mail address goes on with "@".
    EXPECT_EQ(namesOf(offered, EmployeeHiringService::search(offered, "ali ")), QStringList{"Ali Karam"});
}

// The split is at the first space only and nothing is trimmed: with two spaces in "Ana  Lopez" the
// second one stays at the front of the last name. A name without a space leaves the last name
// empty.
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
    // 1500.5 has an exact binary form, so comparing for equality holds here.
    EXPECT_EQ(row->baseSalary, 1500.5);
    EXPECT_EQ(row->currency, QStringLiteral("LBP"));
    EXPECT_EQ(row->contactId, QStringLiteral("c1"));
    const auto payload = db->connection().queryValue("SELECT payload FROM hr_events")->text();
    // The event keeps the start as local midnight with milliseconds and no zone mark.
    EXPECT_EQ(QJsonDocument::fromJson(payload.toUtf8()).object().value("startDate").toString(),
              "2024-03-05T00:00:00.000");
    // The only contact now belongs to a live employee, so nobody is left to offer.
    EXPECT_TRUE(service().getHireableContacts().empty());
}

// A salary typed on an Arabic keyboard is the same figure ("Salary is not a
// number" refused it).
TEST_F(EmployeeHiringTest, ASalaryInArabicIndicDigitsIsTheSameFigure)
{
    addContact("c1", "Ana");
    // The text also uses the Arabic decimal separator, not a point, before its last digit.
    const Employee e = service().hire(form("c1", QString::fromUtf8("١٥٠٠٫٥")));
    EXPECT_EQ(db->employees().selectOne(QStringLiteral("WHERE id = ?"), {e.id})->baseSalary, 1500.5);
}

TEST_F(EmployeeHiringTest, NoSalaryStoresNoCurrency)
{
    addContact("c1", "Ana");
    // This form still names LBP; the currency is dropped because there is no figure for it to
    // belong to.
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
    // "12,5x" begins like a number, but the letter at its end spoils the whole text. "-1500" does
    // read as a number and meets a rule of its own.
    const std::vector<std::pair<HireForm, QString>> cases{{form("c1", "abc"), "Salary is not a number"},
                                                          {form("c1", "12,5x"), "Salary is not a number"},
                                                          {form("c1", "-1500"), "Salary cannot be negative"},
                                                          {noTitle, "Job title is required"},
                                                          {noDepartment, "Please select a department"}};
    for (const auto& [f, message] : cases) {
        SCOPED_TRACE(message.toStdString());
        try {
            (void)service().hire(f);
            // Reached only if hire returns. The failure is recorded without leaving the loop, so
            // the remaining forms are still tried.
            ADD_FAILURE() << "hired";
        } catch (const HrRuleError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), message);
        }
    }
    // Counted after all five refusals: neither an employee nor a hired event may remain from any
    // of them.
    EXPECT_EQ(count("employees"), 0);
    EXPECT_EQ(count("hr_events"), 0);
}

}  // namespace

namespace {

// The hire keeps how the person is reached; "Edit Profile" then changes the
// employee, and its e-mail is the sign-in it is linked to.
class EmployeeProfileTest : public EmployeeHiringTest {
public:
    // Works on a copy of the fixture's context, with only the source of the signed-in address
    // replaced. The lambda holds its own copy of the address because it is called after this
    // function has returned.
    [[nodiscard]] HrServiceContext signedIn(const QString& email)
    {
        HrServiceContext c = context();
        c.signedInEmail = [email] { return std::optional<QString>(email); };
        return c;
    }
};

TEST_F(EmployeeProfileTest, AHireCopiesTheContactsMailAndPhone)
{
    addUnit("u1", "Kitchen");
    addContact("c1", "Hala Nasser", false, false, QStringLiteral(" +961 70 111 222 "), QStringLiteral("hala@example.com"));
    addContact("c2", "Sami", false, false, QStringLiteral("  "), std::nullopt);
    const Employee hala = service().hire(form("c1"));
    EXPECT_EQ(hala.email, QStringLiteral("hala@example.com"));
    EXPECT_EQ(hala.phone, QStringLiteral("+961 70 111 222"));
    // Read back as well, so that the returned employee and the stored row are shown to agree on
    // the trimmed phone.
    const auto stored = EmployeeService(context()).getEmployeeById(hala.id);
    EXPECT_EQ(stored->email, QStringLiteral("hala@example.com"));
    EXPECT_EQ(stored->phone, QStringLiteral("+961 70 111 222"));
    const Employee sami = service().hire(form("c2"));
    EXPECT_FALSE(EmployeeService(context()).getEmployeeById(sami.id)->phone) << "a blank phone stays empty";
}

TEST_F(EmployeeProfileTest, TheProfileEditSetsTheSignInLinkOnce)
{
    addStaff("e1", "Nasser", std::nullopt);
    addStaff("e2", "Haddad", std::nullopt);
    const auto ctx = signedIn(QStringLiteral("demo@orvo.local"));
    EXPECT_FALSE(SignedInEmployee(ctx).employeeId());
    // Set to zero here so that the count below belongs to this one edit.
    syncRequests = 0;
    ASSERT_TRUE(EmployeeService(ctx).updateProfile(
        "e1", {QStringLiteral(" Hala "), QStringLiteral("Nasser"), QStringLiteral("Demo@Orvo.local "), QStringLiteral(" ")}));
    EXPECT_EQ(syncRequests, 1);
    const auto e1 = *EmployeeService(ctx).getEmployeeById("e1");
    EXPECT_EQ(e1.firstName, "Hala");
    EXPECT_EQ(e1.email, QStringLiteral("Demo@Orvo.local"));
    EXPECT_FALSE(e1.phone);
    EXPECT_FALSE(e1.isPushed);
    EXPECT_EQ(SignedInEmployee(ctx).employeeId(), QStringLiteral("e1")) << "the sign-in now acts as Hala";
    EXPECT_EQ(SignedInEmployee(ctx).signInNameOf(e1.email), QStringLiteral("Demo"));
    // An address other than the signed-in one has no sign-in name.
    EXPECT_FALSE(SignedInEmployee(ctx).signInNameOf(QStringLiteral("hala@example.com")));

    const std::pair<EmployeeProfileEdit, const char*> refused[] = {
        {{"Sami", "Haddad", QStringLiteral("demo@orvo.local"), std::nullopt}, "This sign-in is already linked to Hala Nasser"},
        {{"  ", "Haddad", std::nullopt, std::nullopt}, "First name is required"},
    };
    // Both edits aim at e2 while e1 holds the sign-in. The first message names the holder by the
    // stored, trimmed name; the second shows that a first name of spaces counts as missing.
    for (const auto& [edit, message] : refused) {
        try {
            (void)EmployeeService(ctx).updateProfile("e2", edit);
            ADD_FAILURE() << "stored: " << message;
        } catch (const HrRuleError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
    EXPECT_EQ(SignedInEmployee(ctx).employeeId(), QStringLiteral("e1"));
    // An ordinary address may be shared (a family's); only a sign-in is one person's.
    EXPECT_TRUE(EmployeeService(ctx).updateProfile("e2", {"Sami", "Haddad", QStringLiteral("hala@example.com"), {}}));
    // e1 takes the address e2 was just given, which is allowed, and by giving up the sign-in
    // address also gives up the link.
    EXPECT_TRUE(EmployeeService(ctx).updateProfile("e1", {"Hala", "Nasser", QStringLiteral("hala@example.com"), {}}));
    EXPECT_FALSE(SignedInEmployee(ctx).employeeId()) << "unlinked again";
    // An unknown id is answered with false, not with an exception as a broken rule is.
    EXPECT_FALSE(EmployeeService(ctx).updateProfile("nobody", {"X", "Y", {}, {}}));
}

}  // namespace
