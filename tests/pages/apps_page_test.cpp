/*
 * Drives the Apps page through real clicks, keys and searches, and checks both what it shows and
 * what it stores. The fixture opens the page in a window of its own; a test then acts on a card,
 * waits for switchFinished, and compares the page's model, the feature manager, the stored rows
 * and the message shown. Theme, locale and layout direction are shared by the whole process, so
 * tests set them before opening a page and put them back afterwards. Cards are made anew after a
 * switch, so they are looked up by object name each time rather than kept.
 */
#include "app/l10n/app_localizations.h"
#include "app/pages/apps_page.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/focus_ring.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "app/widgets/theme_change.h"
#include "tests/features/core/feature_test_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

namespace {

using orvo::AppsPage;
using orvo::EnhancedSnackBar;

// The order counts as well as the content: tests compare this list directly with the page's
// modules and visible cards.
const QStringList kShown = {"nursery",   "expenses",   "recurring_subscriptions", "pos", "ecommerce",
                            "warehouse", "restaurant", "hr",                      "zibbo"};

// The Apps page of a signed-in user's fresh file, in a window.
class AppsPageTest : public orvo::test::FeatureTest {
protected:
    void SetUp() override
    {
        FeatureTest::SetUp();
        // Theme and locale outlive a test, so both are set before any page is built; the texts
        // expected below are the English ones.
        orvo::test::applyTheme();
        orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
    }
    void TearDown() override
    {
        // Deleting the window deletes the page inside it, and this happens before the base fixture
        // tears down what the page was using.
        delete window;
        orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        FeatureTest::TearDown();
    }

    // Stores the new window and page in the fixture without deleting earlier ones. A test that
    // opens a second time must delete window first, after which page dangles until open() returns.
    AppsPage* open(int width = 1280)
    {
        window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        // Without margins the page gets the window's full width, which the column counts depend
        // on.
        layout->setContentsMargins(0, 0, 0, 0);
        page = new AppsPage([this] {
            // Counts first, then runs the test's own reaction, so a reaction that moves the focus
            // takes place inside the page's own notification.
            ++featuresChanged;
            if (onChanged) onChanged();
        });
        layout->addWidget(page);
        window->resize(width, 720);
        window->show();
        // EXPECT and not ASSERT, since ASSERT returns without a value and this method has to
        // return the page.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window, 30000));
        return page;
    }

    // Gives null when the page has no such card. The result is good only until the cards are next
    // rebuilt.
    [[nodiscard]] QWidget* card(const QString& id) const
    {
        return page->findChild<QWidget*>(QStringLiteral("appCard_") + id);
    }
    void clickSwitch(const QString& id) const
    {
        QWidget* toggle = card(id)->findChild<QWidget*>(QStringLiteral("appSwitch"));
        // ASSERT leaves only this helper; the calling test carries on after the failure.
        ASSERT_NE(toggle, nullptr) << id.toStdString();
        QTest::mouseClick(toggle, Qt::LeftButton);
    }
    // Clicks the switch and waits for the switch to end; false when it did not end.
    bool switchAndWait(const QString& id) const
    {
        // The spy must exist before the click, or a switch that ends at once would go unseen.
        QSignalSpy finished(page, &AppsPage::switchFinished);
        clickSwitch(id);
        // The count is checked first because wait() only notices signals that arrive after it is
        // called.
        return finished.count() > 0 || finished.wait(30000);
    }
    [[nodiscard]] QDialog* dialog(const char* name) const
    {
        // Dialogs are found as descendants of the page; null means that none with this name exists
        // at the moment.
        return page->findChild<QDialog*>(QString::fromLatin1(name));
    }
    [[nodiscard]] static QString snackText()
    {
        // An empty text stands for no message on show, so comparing is possible without a null
        // check.
        return EnhancedSnackBar::current() ? EnhancedSnackBar::current()->message() : QString();
    }
    [[nodiscard]] QStringList onIds() const
    {
        // The ids come in the page's card order, not in the order they were switched on.
        QStringList on;
        for (const QString& id : page->shownModuleIds())
            if (page->model().value(id)) on << id;
        return on;
    }

