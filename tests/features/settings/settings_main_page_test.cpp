// The settings hub offscreen: the search over its 26 settings in both
// languages, going to a found setting and its delayed flash, the guard
// before leaving edits (discard, cancel, a click outside, save, a failing
// save), edits that outlive a search, and grabs in English and Arabic.
#include "app/features/settings/pages/settings_hub_cards.h"
#include "tests/features/settings/settings_services_fixture.h"
#include "app/features/settings/pages/settings_main_page.h"
#include "app/features/settings/pages/settings_search_items.h"
#include "app/features/settings/widgets/section_flash.h"
#include "app/features/settings/widgets/section_flash_overlay.h"
#include "app/features/settings/widgets/settings_highlight_notifier.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/enter_presses_button.h"
#include "app/widgets/focus_ring.h"
#include "app/widgets/modal_barrier.h"
#include "tests/features/settings/settings_test_support.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// Turns search hits into titles in one language and keeps their order. QStringList compares
// element by element, so a check against an expected list tests the order of the hits as well as
// which ones were found. Each pointer is read without a check, so the list must hold no null.
QStringList titles(const QList<const SearchableSettingItem*>& items, bool english)
{
    QStringList out;
    for (const SearchableSettingItem* i : items) out << i->title.in(english);
    return out;
}

// Builds an expected list from plain literals. Reading them as UTF-8 is what lets Arabic titles
// stand beside English ones in the tables below.
QStringList strings(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* s : list) out << QString::fromUtf8(s);
    return out;
}

TEST(SettingsSearch, MatchesTheWholeQueryInTitlesDescriptionsCategoriesAndKeywords)
{
    struct Case {
        const char* query;
        bool english;
        bool restaurant;
        QStringList expected;
    };
    // Neighbouring rows change one thing at a time. "rate" finds two settings but "rate tax" none,
    // so the query is matched as one phrase and not word by word. "logo" gives three hits in
    // English and two in Arabic, "tables" vanishes with the restaurant switch off, and a query of
    // blanks finds nothing instead of everything.
    const Case cases[] = {
        {"  tax  ", true, true, strings({"Currency Settings", "Tax Settings", "Product Label Settings"})},
        {"rate tax", true, true, {}},
        {"rate", true, true, strings({"Currency Settings", "Tax Settings"})},
        {"logo", true, true, strings({"Logo", "Company Details", "Sign Out"})},
        {"logo", false, true, strings({"الشعار", "تسجيل الخروج"})},
        {"LOGO", true, true, strings({"Logo", "Company Details", "Sign Out"})},
        {"password", true, true, strings({"Change Password"})},
        {"tables", true, true, strings({"Tables Management"})},
        {"tables", true, false, {}},
        {"currency", false, true, strings({"إعدادات العملة"})},
        {"العملة", true, true, strings({"Currency Settings"})},
        {"   ", true, true, {}},
    };
    // The language flag goes both to the search and to titles(), so hits are compared in the
    // language they were searched in. The streamed text names the failing row, as all rows share
    // this one check.
    for (const Case& c : cases)
        EXPECT_EQ(titles(SettingsSearchItems::search(QString::fromUtf8(c.query), c.english, c.restaurant), c.english),
                  c.expected)
            << c.query << (c.english ? " en" : " ar") << (c.restaurant ? "" : " restaurant off");
}

TEST(SettingsSearch, EverySectionTitleIsAStableIdAndHeadingsCountResults)
{
    // The count is exact, so adding or removing a setting means changing it here. The range below
    // allows categories 0 to 6, the seven cards the hub shows with the restaurant switch on.
    EXPECT_EQ(SettingsSearchItems::items().size(), 26);
    for (const SearchableSettingItem& item : SettingsSearchItems::items()) {
        EXPECT_GE(item.categoryIndex, 0);
        EXPECT_LT(item.categoryIndex, 7);
        EXPECT_FALSE(item.sectionTitle.in(false).isEmpty());
    }
    // The heading repeats the query with its blanks, though the search itself ignores them at the
    // ends. One result takes the singular, and none has a sentence of its own.
    EXPECT_EQ(SettingsSearchItems::resultsHeading(3, QStringLiteral("  tax  ")), QStringLiteral("3 results for \"  tax  \""));
    EXPECT_EQ(SettingsSearchItems::resultsHeading(1, QStringLiteral("password")), QStringLiteral("1 result for \"password\""));
    EXPECT_EQ(SettingsSearchItems::resultsHeading(0, QStringLiteral("zz")), QStringLiteral("No results found for \"zz\""));
}

