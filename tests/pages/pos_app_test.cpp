/*
 * Runs the program's root view in a window while the probe for the account server is held on a
 * worker, so the states before and after its answer can be told apart. The fixture resets the
 * shared locale and connectivity services, start() builds the window, and waitForLogin() waits for
 * the session check to end. Teardown has to open the gate before it waits for the worker pool, or
 * a held probe would keep that wait from ending. The tests then look at the first pages shown, the
 * start of the check, language and direction, a theme switch and named routes.
 */
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/pages/auth_wrapper.h"
#include "app/pages/login_page.h"
#include "app/pages/page_registry.h"
#include "app/core/routes.h"
#include "app/pages/pos_app.h"
#include "app/providers/auth_provider.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/layout/sidebar_settings_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_manager.h"
#include "app/widgets/navigator.h"
#include "app/core/preferences.h"
#include "base/workers/worker_pool.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using orvo::AuthWrapper;
using orvo::ConnectivityService;
using orvo::LocaleService;
using orvo::POSApp;

// Holds the account-server probe on its worker until the test opens it.
class Gate {
public:
    // A latch that opens once and stays open. The lock is let go before the notification, so a
    // woken waiter can take the mutex at once; opening it again changes nothing.
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    // The predicate covers both a spurious wake-up and a gate opened before anyone waited, in
    // which case this returns at once.
    void wait()
    {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// The root view in a window, with the account-server probe held until released.
class PosAppTest : public ::testing::Test {
protected:
    // The probe is set before a root view exists, so the first check already meets it. It captures
    // the fixture, which therefore has to live until the pool is done.
    void SetUp() override
    {
        LocaleService::instance().resetForTesting();
        ConnectivityService::instance().resetForTesting();
        ConnectivityService::instance().setProbe([this] {
            release.wait();
            return ConnectivityService::ProbeResult{false, QStringLiteral("unreachable")};
        });
    }
    // The order matters: the gate opens first so that no probe stays blocked, the window goes
    // next, and the pool is drained before the services are reset under it.
    void TearDown() override
    {
        release.open();
        delete window;
        orvo::workerPool()->waitForDone();
        ConnectivityService::instance().resetForTesting();
        LocaleService::instance().resetForTesting();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
    }

    // The services are initialised before the view that receives pointers to them. A failed
    // assertion in here returns from this helper, not from the test that called it.
    void start(QSize size = {1280, 800})
    {
        themes.initialize();
        LocaleService::instance().initialize();
        sidebar.initialize();
        window = new QWidget;
        window->resize(size);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        root = new POSApp(&themes, &LocaleService::instance(), &sidebar);
        layout->addWidget(root);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 30000));
    }

    AuthWrapper* wrapper() const { return root->findChild<AuthWrapper*>(); }

    // The session check has run and ended on the login page.
    void waitForLogin()
    {
        // The three conditions go together: the check has run, the provider is no longer loading,
        // and the page on show is the login page.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return wrapper()->hasChecked() && !root->authProvider()->isLoading() &&
                       wrapper()->currentScreen() == AuthWrapper::Screen::login;
            },
            30000));
    }

    orvo::test::TempPreferences prefs;
    Gate release;
    // The root view holds pointers to these two members; teardown deletes the window first, so
    // they outlive it.
    orvo::ThemeManager themes;
    orvo::SidebarSettingsService sidebar;
    // Owns the root view through its layout. After the window is deleted, the root pointer below
    // must not be used.
    QWidget* window = nullptr;
    POSApp* root = nullptr;
};