    // Owns the page through its layout.
    QWidget* window = nullptr;
    AppsPage* page = nullptr;
    // Times the page reported a change; refused and failed switches must leave it alone.
    int featuresChanged = 0;
    std::function<void()> onChanged;  // what the home does when told (its menus made anew)
};

TEST_F(AppsPageTest, ShowsNineModulesWithTheDefaultsOnAndTheComingSoonCards)
{
    open();
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(page->shownModuleIds(), kShown);
    EXPECT_EQ(page->visibleModuleCards(), kShown);
    EXPECT_EQ(page->visibleComingSoonCards(), (QStringList{"Inventory", "Appointments", "Analytics", "Tasks"}));
    // These two are on by default in a fresh file, without anyone having switched them.
    EXPECT_EQ(onIds(), (QStringList{"pos", "zibbo"}));
    // The badge counts the nine modules only; the four coming-soon cards are not included.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("appsCount"))->text(), QStringLiteral("9"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("appsTitle"))->text(), QStringLiteral("Apps"));
    // The heading over modules switched on and off alike.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("activeAppsTitle"))->text(), QStringLiteral("All Apps"));
    // The window is 1280 wide, above the 1200 from which five columns are used.
    EXPECT_EQ(page->columns(), 5);
    EXPECT_EQ(card(QStringLiteral("zibbo"))->findChild<QLabel*>(QStringLiteral("cardName"))->text(),
              QStringLiteral("zibbo"));
    EXPECT_EQ(card(QStringLiteral("zibbo"))->findChild<QLabel*>(QStringLiteral("cardDescription"))->text(),
              QStringLiteral("App module"));
    // Cards are 3.5 times as wide as high.
    const QSize size = card(QStringLiteral("pos"))->size();
    // The tolerance takes up the rounding to whole pixels.
    EXPECT_NEAR(double(size.width()) / size.height(), 3.5, 0.1);
    orvo::test::grabToPng(window, QStringLiteral("apps_page"));

    // The same page on the dark theme.
    orvo::test::applyTheme(orvo::AppTheme::darkTheme());
    // The page is built afresh under the dark theme here; a theme changed under an open page has
    // its own test below.
    delete window;
    open();
    EXPECT_EQ(page->visibleModuleCards(), kShown);
    orvo::test::grabToPng(window, QStringLiteral("apps_page_dark"));
    orvo::test::applyTheme();
}

TEST_F(AppsPageTest, ColumnsFollowTheWidth)
{
    // Each pair stands on the two sides of a limit: 499 gives one column and 500 two, and likewise
    // at 700, 1000 and 1200.
    const struct {
        int width;
        int columns;
    } cases[] = {{1199, 4}, {1200, 5}, {999, 3}, {1000, 4}, {699, 2}, {700, 3}, {499, 1}, {500, 2}};
    for (const auto& c : cases) EXPECT_EQ(orvo::AppsPageModel::columnsFor(c.width), c.columns) << c.width;
    open(760);
    // The count follows the width of the grid, not the 760 of the window, so the expected value is
    // computed from the grid itself.
    EXPECT_EQ(page->columns(), orvo::AppsPageModel::columnsFor(page->findChild<QWidget*>("moduleGrid")->width()));
    orvo::test::grabToPng(window, QStringLiteral("apps_page_narrow"));
}

TEST_F(AppsPageTest, SearchFiltersBothListsInTheActiveLanguage)
{
    // The query is trimmed and its case ignored. "insights" finds Analytics though its title lacks
    // the word, and "pos" still finds its module in Arabic, where the English word "sale" finds
    // nothing.
    const struct {
        const char* locale;
        const char* query;
        QStringList modules;
        QStringList comingSoon;
    } cases[] = {
        {"en", "sale", {"pos"}, {}},
        {"en", "  SALE ", {"pos"}, {}},
        {"en", "insights", {}, {"Analytics"}},
        {"en", "hr", {"hr"}, {}},
        {"en", "stock", {"warehouse"}, {"Inventory"}},
        {"ar", "pos", {"pos"}, {}},
        {"ar", "sale", {}, {}},
        {"ar", "\xd8\xa7\xd9\x84\xd8\xb7\xd9\x84\xd8\xa7\xd8\xa8", {"nursery"}, {}},  // "students"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // The locale is set before the page is built, so each row gets a new page with its texts
        // in that language.
        orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        delete window;
        open();
        page->searchField()->setText(QString::fromUtf8(c.query));
        EXPECT_EQ(page->visibleModuleCards(), c.modules);
        EXPECT_EQ(page->visibleComingSoonCards(), c.comingSoon);
        // Filtering hides cards but leaves the badge at the full number of modules.
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("appsCount"))->text(), QStringLiteral("9"));
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

TEST_F(AppsPageTest, NoMatchShowsTheEmptyViewAndTheCrossClearsTheSearch)
{
    open();
    auto* clear = page->findChild<QAction*>(QStringLiteral("clearSearchAction"));
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isVisible());
    page->searchField()->setText(QStringLiteral("Zzz"));
    EXPECT_TRUE(clear->isVisible());
    // isVisibleTo asks whether the widget would show with its page, so the answer doesn't depend
    // on the state of the window.
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("noAppsFound"))->isVisibleTo(page));
    // The message shows the query in lower case: "Zzz" typed becomes "zzz".
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("noAppsFoundText"))->text(),
              QStringLiteral("No apps found for \"zzz\""));
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("activeAppsTitle"))->isVisibleTo(page));
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("comingSoonTitle"))->isVisibleTo(page));
    // Lets the pending layout and paint events run, so the picture shows the finished view.
    QApplication::processEvents();
    orvo::test::grabToPng(window, QStringLiteral("apps_page_no_match"));

    // Triggering the action stands for a click on the cross; it has to empty the field, hide
    // itself and bring all nine cards back.
    clear->trigger();
    EXPECT_TRUE(page->searchField()->text().isEmpty());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_EQ(page->visibleModuleCards(), kShown);
}

