// The assistant's start page with a recording searcher and switch probe: the
// app menu by language and module switches, the quick links, typing,
// clearing and choosing, and the app home's flag that shows the page.
#include "app/services/layout/split_view_service.h"
#include "app/features/assistant/pages/assistant_screens.h"
#include "app/features/assistant/pages/zibbo_home_page.h"
#include "app/features/assistant/services/zibbo_service.h"
#include "app/features/core/feature_manager.h"
#include "app/features/assistant/widgets/zibbo_grid_menu.h"
#include "app/features/assistant/widgets/zibbo_list_scroller.h"
#include "app/features/assistant/widgets/zibbo_result_model.h"
#include "app/features/assistant/widgets/zibbo_search_bar.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/pages/busy_spinner.h"
#include "app/pages/main_app_home.h"
#include "app/pages/page_registry.h"
#include "app/pages/pos_home_page.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/app_look_guard.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"
#include "tests/support/signed_in_assistant.h"

#include <QAbstractButton>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace orvo {
namespace {

// Drives the assistant's start page with no real search behind it. The searcher hook records each
// text and hands back a running number, and the tests deliver answers or failures under that
// number whenever they like, which lets them play late, stale and missing answers. Typing normally
// waits for a pause before it searches; the tests skip that wait by flushing it. Other tests check
// the menu's entries as plain data, save pictures for each theme and language, and follow a quick
// link out through the app home.
ZibboResponse homeResponse(int actions) {
    ZibboResponse response;
    // The group is added even for zero actions, so homeResponse(0) is one group with no results
    // and a total of 0. The page has to treat that as nothing found.
    ZibboResultGroup group{"Actions", {}};
    for (int i = 0; i < actions; ++i) {
        group.results.push_back(ZibboActionResult{{QString("a%1").arg(i), QString("Action %1").arg(i), "Open it",
                                                   "inventory_2"}});
    }
    response.groups.push_back(group);
    response.totalCount = actions;
    return response;
}

// Gives one result of each kind the page can draw, and fills the record's optional texts and its
// button, so the readability checks and pictures meet each sort of row. The total is set by hand
// and must match the three results.
ZibboResponse homeEveryKind() {
    ZibboResponse response;
    SearchResult record{"7", "product", "Green tea 500 g", QString("SKU GT-500"), QString("12 in stock"), 1,
                        "inventory_2", {{"open", "Open", "open_in_new", true}}};
    response.groups = {{"Calculator", {ZibboCalculationResult{CalculationResult::arithmetic(5)}}},
                       {"Products", {ZibboSearchResult{record}}},
                       {"Actions", {ZibboActionResult{{"a", "New invoice", "Create an invoice", "receipt_long"}}}}};
    response.totalCount = 3;
    return response;
}

QStringList labelsOf(const std::vector<ZibboMenuCategory>& categories) {
    QStringList labels;
    for (const auto& category : categories) labels << category.label;
    return labels;
}

// The pointer leads into the caller's vector, so that vector must outlive it. It is null for an
// unknown label, and callers here dereference it unchecked.
const ZibboMenuCategory* categoryOf(const std::vector<ZibboMenuCategory>& categories, const QString& label) {
    for (const auto& category : categories) {
        if (category.label == label) return &category;
    }
    return nullptr;
}

TEST(ZibboGridMenuTest, CategoriesFollowLanguageAndModuleSwitches) {
    struct Case {
        QSet<QString> on;
        bool english;
        QStringList categories;
    };
    // With no module on, the five basic categories remain; "nursery" adds the teaching category in
    // third place and "hr" adds Human Resources before System. The Arabic case shows that the
    // language changes the names but not the order.
    const std::vector<Case> cases{
        {{}, true, {"Core", "Communication", "Orders", "Business", "System"}},
        {{"nursery", "hr"}, true, {"Core", "Communication", "LMS", "Orders", "Business", "Human Resources", "System"}},
        {{"nursery"}, false, {"الرئيسية", "التواصل", "تعليم", "الطلبات", "الأعمال", "النظام"}},
    };
    for (const auto& c : cases) {
        const auto categories = ZibboGridMenu::categories(c.english, [&](const QString& id) { return c.on.contains(id); });
        EXPECT_EQ(labelsOf(categories), c.categories);
    }
    const auto arabic = ZibboGridMenu::categories(false, [](const QString&) { return true; });
    EXPECT_EQ(arabic.front().pages.front().label, QString::fromUtf8("نقطة البيع"));
}

TEST(ZibboGridMenuTest, SwitchedOffModulesLeaveOnlyTheirEntries) {
    // Switching a module off removes its entry, not the category around it: Core loses "pos" and
    // keeps two entries, Business loses "expenses" and keeps two.
    const auto categories = ZibboGridMenu::categories(true, [](const QString& id) {
        return id == "recurring_subscriptions";  // "pos" and "expenses" off
    });
    QStringList core;
    for (const auto& page : categoryOf(categories, "Core")->pages) core << page.id;
    EXPECT_EQ(core, QStringList({"inventory", "calendar"}));
    QStringList business;
    for (const auto& page : categoryOf(categories, "Business")->pages) business << page.label;
    EXPECT_EQ(business, QStringList({"Recurring", "Reports"}));
    // The quick links do not follow the switches.
    EXPECT_EQ(ZibboHomePage::quickActions().front().key, "pos");
}

// Builds a shown and focused page for each test and plays both its searcher and its navigator. The
// hooks write into the fixture's fields, so a test reads there what the page asked for, chose or
// left for.
class ZibboHomePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZibboHomePage::Hooks hooks;
        hooks.searcher = [this](const QString& text) {
            searched.push_back(text);
            // The size after the push serves as the search's number: the first search is 1, the
            // second 2. Tests pass the same number back with the answer.
            return static_cast<int>(searched.size());
        };
        hooks.onResult = [this](QWidget*, const ZibboResult& result) {
            // Noted at the moment of the choice, because the page must already have emptied the
            // field by then; a look afterwards could not tell the order.
            fieldAtChoice = page->searchBar()->text();
            lastChosen = result;
            ++chosen;
        };
        // Reads the set at each call, so a test may switch modules on after the page is built and
        // still see them in the menu.
        hooks.isEnabled = [this](const QString& id) { return modulesOn.contains(id); };
        page = new ZibboHomePage(
            test::programAssistant(),
            [this](const QString& key) {
                // Records whether the menu still exists while the navigation is being asked for,
                // which shows whether it was closed before leaving or after.
                menuOpenAtNavigation = page->gridMenu() != nullptr;
                navigated.push_back(key);
            },
            hooks);
        page->resize(1000, 760);
        page->show();
        field()->setFocus();
        // A window gains focus some time after show(). Without the wait, the checks on losing
        // focus could pass for a field that did not have it yet.
        ASSERT_TRUE(QTest::qWaitFor([&] { return field()->hasFocus(); }));
    }
    void TearDown() override {
        // The page has no parent, so the fixture owns it and deletes it here.
        delete page;
        // The language is shared by the whole program; a test that switched to Arabic would
        // otherwise pass it on to the next one.
        AppLocalizations::setActiveLocale("en");
    }

    QLineEdit* field() const { return page->searchBar()->field(); }
    // Types, searches and answers in one go. The text is added to what the field already holds, so
    // start from an empty field when the exact text matters. The answer carries the newest
    // search's number and is therefore accepted.
    void answer(const QString& text, const ZibboResponse& response) {
        QTest::keyClicks(field(), text);
        page->flushPendingSearch();
        page->receiveResponse(static_cast<int>(searched.size()), response);
    }
    // Lets the nested layouts settle, as they do before a frame is painted.
    static void settle() {
        // Laying out one level can post a new request for the next, so a single pass would not
        // reach the inner widgets; four passes are made.
        for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    void grab(const QString& name) {
        settle();
        orvo::test::grabToPng(page, name);
    }
    // Builds the event by hand because a held key needs the repeat flag. It goes straight to the
    // field, whether or not the field has focus, and has been handled when the call returns.
    void key(Qt::Key k, bool repeat = false) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(field(), &press);
    }

    ZibboHomePage* page = nullptr;
    QSet<QString> modulesOn{"pos", "expenses"};
    std::vector<QString> searched;
    std::vector<QString> navigated;
    // Starts as "unset" so that an emptied field can be told from a choice that did not happen.
    QString fieldAtChoice = "unset";
    std::optional<ZibboResult> lastChosen;
    int chosen = 0;
    // Starts as true, so the check for a closed menu fails unless a navigation really took place.
    bool menuOpenAtNavigation = true;
};