// The first page shown is the one the start check will end on, and it stays
// through the check: without a stored session the login page from the first
// frame, the same page to the end, with no word on the server until it has
// answered; with one, the progress view until the check decides.
TEST_F(PosAppTest, TheFirstFrameShowsThePageTheStartCheckEndsOn)
{
    using Screen = AuthWrapper::Screen;
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "a stored session" : "no stored session");
        ConnectivityService::instance().resetForTesting();
        // Each pass has its own gate, since the fixture's stays open once opened. The probe refers
        // to this local, so the pool is waited for before the pass ends.
        Gate held;
        ConnectivityService::instance().setProbe([&held] {
            held.wait();
            return ConnectivityService::ProbeResult{false, QStringLiteral("unreachable")};
        });
        using orvo::AuthProvider;
        for (const char* key : {AuthProvider::kStoredUsernameKey, AuthProvider::kStoredUserDbKey,
                                AuthProvider::kStoredUserIdKey, AuthProvider::kStoredBuildModeKey}) {
            if (stored) orvo::Preferences::setString(QLatin1String(key), QLatin1String(AuthProvider::kBuildMode));
            else orvo::Preferences::remove(QLatin1String(key));
        }
        themes.initialize();
        LocaleService::instance().initialize();
        window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        root = new POSApp(&themes, &LocaleService::instance(), &sidebar);
        layout->addWidget(root);
        const Screen first = stored ? Screen::progress : Screen::login;
        EXPECT_EQ(wrapper()->currentScreen(), first) << "before the first frame";
        // A guarded pointer, so a page that was replaced and deleted reads as null instead of as a
        // stale address.
        QPointer<QWidget> firstPage = wrapper()->currentWidget();
        QList<Screen> screens;
        // Notes the page on show at each change of the provider, which catches one that appears
        // briefly between two waits. The window is the context, so the connection ends with it.
        QObject::connect(root->authProvider(), &orvo::AuthProvider::changed, window,
                         [&screens, this] { screens << wrapper()->currentScreen(); });
        window->resize(1280, 800);
        window->show();

        ASSERT_TRUE(QTest::qWaitFor([this] { return root->authProvider()->isLoading(); }, 30000));
        QApplication::processEvents();
        EXPECT_EQ(wrapper()->currentScreen(), first) << "while the check runs";
        EXPECT_EQ(wrapper()->currentWidget(), firstPage.data());
        if (!stored) {
            auto* banner = firstPage->findChild<QWidget*>(QStringLiteral("reachabilityBanner"));
            ASSERT_TRUE(banner);
            EXPECT_FALSE(banner->isVisible()) << "offline claimed before the server answered";
        }
        orvo::test::grabToPng(window, stored ? QStringLiteral("root_progress") : QStringLiteral("root_first_login"));

        // The probe now answers "unreachable", and both passes are expected to end on the login
        // page, signed out.
        held.open();
        ASSERT_TRUE(QTest::qWaitFor([this] { return wrapper()->currentScreen() == Screen::login &&
                                                    !root->authProvider()->isLoading(); },
                                    30000));
        EXPECT_TRUE(wrapper()->hasChecked());
        EXPECT_FALSE(root->authProvider()->isAuthenticated());
        // With a stored session the home page must not have flashed by; without one the progress
        // view must not have.
        EXPECT_FALSE(screens.contains(stored ? Screen::home : Screen::progress));
        EXPECT_FALSE(screens.contains(Screen::none));
        if (!stored) EXPECT_EQ(wrapper()->currentWidget(), firstPage.data()) << "the same login page throughout";
        auto* login = qobject_cast<orvo::LoginPage*>(wrapper()->currentWidget());
        ASSERT_TRUE(login);
        EXPECT_TRUE(QTest::qWaitFor([login] { return login->isOffline(); }, 10000));
        EXPECT_EQ(login->bannerText(), orvo::AppLocalizations::of(login).noInternetConnection());
        QApplication::processEvents();
        orvo::test::grabToPng(window, stored ? QStringLiteral("root_login") : QStringLiteral("root_login_checked"));
        delete window;
        window = nullptr;
        orvo::workerPool()->waitForDone();
    }
}

// The check begins on the turn after the first frame, not after the guard
// for a window that is never painted: the login page itself is not repainted
// under its opaque children, only they are.
TEST_F(PosAppTest, TheStartCheckBeginsOnceTheFirstFrameIsPainted)
{
    // Ten minutes is far beyond the 30 second wait below, so a check seen in that time was not
    // started by the guard.
    AuthWrapper::setFirstFrameGuardForTesting(10 * 60 * 1000);
    start();
    EXPECT_EQ(wrapper()->currentScreen(), AuthWrapper::Screen::login);
    EXPECT_TRUE(QTest::qWaitFor([this] { return wrapper()->hasChecked(); }, 30000)) << "waited for the guard";
    // The guard is static and would reach later tests, so the usual value is put back before
    // anything else can wait on it.
    AuthWrapper::setFirstFrameGuardForTesting(AuthWrapper::kFirstFrameGuardMs);
    release.open();
    waitForLogin();
}

TEST_F(PosAppTest, ArabicIsRightToLeftUnlessForcedLeftToRight)
{
    release.open();
    start();
    waitForLogin();
    struct Case {
        QString locale;
        bool forceLtr;
        Qt::LayoutDirection direction;
        QString heading;
    };
    const Case cases[] = {
        {QStringLiteral("ar"), false, Qt::RightToLeft, QString::fromUtf8("سجّل الدخول إلى حسابك")},
        {QStringLiteral("ar"), true, Qt::LeftToRight, QString::fromUtf8("سجّل الدخول إلى حسابك")},
        {QStringLiteral("en"), true, Qt::LeftToRight, QStringLiteral("Sign in to your account")},
    };
    for (const Case& c : cases) {
        // Language and direction are separate settings: forced left to right, Arabic keeps its
        // words and only the layout turns.
        LocaleService::instance().setLocale(c.locale, c.forceLtr);
        EXPECT_EQ(QGuiApplication::layoutDirection(), c.direction) << c.locale.toStdString() << c.forceLtr;
        auto* heading = root->findChild<QLabel*>(QStringLiteral("loginHeading"));
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->text(), c.heading);
        EXPECT_EQ(heading->layoutDirection(), c.direction);
        QApplication::processEvents();
        if (c.locale == QLatin1String("ar"))
            orvo::test::grabToPng(window, c.forceLtr ? QStringLiteral("login_ar_ltr") : QStringLiteral("login_ar"));
    }
}