// Holds one hub at a time, together with what its callbacks reach: the hand-driven clock, the
// restaurant switch, the change counter and the list of Company pages built. A test calls open()
// or openWithTwoStopPages() first, since the helpers below read the hub without checking that it
// exists.
class SettingsMainPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        applyTheme();
        // As in the program: Return presses the focused button.
        EnterPressesButton::install(*qApp);
    }
    void TearDown() override
    {
        // The hub goes while the clock and counters its options point to are still alive. The
        // locale is put back last, and because TearDown also runs after a failed ASSERT, a test
        // that stops halfway in Arabic does not pass its language on to the next.
        hub.reset();
        QCoreApplication::processEvents();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
    }

    // A hub whose Company page and Sync & Data page are small fakes.
    SettingsMainPage& open(bool restaurant = true)
    {
        SettingsMainPageOptions options;
        options.timeline = &clock;
        // The switch is read from the fixture at every call and not copied into the options, so a
        // test can flip restaurantOn while the hub is open and see the next search follow it.
        options.restaurantEnabled = [this] { return restaurantOn; };
        restaurantOn = restaurant;
        options.onSettingsChanged = [this] { ++settingsChanged; };
        // Every Company page the hub asks for is recorded here, so the size of the list tells how
        // often the page was built. The entries are QPointers and turn null once a page is
        // deleted; the list itself does not own the pages.
        options.pages[1] = [this](const SettingsPageContext& c) {
            auto* page = new FakeCategoryPage(QStringLiteral("Company Details"), c);
            companies.push_back(page);
            return page;
        };
        options.pages[5] = [](const SettingsPageContext&) {
            // Draws its own cards, as the sync page does.
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            auto* frame = new QFrame(page);
            frame->setObjectName(QStringLiteral("transferCard"));
            // This page is a bare frame that carries its section's name only in this property. The
            // test that opens "Export Data" later looks for a SectionFlash with the same title
            // under this page, so the two strings must stay equal.
            frame->setProperty("highlightId", QStringLiteral("Database Import/Export"));
            frame->setMinimumHeight(120);
            column->addWidget(frame);
            return page;
        };
        // The new hub is constructed before the assignment deletes an old one. A test that opens
        // several hubs in a loop therefore calls hub.reset() between them, so that two never exist
        // side by side.
        hub = std::make_unique<SettingsMainPage>(test::settingsServices(), std::move(options));
        hub->resize(1100, 720);
        hub->show();
        QCoreApplication::processEvents();
        return *hub;
    }
    // Gives the cards that would show in the list, leaving out hidden ones. isVisibleTo() asks
    // about visibility relative to the hub, so the answer does not depend on whether the hub's own
    // window is on screen.
    QList<SettingsCategoryCard*> categoryCards() const
    {
        QList<SettingsCategoryCard*> out;
        for (auto* c : hub->categoryList()->findChildren<SettingsCategoryCard*>())
            if (c->isVisibleTo(hub.get())) out << c;
        return out;
    }
    // Searches below the whole hub and drops hidden cards, so cards left from an earlier query
    // would not be counted among the results of the current one.
    QList<SettingsResultCard*> visibleResultCards() const
    {
        QList<SettingsResultCard*> out;
        for (auto* c : hub->findChildren<SettingsResultCard*>())
            if (c->isVisibleTo(hub.get())) out << c;
        return out;
    }
    // Clicks the card whose own index matches, not the card at that place in the list. If no
    // visible card has the index, nothing is clicked and nothing fails, which is why several tests
    // check selectedCategory() afterwards.
    void tapCategory(int index)
    {
        QCoreApplication::processEvents();  // a rebuilt list shows on the next turn
        for (SettingsCategoryCard* c : categoryCards())
            if (c->index() == index) QTest::mouseClick(c, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // The hub whose sections 1 and 2 are two stops of the kind `Stop` each,
    // "firstOption" and "secondOption"; shown with the keys.
    template <typename Stop>
    void openWithTwoStopPages()
    {
        // These pages are not recorded in `companies`, so company() gives null with this hub. Both
        // sections use the same two object names, so a lookup has to start from hub->page(index)
        // to reach the right one.
        SettingsMainPageOptions options;
        options.timeline = &clock;
        options.restaurantEnabled = [] { return true; };
        for (int index : {1, 2})
            options.pages[index] = [](const SettingsPageContext&) {
                auto* page = new QWidget;
                auto* column = new QVBoxLayout(page);
                for (const char* name : {"firstOption", "secondOption"}) {
                    auto* option = new Stop(page);
                    option->setObjectName(QString::fromLatin1(name));
                    column->addWidget(option);
                }
                return page;
            };
        hub = std::make_unique<SettingsMainPage>(test::settingsServices(), std::move(options));
        hub->resize(1100, 720);
        hub->show();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus tests need an active hub. A failed ASSERT here leaves only this helper; callers
        // check HasFatalFailure() to stop as well.
        QApplication::setActiveWindow(hub.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(hub.get()));
    }
    ModalBarrier* barrier() const { return hub->findChild<ModalBarrier*>(); }
    // Answers the open question in one of three ways: "outside" clicks near the barrier's top left
    // corner, a word starting with "key" presses a key, and anything else is the object name of a
    // button to click. Of the key words only "keyEscape" sends Escape; every other one sends
    // Return. A failed ASSERT ends this helper but not the calling test.
    void answer(const char* button)
    {
        ModalBarrier* b = barrier();
        ASSERT_NE(b, nullptr);
        if (QString::fromLatin1(button) == QLatin1String("outside")) {
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(3, 3));
        } else if (QString::fromLatin1(button).startsWith(QLatin1String("key"))) {
            // The keys as the question opens: where its focus went.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus && b->isAncestorOf(focus));
            QTest::keyClick(focus, QString::fromLatin1(button) == QLatin1String("keyEscape") ? Qt::Key_Escape : Qt::Key_Return);
        } else {
            auto* target = b->findChild<QPushButton*>(QString::fromLatin1(button));
            ASSERT_NE(target, nullptr);
            QTest::mouseClick(target, Qt::LeftButton);
        }
        QCoreApplication::processEvents();
    }
    // The Company page built last. It is null before the first one is made and also once that page
    // has been deleted.
    FakeCategoryPage* company() const { return companies.empty() ? nullptr : companies.back(); }

    ManualTimeline clock;
    bool restaurantOn = true;
    int settingsChanged = 0;
    std::vector<QPointer<FakeCategoryPage>> companies;
    // Declared last so that it is destroyed first: its options hold a pointer to `clock` and
    // callbacks that use the other members.
    std::unique_ptr<SettingsMainPage> hub;
};