TEST_F(AppsPageTest, EnablingHrWritesOneRowMarkedForSync)
{
    open();
    ASSERT_TRUE(switchAndWait(QStringLiteral("hr")));
    const auto stored = rows(QStringLiteral("hr"));
    // Exactly one row: switching must not leave duplicates for the same module.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].isEnabled);
    // A row not yet pushed is one that still waits to be synced.
    EXPECT_FALSE(stored[0].isPushed);
    EXPECT_TRUE(page->model().value(QStringLiteral("hr")));
    EXPECT_EQ(featuresChanged, 1);
    EXPECT_EQ(snackText(), QStringLiteral("Human Resources app enabled successfully"));
    EXPECT_EQ(EnhancedSnackBar::current()->background(), orvo::appColors().success);
    // The card has slid in before the picture (or already left).
    QPointer<orvo::NotificationCard> card = EnhancedSnackBar::current();
    EXPECT_TRUE(QTest::qWaitFor([&card] { return !card || card->pos() == card->restingPosition(); }, 30000));
    orvo::test::grabToPng(window, QStringLiteral("apps_page_hr_enabled"));
}

// Space on a module's switch switches it and leaves the keys there, on the
// card made anew and ringed, even when the home's menus made anew took them
// (the rail stands before the page, as in the program); Tab goes on from the
// switch.
TEST_F(AppsPageTest, TheKeysStayOnASwitchTurnedBySpace)
{
    // As the program presses a focused switch by keys, and shows where the keys are.
    orvo::AccessibleNames::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    // Installed on the application, not on the page, so the ring can follow the focus through
    // every widget of the window.
    orvo::FocusRing::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    open();
    auto* rail = new QPushButton(QStringLiteral("Rail"), window);
    // Index 0 puts the rail ahead of the page in the window's layout.
    qobject_cast<QVBoxLayout*>(window->layout())->insertWidget(0, rail);
    window->activateWindow();
    // Key focus belongs to the active window; without waiting here, focusWidget() could still be
    // null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (const char* id : {"hr", "expenses"}) {
        SCOPED_TRACE(id);
        const QString module = QString::fromLatin1(id);
        // Two cases: for "hr" nothing disturbs the focus, while for "expenses" the rail grabs it
        // during the notification and the page has to win it back.
        onChanged = module == QLatin1String("expenses") ? std::function<void()>([rail] { rail->setFocus(); })
                                                         : std::function<void()>();
        QWidget* toggle = card(module)->findChild<QWidget*>(QStringLiteral("appSwitch"));
        ASSERT_TRUE(toggle);
        // Reached by keys: Tab onto the next stop and back.
        toggle->setFocus(Qt::TabFocusReason);
        // Going away and returning by real key presses makes the last focus change one caused by
        // the keyboard, as it is for a user who tabs to the switch.
        QTest::keyClick(toggle, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        ASSERT_TRUE(toggle->hasFocus());
        QSignalSpy finished(page, &AppsPage::switchFinished);
        QTest::keyClick(toggle, Qt::Key_Space);
        ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));
        ASSERT_TRUE(page->model().value(module));
        // Old cards bear the same object names as the new ones. Until their deferred deletion has
        // run, the lookup below could return a switch from before the reload.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the cards before the reload
        QWidget* now = card(module)->findChild<QWidget*>(QStringLiteral("appSwitch"));
        QWidget* focused = QApplication::focusWidget();
        QFrame* ring = orvo::FocusRing::shown();
        // The ring and the switch have different parents, so the switch's rectangle is mapped into
        // the ring's parent before the two are compared. The ring has to enclose the whole switch.
        EXPECT_TRUE(ring && ring->isVisible() && now &&
                    ring->geometry().contains(QRect(now->mapTo(ring->parentWidget(), QPoint(0, 0)), now->size())))
            << "the switch is not ringed";
        // On failure the message names the widget that has the focus and its parent, or "none".
        EXPECT_EQ(focused, now) << (focused ? (focused->objectName() + QLatin1Char('<') +
                                               (focused->parentWidget() ? focused->parentWidget()->objectName() : QString()))
                                                  .toStdString()
                                            : "none");
        // The next stop must again be in the page: had the focus order been lost with the old
        // cards, Tab could land on the rail.
        if (focused) QTest::keyClick(focused, Qt::Key_Tab);
        EXPECT_TRUE(QApplication::focusWidget() && page->isAncestorOf(QApplication::focusWidget())) << "Tab left the page";
    }
}