TEST_F(ZibboHomePageTest, TypingSearchesOncePerPauseAndClearingShowsTheQuickLinksAtOnce) {
    EXPECT_TRUE(page->showsQuickActions());
    EXPECT_FALSE(page->searchBar()->showsKeyCap());
    QTest::keyClicks(field(), "tea");
    EXPECT_TRUE(page->debounceTimer().isActive());
    // The quick links go as soon as there is text, before the pause has passed or an answer has
    // come.
    EXPECT_FALSE(page->showsQuickActions());
    page->flushPendingSearch();
    // Three key presses, one search with the whole text.
    EXPECT_EQ(searched, std::vector<QString>({"tea"}));
    EXPECT_TRUE(page->isLoading());
    EXPECT_TRUE(page->findChild<BusySpinner*>()->isVisible());  // the small ring below the field
    page->receiveResponse(1, homeResponse(3));
    EXPECT_FALSE(page->findChild<BusySpinner*>()->isVisible());
    EXPECT_TRUE(page->showsAnswers());
    EXPECT_TRUE(page->searchBar()->options().hasResultsBelow);
    // Deleting the last characters hides the answers at once, with no search.
    for (int i = 0; i < 3; ++i) QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_FALSE(page->showsAnswers());
    // Emptying the field must also stop the pause timer, or a search would follow a moment later.
    EXPECT_FALSE(page->debounceTimer().isActive());
    EXPECT_TRUE(page->showsQuickActions());
    EXPECT_EQ(searched.size(), 1U);
}

