// The main window after a real sign-in on the test cluster: the frame comes
// up with the account's pages, opens a registered page, and signing out from
// the profile menu runs the closing hooks while the user's file is still open,
// then shows the login page.
#include "app/data/app_database.h"
#include "app/features/core/feature_manager.h"
#include "app/l10n/locale_service.h"
#include "app/pages/apps_page.h"
#include "app/pages/auth_wrapper.h"
#include "app/pages/home_content_area.h"
#include "app/pages/home_drawer_navigation.h"
#include "app/pages/home_page_pane.h"
#include "app/pages/home_profile_button.h"
#include "app/pages/page_registry.h"
#include "app/pages/home_controller.h"
#include "app/pages/pos_home_page.h"
#include "app/pages/sign_out_sync_dialog.h"
#include "app/services/layout/sidebar_settings_service.h"
#include "app/services/layout/split_view_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_progress_service.h"
#include "app/services/sync/sync_status_service.h"
#include "tests/pages/page_test_theme.h"
#include "tests/pages/session_on_cluster_test.h"
#include "tests/support/feature_switches.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>

namespace {

// The sending dialog once it says what was left unsent; none when it never did.
orvo::SignOutSyncDialog* leftUnsentDialog()
{
    orvo::SignOutSyncDialog* dialog = nullptr;
    const bool shown = QTest::qWaitFor(
        [&dialog] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if ((dialog = qobject_cast<orvo::SignOutSyncDialog*>(w)) && dialog->isVisible()) return true;
            return false;
        },
        30000);
    if (!shown) return nullptr;
    const bool left = QTest::qWaitFor([dialog] { return dialog->stage() == orvo::SignOutSyncDialog::Stage::leftUnsent; }, 30000);
    return left ? dialog : nullptr;
}

// A fresh file's own rows (settings, the main warehouse, the calendar) are not
// on the server before its first sync; with no sync service here the sign-out
// says how many wait, and signing out anyway goes on.
void signOutAnywayPastTheUnsentRows()
{
    orvo::SignOutSyncDialog* dialog = leftUnsentDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->message()->text().contains(QStringLiteral("could not be sent"))) << dialog->message()->text().toStdString();
    dialog->signOutButton()->click();
}

using orvo::AuthProvider;
using orvo::AuthWrapper;
using orvo::POSHomePage;
using HomeSignInTest = orvo::test::SessionOnClusterTest;

orvo::HomeFeatureFlags readFlags()
{
    auto& modules = orvo::FeatureManager::instance();
    orvo::test::handAllFeatureSwitches();
    modules.initialize();
    orvo::HomeFeatureFlags flags;
    flags.pos = modules.isFeatureEnabled(QStringLiteral("pos"));
    flags.nursery = modules.isFeatureEnabled(QStringLiteral("nursery"));
    flags.recurring = modules.isFeatureEnabled(QStringLiteral("recurring_subscriptions"));
    flags.expenses = modules.isFeatureEnabled(QStringLiteral("expenses"));
    flags.hr = modules.isFeatureEnabled(QStringLiteral("hr"));
    return flags;
}

// The window before sign-in, its frame's pages registered and its sign-out
// and close sending through the program's sync queue.
struct SignInWindow {
    SignInWindow()
    {
        orvo::test::applyTheme();
        orvo::SplitViewService::instance().resetForTesting();
        frame.signOutSync.emplace(orvo::SignOutSyncServices{orvo::AutoSyncService::instance(),
                                                            orvo::SyncStatusService::instance(),
                                                            orvo::SyncProgressService::instance()});
        POSHomePage::registerRoutes(frame);
        wrapper.emplace(&auth);
        wrapper->resize(1280, 720);
        wrapper->show();
    }
    ~SignInWindow()
    {
        orvo::PageRegistry::unregisterPage(orvo::routes::home);
        orvo::PageRegistry::unregisterLogicalPage(orvo::pageKeys::apps);
    }
    // As a user does, signs in on the login page once the wrapper's own start
    // check (after its first frame) is over; a sign-in running beside it
    // found the check's progress screen instead of the frame.
    [[nodiscard]] bool signIn(const std::function<bool(AuthProvider&)>& login)
    {
        return QTest::qWaitForWindowExposed(&*wrapper) &&
               QTest::qWaitFor([&] { return wrapper->hasChecked() && !auth.isLoading(); }, 30000) && login(auth) &&
               wrapper->currentScreen() == AuthWrapper::Screen::home;
    }