// Switching the restaurant module on says what it needs next: its tables and
// kitchen display are switched in the restaurant settings.
TEST_F(AppsPageTest, EnablingTheRestaurantSaysWhereItsTablesAreSwitchedOn)
{
    open();
    ASSERT_TRUE(switchAndWait(QStringLiteral("restaurant")));
    // This module's success message goes further than the usual "enabled successfully" that "hr"
    // gets.
    EXPECT_EQ(snackText(), QStringLiteral("Restaurant app enabled successfully. Switch on Tables Management and the "
                                          "Kitchen Display in Settings > Restaurant."));
}

TEST_F(AppsPageTest, OnlyPosAndRestaurantMayBeSwitchedOffHere)
{
    // HR is off by default, so it is enabled through the manager before the page loads. The page
    // then starts with it on, and this change doesn't count in featuresChanged.
    ASSERT_TRUE(orvo::test::await(manager().enableFeature(QStringLiteral("hr"), std::nullopt)));
    open();
    ASSERT_TRUE(page->model().value(QStringLiteral("hr")));
    for (const char* id : {"hr", "zibbo"}) {
        SCOPED_TRACE(id);
        // The row counts are compared rather than fixed, since the two modules became enabled in
        // different ways: one by a write, the other by default.
        const auto before = rows(QString::fromLatin1(id));
        QSignalSpy finished(page, &AppsPage::switchFinished);
        clickSwitch(QString::fromLatin1(id));
        QApplication::processEvents();
        // A refused click starts no switch at all, so no switchFinished comes; waiting for it here
        // would only time out.
        EXPECT_EQ(finished.count(), 0);
        EXPECT_EQ(dialog("disableConfirmationDialog"), nullptr);
        EXPECT_TRUE(page->model().value(QString::fromLatin1(id)));
        EXPECT_TRUE(manager().isFeatureEnabled(QString::fromLatin1(id)));
        EXPECT_EQ(rows(QString::fromLatin1(id)).size(), before.size());
        const QString name = id == QLatin1String("hr") ? QStringLiteral("Human Resources") : QStringLiteral("zibbo");
        EXPECT_EQ(snackText(), name + QStringLiteral(" cannot be disabled"));
        EXPECT_EQ(EnhancedSnackBar::current()->background(), orvo::appColors().warning);
        // The refusal stays for 2000 milliseconds, that is two seconds.
        EXPECT_EQ(EnhancedSnackBar::current()->durationMs(), 2000);
    }
    EXPECT_EQ(featuresChanged, 0);
}

