// The General and Account pages offscreen: the language tiles against the
// stored locale and left-to-right flag, the navigation tiles, the password
// rules in their order, and the account page signed out.
#include "app/features/settings/pages/account_settings_page.h"
#include "tests/features/settings/settings_services_fixture.h"
#include "app/features/settings/pages/change_password_dialog.h"
#include "app/features/settings/pages/general_settings_page.h"
#include "app/features/settings/pages/settings_main_page.h"
#include "app/features/settings/widgets/settings_option_tile.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/providers/auth_provider.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_manager.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/focus_ring.h"
#include "app/widgets/language_change.h"
#include "app/widgets/theme_change.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QImage>
#include <QLabel>
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

class GeneralPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applyTheme(); }
    void SetUp() override { LocaleService::instance().resetForTesting(); }
    void TearDown() override
    {
        page.reset();
        LocaleService::instance().resetForTesting();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
    }
    GeneralSettingsPage& open()
    {
        page = std::make_unique<GeneralSettingsPage>(GeneralSettingsServices{&theme, LocaleService::instance(), &sidebar},
                                                     SettingsPageContext{});
        page->resize(900, 600);
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }
    bool selected(const QString& label) const
    {
        auto* t = qobject_cast<SettingsOptionTile*>(page->tile(label));
        return t && t->isSelected();
    }
    void tap(const char* label)
    {
        QWidget* t = page->tile(QString::fromUtf8(label));
        ASSERT_NE(t, nullptr) << label;
        QTest::mouseClick(t, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    TempPreferences prefs;
    ThemeManager theme{AppThemeOption::lightOceanBlue};
    SidebarSettingsService sidebar{SidebarStyle::rail, SidebarDisplayMode::expanded};
    std::unique_ptr<GeneralSettingsPage> page;
};

TEST_F(GeneralPageTest, StoredArabicLeftToRightIsSelectedAndPlainArabicClearsTheFlag)
{
    LocaleService::instance().setLocale(QStringLiteral("ar"), true);
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    auto& p = open();
    EXPECT_EQ(p.languageValue(), QStringLiteral("ar_ltr"));
    EXPECT_TRUE(selected(QStringLiteral("العربية (من اليسار لليمين)")));
    EXPECT_TRUE(selected(QStringLiteral("شريط التنقل"))) << "the style's name in Arabic";
    grabToPng(&p, QStringLiteral("settings_general_page_ar"));
    tap("العربية");
    EXPECT_EQ(LocaleService::instance().locale(), QStringLiteral("ar"));
    EXPECT_FALSE(LocaleService::instance().forceLtr());
    EXPECT_TRUE(selected(QStringLiteral("العربية")));
}

// The chosen tile of each row is the one assistive tools read as selected,
// and a choice made by keys (Space on the focused tile) moves it.
TEST_F(GeneralPageTest, ToolsReadTheChosenTileAsSelectedAndKeysChooseAnother)
{
    AccessibleNames::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    FocusRing::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    auto& p = open();
    const auto told = [&p](const char* label) {
        QWidget* t = p.tile(QString::fromUtf8(label));
        QAccessibleInterface* face = t ? QAccessible::queryAccessibleInterface(t) : nullptr;
        return face && face->state().selectable ? std::optional<bool>(face->state().selected) : std::nullopt;
    };
    for (const char* label : {"Light", "Light Ocean Blue", "Dark", "English", "Navigation Rail", "Grid Menu"}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(told(label), std::optional<bool>(selected(QString::fromUtf8(label))));
    }
    QWidget* dark = p.tile(QStringLiteral("Dark"));
    ASSERT_TRUE(dark);
    QApplication::setActiveWindow(p.window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.window()));
    dark->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([dark] { return dark->hasFocus(); }, 5000));
    // The whole program restyled as it is on a choice of theme.
    const auto restyle = QObject::connect(&theme, &ThemeManager::changed, [this] { ThemeChange::apply(theme.activeTheme()); });
    const auto restore = qScopeGuard([restyle] {
        QObject::disconnect(restyle);
        ThemeChange::apply(AppTheme::oceanBlueTheme());
    });
    QTest::keyClick(dark, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(theme.currentTheme(), AppThemeOption::dark);
    EXPECT_EQ(told("Dark"), std::optional<bool>(true));
    EXPECT_EQ(told("Light Ocean Blue"), std::optional<bool>(false));
    // The row is drawn anew; the keys stay on the tile that chose, with its ring.
    EXPECT_TRUE(QTest::qWaitFor([&p] { return QApplication::focusWidget() && QApplication::focusWidget() == p.tile(QStringLiteral("Dark")); }, 3000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    EXPECT_TRUE(FocusRing::ringsWidget(p.tile(QStringLiteral("Dark"))));
}

// A language chosen by keys is told to the program while the keys are still
// on the tile that chose it: the settings make the page again in the new
// language and give them back to that place (told after the row was drawn
// anew, they had already fallen off the page).
TEST_F(GeneralPageTest, ALanguageIsToldWhileTheKeysAreOnTheTileThatChoseIt)
{
    // As the program presses a focused tile by keys.
    AccessibleNames::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    auto& p = open();
    QApplication::setActiveWindow(p.window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.window()));
    QWidget* arabic = p.tile(QStringLiteral("Arabic"));
    ASSERT_TRUE(arabic);
    arabic->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([arabic] { return arabic->hasFocus(); }, 5000));
    std::optional<QString> keysAtTelling;
    QObject::connect(&LocaleService::instance(), &LocaleService::changed, &p, [&keysAtTelling] {
        const auto* tile = qobject_cast<SettingsOptionTile*>(QApplication::focusWidget());
        keysAtTelling = tile ? tile->label() : QStringLiteral("no tile");
    });
    QTest::keyClick(arabic, Qt::Key_Space);
    ASSERT_EQ(LocaleService::instance().locale(), QStringLiteral("ar")) << "Space chose no language";
    EXPECT_EQ(keysAtTelling, std::optional<QString>(QStringLiteral("Arabic")));
}

