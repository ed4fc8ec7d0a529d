// People pages read only the signed-in business's file: after business A,
// signing into B shows none of A's people, and after sign-out the shell
// shows no records at all.
#include "app/data/app_database.h"
#include "app/features/hr/pages/hr_main_page.h"
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/organization_service.h"
#include "tests/support/stand_in_contact_screens.h"
#include "tests/support/temp_env.h"
#include "tests/support/signed_in_people_context.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Two businesses are opened one after the other under a single shell to see which people records
// each can reach. The database open at the moment is the shared state: records are stored under
// alpha, the shell is refreshed after the switch to beta and again after the close. The shell
// receives the context function itself, while the services here take a context fetched anew for
// each call.
HrServiceContext quietContext()
{
    auto context = test::signedInPeopleContext();
    return context;
}

// The department is created first because its id goes into the hire. That link is what the card
// later counts as "1 employee".
void storeBusinessOfAlpha()
{
    OrganizationalUnit unit;
    unit.name = "Alpha Sales";
    unit.type = "department";
    const QString unitId = OrganizationService(quietContext()).createUnit(unit);
    EmployeeFromContact hire;
    hire.contactId = "c1";
    hire.firstName = "Rana";
    hire.lastName = "Haddad";
    hire.departmentId = unitId;
    hire.jobTitle = "Cashier";
    (void)EmployeeService(quietContext()).createEmployeeFromContact(hire);
}

// Gives null when the current page is not a record page. A load that outlasts the 60 seconds marks
// the test failed but still returns the page, which stays the shell's.
HrRecordPage* shownRecords(HrMainPage& shell)
{
    auto* page = qobject_cast<HrRecordPage*>(shell.currentPage());
    if (page) { EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 60000)); }
    return page;
}

TEST(HrSignedIn, TheNextBusinessSeesNoneOfThePreviousPeople)
{
    QTemporaryDir local;
    test::ScopedEnv env{"LOCALAPPDATA", local.path().toUtf8()};
    AppDatabase::reinitializeForUser(QStringLiteral("alpha"));
    storeBusinessOfAlpha();

    HrMainPage shell{&test::signedInPeopleContext, {&test::standInContactDetails, &test::standInNewContact}};
    shell.resize(1000, 600);
    shell.show();
    shell.onItemSelected(0, 2);  // Core, Departments
    auto* page = shownRecords(shell);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->listModel()->rowCount(), 1);
    EXPECT_EQ(page->listModel()->cardAt(0).chips, QStringList{"1 employee"});

    AppDatabase::reinitializeForUser(QStringLiteral("beta"));
    shell.triggerRefresh();
    // Fetched again, since a refresh may have put another page in place of the old pointer's.
    page = shownRecords(shell);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->listModel()->loadedCount(), 0);
    EXPECT_TRUE(EmployeeService(quietContext()).getAllEmployees().empty());

    AppDatabase::closeDatabase();
    shell.triggerRefresh();
    EXPECT_FALSE(qobject_cast<HrRecordPage*>(shell.currentPage()));
}

}  // namespace
