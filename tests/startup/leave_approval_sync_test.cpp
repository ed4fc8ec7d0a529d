// Leave asked for at one desk and decided at another: two users of one
// business (each their own file, as on their own computers) through the
// program's composition, its people pages and its sync worker against the
// test cluster. Maya asks through Request Leave (opened on her) and cannot
// decide it; the request goes up pending, her manager sees it on the Leave
// tab after a sync and approves it, and after the next sync Maya is told,
// her dashboard counts her on leave and her balance counts the days.
#include "app/core/app_logger.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/features/core/feature_manager.h"
#include "app/features/hr/models/working_days.h"
#include "app/features/hr/pages/employee_details_page.h"
#include "app/features/hr/pages/hr_dashboard_page.h"
#include "app/features/hr/pages/hr_main_page.h"
#include "app/features/hr/pages/leave_management_page.h"
#include "app/features/hr/pages/leave_request_dialog.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/leave_decision_notices.h"
#include "app/features/hr/services/leave_service.h"
#include "app/features/hr/widgets/hr_choice_field.h"
#include "app/features/hr/widgets/leave_calendar.h"
#include "app/l10n/app_localizations.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"
#include "app/services/remote/core_hr_schema.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/startup/composition.h"
#include "app/widgets/language_change.h"
#include "base/sqlite/connection.h"
#include "tests/services/sync/sync_test_env.h"
#include "tests/startup/composition_fixture.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"
#include "app/startup/session_people_context.h"

#include <QDateEdit>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <pqxx/pqxx>

namespace orvo {
namespace {

// Plays both desks in one process, one after the other. signIn() swaps in the user's own local
// file, and a change made at one desk reaches the other only by going up to the PostgreSQL account
// and down again through the sync worker. The test acts through a dialog or a page, then waits
// until the server or an open page shows the result. The database, the features and the worker are
// process-wide, so the worker is reset and background loads are settled before the file under them
// changes.
constexpr auto kStaff = "maya@example.com";
constexpr auto kHead = "head@example.com";
// The seed SQL in the test repeats these ids and the two addresses as literals, so a change here
// has to be made there as well.
constexpr auto kStaffId = "11111111-1111-4111-8111-111111111111";
constexpr auto kHeadId = "22222222-2222-4222-8222-222222222222";
constexpr auto kAnnualId = "33333333-3333-4333-8333-333333333333";

class LeaveApprovalSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(account.env().ready());
        {
            // The block ends this connection once the schema is in place; later reads open their
            // own.
            auto server = account.connect();
            ASSERT_TRUE(CoreHrSchema::applyPostgres(*server));
        }
        // Set before the logger starts and before the first sign-in, so whatever looks the
        // variable up from then on gets the temporary folder.
        localData = std::make_unique<test::ScopedEnv>("LOCALAPPDATA", dir.path().toUtf8());
        preferences = std::make_unique<test::TempPreferences>();
        AppLogger::resetForTesting();
        AppLogger::initialize();
    }
    void TearDown() override
    {
        // The order matters: first no new sync run, then the loads still under way, and only then
        // the features and the database those loads may be reading.
        AutoSyncService::instance().resetForTesting();
        test::settleCompositionLoads();
        FeatureManager::instance().resetForTesting();
        AppDatabase::closeDatabase();
        AppLogger::resetForTesting();
    }