// The toolkit's standard components speak the program's language too.
TEST_F(PosAppTest, StandardButtonsAndFieldMenusFollowTheLanguage)
{
    release.open();
    start();
    // One Arabic letter is enough, so mnemonics and shortcut text in the same string do not
    // matter.
    const auto arabic = [](const QString& text) {
        return std::any_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.script() == QChar::Script_Arabic; });
    };
    // The list comes back to Arabic after English, which shows that the translation can be put on
    // again once it was taken off.
    const struct {
        QString locale;
        bool forceLtr;
    } cases[] = {{QStringLiteral("ar"), false}, {QStringLiteral("ar"), true}, {QStringLiteral("en"), false},
                 {QStringLiteral("ar"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.toStdString() + (c.forceLtr ? " left to right" : ""));
        const bool ar = c.locale == QLatin1String("ar");
        LocaleService::instance().setLocale(c.locale, c.forceLtr);
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        const QString cancel = box.button(QDialogButtonBox::Cancel)->text();
        EXPECT_EQ(arabic(cancel), ar) << cancel.toStdString();
        // A style may put a mnemonic mark into the text, so it is stripped before the comparison.
        if (!ar) EXPECT_EQ(QString(cancel).remove(QLatin1Char('&')), QStringLiteral("Cancel"));
        QLineEdit field;
        // The caller owns a standard context menu, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        const QList<QAction*> actions = menu->actions();
        EXPECT_EQ(std::any_of(actions.cbegin(), actions.cend(), [&](const QAction* a) { return arabic(a->text()); }), ar);
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

TEST_F(PosAppTest, SwitchingToDarkRepaintsTheWholeFrameWithAFade)
{
    release.open();
    start();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), orvo::AppTheme::oceanBackgroundColor);
    themes.setTheme(orvo::AppThemeOption::dark);
    // The palette is already the dark one while the fade's label still lies over the window; the
    // fade covers the change and does not delay it.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor::fromRgba(0xFF121212));
    EXPECT_TRUE(orvo::AppTheme::current().isDark());
    EXPECT_NE(window->findChild<QLabel*>(QStringLiteral("themeCrossFade")), nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return window->findChild<QLabel*>(QStringLiteral("themeCrossFade")) == nullptr; }, 30000));
    waitForLogin();
    orvo::test::grabToPng(window, QStringLiteral("login_dark"));
}

TEST_F(PosAppTest, NamedRoutes)
{
    release.open();
    start();
    orvo::routes::ChatArgs seen;
    // The factory writes into a local, so the route is taken out again further down, before that
    // local goes.
    orvo::PageRegistry::registerPage(orvo::routes::chat, [&seen](const orvo::routes::ChatArgs& args) {
        seen = args;
        return new QLabel(args.chatName);
    });
    // Without a name the conversation is titled "Chat", in the program's language.
    for (const auto& [locale, title] : {std::pair{QStringLiteral("en"), QStringLiteral("Chat")},
                                        std::pair{QStringLiteral("ar"), QStringLiteral("محادثة")}}) {
        LocaleService::instance().setLocale(locale, false);
        QWidget* chat = root->generateRoute(QStringLiteral("/chat"), {{QStringLiteral("conversationId"), QStringLiteral("c-1")}});
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(seen.chatName, title);
        EXPECT_EQ(seen.conversationId, QStringLiteral("c-1"));
        EXPECT_FALSE(seen.isGroup);
        delete chat;
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    std::unique_ptr<QWidget> named(root->generateRoute(
        QStringLiteral("/chat"), {{QStringLiteral("conversationId"), QStringLiteral("c-2")}, {QStringLiteral("recipientName"), QStringLiteral("Bob")}}));
    EXPECT_EQ(seen.chatName, QStringLiteral("Bob"));
    named.reset();
    orvo::PageRegistry::unregisterPage(orvo::routes::chat);

    EXPECT_EQ(root->generateRoute(QStringLiteral("/reports"), {}), nullptr);
    EXPECT_EQ(root->generateRoute(QStringLiteral("/home"), {}), nullptr) << "nothing registered the home page yet";
    std::unique_ptr<QWidget> login(root->generateRoute(orvo::routes::login.name(), {}));
    EXPECT_NE(qobject_cast<orvo::LoginPage*>(login.get()), nullptr);

    EXPECT_TRUE(root->navigator()->pushReplacementNamed(orvo::routes::login.name()));
    EXPECT_EQ(orvo::Navigator::root(), root->navigator());
}

}  // namespace