TEST_F(ZibboHomePageTest, OnlyTheNewestAnswerShowsAndClearingDropsOneInFlight) {
    QTest::keyClicks(field(), "te");
    page->flushPendingSearch();
    QTest::keyClicks(field(), "a");
    page->flushPendingSearch();
    // The answer to "te" arrives after the search for "tea" has begun. Its number 1 is no longer
    // the newest, so it must not show.
    page->receiveResponse(1, homeResponse(1));
    EXPECT_FALSE(page->showsAnswers());
    page->receiveResponse(2, homeResponse(2));
    EXPECT_EQ(page->resultModel()->resultCount(), 2);
    // A failure drops the earlier text's answers, which Enter would take,
    // and says the search failed.
    QTest::keyClicks(field(), "s");
    page->flushPendingSearch();
    // This is the third search, for "teas". The two answers to "tea" are still held at this point
    // and have to go.
    page->receiveFailure(3);
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(page->resultModel()->resultCount(), 0);
    EXPECT_FALSE(page->showsAnswers());
    EXPECT_TRUE(page->failureText().startsWith("Could not search")) << page->failureText().toStdString();
    QTest::keyClicks(field(), "t");
    page->flushPendingSearch();
    page->receiveResponse(4, homeResponse(1));
    EXPECT_TRUE(page->failureText().isEmpty()) << "the next answer ends it";
    EXPECT_TRUE(page->showsAnswers());
    // Escape while a search runs: its answer no longer shows.
    QTest::keyClicks(field(), "x");
    page->flushPendingSearch();
    key(Qt::Key_Escape);
    // Number 5 is still the last one given out, so comparing it with the newest number would not
    // be enough: clearing has to cancel the running search as well.
    page->receiveResponse(5, homeResponse(3));
    EXPECT_FALSE(page->showsAnswers());
    EXPECT_TRUE(field()->text().isEmpty());
}