    // That user's desk: their own file, people management switched on.
    void signIn(const char* email)
    {
        // Pages of the previous desk must be gone by now: the worker is stopped and pending loads
        // finish while the old file is still the open one.
        AutoSyncService::instance().resetForTesting();
        test::settleCompositionLoads();
        AppDatabase::reinitializeForUser(QString::fromLatin1(email));
        test::composeOnce();
        FeatureManager::instance().initialize();
        QFuture<bool> on = FeatureManager::instance().enableFeature(QStringLiteral("hr"), std::nullopt);
        // A failed ASSERT here only leaves signIn(), not the test, which is why callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitFor([&] { return on.isFinished(); }, 30000));
        ASSERT_TRUE(on.result());
        AutoSyncService& sync = AutoSyncService::instance();
        sync.resetForTesting(10);
        sync.setExecutor(test::programSyncExecutor());
        // The gate asks FeatureManager at each call instead of keeping an answer, so it follows
        // the feature state of the desk signed in at that moment.
        sync.setFeatureGate([](const QString& id) { return FeatureManager::instance().isFeatureEnabled(id); });
    }
    // Looked up on each call, so local() reads the file of whoever signed in last. A reference
    // kept across signIn() would belong to the earlier desk.
    static sql::Connection& c() { return AppDatabase::getInstance().connection(); }
    static QString local(const char* sql)
    {
        const auto value = c().queryValue(sql);
        return value ? value->text() : QString();
    }
    // Gives the first column of the first row; no row and NULL both read as an empty string. Each
    // call opens its own connection outside a transaction, so a polling caller sees what has been
    // committed since its last look.
    QString remote(const std::string& sql) const
    {
        auto server = account.connect();
        pqxx::nontransaction tx(*server);
        const pqxx::result rows = tx.exec(sql);
        return rows.empty() || rows[0][0].is_null() ? QString() : QString::fromStdString(rows[0][0].c_str());
    }
    // One people sync run of the program's worker; true once `done` holds.
    static bool syncUntil(const std::function<bool()>& done)
    {
        // The run is requested once and the polls do not ask again. What is awaited is the
        // condition, not the end of the run: work may still be going on when this returns, so the
        // worker is reset before the desk changes.
        AutoSyncService::instance().requestFollowUp(SyncRequestType::employeeChange);
        return QTest::qWaitFor(done, 120000);
    }
    // The people page as the program composes it, on its Leave tab.
    static std::unique_ptr<HrMainPage> openLeaveTab(HomeController& home)
    {
        const auto factory = PageRegistry::logicalPage(QStringLiteral("hr"));
        if (!factory) return nullptr;
        // Null covers both a page that is not registered and one of another type; callers assert
        // on the result before using it.
        std::unique_ptr<HrMainPage> shell(qobject_cast<HrMainPage*>(factory->factory(home)));
        if (!shell) return nullptr;
        shell->resize(1200, 760);
        shell->show();
        shell->onItemSelected(1, 1);  // Time → Leave
        return shell;
    }
    static LeaveManagementPage* leavePage(HrMainPage& shell)
    {
        auto* page = qobject_cast<LeaveManagementPage*>(shell.currentPage());
        // Null means either that another page is current or that loading took over 30 s. The
        // pointer is good only while the shell keeps that page, so it is fetched again after
        // anything that may rebuild it.
        return page && QTest::qWaitFor([&] { return !page->isLoading(); }, 30000) ? page : nullptr;
    }

    // Members are destroyed from the bottom up after TearDown(): the preferences and the
    // environment override end while the temporary folder still exists, and the account goes last.
    test::SyncAccount account;
    QTemporaryDir dir;
    std::unique_ptr<test::ScopedEnv> localData;
    std::unique_ptr<test::TempPreferences> preferences;
};