TEST_F(AppsPageTest, SwitchingPosOffAsksFirst)
{
    open();
    clickSwitch(QStringLiteral("pos"));
    // The click returns while the question is still open, so the test can find the dialog and
    // answer it from the same thread.
    QDialog* confirm = dialog("disableConfirmationDialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(),
              QStringLiteral("Disable Point of Sale?"));
    EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("confirmText"))->text(),
              QStringLiteral("Some functionalities will not be active if this app is disabled. You can enable it "
                             "again at any time."));
    orvo::test::grabToPng(confirm, QStringLiteral("apps_page_confirm_disable"));
    confirm->findChild<QPushButton*>(QStringLiteral("confirmCancelButton"))->click();
    QApplication::processEvents();
    EXPECT_TRUE(page->model().value(QStringLiteral("pos")));
    // Cancelling writes nothing: the module stays on by its default, still without a row.
    EXPECT_TRUE(rows(QStringLiteral("pos")).empty());

    // Closing it any other way answers no as well.
    clickSwitch(QStringLiteral("pos"));
    ASSERT_NE(dialog("disableConfirmationDialog"), nullptr);
    // reject() is also what QDialog calls when Escape is pressed.
    dialog("disableConfirmationDialog")->reject();
    QApplication::processEvents();
    EXPECT_TRUE(rows(QStringLiteral("pos")).empty());

    // Made only for the third click, so the signal at index 0 belongs to the confirmed switch and
    // not to the two refused ones.
    QSignalSpy finished(page, &AppsPage::switchFinished);
    clickSwitch(QStringLiteral("pos"));
    dialog("disableConfirmationDialog")->findChild<QPushButton*>(QStringLiteral("confirmDisableButton"))->click();
    ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));
    // The second argument of switchFinished tells whether the switch succeeded.
    EXPECT_TRUE(finished.at(0).at(1).toBool());
    EXPECT_FALSE(page->model().value(QStringLiteral("pos")));
    EXPECT_FALSE(manager().isFeatureEnabled(QStringLiteral("pos")));
    const auto stored = rows(QStringLiteral("pos"));
    // Switching off writes a row with isEnabled false. Having no row would not do, because this
    // module is on by default.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0].isEnabled);
    EXPECT_EQ(snackText(), QStringLiteral("Point of Sale app disabled successfully"));
    EXPECT_EQ(EnhancedSnackBar::current()->background(), orvo::appColors().warning);
    EXPECT_EQ(featuresChanged, 1);
}

TEST_F(AppsPageTest, AFailedWriteIsUndoneAndReported)
{
    open();
    // Refused only after the page has opened, so loading works as usual and just the switch fails.
    refuseFeatureWrites();
    // The signal comes after a failure too; true here means that the switch ended, not that it
    // succeeded.
    ASSERT_TRUE(switchAndWait(QStringLiteral("hr")));
    // The page and the manager must agree again after the failed write, and the home is not told
    // of any change.
    EXPECT_FALSE(page->model().value(QStringLiteral("hr")));
    EXPECT_FALSE(manager().isFeatureEnabled(QStringLiteral("hr")));
    EXPECT_EQ(snackText(), QStringLiteral("Failed to enable Human Resources app"));
    EXPECT_EQ(EnhancedSnackBar::current()->background(), orvo::appColors().error);
    EXPECT_EQ(featuresChanged, 0);
}