TEST_F(SettingsMainPageTest, TypingShowsResultsWithTheTextAsTypedAndTheCategoriesFollowTheRestaurantSwitch)
{
    auto& h = open(true);
    EXPECT_EQ(categoryCards().size(), 7);
    h.searchField()->setText(QStringLiteral("  tax  "));
    EXPECT_TRUE(h.isSearching());
    EXPECT_EQ(h.resultsHeading()->text(), QStringLiteral("3 results for \"  tax  \""));
    EXPECT_EQ(visibleResultCards().size(), 3);
    grabToPng(&h, QStringLiteral("settings_results_en"));
    h.searchField()->setText(QStringLiteral("password"));
    EXPECT_EQ(h.resultsHeading()->text(), QStringLiteral("1 result for \"password\""));
    h.searchField()->setText(QStringLiteral("tables"));
    EXPECT_EQ(h.searchResults().size(), 1);
    restaurantOn = false;
    // The added blank matters: QLineEdit reports a change only when its text differs, so setting
    // "tables" again would start no new search. The query still means the same, and the one result
    // drops to none because the switch is now off.
    h.searchField()->setText(QStringLiteral("tables "));
    EXPECT_TRUE(h.searchResults().isEmpty());
    EXPECT_EQ(h.resultsHeading()->text(), QStringLiteral("No results found for \"tables \""));
    // What was typed is repeated as typed: a tag stays text, not bold.
    h.searchField()->setText(QStringLiteral("<b>tax</b>"));
    EXPECT_TRUE(showsTextAsTyped(h.resultsHeading())) << h.resultsHeading()->text().toStdString();
    h.clearSearch();
    EXPECT_FALSE(h.isSearching());
    // The category list is rebuilt on the next turn of the event loop. With the restaurant switch
    // off it then holds six cards instead of the seven at the start.
    QCoreApplication::processEvents();
    EXPECT_EQ(categoryCards().size(), 6);
}