    AuthProvider auth;
    orvo::SidebarSettingsService sidebar{orvo::SidebarStyle::drawer};
    orvo::HomeServices frame{&auth, &sidebar, nullptr, &orvo::LocaleService::instance(), &readFlags,
                             QStringLiteral("1.0.19")};
    std::optional<AuthWrapper> wrapper;
};

TEST_F(HomeSignInTest, TheFrameShowsTheAccountsPagesAndSigningOutSavesDraftsFirst)
{
    SignInWindow window;
    AuthWrapper& wrapper = *window.wrapper;
    AuthProvider& auth = window.auth;
    std::optional<bool> fileOpenWhileClosing;
    ASSERT_TRUE(window.signIn([this](AuthProvider& a) { return login(a); }));
    QPointer<POSHomePage> home = wrapper.currentWidget()->findChild<POSHomePage*>();
    ASSERT_TRUE(home);
    EXPECT_EQ(home->username(), QStringLiteral("amira"));
    QObject::connect(home->controller(), &orvo::HomeController::closing, &wrapper,
                     [&] { fileOpenWhileClosing = orvo::AppDatabase::hasInstance(); });
    auto* drawer = qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar());
    ASSERT_TRUE(drawer);
    EXPECT_EQ(drawer->listedKeys(), orvo::HomePageCatalog::compactList(readFlags()));
    EXPECT_EQ(home->controller()->currentPage(),
              readFlags().pos ? QStringLiteral("pos") : QStringLiteral("inventory"));

    // The Apps page is the frame's own registered page.
    drawer->entry(QStringLiteral("apps"))->click();
    EXPECT_TRUE(qobject_cast<orvo::AppsPage*>(home->contentArea()->firstPane()->page()));

    home->openProfileMenu(drawer->profileButton(), false);
    auto* menu = home->findChild<QMenu*>(QStringLiteral("profileMenu"));
    ASSERT_TRUE(menu);
    menu->findChild<QAction*>(QStringLiteral("profileLogout"))->trigger();
    QMessageBox* confirm = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (confirm = wrapper.findChild<QMessageBox*>(QStringLiteral("logoutConfirmation"))); }, 30000));
    EXPECT_FALSE(fileOpenWhileClosing.has_value()) << "nothing closes before the answer";
    confirm->findChild<QAbstractButton*>(QStringLiteral("logoutConfirm"))->click();
    signOutAnywayPastTheUnsentRows();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wrapper.currentScreen() == AuthWrapper::Screen::login; }, 30000));
    ASSERT_TRUE(fileOpenWhileClosing.has_value());
    EXPECT_TRUE(*fileOpenWhileClosing) << "the drafts must be stored before the file closes";
    EXPECT_FALSE(auth.isAuthenticated());
}

// The window's close sends what is unsent first (with no sync service here it
// cannot) and says so; the window stays until the user answers. Before, it
// closed at once and the rows waited for the next start without a word.
TEST_F(HomeSignInTest, ClosingTheWindowSendsWhatIsUnsentFirstAndSaysWhatWaits)
{
    SignInWindow window;
    AuthWrapper& wrapper = *window.wrapper;
    ASSERT_TRUE(window.signIn([this](AuthProvider& a) { return login(a); }));

    wrapper.close();
    orvo::SignOutSyncDialog* dialog = leftUnsentDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->message()->text().contains(QStringLiteral("when the program starts again")))
        << dialog->message()->text().toStdString();
    EXPECT_TRUE(wrapper.isVisible()) << "the window waits for the answer";
    dialog->signOutButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !wrapper.isVisible(); }, 30000));
}

}  // namespace