TEST_F(ZibboHomePageTest, NothingFoundHidesTheQuickLinks) {
    // Text with an empty answer is a state of its own, in which neither the quick links nor the
    // answers show.
    answer("zzz", homeResponse(0));
    EXPECT_TRUE(page->showsNoResults());
    EXPECT_FALSE(page->showsQuickActions());
    EXPECT_FALSE(page->showsAnswers());
    // With no row to take, Enter must do nothing.
    key(Qt::Key_Return);
    EXPECT_EQ(chosen, 0);
}

// The page's own words follow the program's language, as its answers do.
TEST(ZibboHomePageLanguageTest, NothingFoundIsSaidInTheProgramsLanguage) {
    const test::TempPreferences preferences;  // the language switch is stored
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    ZibboHomePage::Hooks hooks;
    // Every search gets the number 1, which is the number the answer below carries.
    hooks.searcher = [](const QString&) { return 1; };
    hooks.onResult = [](QWidget*, const ZibboResult&) {};
    hooks.isEnabled = [](const QString&) { return true; };
    ZibboHomePage page(test::programAssistant(), [](const QString&) {}, hooks);
    // English returns before the page is shown, so the Arabic texts below must come from the
    // language in force when the page was built. It also leaves English behind if an assertion
    // ends the test early.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    page.resize(1000, 760);
    page.show();
    QTest::keyClicks(page.searchBar()->field(), "zzz");
    page.flushPendingSearch();
    page.receiveResponse(1, homeResponse(0));
    ASSERT_TRUE(page.showsNoResults());
    EXPECT_EQ(page.searchBar()->field()->placeholderText(), QString::fromUtf8("ابحث أو احسب أو اسأل..."));
    QStringList shown;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        // Hidden labels are skipped, as they may hold words for states the page is not in.
        if (label->isVisible()) shown << label->text();
    }
    EXPECT_TRUE(shown.contains(QString::fromUtf8("لا توجد نتائج"))) << shown.join(" | ").toStdString();
    EXPECT_FALSE(shown.contains("No results found"));
}

TEST_F(ZibboHomePageTest, EscapeDropsTheFocusAndWithAnswersEmptiesTheField) {
    // With an empty field Escape gives up the focus and leaves the quick links in place.
    key(Qt::Key_Escape);
    EXPECT_FALSE(field()->hasFocus());
    EXPECT_TRUE(page->showsQuickActions());
    // The focus is taken back, since the last check needs a focus to lose.
    field()->setFocus();
    answer("tea", homeResponse(2));
    key(Qt::Key_Escape);
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_FALSE(page->showsAnswers());
    EXPECT_TRUE(page->showsQuickActions());
    EXPECT_FALSE(field()->hasFocus());
}

TEST_F(ZibboHomePageTest, ArrowsWrapAndEnterEmptiesTheFieldBeforeActing) {
    answer("tea", homeResponse(3));
    // The first of three rows is highlighted when an answer arrives, so Up wraps from 0 to 2 and
    // Down wraps from 2 back to 0.
    key(Qt::Key_Up);
    EXPECT_EQ(page->resultModel()->selectedIndex(), 2);
    key(Qt::Key_Down);
    EXPECT_EQ(page->resultModel()->selectedIndex(), 0);
    // A move would have given 1; the index stays at 0 because repeats are ignored.
    key(Qt::Key_Down, true);  // a held key moves once
    EXPECT_EQ(page->resultModel()->selectedIndex(), 0);
    key(Qt::Key_Return);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(fieldAtChoice, "");
    EXPECT_FALSE(page->showsAnswers());
    EXPECT_TRUE(page->showsQuickActions());
}