TEST_F(SettingsMainPageTest, AChosenResultOpensItsCategoryAndFlashesItsSection150msLater)
{
    struct Case {
        const char* query;
        const char* title;
        int category;
        const char* section;
    };
    const Case cases[] = {
        {"server", "Server Name", 1, "Company Details"},
        {"export", "Export Data", 5, "Database Import/Export"},
    };
    for (const Case& c : cases) {
        auto& h = open();
        h.searchField()->setText(QString::fromLatin1(c.query));
        SettingsResultCard* chosen = nullptr;
        for (auto* card : visibleResultCards())
            if (card->title() == QLatin1String(c.title)) chosen = card;
        ASSERT_NE(chosen, nullptr) << c.title;
        QTest::mouseClick(chosen, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_FALSE(h.isSearching());
        EXPECT_TRUE(h.searchField()->text().isEmpty());
        EXPECT_EQ(h.selectedCategory(), c.category);
        // Checks both sides of the delay: at 149 ms nothing is highlighted, and one more
        // millisecond makes it 150. The clock moves only when told to, so a slow machine cannot
        // change the outcome.
        clock.advance(149);
        EXPECT_FALSE(h.notifier().highlightedSection().has_value()) << c.title;
        clock.advance(1);
        EXPECT_EQ(h.notifier().highlightedSection(), QString::fromLatin1(c.section));
        SectionFlash* flash = nullptr;
        // The notifier only names the section; this finds the widget on the opened page that has
        // to act on that name. It is looked up by title below that one page, and after another
        // 2000 ms on the clock its highlight must be over.
        for (auto* f : h.page(c.category)->findChildren<SectionFlash*>())
            if (f->title() == QLatin1String(c.section)) flash = f;
        ASSERT_NE(flash, nullptr) << c.title;
        EXPECT_TRUE(flash->isHighlighting()) << c.title;
        clock.advance(2000);
        EXPECT_FALSE(flash->isHighlighting()) << c.title;
        hub.reset();
    }
}

TEST_F(SettingsMainPageTest, LeavingEditsAsksAndEachAnswerDoesWhatItSays)
{
    struct Case {
        const char* button;
        bool saveSucceeds;
        int selectedAfter;
        bool dirtyAfter;
        int saves;
        int settingsChanged;
    };
    // Each row gives the answer, whether the page can store, and then the state expected
    // afterwards. A successful save moves on to category 0 with one save and one change reported.
    // A failing save is tried once too, but stays on category 1 with the edits kept and reports no
    // change.
    const Case cases[] = {
        {"discardButton", true, 0, false, 0, 0},
        {"cancelButton", true, 1, true, 0, 0},
        {"outside", true, 1, true, 0, 0},
        {"saveButton", true, 0, false, 1, 1},
        {"saveButton", false, 1, true, 1, 0},
        // Return answers with the button drawn as the answer, Escape cancels:
        // before, Return pressed Discard, the first button, and the edits were gone.
        {"keyReturn", true, 0, false, 1, 1},
        {"keyEscape", true, 1, true, 0, 0},
    };
    for (const Case& c : cases) {
        // The counter belongs to the fixture and outlives each hub, so without this reset the
        // saves of earlier rows would be added to the later ones.
        settingsChanged = 0;
        auto& h = open();
        tapCategory(1);
        ASSERT_EQ(h.selectedCategory(), 1);
        FakeCategoryPage* page = company();
        page->saveSucceeds = c.saveSucceeds;
        page->edit();
        EXPECT_TRUE(h.isModified(1));
        EXPECT_TRUE(h.saveButton()->isVisible());
        tapCategory(0);
        EXPECT_EQ(h.selectedCategory(), 1) << "nothing changes while the question is open";
        if (std::string(c.button) == "discardButton") grabToPng(&h, QStringLiteral("settings_guard_en"));
        answer(c.button);
        // Accepts both a barrier that has been deleted and one that is merely hidden, as either
        // means the question is closed.
        EXPECT_EQ(barrier() && barrier()->isVisible(), false);
        EXPECT_EQ(h.selectedCategory(), c.selectedAfter) << c.button << c.saveSucceeds;
        EXPECT_EQ(page->dirty, c.dirtyAfter) << c.button << c.saveSucceeds;
        EXPECT_EQ(page->saves, c.saves) << c.button;
        EXPECT_EQ(settingsChanged, c.settingsChanged) << c.button << c.saveSucceeds;
        // The hub's mark and the page's own flag are separate. After Discard, `dirty` is false,
        // but with no save made the expected value is !(0 && true), which is true, so the category
        // still counts as modified.
        EXPECT_EQ(h.isModified(1), !(c.saves && c.saveSucceeds)) << "only a stored save clears the dot";
        EXPECT_EQ(h.page(1), page) << "the page lives as long as the hub";
        hub.reset();
        QCoreApplication::processEvents();
    }
}

TEST_F(SettingsMainPageTest, TheMainWindowsSaveFailsWhenThePageCannotStore)
{
    auto& h = open();
    tapCategory(1);
    company()->edit();
    company()->saveSucceeds = false;
    ASSERT_TRUE(h.hasUnsavedChanges());
    // Starts empty, so the comparison below also shows that the callback was called. No events are
    // processed in between, so the answer has to arrive before saveChanges() returns; the captured
    // local is still alive then.
    std::optional<bool> outcome;
    h.saveChanges([&outcome](bool saved) { outcome = saved; });
    EXPECT_EQ(outcome, false);
    EXPECT_TRUE(h.hasUnsavedChanges());
    EXPECT_TRUE(h.isModified(1));
    EXPECT_EQ(settingsChanged, 0);
    // The same edits are saved again with no new edit() call, which shows that a failed save
    // leaves them ready for another try.
    company()->saveSucceeds = true;
    h.saveChanges([&outcome](bool saved) { outcome = saved; });
    EXPECT_EQ(outcome, true);
    EXPECT_FALSE(h.isModified(1));
    EXPECT_EQ(settingsChanged, 1);
}

TEST_F(SettingsMainPageTest, EditsOutliveASearchAndACleanPageReadsItsValuesAgainWhenShown)
{
    auto& h = open();
    tapCategory(1);
    FakeCategoryPage* page = company();
    page->edit();
    h.searchField()->setText(QStringLiteral("tax"));
    EXPECT_TRUE(h.hasUnsavedChanges()) << "the edits are still there to lose";
    h.clearSearch();
    EXPECT_EQ(h.page(1), page);
    EXPECT_TRUE(page->dirty);
    // Coming back from the search must not reload a page that holds edits, since a reload reads
    // the values afresh.
    EXPECT_EQ(page->reloads, 0);

    // A result in another category asks first, as a switch does.
    h.searchField()->setText(QStringLiteral("theme"));
    // front() needs at least one hit for "theme", and that hit must lie outside category 1, or no
    // question would be asked.
    h.navigateToSetting(*h.searchResults().front());
    QCoreApplication::processEvents();
    ASSERT_NE(barrier(), nullptr);
    answer("cancelButton");
    EXPECT_EQ(h.selectedCategory(), 1);
    EXPECT_TRUE(page->dirty);

    h.clearSearch();
    // Clearing the flag by hand makes the page clean without a save. Leaving it then raises no
    // question, and the return to it counts as its first reload.
    page->dirty = false;
    tapCategory(0);
    tapCategory(1);
    EXPECT_EQ(page->reloads, 1) << "clean, so shown afresh";
    tapCategory(1);
    EXPECT_EQ(page->reloads, 1) << "tapping the selected category does nothing";
}

TEST_F(SettingsMainPageTest, ALanguageChangeMakesCleanPagesAgainAndKeepsOneWithEdits)
{
    auto& h = open();
    tapCategory(1);
    ASSERT_EQ(companies.size(), 1u);
    QEvent change(QEvent::LanguageChange);
    // The locale is set before the event is sent, because the pages are built again while the
    // event is handled and take their texts and direction from the active locale.
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QCoreApplication::sendEvent(&h, &change);
    ASSERT_EQ(companies.size(), 2u) << "a reload would keep the old language's texts";
    EXPECT_EQ(h.page(1), companies.back());
    EXPECT_EQ(h.page(1)->layoutDirection(), Qt::RightToLeft);
    // With an edit on the new page, the second language change must leave the count at two:
    // building the page again would lose what was typed.
    companies.back()->edit();
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    QCoreApplication::sendEvent(&h, &change);
    EXPECT_EQ(companies.size(), 2u);
    EXPECT_EQ(h.page(1), companies.back());
    EXPECT_TRUE(companies.back()->dirty);
}

// The keys on the page shown (the language tile just pressed) stay at their
// place as a language change makes the page again.
TEST_F(SettingsMainPageTest, ALanguageChangeKeepsTheKeysWhereTheyWereOnThePageMadeAgain)
{
    openWithTwoStopPages<QPushButton>();
    ASSERT_FALSE(HasFatalFailure());
    // Another page made first stands, hidden, before it in the stack.
    tapCategory(2);
    tapCategory(1);
    QWidget* before = hub->page(1);
    auto* second = before->findChild<QPushButton*>(QStringLiteral("secondOption"));
    ASSERT_NE(second, nullptr);
    // The second option is chosen on purpose: if the focus merely went to the first stop of the
    // new page, the check at the end would fail.
    second->setFocus(Qt::TabFocusReason);
    QEvent change(QEvent::LanguageChange);
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QCoreApplication::sendEvent(hub.get(), &change);
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    // `before` is compared only as an address and not read again, since the old page may already
    // be gone.
    ASSERT_NE(hub->page(1), before) << "the page was not made again";
    // Runs the event loop until the focus arrives, so the hub may restore it on a later turn. The
    // widget must also lie inside the current page, because section 2 has an option of the same
    // name.
    EXPECT_TRUE(QTest::qWaitFor([this] {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->objectName() == QLatin1String("secondOption") && hub->page(1)->isAncestorOf(focus);
    })) << "the keys went to " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
}

// Tab reads the sections before the options of the one shown, in either
// language, also after another section was chosen (its page made anew).
TEST_F(SettingsMainPageTest, TabReadsTheSectionsBeforeTheOptionsOfTheOneShown)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        openWithTwoStopPages<QLineEdit>();
        ASSERT_FALSE(HasFatalFailure());
        for (int section : {1, 2}) {
            tapCategory(section);
            ASSERT_EQ(hub->selectedCategory(), section);
            hub->searchField()->setFocus(Qt::TabFocusReason);
            QString read;  // q the search, s a section, o an option of the page shown
            QList<QWidget*> stops;
            // Presses Tab until a widget comes up a second time or the focus is lost; the limit of
            // 40 ends the loop if neither happens.
            for (int i = 0; i < 40; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget* now = QApplication::focusWidget();
                if (!now || stops.contains(now)) break;
                stops << now;
                const QChar kind = hub->categoryList()->isAncestorOf(now)       ? QLatin1Char('s')
                                   : hub->page(section) && hub->page(section)->isAncestorOf(now) ? QLatin1Char('o')
                                   : now == hub->searchField()                    ? QLatin1Char('q')
                                                                                  : QLatin1Char('?');
                // Equal kinds in a row are written once, so the number of cards or options does
                // not matter: three sections, two options and then the search field read as "soq".
                // Only the start, "so", is checked.
                if (read.isEmpty() || read.back() != kind) read += kind;
            }
            EXPECT_TRUE(read.startsWith(QStringLiteral("so"))) << "section " << section << ": " << read.toStdString();
        }
        hub.reset();
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// A category card's selection bar stands flush at the reading start and its
// modified dot 12 px in from the reading end, in both directions (in Arabic
// the dot touched the page's edge and the bar stood 12 px in).
TEST_F(SettingsMainPageTest, TheCategoryCardsEdgesFollowTheReadingDirection)
{
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        hub.reset();
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        open();
        tapCategory(1);
        ASSERT_TRUE(company());
        company()->edit();
        QCoreApplication::processEvents();
        SettingsCategoryCard* card = nullptr;
        for (SettingsCategoryCard* c : categoryCards())
            if (c->index() == 1) card = c;
        ASSERT_TRUE(card);
        ASSERT_TRUE(card->isModified());
        const bool rtl = QString::fromLatin1(locale) == QLatin1String("ar");
        EXPECT_EQ(card->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const auto* bar = card->findChild<QFrame*>(QStringLiteral("selectionBar"));
        const auto* dot = card->findChild<QFrame*>(QStringLiteral("modifiedDot"));
        ASSERT_TRUE(bar && dot);
        const QRect b = bar->geometry();
        const QRect d = dot->geometry();
        // QRect::right() is the last pixel inside the rectangle, so a card's right edge is at
        // width - 1. In a card 160 px wide read from left to right, a dot whose right() is 147 has
        // a gap of 160 - 1 - 147 = 12. The sides swap in Arabic.
        const int barGap = rtl ? card->width() - 1 - b.right() : b.left();
        const int dotGap = rtl ? d.left() : card->width() - 1 - d.right();
        EXPECT_EQ(barGap, 0) << "the bar at the reading start";
        EXPECT_EQ(dotGap, 12) << "the dot 12 px in from the reading end";
    }
}

// The list is 160 px wide: each category's name, semi-bold while chosen,
// reads whole in both languages (the Arabic "POS & Sales" was cut at the edge).
TEST_F(SettingsMainPageTest, EveryChosenCategorysNameFitsTheList)
{
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        hub.reset();
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        open();
        // The indices are collected before the first tap and the cards fetched again after each
        // one, so no card pointer is kept across a click that may rebuild the list.
        QList<int> indices;
        for (SettingsCategoryCard* c : categoryCards()) indices << c->index();
        // Guards against an empty or short list, with which the loop below would pass without
        // checking much.
        ASSERT_GE(indices.size(), 5);
        for (int i : indices) {
            tapCategory(i);
            QCoreApplication::processEvents();
            for (SettingsCategoryCard* c : categoryCards()) {
                if (c->index() != i) continue;
                const auto* name = c->findChild<QLabel*>(QStringLiteral("categoryName"));
                ASSERT_TRUE(name);
                // Measures the text in the label's own font, so the heavier weight of the chosen
                // card is included. The lower limit on the pixel size below keeps a name from
                // fitting only because it was shrunk too far.
                EXPECT_LE(QFontMetrics(name->font()).horizontalAdvance(name->text()), name->contentsRect().width())
                    << name->text().toStdString();
                EXPECT_GE(name->font().pixelSize(), 11);
            }
        }
    }
}