// The same in the settings as the program runs them: the language switched
// on the choice and the page made anew; the keys are on its Arabic tile.
TEST_F(GeneralPageTest, ArabicChosenByKeysInTheSettingsKeepsTheKeysOnItsTile)
{
    AccessibleNames::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    const auto switching = QObject::connect(&LocaleService::instance(), &LocaleService::changed,
                                            [] { switchLanguage(LocaleService::instance()); });
    const auto restore = qScopeGuard([switching] {
        QObject::disconnect(switching);
        LocaleService::instance().resetForTesting();
        switchLanguage(LocaleService::instance());
    });
    SettingsMainPageOptions options;
    options.pages[0] = [this](const SettingsPageContext& context) {
        return new GeneralSettingsPage(GeneralSettingsServices{&theme, LocaleService::instance(), &sidebar}, context);
    };
    SettingsMainPage hub(settingsServices(), std::move(options));
    hub.resize(1100, 720);
    hub.show();
    QApplication::setActiveWindow(&hub);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&hub));
    const auto tileOf = [&hub](const QString& label) -> QWidget* {
        for (auto* tile : hub.findChildren<SettingsOptionTile*>())
            if (tile->label() == label && tile->isVisible()) return tile;
        return nullptr;
    };
    QWidget* arabic = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (arabic = tileOf(QStringLiteral("Arabic"))) != nullptr; }));
    arabic->setFocus(Qt::TabFocusReason);
    QTest::keyClick(arabic, Qt::Key_Space);
    ASSERT_EQ(LocaleService::instance().locale(), QStringLiteral("ar"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus == tileOf(QStringLiteral("العربية"));
    })) << "the keys went to "
        << (qobject_cast<SettingsOptionTile*>(QApplication::focusWidget())
                ? static_cast<SettingsOptionTile*>(QApplication::focusWidget())->label().toStdString()
                : "no tile");
}

TEST_F(GeneralPageTest, DrawerAndGridHideTheDisplayModeWhichKeepsItsValue)
{
    auto& p = open();
    grabToPng(&p, QStringLiteral("settings_general_page_en"));
    EXPECT_TRUE(selected(QStringLiteral("Expanded")));
    for (const char* style : {"Navigation Drawer", "Grid Menu"}) {
        tap(style);
        EXPECT_EQ(p.tile(QStringLiteral("Compact")), nullptr) << style;
        EXPECT_EQ(p.tile(QStringLiteral("Expanded")), nullptr) << style;
    }
    EXPECT_EQ(sidebar.style(), SidebarStyle::grid);
    EXPECT_EQ(sidebar.displayMode(), SidebarDisplayMode::expanded);
    tap("Navigation Rail");
    EXPECT_TRUE(selected(QStringLiteral("Expanded")));
    tap("Dark");
    EXPECT_EQ(theme.currentTheme(), AppThemeOption::dark);
    EXPECT_TRUE(selected(QStringLiteral("Dark")));
}