TEST_F(ZibboHomePageTest, EnterBeforeTheAnswerChoosesFromTheAnswerToTheTypedText) {
    answer("ab", homeResponse(3));
    key(Qt::Key_Down);  // "Action 1" highlighted in the earlier answer
    QTest::keyClicks(field(), "c");
    key(Qt::Key_Return);  // the pause has not passed
    // No flush was called: Enter itself started the second search without waiting for the pause,
    // and nothing is chosen until its answer comes.
    ASSERT_EQ(searched.size(), 2U);
    EXPECT_EQ(searched[1], "abc");
    EXPECT_EQ(chosen, 0);
    page->receiveResponse(2, homeResponse(3));
    ASSERT_EQ(chosen, 1);
    // The highlight stood on "a1" in the old answer, but the early Enter takes the first row of
    // the new one.
    EXPECT_EQ(std::get<ZibboActionResult>(*lastChosen).action.id, "a0");
    EXPECT_EQ(fieldAtChoice, "");

    // Typing again or a failed search takes an early Enter back.
    QTest::keyClicks(field(), "de");
    key(Qt::Key_Return);
    QTest::keyClicks(field(), "f");
    // Enter asked for the answer to "de", and the "f" typed since then withdraws that, so answer 3
    // chooses nothing.
    page->receiveResponse(3, homeResponse(2));
    page->flushPendingSearch();
    key(Qt::Key_Return);
    page->receiveFailure(4);
    // The failure has already used up the waiting Enter, so even an answer under the same number
    // must not act on it. The count stays at 1 from the first half.
    page->receiveResponse(4, homeResponse(2));
    EXPECT_EQ(chosen, 1);
}

TEST_F(ZibboHomePageTest, PressesOnTheFieldAndTheAnswersKeepTheSearchAndOthersClearIt) {
    answer("tea", homeResponse(3));
    settle();
    ZibboSearchBar* bar = page->searchBar();
    QWidget* panel = page->resultList()->parentWidget();
    struct Case {
        const char* where;
        QWidget* target;
        QPoint at;
        bool keeps;
    };
    // The points are worked out from the widgets' sizes, so the layouts have to be settled before
    // this table is built.
    const std::vector<Case> cases{
        {"the field's search icon", bar, QPoint(20, bar->height() / 2), true},
        {"the field's end padding", bar, QPoint(bar->width() - 4, bar->height() / 2), true},
        {"the answers' lower margin", panel, QPoint(panel->width() / 2, panel->height() - 3), true},
        {"the page beside the column", page, QPoint(4, page->height() - 4), false},
    };
    for (const Case& c : cases) {
        // A press that cleared the search would leave the next case without answers, so they are
        // put back first. This keeps the cases independent of their order.
        if (field()->text().isEmpty()) answer("tea", homeResponse(3));
        settle();
        QTest::mouseClick(c.target, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(field()->text() == "tea", c.keeps) << c.where;
        EXPECT_EQ(page->showsAnswers(), c.keeps) << c.where;
    }
}

TEST_F(ZibboHomePageTest, TheHighlightScrollsToTheMiddleIn100Milliseconds) {
    answer("a", homeResponse(12));
    QListView* list = page->resultList();
    // Twelve results must be taller than the list; otherwise there would be nothing to scroll and
    // the test would prove nothing.
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
    // Six steps down from row 0 put the highlight on result 6, in the middle of the list.
    for (int i = 0; i < 6; ++i) key(Qt::Key_Down);
    auto* running = list->findChild<QPropertyAnimation*>("zibboScroll");
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->duration(), ZibboListScroller::durationMilliseconds);
    // Read while the animation still exists. The wait below ends when it has been removed, and the
    // pointer must not be used after that.
    const int target = running->endValue().toInt();
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->findChild<QPropertyAnimation*>("zibboScroll") == nullptr; }));
    EXPECT_EQ(list->verticalScrollBar()->value(), target);
    // The highlight counts results, so result 6 is first turned into its row in the list.
    const QRect tile = list->visualRect(page->resultModel()->index(page->resultModel()->rowOfFlatIndex(6)));
    // The middle is allowed to be off by up to one row's height.
    EXPECT_NEAR(tile.center().y(), list->viewport()->height() / 2, tile.height());
}

