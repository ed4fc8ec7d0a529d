// The product's people context knows who signed in: a decision made through
// it names the employee whose e-mail is the user's sign-in address, and a
// context made for one user never answers for the next.
#include "app/core/env_config.h"
#include "app/data/app_database.h"
#include "app/data/tables/people_core_tables.h"
#include "app/features/hr/services/leave_service.h"
#include "app/features/hr/services/signed_in_employee.h"
#include "base/sqlite/connection.h"
#include "tests/support/temp_env.h"
#include "tests/support/signed_in_people_context.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// A decision is tied to an employee by an e-mail address, so this pins how a sign-in name and the
// configured domain become one.
TEST(HrSignInEmail, UserNameAtTheDeploymentDomain)
{
    // Each row reads user name, domain, expected address. Blanks around both parts are cut. A name
    // that is already an address keeps its own domain even when another is configured. A bare name
    // without a domain, or a domain without a name, gives nullopt rather than half an address.
    const std::vector<std::tuple<QString, QString, std::optional<QString>>> cases{
        {"rana", "shop.example", QStringLiteral("rana@shop.example")},
        {" rana ", " shop.example ", QStringLiteral("rana@shop.example")},
        {"rana@other.example", "shop.example", QStringLiteral("rana@other.example")},
        {"rana@other.example", "", QStringLiteral("rana@other.example")},
        {"rana", "", std::nullopt},
        {"", "shop.example", std::nullopt},
    };
    for (const auto& [user, domain, expected] : cases)
        EXPECT_EQ(HrServiceContext::signInEmail(user, domain), expected) << user.toStdString();
}

class SignedInApprover : public ::testing::Test {
public:
    // The configuration is shared by the whole process and each test here replaces it, so a copy
    // is kept for TearDown to put back.
    void SetUp() override { savedEnv = EnvConfig::current(); }
    void TearDown() override
    {
        // Members are destroyed only after TearDown, so the database is closed while the temporary
        // directory and the changed variable still stand.
        AppDatabase::closeDatabase();
        EnvConfig::setCurrent(savedEnv);
    }
    // Works on whichever database is open, so reinitializeForUser has to come first. The ids are
    // fixed, so it can run once per database.
    static void addBoss(const QString& email)
    {
        auto& db = AppDatabase::getInstance();
        auto row = db::EmployeesCompanion::insert(QStringLiteral("boss"), QStringLiteral("Rana"), QStringLiteral("Haddad"));
        row.updatedAt = sql::DateTime::currentDateTime();
        db.employees().insert(row);
        db.connection().execute("UPDATE employees SET email = ? WHERE id = 'boss'", {email});
        // Her report asks: nobody decides their own leave.
        auto staff = db::EmployeesCompanion::insert(QStringLiteral("staff"), QStringLiteral("Sami"), QStringLiteral("Aziz"));
        staff.updatedAt = row.updatedAt;
        db.employees().insert(staff);
        db.connection().execute("INSERT INTO employee_managers (id, employee_id, manager_id, effective_date) "
                                "VALUES ('line', 'staff', 'boss', ?)",
                                {sql::DateTime::fromLocal(2025, 1, 1)});
        db.connection().execute("INSERT INTO leave_types (id, code, name) VALUES ('t', 'AL', 'Annual Leave')");
        // No status is given, so the request starts with the table's default, and the approval has
        // to accept that.
        db.connection().execute(
            "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested) "
            "VALUES ('r', 'staff', 't', ?, ?, 1)",
            {sql::DateTime::fromLocal(2026, 7, 1), sql::DateTime::fromLocal(2026, 7, 2)});
    }

    EnvConfig savedEnv;
    QTemporaryDir local;
    // Must stay declared after local: members are initialised in order of declaration, and this
    // one reads the directory's path.
    test::ScopedEnv env{"LOCALAPPDATA", local.path().toUtf8()};
};

TEST_F(SignedInApprover, ADecisionInTheProductNamesTheSignedInEmployee)
{
    EnvConfig::setCurrent(EnvConfig::fromText(QStringLiteral("AUTH_EMAIL_DOMAIN=shop.example\n")));
    AppDatabase::reinitializeForUser(QStringLiteral("rana"));
    addBoss(QStringLiteral("Rana@Shop.example"));
    auto context = test::signedInPeopleContext();
    EXPECT_EQ(SignedInEmployee(context).employeeId(), QStringLiteral("boss"));
    ASSERT_TRUE(LeaveService(context).approveLeaveRequest(QStringLiteral("r")));
    // Reads the stored row back, so the check covers what was written and not only the service's
    // return value.
    const auto row = AppDatabase::getInstance().leaveRequests().selectOne(QStringLiteral("WHERE id = 'r'"));
    EXPECT_EQ(row->approverId, QStringLiteral("boss"));
}

TEST_F(SignedInApprover, WithoutADomainOrForTheNextUserThereIsNone)
{
    // The boss has a fitting e-mail, but without AUTH_EMAIL_DOMAIN the bare name rana gives no
    // address to look for.
    EnvConfig::setCurrent(EnvConfig::fromText(QStringLiteral("DB_HOST=localhost\n")));
    AppDatabase::reinitializeForUser(QStringLiteral("rana"));
    addBoss(QStringLiteral("rana@shop.example"));
    EXPECT_FALSE(SignedInEmployee(test::signedInPeopleContext()).employeeId());

    EnvConfig::setCurrent(EnvConfig::fromText(QStringLiteral("AUTH_EMAIL_DOMAIN=shop.example\n")));
    // Made before the user changes: the context must hold the address itself and not look up the
    // current user when asked.
    const auto ranas = test::signedInPeopleContext();
    AppDatabase::reinitializeForUser(QStringLiteral("sami"));
    // The context made for rana still says rana; a new one says sami.
    EXPECT_EQ(ranas.signedInEmail(), QStringLiteral("rana@shop.example"));
    EXPECT_EQ(test::signedInPeopleContext().signedInEmail(), QStringLiteral("sami@shop.example"));
}

}  // namespace