TEST_F(LeaveApprovalSync, MayaAsksHerManagerDecidesAndMayaIsToldAndCounted)
{
    // Three days that hold today, inside this year, so today counts and the
    // balance is this year's whole.
    const QDate today = QDate::currentDate();
    // On 10 March this gives 8 to 10 March; on 2 January, going back would reach into last year,
    // so it gives 2 to 4 January.
    const QDate first = today.dayOfYear() >= 3 ? today.addDays(-2) : today;
    const QDate last = first.addDays(2);
    // What they cost: their working days (a weekend among them costs nothing).
    const int cost = orvo::working_days::between(first, last);
    // With a cost of 3 this reads "Annual Leave: 3.0 days taken, 18.0 of 21.0 days remaining". The
    // 21 is the max_days_per_year seeded below and must stay equal to it.
    const QString balance = QStringLiteral("Annual Leave: %1 days taken, %2 of 21.0 days remaining")
                                .arg(double(cost), 0, 'f', 1)
                                .arg(21.0 - cost, 0, 'f', 1);

    // Maya's desk: the staff, her line to Hala, the leave type.
    ASSERT_NO_FATAL_FAILURE(signIn(kStaff));
    // Only Maya's file is seeded. The staff, the manager line that lets Hala decide, and the leave
    // type have to reach Hala's file through the server.
    c().exec("INSERT INTO employees (id, first_name, last_name, email, employment_status, updated_at) VALUES "
             "('11111111-1111-4111-8111-111111111111', 'Maya', 'Haddad', 'maya@example.com', 'active', 1), "
             "('22222222-2222-4222-8222-222222222222', 'Hala', 'Head', 'head@example.com', 'active', 1);"
             "INSERT INTO employee_managers (id, employee_id, manager_id, effective_date, updated_at) VALUES "
             "('44444444-4444-4444-8444-444444444444', '11111111-1111-4111-8111-111111111111', "
             "'22222222-2222-4222-8222-222222222222', 1, 1);"
             "INSERT INTO leave_types (id, code, name, max_days_per_year, is_active, updated_at) VALUES "
             "('33333333-3333-4333-8333-333333333333', 'AL', 'Annual Leave', 21, 1, 1)");
    {
        // Request Leave opens on her, and she may file for nobody else.
        LeaveRequestDialog dialog(sessionPeopleContext(), std::nullopt);
        EXPECT_EQ(dialog.employeeField()->value(), QString::fromLatin1(kStaffId));
        EXPECT_FALSE(dialog.employeeField()->isEnabled());
        dialog.leaveTypeField()->select(QString::fromLatin1(kAnnualId));
        dialog.startField()->setDate(first);
        dialog.endField()->setDate(last);
        // submit() is called without running the dialog's own loop; a refused form never reaches
        // Accepted, and the leave type's error is then printed.
        dialog.submit();
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << dialog.fieldError(QStringLiteral("leaveType")).toStdString();
    }
    // No WHERE is needed, as this file holds a single request. The id is the same on the server,
    // so the status query built from it also serves at Hala's desk.
    const std::string id = local("SELECT id FROM leave_requests").toStdString();
    const std::string status = "SELECT status FROM hr.leave_requests WHERE id = '" + id + "'";
    // The request must be on the server before this desk closes, since Hala's file has no other
    // source for it.
    ASSERT_TRUE(syncUntil([&] { return remote(status) == QLatin1String("pending"); })) << remote(status).toStdString();
    {
        HomeController home(&Composition::readHomeFeatureFlags);
        auto shell = openLeaveTab(home);
        ASSERT_TRUE(shell);
        LeaveManagementPage* page = leavePage(*shell);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->cardTexts().size(), 1u) << "her own request waits";
        EXPECT_FALSE(page->cardTexts().front().contains(QStringLiteral("Approve"))) << "she may not decide it";
        EXPECT_FALSE(page->approve(0));
        // The rule has to hold below the page too: the service, called directly, throws, and the
        // status read next shows that neither attempt wrote anything.
        EXPECT_THROW((void)LeaveService(sessionPeopleContext()).approveLeaveRequest(QString::fromStdString(id)),
                     HrRuleError);
        EXPECT_EQ(local("SELECT status FROM leave_requests"), QStringLiteral("pending"));
    }
    AutoSyncService::instance().resetForTesting();
    test::settleCompositionLoads();

    // Hala's desk: the Leave tab is open while the sync brings the request.
    ASSERT_NO_FATAL_FAILURE(signIn(kHead));
    {
        HomeController home(&Composition::readHomeFeatureFlags);
        auto shell = openLeaveTab(home);
        ASSERT_TRUE(shell);
        // Lets the first load finish on a file without the request, so the card awaited next can
        // only come from the pull refreshing an open page.
        ASSERT_TRUE(leavePage(*shell));
        ASSERT_TRUE(syncUntil([&] {
            // The page is looked up at each poll because a refresh may replace it. leavePage() is
            // not used here, as it would start a wait of its own inside the poll.
            LeaveManagementPage* page = qobject_cast<LeaveManagementPage*>(shell->currentPage());
            return page && !page->isLoading() && page->cardTexts().size() == 1;
        })) << "the open Leave tab never showed the request pulled";
        LeaveManagementPage* page = leavePage(*shell);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->cardTexts().front().join(u' ').contains(QLatin1String("Maya"))) << page->cardTexts().front().join(u'|').toStdString();
        EXPECT_TRUE(page->cardTexts().front().contains(QStringLiteral("Approve"))) << "her manager decides";
        ASSERT_TRUE(page->approve(0));
        ASSERT_TRUE(syncUntil([&] { return remote(status) == QLatin1String("approved"); })) << remote(status).toStdString();
        EXPECT_EQ(remote("SELECT approver_id FROM hr.leave_requests WHERE id = '" + id + "'"), QString::fromLatin1(kHeadId));
    }
    AutoSyncService::instance().resetForTesting();
    test::settleCompositionLoads();

    // Maya's desk again: her pages, open before the sync, count the leave
    // after it, and she is told.
    ASSERT_NO_FATAL_FAILURE(signIn(kStaff));
    // Her file still holds the old status although the server has the approval. This and the empty
    // notices and zero count below are the starting point that the coming sync must change.
    EXPECT_EQ(local("SELECT status FROM leave_requests"), QStringLiteral("pending"));
    std::shared_ptr<LeaveDecisionNotices> notices;
    // The assignment inside the condition is intended: each poll fetches the part again until the
    // session has it, and the last fetch stays in notices.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(notices = UserSession::current()->part<LeaveDecisionNotices>()); }, 30000))
        << "no decision notices in her session";
    EXPECT_TRUE(notices->told().empty());
    HomeController home(&Composition::readHomeFeatureFlags);
    auto shell = openLeaveTab(home);
    ASSERT_TRUE(shell);
    ASSERT_TRUE(leavePage(*shell));
    // A second shell, so that the dashboard and the Leave tab are both open while the sync runs.
    auto board = openLeaveTab(home);
    ASSERT_TRUE(board);
    board->onItemSelected(0, 0);
    auto* dashboard = qobject_cast<HrDashboardPage*>(board->currentPage());
    ASSERT_TRUE(dashboard);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dashboard->isLoading() && dashboard->stats(); }, 30000));
    EXPECT_EQ(dashboard->stats()->onLeaveEmployees, 0);
    const std::optional<Employee> maya = EmployeeService(sessionPeopleContext()).getEmployeeById(QString::fromLatin1(kStaffId));
    ASSERT_TRUE(maya);
    auto details = std::make_unique<EmployeeDetailsPage>(sessionPeopleContext(), *maya);
    details->resize(1000, 700);
    details->show();
    details->showTab(EmployeeDetailsPage::leaveTab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !details->isTabLoading(EmployeeDetailsPage::leaveTab); }, 30000));
    EXPECT_TRUE(details->texts(EmployeeDetailsPage::leaveTab).join(u'|').contains(QLatin1String("PENDING")));

    std::set<QDate> leave;
    // Only days of the current month are expected on the calendar: on 1 March the leave began in
    // February, and just 1 March stays in the set. Weekend days are kept here, though they cost
    // nothing in the balance.
    for (QDate d = first; d <= last; d = d.addDays(1))
        if (d.month() == today.month()) leave.insert(d);
    ASSERT_TRUE(syncUntil([&] {
        LeaveManagementPage* page = qobject_cast<LeaveManagementPage*>(shell->currentPage());
        return page && !page->isLoading() && page->calendar()->leaveDays() == leave;
    })) << "the open Leave tab never marked the approved days";
    EXPECT_TRUE(leavePage(*shell)->showsNoPendingText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices->told().size() == 1; }, 30000)) << "Maya was never told";
    EXPECT_TRUE(notices->told().front().approved);
    EXPECT_EQ(notices->told().front().leaveType, QStringLiteral("Annual Leave"));
    EXPECT_EQ(notices->told().front().firstDay, first);
    EXPECT_EQ(notices->told().front().lastDay, last);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dashboard->stats() && dashboard->stats()->onLeaveEmployees == 1; }, 30000))
        << "the dashboard never counted her on leave";
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QString shown = details->texts(EmployeeDetailsPage::leaveTab).join(u'|');
        return shown.contains(QLatin1String("APPROVED")) &&
               shown.contains(QStringLiteral("Leave balance for %1").arg(today.year())) &&
               shown.contains(balance);
    }, 30000)) << details->texts(EmployeeDetailsPage::leaveTab).join(u'|').toStdString();
    // A further check over the same approved request must not add a second notice.
    notices->check();
    EXPECT_EQ(notices->told().size(), 1u) << "told once";

    // The same desk in Arabic, at once: the open pages are made anew and
    // count the same approved leave.
    const auto english = qScopeGuard([] { AppLocalizations::setActiveLocale(QStringLiteral("en")); });
    // The locale is process-wide, so the guard above puts English back even when an assertion ends
    // the test early.
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    announceLanguageChange();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        auto* shown = qobject_cast<HrDashboardPage*>(board->currentPage());
        // The old dashboard may already be deleted, so its pointer is only compared, never
        // followed. A different page with the Arabic title shows that it was really rebuilt.
        if (!shown || shown == dashboard || shown->isLoading() || !shown->stats()) return false;
        QStringList titles;
        for (auto* label : shown->findChildren<QLabel*>(QStringLiteral("statTitle"))) titles << label->text();
        return shown->stats()->onLeaveEmployees == 1 && titles.contains(QString::fromUtf8("في إجازة"));
    }, 30000)) << "the Arabic dashboard never counted her on leave";
    EXPECT_TRUE(QTest::qWaitFor([&] {
        auto* page = qobject_cast<LeaveManagementPage*>(shell->currentPage());
        if (!page || page->isLoading()) return false;
        QStringList labels;
        for (auto* label : page->findChildren<QLabel*>()) labels << label->text();
        return page->calendar()->leaveDays() == leave && labels.contains(QString::fromUtf8("الطلبات المعلقة"));
    }, 30000)) << "the Arabic Leave tab never showed her approved days";
    // Closed by hand because the language guard, declared after them, would otherwise run first
    // and switch the locale while these pages were still open.
    details.reset();
    board.reset();
    shell.reset();
}

}  // namespace
}  // namespace orvo