TEST_F(SettingsMainPageTest, ArabicGrabs)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    auto& h = open();
    EXPECT_EQ(h.layoutDirection(), Qt::RightToLeft);
    grabToPng(&h, QStringLiteral("settings_general_ar"));
    h.searchField()->setText(QStringLiteral("logo"));
    EXPECT_EQ(titles(h.searchResults(), false), strings({"الشعار", "تسجيل الخروج"}));
    auto* heading = h.findChild<QLabel*>(QStringLiteral("resultsHeading"));
    ASSERT_TRUE(heading);
    EXPECT_TRUE(heading->alignment() & Qt::AlignRight) << "the English heading on the reading side";
    grabToPng(&h, QStringLiteral("settings_results_ar"));
    h.clearSearch();
    tapCategory(1);
    // The edit is what makes the next tap bring up the question instead of switching, so that the
    // grab shows it in Arabic. It is then cancelled, so the hub is not torn down with the question
    // open.
    company()->edit();
    tapCategory(0);
    grabToPng(&h, QStringLiteral("settings_guard_ar"));
    answer("cancelButton");
}

// The results are reached and opened by keys alone: Tab from the search
// field and Down reach the first card, Up and Down walk the cards and Up
// from the first goes back to the field; Enter or Space opens the card with
// the keys, which carries the focus ring (the card was no Tab stop, and only
// a click opened it).
TEST_F(SettingsMainPageTest, TheResultsAreReachedAndOpenedByKeys)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Both are installed on the application and not on a hub, so one call before the loop serves
    // the hubs of both rounds.
    AccessibleNames::install(*app);
    FocusRing::install(*app);
    // Gives a marker text when the focus is elsewhere or nowhere, so a wrong stop shows up as a
    // readable mismatch instead of a null pointer being read.
    const auto focusedTitle = [] {
        auto* card = qobject_cast<SettingsResultCard*>(QApplication::focusWidget());
        return card ? card->title() : QStringLiteral("<not a card>");
    };
    for (const Qt::Key open : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(open == Qt::Key_Return ? "Enter" : "Space");
        // The loop variable `open` hides the fixture's method of the same name, so the call has to
        // go through `this`.
        auto& h = this->open();
        QApplication::setActiveWindow(hub.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(hub.get()));
        h.searchField()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(h.searchField(), QStringLiteral("logo"));
        QCoreApplication::processEvents();
        // The three cards are Logo, Company Details and Sign Out, in that order; the key steps
        // below rely on it.
        ASSERT_EQ(visibleResultCards().size(), 3);

        QTest::keyClick(h.searchField(), Qt::Key_Tab);
        EXPECT_EQ(focusedTitle(), QStringLiteral("Logo"));
        EXPECT_NE(FocusRing::shown(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(focusedTitle(), QStringLiteral("Company Details"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(focusedTitle(), QStringLiteral("Sign Out"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // the last stays
        EXPECT_EQ(focusedTitle(), QStringLiteral("Sign Out"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_EQ(focusedTitle(), QStringLiteral("Logo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), h.searchField());
        QTest::keyClick(h.searchField(), Qt::Key_Down);
        EXPECT_EQ(focusedTitle(), QStringLiteral("Logo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ASSERT_EQ(focusedTitle(), QStringLiteral("Company Details"));

        // Sent to whichever card has the focus, the second one here, so opening the first result
        // regardless of focus would highlight the wrong section.
        QTest::keyClick(QApplication::focusWidget(), open);
        QCoreApplication::processEvents();
        EXPECT_FALSE(h.isSearching());
        EXPECT_EQ(h.selectedCategory(), 1);
        // Uses the hub's own constant for the wait, so this test follows a changed delay, unlike
        // the one that spells out 149 and 1.
        clock.advance(SettingsMainPage::kHighlightDelayMs);
        EXPECT_EQ(h.notifier().highlightedSection(), QStringLiteral("Company Details"));
        clock.advance(2000);
        hub.reset();
    }
}

}  // namespace
}  // namespace orvo::test