TEST_F(ZibboHomePageTest, QuickLinksAndTheMenuLeaveForTheirPages) {
    QTest::mouseClick(page->quickAction("calendar"), Qt::LeftButton);
    EXPECT_EQ(navigated, std::vector<QString>({"calendar"}));

    QTest::mouseClick(page->menuButton(), Qt::LeftButton);
    ASSERT_NE(page->gridMenu(), nullptr);
    EXPECT_EQ(page->gridMenu()->headerTexts(), QStringList({"CORE", "COMMUNICATION", "ORDERS", "BUSINESS", "SYSTEM"}));
    // A click outside closes it without choosing.
    QWidget* layer = page->gridMenu()->parentWidget();
    // Five pixels in from the layer's lower right corner, away from the menu.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(layer->width() - 5, layer->height() - 5));
    EXPECT_EQ(page->gridMenu(), nullptr);
    EXPECT_EQ(navigated.size(), 1U);
    // The button toggles; an entry closes the menu before leaving.
    QTest::mouseClick(page->menuButton(), Qt::LeftButton);
    QTest::mouseClick(page->menuButton(), Qt::LeftButton);
    EXPECT_EQ(page->gridMenu(), nullptr);
    QTest::mouseClick(page->menuButton(), Qt::LeftButton);
    // The menu was closed twice above, by the outside press and by the button, and is open again
    // here. Choosing an entry is the third way to close it.
    QTest::mouseClick(page->gridMenu()->entry("expenses"), Qt::LeftButton);
    EXPECT_EQ(navigated.back(), "expenses");
    EXPECT_FALSE(menuOpenAtNavigation);
    EXPECT_EQ(page->gridMenu(), nullptr);
}

// Under each of the program's themes, switched while the page is open, the
// page's texts, its answers and its open menu read in both directions.
TEST_F(ZibboHomePageTest, EveryTextReadsUnderEachOfTheProgramsThemes) {
    const test::AppLookGuard look;
    const std::pair<const char*, ThemeData> themes[] = {
        {"light", AppTheme::lightTheme()}, {"ocean blue", AppTheme::oceanBlueTheme()}, {"dark", AppTheme::darkTheme()}};
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        page->setLayoutDirection(direction);
        // Two directions and three themes make six rounds, each with a picture of the answers and
        // one of the menu.
        for (const auto& [name, theme] : themes) {
            SCOPED_TRACE(std::string(name) + (direction == Qt::RightToLeft ? ", right to left" : ""));
            test::applyTheme(theme);
            // Lets the events that follow a change of theme reach the page before its colours are
            // measured.
            QCoreApplication::processEvents();
            answer("tea", homeEveryKind());
            settle();
            QStringList findings = test::unreadableTexts(page);
            // The rows are painted by the list and are not widgets with texts, so they need a
            // check of their own.
            findings << test::unreadablePaintedRows(page);
            // The search glyph is an icon (3:1), measured with the overlay's field.
            findings.removeIf([](const QString& finding) { return finding.contains("zibboSearchIcon"); });
            EXPECT_TRUE(findings.isEmpty()) << findings.join('\n').toStdString();
            // The theme's first word goes into the name, so "ocean blue" from right to left gives
            // zibbo_home_answers_ocean_rtl with no blank in it.
            grab(QStringLiteral("zibbo_home_answers_%1_%2").arg(QString::fromLatin1(name).split(QLatin1Char(' ')).front(),
                                                               direction == Qt::RightToLeft ? "rtl" : "ltr"));
            // Empties the field so that the menu is checked without answers and the next round's
            // "tea" is not added to this one.
            page->clearSearch();
            page->menuButton()->click();
            ASSERT_NE(page->gridMenu(), nullptr);
            settle();
            findings = test::unreadableTexts(page);
            findings.removeIf([](const QString& finding) { return finding.contains("zibboSearchIcon"); });
            EXPECT_TRUE(findings.isEmpty()) << findings.join('\n').toStdString();
            grab(QStringLiteral("zibbo_home_menu_%1_%2").arg(QString::fromLatin1(name).split(QLatin1Char(' ')).front(),
                                                            direction == Qt::RightToLeft ? "rtl" : "ltr"));
            // The button toggles, so a menu left open would be closed by the next round's click
            // and the check for it would fail.
            page->hideGridMenu();
        }
    }
}