TEST_F(AppsPageTest, CardOpensTheFunctionsOfItsModule)
{
    open();
    // The last row is a module without functions: its dialog still opens with the heading, but
    // lists nothing, so there is no first text to compare.
    const struct {
        const char* id;
        int count;
        const char* first;
    } cases[] = {{"pos", 5, "Process sales transactions"}, {"warehouse", 3, "Multiple warehouse locations"},
                 {"zibbo", 0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The position is given because mouseClick would otherwise press the centre of the card.
        // This point must hit the card itself and not its switch.
        QTest::mouseClick(card(QString::fromLatin1(c.id)), Qt::LeftButton, {}, QPoint(60, 10));
        QDialog* functions = dialog("appFunctionsDialog");
        ASSERT_NE(functions, nullptr);
        EXPECT_EQ(functions->findChild<QLabel*>(QStringLiteral("functionsHeading"))->text(),
                  QStringLiteral("Main Functions"));
        const auto items = functions->findChildren<QLabel*>(QStringLiteral("functionItem"));
        ASSERT_EQ(items.size(), c.count);
        if (c.first) {
            EXPECT_EQ(items.first()->text(), QString::fromLatin1(c.first));
        }
        if (c.count == 5) orvo::test::grabToPng(functions, QStringLiteral("apps_page_functions"));
        functions->findChild<QPushButton*>(QStringLiteral("functionsCloseButton"))->click();
        QApplication::processEvents();
        // A closed dialog awaiting deletion would still be found by name, so the deletion is
        // forced before checking that it is gone, and before the next row opens its own.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(dialog("appFunctionsDialog"), nullptr);
    }
    EXPECT_TRUE(rows(QStringLiteral("pos")).empty()) << "opening a card switches nothing";
}

TEST_F(AppsPageTest, ArabicTextsAndRightToLeftGrab)
{
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    // The direction is set separately from the locale; TearDown turns it back to left to right for
    // the tests that follow.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    open();
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("appsTitle"))->text(),
              QString::fromUtf8("\xd8\xa7\xd9\x84\xd8\xaa\xd8\xb7\xd8\xa8\xd9\x8a\xd9\x82\xd8\xa7\xd8\xaa"));
    EXPECT_EQ(card(QStringLiteral("pos"))->findChild<QLabel*>(QStringLiteral("cardName"))->text(),
              QString::fromUtf8("\xd9\x86\xd9\x82\xd8\xb7\xd8\xa9 \xd8\xa7\xd9\x84\xd8\xa8\xd9\x8a\xd8\xb9"));
    // Switching a module on first puts its message into the picture, so the grab shows that in
    // Arabic too.
    ASSERT_TRUE(switchAndWait(QStringLiteral("hr")));
    orvo::test::grabToPng(window, QStringLiteral("apps_page_ar"));
}