TEST(ChangePasswordRules, TheFirstBrokenRuleIsReportedInOrder)
{
    struct Case {
        const char* current;
        const char* wanted;
        const char* confirmation;
        const char* warning;  // "" when every rule passes
    };
    const Case cases[] = {
        {"  ", "secret2", "secret2", "Please enter your current password"},
        {"old", "      ", "      ", "Please enter a new password"},
        {"old", "abcde", "abcde", "New password must be at least 6 characters long"},
        {"old", "abcdef", "abcdef ", "New passwords do not match"},
        {"abcdef", "abcdef", "abcdef", "New password must be different from current password"},
        {"abcdef", "abcde", "abcde", "New password must be at least 6 characters long"},
        {"old", "abcdef", "abcdef", ""},
    };
    for (const Case& c : cases) {
        const auto broken = ChangePasswordDialog::firstBrokenRule(QString::fromUtf8(c.current), QString::fromUtf8(c.wanted),
                                                                  QString::fromUtf8(c.confirmation), true);
        EXPECT_EQ(broken.value_or(QString()), QString::fromUtf8(c.warning)) << c.current << "|" << c.wanted;
    }
    EXPECT_EQ(ChangePasswordDialog::firstBrokenRule(QStringLiteral("a"), QStringLiteral("abc"), QStringLiteral("abc"), false),
              QStringLiteral("يجب أن تكون كلمة المرور الجديدة 6 أحرف على الأقل"));
}

TEST(ChangePasswordLook, TheLockSitsOnATintedSquare)
{
    applyTheme();
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    AuthProvider auth;
    QWidget window;
    window.resize(900, 700);
    window.show();
    ChangePasswordDialog* dialog = ChangePasswordDialog::open(&window, &auth, {});
    QCoreApplication::processEvents();
    auto* lock = dialog->findChild<QLabel*>(QStringLiteral("passwordDialogLock"));
    ASSERT_NE(lock, nullptr);
    const QImage square = lock->grab().toImage();
    const QImage around = dialog->grab().toImage();
    const QPoint corner = lock->mapTo(dialog, QPoint(0, 0));
    // Just inside the square's edge against the dialog just outside it.
    EXPECT_NE(QColor(square.pixel(6, 20)).name().toStdString(),
              QColor(around.pixel(corner.x() - 4, corner.y() + 20)).name().toStdString());
}

TEST(AccountPageSignedOut, BothButtonsAreDisabledAndOnlyTheStatusIsShown)
{
    applyTheme();
    AuthProvider auth;
    for (const char* locale : {"en", "ar"}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        AccountSettingsPage page(test::settingsServices(), {&auth, [] { return std::optional<QString>(); }, [] { return false; }}, {});
        page.resize(900, 600);
        page.show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(page.changePasswordButton()->isEnabled());
        EXPECT_FALSE(page.logoutButton()->isEnabled());
        // Its label is not drawn in the red of a live sign-out button.
        const QImage logout = page.logoutButton()->grab().toImage();
        const QColor red = AppTheme::current().colors.error;
        int reddish = 0;
        for (int y = 0; y < logout.height(); ++y)
            for (int x = 0; x < logout.width(); ++x) {
                const QColor c = logout.pixelColor(x, y);
                if (std::abs(c.red() - red.red()) + std::abs(c.green() - red.green()) + std::abs(c.blue() - red.blue()) < 60)
                    ++reddish;
            }
        EXPECT_EQ(reddish, 0) << locale;
        EXPECT_EQ(page.statusTexts().size(), 1) << "no database and no role line";
        grabToPng(&page, QStringLiteral("settings_account_signed_out_") + QLatin1String(locale));
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    AccountSettingsPage owner(test::settingsServices(), {&auth, [] { return std::optional<QString>(QStringLiteral("acme_db")); }, [] { return true; }},
                              {});
    EXPECT_EQ(owner.statusTexts(), (QStringList{QStringLiteral("Signed in"), QStringLiteral("acme_db"), QStringLiteral("Owner")}));
    EXPECT_TRUE(owner.changePasswordButton()->isEnabled());
}

// The sign-out question over the page reads whole in both languages: its
// title, its question and both buttons, nothing cut.
TEST(AccountPageSignedIn, TheSignOutQuestionReadsWhole)
{
    applyTheme();
    AuthProvider auth;
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        QWidget window;
        window.setLayoutDirection(QLatin1String(locale) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        window.resize(1024, 600);
        auto* page = new AccountSettingsPage(
            test::settingsServices(),
            {&auth, [] { return std::optional<QString>(QStringLiteral("acme_db")); }, [] { return true; }}, {});
        (new QVBoxLayout(&window))->addWidget(page);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(page->logoutButton()->isEnabled());
        page->logoutButton()->click();
        QWidget* box = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (box = window.findChild<QWidget*>(QStringLiteral("logoutDialog"))) &&
                                                 box->isVisible(); }, 30000));
        QCoreApplication::processEvents();
        const QStringList unreadable = unreadableTexts(box);
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
        const QStringList clipped = clippedFields(box);
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
        grabToPng(box, QStringLiteral("settings_account_logout_") + QLatin1String(locale));
        box->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace orvo::test