TEST_F(ZibboHomePageTest, GrabsThePageWithItsMenuAndAnswersInBothLanguages) {
    // Adds the modules that bring further entries, so the pictures show a fuller menu than the
    // fixture's default.
    modulesOn << "nursery" << "recurring_subscriptions";
    page->menuButton()->click();
    grab("zibbo_home_menu_en");
    page->hideGridMenu();
    answer("tea", homeEveryKind());
    grab("zibbo_home_answers_en");
    page->clearSearch();

    // Switched while the page is open; the menu opened afterwards has Arabic titles, as the check
    // below shows. The direction is a separate setting and has to be turned by hand.
    AppLocalizations::setActiveLocale("ar");
    page->setLayoutDirection(Qt::RightToLeft);
    settle();
    page->menuButton()->click();
    ASSERT_NE(page->gridMenu(), nullptr);
    EXPECT_EQ(page->gridMenu()->headerTexts().front(), QString::fromUtf8("الرئيسية"));
    grab("zibbo_home_menu_ar");
    page->hideGridMenu();
    answer("tea", homeEveryKind());
    grab("zibbo_home_answers_ar");
}

TEST(MainAppHomeTest, TheAssistantHomeFlagShowsTheStartPageUntilItLeaves) {
    routes::HomeArgs homeArguments;
    // A plain widget serves as the home page and the arguments it is opened with are kept, so the
    // test can see what the app home passes on without building the real page.
    PageRegistry::registerPage(routes::home, [&](const routes::HomeArgs& arguments) {
        homeArguments = arguments;
        return new QWidget;
    });
    registerAssistantScreens({test::programAssistant(), FeatureManager::instance(), SplitViewService::instance()});
    {
        // The inner block destroys the app home before the pages it was built from are taken out
        // of the registry.
        MainAppHome home;
        EXPECT_FALSE(home.isAssistantHome());
        EXPECT_EQ(home.findChild<ZibboHomePage*>(), nullptr);
        home.setAssistantHome(true);
        auto* start = home.findChild<ZibboHomePage*>();
        ASSERT_NE(start, nullptr);
        // Pressing the quick link ends the assistant's home and carries its key along, both into
        // the app home's own state and into the page opened next.
        QTest::mouseClick(start->quickAction("sales"), Qt::LeftButton);
        EXPECT_FALSE(home.isAssistantHome());
        EXPECT_EQ(home.initialPageKey(), std::optional<QString>("sales"));
        EXPECT_EQ(homeArguments.initialPageKey, std::optional<QString>("sales"));
        // The page leaves from within its own button's click, so it is still alive here and is
        // deleted a little later. The guarded pointer turns null when that happens, which a plain
        // pointer could not show.
        QPointer<ZibboHomePage> gone(start);
        EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }));
    }
    // The registry and the frame hook belong to the whole program, so both are put back for the
    // tests that follow.
    PageRegistry::unregisterPage(routes::home);
    PageRegistry::unregisterPage(routes::assistantHome);
    POSHomePage::setFrameHook({});
}

}  // namespace
}  // namespace orvo