// Every caption, card text and badge reads on its ground in the three themes,
// in English and in Arabic, the page and its functions dialog alike.
TEST_F(AppsPageTest, EveryTextReadsInEveryThemeAndLanguage)
{
    // Functions rather than finished themes, so each theme is made when its turn comes.
    const struct {
        orvo::ThemeData (*theme)();
        const char* name;
    } looks[] = {{&orvo::AppTheme::oceanBlueTheme, "ocean"}, {&orvo::AppTheme::lightTheme, "light"},
                 {&orvo::AppTheme::darkTheme, "dark"}};
    // Findings are gathered over all six combinations and reported together at the end, so one
    // unreadable text doesn't hide the others.
    QStringList all;
    for (const char* language : {"en", "ar"}) {
        orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        QGuiApplication::setLayoutDirection(QLatin1String(language) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                            : Qt::LeftToRight);
        for (const auto& look : looks) {
            const QString shot = QStringLiteral("apps_page_read_%1_%2").arg(QLatin1String(look.name), QLatin1String(language));
            orvo::test::applyTheme(look.theme());
            // The first round deletes a null pointer, which is harmless; later rounds remove the
            // page of the previous theme.
            delete window;
            open();
            orvo::test::grabToPng(window, shot);
            // Each finding is prefixed with the picture's name, which leads from the failure to
            // the right image.
            for (const QString& finding : orvo::test::unreadableTexts(window)) all << shot + QStringLiteral(": ") + finding;
        }
    }
    orvo::test::applyTheme();
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// A theme switched while the page is open reaches it as it reaches every page:
// the cards stand on the new card colour, the texts read on it, and the count
// badge and the no-match view take the new theme's colours, in both languages.
TEST_F(AppsPageTest, AThemeSwitchedWhileOpenReachesTheCardsAndHeader)
{
    orvo::test::KeptTheme kept;
    // Dark comes twice, once from ocean blue and once from light, so a colour left over from
    // either earlier theme shows up.
    const struct {
        orvo::ThemeData (*theme)();
        const char* name;
    } steps[] = {{&orvo::AppTheme::darkTheme, "dark"}, {&orvo::AppTheme::lightTheme, "light"},
                 {&orvo::AppTheme::darkTheme, "dark again"}, {&orvo::AppTheme::oceanBlueTheme, "ocean blue"}};
    QStringList findings;
    for (const char* language : {"en", "ar"}) {
        const bool arabic = QLatin1String(language) == QLatin1String("ar");
        orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // Each language starts from ocean blue again, so its first step to dark is a real change
        // and not a repeat of the last one.
        orvo::ThemeChange::apply(orvo::AppTheme::oceanBlueTheme());
        delete window;
        open();
        for (const auto& step : steps) {
            // The window stays open across the steps; only the theme changes, and the existing
            // page has to follow.
            orvo::ThemeChange::apply(step.theme());
            // Widgets replaced by the change are removed first, then the remaining events run, so
            // the checks below see only the page as it now stands.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            const QString when = QStringLiteral("%1, after %2").arg(QLatin1String(language), QLatin1String(step.name));
            const QRgb cardColour = orvo::AppTheme::current().cardColor.rgb();
            // A pixel inside each kind of card, clear of its border and its words.
            const auto ground = [&](QWidget* w) {
                // The grabbed image counts device pixels. The row is scaled by the ratio to stay 3
                // logical pixels below the top: row 3 at ratio 1, row 6 at ratio 2. The column is
                // the middle of the image at any ratio.
                const QImage image = w->grab().toImage();
                return image.pixelColor(image.width() / 2, 3 * image.devicePixelRatio()).rgb();
            };
            QWidget* soon = page->findChild<QWidget*>(QStringLiteral("comingSoonCard"));
            // A missing card is recorded as a finding too, and the check for null comes first so
            // that nothing is grabbed from it.
            if (!soon || ground(soon) != cardColour) findings << when + QStringLiteral(": a coming-soon card off the card colour");
            if (ground(card(QStringLiteral("pos"))) != cardColour) findings << when + QStringLiteral(": a module card off the card colour");
            const QColor secondary = orvo::appColors().textSecondary;
            const auto* description = card(QStringLiteral("pos"))->findChild<QLabel*>(QStringLiteral("cardDescription"));
            // Reads the colour the label draws its text with, from its own palette; a palette kept
            // from the previous theme would differ here.
            if (description->palette().color(description->foregroundRole()).rgb() != secondary.rgb())
                findings << when + QStringLiteral(": a description in another theme's grey");
            const auto* badge = page->findChild<QLabel*>(QStringLiteral("appsCount"));
            // darker(125) divides the brightness of the primary colour by 1.25, so a value of 200
            // becomes 160. The expected colour must be derived in the same way as the badge's.
            if (badge->palette().color(badge->foregroundRole()).rgb() != orvo::AppTheme::current().scheme.primary.darker(125).rgb())
                findings << when + QStringLiteral(": the count badge in another theme's colour");
            for (const QString& finding : orvo::test::unreadableTexts(window)) findings << when + QStringLiteral(": ") + finding;
            // The no-match view too, then the cards back.
            page->findChild<QLineEdit*>(QStringLiteral("appsSearchField"))->setText(QStringLiteral("zzzz"));
            const auto* empty = page->findChild<QLabel*>(QStringLiteral("noAppsFoundText"));
            // The text stands on the page's ground and not on a card, so the secondary colour is
            // first adapted to that background.
            if (empty->palette().color(empty->foregroundRole()).rgb() !=
                orvo::readableTone(secondary, orvo::AppTheme::current().pageBackground).rgb())
                findings << when + QStringLiteral(": the no-match text in another theme's grey");
            for (const QString& finding : orvo::test::unreadableTexts(window)) findings << when + QStringLiteral(", no match: ") + finding;
            // Brings the cards back for the next step, which looks them up and grabs them again.
            page->findChild<QLineEdit*>(QStringLiteral("appsSearchField"))->clear();
        }
        orvo::test::grabToPng(window, QStringLiteral("apps_page_live_%1").arg(QLatin1String(language)));
    }
    // Ocean blue is put back before the final check, so it is restored even when there are
    // findings to report.
    orvo::ThemeChange::apply(orvo::AppTheme::oceanBlueTheme());
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
