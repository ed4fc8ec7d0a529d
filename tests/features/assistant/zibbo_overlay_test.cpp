// The quick-access overlay with a recording searcher: one search per pause,
// only the newest query's answer on screen, keyboard highlight and choice,
// closing by Escape or the barrier, and acting on the choice by its kind.
#include "app/features/assistant/services/zibbo_service.h"
#include "app/features/assistant/widgets/zibbo_overlay.h"
#include "app/features/assistant/widgets/zibbo_result_model.h"
#include "app/features/assistant/widgets/zibbo_result_tile.h"
#include "app/features/assistant/widgets/zibbo_search_bar.h"
#include "app/l10n/locale_service.h"
#include "tests/support/temp_preferences.h"
#include "app/pages/busy_spinner.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/app_look_guard.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/signed_in_assistant.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// The total is the sum of the groups' sizes, so headings are not counted: everyKind() has four
// groups of one answer and a total of 4. The loop reads response.groups because the parameter has
// already been moved from.
ZibboResponse responseOf(std::vector<ZibboResultGroup> groups, qint64 elapsed = 0) {
    ZibboResponse response;
    response.groups = std::move(groups);
    for (const auto& group : response.groups) response.totalCount += static_cast<int>(group.results.size());
    response.elapsedMilliseconds = elapsed;
    return response;
}

// The ids "a", "b" and "c" stand at answer indexes 0, 1 and 2, so a test can tell from the chosen
// id alone which answer was highlighted.
ZibboResponse threeActions() {
    return responseOf({{"Actions",
                        {ZibboActionResult{{"a", "New invoice", "Create an invoice", "receipt_long"}},
                         ZibboActionResult{{"b", "Products", "Open products", "inventory_2"}},
                         ZibboActionResult{{"c", "Contacts", "Open contacts", "people"}}}}});
}

// Four groups of one answer each, so headings and answers alternate in the list: headings on rows
// 0, 2, 4 and 6, answers on rows 1, 3, 5 and 7. Tests that address rows depend on this order. The
// 12 milliseconds give the footer a time to show, which the default of 0 would not.
ZibboResponse everyKind() {
    SearchResult record{"7", "product", "Green tea 500 g", QString("SKU GT-500"), QString("12 in stock"), 1,
                        "inventory_2", {{"open", "Open", "open_in_new", true}}};
    std::vector<QueryResultItem> items;
    for (int i = 1; i <= 7; ++i) items.push_back({QString("Product %1").arg(i), QString("%1 sold").arg(40 - i), "product"});
    return responseOf({{"Calculator", {ZibboCalculationResult{CalculationResult::currency("USD", "LBP", 100, 8950000)}}},
                       {"Answers", {ZibboQueryResult{QueryResult::list("Best sellers", items, "This month")}}},
                       {"Products", {ZibboSearchResult{record}}},
                       {"Actions", {ZibboActionResult{{"a", "New invoice", "Create an invoice", "receipt_long"}}}}},
                      12);
}

// No real search runs here. The searcher notes the text and returns the new length of `searched`
// as the search's number, so searches are numbered 1, 2, 3 and a test answers or fails one by
// passing that number back to the overlay.
class ZibboOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(900, 700);
        window.show();
        overlay = new ZibboOverlay(&window, test::programAssistant(), [this](const QString& text) {
            searched.push_back(text);
            return static_cast<int>(searched.size());
        });
        overlay->open();
        // open() returns before the field is sure to have focus, so the tests wait for it. A
        // failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return field()->hasFocus(); }));
    }
    // Runs before the fixture's members are destroyed, so the overlay goes while its parent window
    // and the `searched` vector its searcher writes to are still alive. Deleting a child also
    // takes it off its parent, so the window does not delete it again.
    void TearDown() override { delete overlay; }

    QLineEdit* field() const { return overlay->searchBar()->field(); }
    // Types, lets the pause pass, and answers the search it started.
    void answer(const QString& text, const ZibboResponse& response) {
        // Keys are added to what the field already holds: answer("ab", ...) followed by
        // answer("c", ...) searches for "abc". The length of `searched` is read after the flush,
        // when it equals the number of the search just started.
        QTest::keyClicks(field(), text);
        overlay->flushPendingSearch();
        overlay->receiveResponse(static_cast<int>(searched.size()), response);
    }
    void key(Qt::Key k, bool repeat = false) {
        // Built by hand because QTest::keyClick has no way to mark a press as an auto-repeat. Only
        // the press is sent, and sendEvent delivers it before returning, so a test can check the
        // effect on its next line.
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(field(), &press);
    }
    // Counts answers, not list rows: with everyKind() index 0 is row 1, below the first heading.
    // It is also 0 when there are no answers, so a 0 alone does not prove that something is
    // highlighted.
    int selected() const { return overlay->resultModel()->selectedIndex(); }

    QWidget window;
    ZibboOverlay* overlay = nullptr;
    std::vector<QString> searched;
};

TEST_F(ZibboOverlayTest, QuickKeystrokesMakeOneSearchAfterTheLast) {
    QTest::keyClicks(field(), "abc");
    EXPECT_TRUE(overlay->debounceTimer().isActive());
    EXPECT_EQ(overlay->debounceTimer().interval(), 150);
    // Nothing has been asked yet. flushPendingSearch() then ends the pause at once, which spares
    // the tests a real wait of 150 ms.
    EXPECT_TRUE(searched.empty());
    overlay->flushPendingSearch();
    ASSERT_EQ(searched.size(), 1U);
    EXPECT_EQ(searched[0], "abc");
    // The search has been started but not answered, which is the state the spinner stands for.
    EXPECT_TRUE(overlay->isLoading());
    EXPECT_TRUE(overlay->findChild<BusySpinner*>()->isVisible());  // the circular indicator
    orvo::test::grabToPng(overlay, "zibbo_overlay_loading");
}

TEST_F(ZibboOverlayTest, EmptyingTheFieldDropsAnswersWithoutSearching) {
    answer("ab", threeActions());
    // Moves the highlight to index 1 first, so that the 0 expected at the end shows a reset and
    // not just the starting value.
    key(Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Backspace);
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_EQ(overlay->resultModel()->resultCount(), 3);  // until the pause ends
    overlay->flushPendingSearch();
    EXPECT_EQ(searched.size(), 1U);
    EXPECT_EQ(overlay->resultModel()->resultCount(), 0);
    // No response at all is a different state from a response without answers: the second shows
    // the "no results" text, the first must not.
    EXPECT_FALSE(overlay->resultModel()->response().has_value());
    EXPECT_FALSE(overlay->showsNoResults());
    EXPECT_EQ(selected(), 0);
}

TEST_F(ZibboOverlayTest, OnlyTheNewestQueryAnswerShows) {
    // Search 1 asks for "a" and search 2 for "ab", both unanswered when the answer to 1 comes in.
    // Dropping it must also leave loading on, since search 2 is still running.
    QTest::keyClicks(field(), "a");
    overlay->flushPendingSearch();
    QTest::keyClicks(field(), "b");
    overlay->flushPendingSearch();
    overlay->receiveResponse(1, threeActions());  // the older one, late
    EXPECT_TRUE(overlay->isLoading());
    EXPECT_EQ(overlay->resultModel()->resultCount(), 0);
    overlay->receiveResponse(2, responseOf({}));
    EXPECT_TRUE(overlay->showsNoResults());

    // Emptied while a search runs: its answer is dropped.
    QTest::keyClicks(field(), "c");
    overlay->flushPendingSearch();
    field()->clear();
    overlay->searchBar()->clear();
    overlay->flushPendingSearch();
    // Number 3 is still the highest handed out, so comparing with the newest number would let this
    // answer in. Emptying the field has to disown the running search as well.
    overlay->receiveResponse(3, threeActions());
    EXPECT_EQ(overlay->resultModel()->resultCount(), 0);
    EXPECT_FALSE(overlay->isLoading());
}

TEST_F(ZibboOverlayTest, FailureEndsLoadingAndSaysSoInsteadOfShowingTheEarlierTextsAnswers) {
    answer("ab", threeActions());
    key(Qt::Key_Down);
    QTest::keyClicks(field(), "c");
    overlay->flushPendingSearch();
    // answer() used number 1 for "ab", so the search for "abc" is number 2.
    overlay->receiveFailure(2);
    EXPECT_FALSE(overlay->isLoading());
    EXPECT_FALSE(overlay->resultModel()->response().has_value()) << "answers to \"ab\" are no answer to \"abc\"";
    EXPECT_FALSE(overlay->showsNoResults());
    EXPECT_TRUE(overlay->failureText().startsWith("Could not search")) << overlay->failureText().toStdString();
    // With the earlier answers gone there is nothing to choose, so Enter must leave the overlay
    // open with its failure text.
    key(Qt::Key_Return);
    EXPECT_FALSE(overlay->chosen().has_value());
    EXPECT_TRUE(overlay->isVisible());

    QTest::keyClicks(field(), "d");
    overlay->flushPendingSearch();
    EXPECT_TRUE(overlay->failureText().isEmpty()) << "a new search is under way";
    // Number 3 belongs to "abcd". That this answer is shown also proves that Enter after the
    // failure started no search, since "abcd" would then be number 4 and this answer out of date.
    overlay->receiveResponse(3, threeActions());
    EXPECT_EQ(overlay->resultModel()->resultCount(), 3);
}

TEST_F(ZibboOverlayTest, NoResultsShowTheTextAndIgnoreArrowsAndEnter) {
    answer("zz", responseOf({}));
    EXPECT_TRUE(overlay->showsNoResults());
    // The arrow has no answers to step through, and Enter finds none to choose, so neither may
    // close the overlay or set a choice.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_FALSE(overlay->chosen().has_value());
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->result(), QDialog::Rejected);
}

TEST_F(ZibboOverlayTest, ArrowsWrapIgnoreRepeatsAndNewAnswersHighlightTheFirst) {
    answer("ab", threeActions());
    // Traced over three answers: Down goes from 0 to 1, the two repeats are ignored, the next two
    // presses go to 2 and wrap to 0, and Up wraps back to 2. The new answer then has to bring the
    // highlight from 2 to 0.
    key(Qt::Key_Down);
    key(Qt::Key_Down, true);
    key(Qt::Key_Down, true);
    EXPECT_EQ(selected(), 1);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(selected(), 0);
    key(Qt::Key_Up);
    EXPECT_EQ(selected(), 2);
    answer("c", threeActions());
    EXPECT_EQ(selected(), 0);
}

// Painted answers read through the accessibility interfaces the desktop's
// bridge hands on: every row a list item named by what it shows, the
// highlighted answer the selected row as the arrows move it.
TEST_F(ZibboOverlayTest, EveryAnswerRowReadsByNameAndTheHighlightIsTheSelectedRow) {
    answer("ab", everyKind());
    // The interface belongs to Qt's accessibility cache and must not be deleted here.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(overlay->resultList());
    ASSERT_NE(list, nullptr);
    struct Row {
        QString name;
        QString description;
    };
    // Made with the same arguments as the one in everyKind(), so the expected name and description
    // come from the result itself and the number format is not repeated here.
    const CalculationResult currency = CalculationResult::currency("USD", "LBP", 100, 8950000);
    // The expected rows in screen order. Headings are list items too, with a name and an empty
    // description.
    const Row rows[] = {{"Calculator", ""},
                        {currency.displayValue + " " + currency.secondaryValue.value_or(QString()), currency.description},
                        {"Answers", ""},
                        {"Best sellers", "This month"},
                        {"Products", ""},
                        {"Green tea 500 g", "SKU GT-500"},
                        {"Actions", ""},
                        {"New invoice", "Create an invoice"}};
    // Has to be an ASSERT: the loop runs to the list's own child count and indexes `rows` with it,
    // so a longer list would read past the array's end.
    ASSERT_EQ(list->childCount(), int(std::size(rows)));
    for (int i = 0; i < list->childCount(); ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* row = list->child(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(row->text(QAccessible::Name), rows[i].name);
        EXPECT_EQ(row->text(QAccessible::Description), rows[i].description);
    }
    // Collects every selected row, so comparing with a list of one also shows that the row
    // highlighted before has been given up.
    const auto selectedRows = [&] {
        QList<int> selected;
        for (int i = 0; i < list->childCount(); ++i)
            if (list->child(i)->state().selected) selected << i;
        return selected;
    };
    EXPECT_EQ(selectedRows(), QList<int>{1}) << "the first answer is highlighted";
    // Answer index n sits on row 2n + 1 here. Two steps down lead to index 2, row 5, and skip the
    // headings between.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(selectedRows(), QList<int>{5});
    // Three steps up from index 2 go through 1 and 0 and wrap to 3, which is row 7.
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(selectedRows(), QList<int>{7}) << "the highlight wrapped to the last answer";
}

TEST_F(ZibboOverlayTest, EnterChoosesTheHighlightedAnswerOnce) {
    answer("ab", threeActions());
    // From the first answer Up wraps to the last, so the choice expected below is "c".
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    // The first Return has already closed the overlay. A second one and a late submitted signal
    // must leave it closed, accepted and with the same choice.
    key(Qt::Key_Return);
    emit overlay->searchBar()->submitted("ab");
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->result(), QDialog::Accepted);
    ASSERT_TRUE(overlay->chosen().has_value());
    EXPECT_EQ(std::get<ZibboActionResult>(*overlay->chosen()).action.id, "c");
}

// Enter pressed before the answer to the typed text: the answer shown (to an
// earlier text, or none) is not chosen; the one to the field's text is, once.
TEST_F(ZibboOverlayTest, EnterBeforeTheAnswerChoosesFromTheAnswerToTheTypedText) {
    answer("ab", threeActions());
    key(Qt::Key_Down);  // "b" highlighted in the earlier answer
    QTest::keyClicks(field(), "c");
    key(Qt::Key_Return);  // the pause has not passed
    // Enter started the search itself, without a flush. The ASSERT also guards the access to
    // searched[1].
    ASSERT_EQ(searched.size(), 2U);
    EXPECT_EQ(searched[1], "abc");
    EXPECT_FALSE(overlay->chosen().has_value());
    // This answer completes the waiting Enter without another key press. The choice is "a", the
    // first of the new answer, although "b" was highlighted in the old one: the highlight does not
    // carry over.
    overlay->receiveResponse(2, threeActions());
    ASSERT_TRUE(overlay->chosen().has_value());
    EXPECT_EQ(std::get<ZibboActionResult>(*overlay->chosen()).action.id, "a");
    EXPECT_EQ(overlay->result(), QDialog::Accepted);
}

TEST_F(ZibboOverlayTest, TypingOrAFailureAfterAnEarlyEnterTakesItBack) {
    QTest::keyClicks(field(), "ab");
    // Enter starts search 1 for "ab" at once and waits for its answer. Typing "c" changes the
    // text, so that answer may no longer choose anything.
    key(Qt::Key_Return);
    QTest::keyClicks(field(), "c");  // still asking
    overlay->receiveResponse(1, threeActions());
    EXPECT_FALSE(overlay->chosen().has_value());

    // A second early Enter, now for "abc" as search 2. The failure cancels it, and a later answer
    // with the same number must not bring it back.
    key(Qt::Key_Return);
    overlay->receiveFailure(2);
    overlay->receiveResponse(2, threeActions());  // late, after the failure: shown, not chosen
    EXPECT_FALSE(overlay->chosen().has_value());
    EXPECT_TRUE(overlay->isVisible());
}

TEST_F(ZibboOverlayTest, FooterTimeAndPanelWidth) {
    answer("ab", threeActions());
    // threeActions() carries an elapsed time of 0, which is shown as no text instead of "0ms".
    EXPECT_EQ(overlay->footerTimeText(), "");
    answer("c", everyKind());
    EXPECT_EQ(overlay->footerTimeText(), "12ms");
    EXPECT_EQ(ZibboOverlay::elapsedText(0), "");
    // Above 700 pixels the panel has a fixed width of 600. At 700 it takes nine tenths, 630, so it
    // is wider just below the limit than above it. The fixture's window is 900 wide and gets 600.
    EXPECT_EQ(ZibboOverlay::panelWidth(701), 600);
    EXPECT_EQ(ZibboOverlay::panelWidth(700), 630);
    EXPECT_EQ(overlay->panel()->width(), 600);
    // 490 is seven tenths of the fixture's window height of 700.
    EXPECT_LE(overlay->panel()->height(), 490);
}

TEST_F(ZibboOverlayTest, CopyButtonCopiesWithoutChoosing) {
    answer("100 usd", everyKind());
    QListView* list = overlay->resultList();
    // Row 1 is the calculation, as row 0 is its heading. The row's rectangle is inset by 4 at the
    // sides and 1 at top and bottom to get the tile, and copyButtonRect() needs that tile to find
    // the button. If the tile's margins change, these numbers must follow.
    const QRect tile = list->visualRect(overlay->resultModel()->index(1)).adjusted(4, 1, -4, -1);
    const QPoint copy = ZibboResultTile::copyButtonRect(tile, list->layoutDirection()).center();
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "100 USD = 8,950,000 LBP");
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_FALSE(overlay->chosen().has_value());
    // A click elsewhere on a tile chooses it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, tile.topLeft() + QPoint(60, 10));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(std::holds_alternative<ZibboCalculationResult>(*overlay->chosen()));
}

TEST_F(ZibboOverlayTest, GrabsEveryTileKindInBothDirections) {
    answer("tea", everyKind());
    // A new answer opens at its top: the first group's heading is in view.
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay->resultList()->verticalScrollBar()->value(), 0);
    // A point just inside the top left corner, which falls on row 0, the first heading.
    EXPECT_EQ(overlay->resultList()->indexAt(QPoint(4, 2)).row(), 0);
    orvo::test::grabToPng(overlay, "zibbo_overlay_en");
    // Only the direction is mirrored. The language stays as it was, so the second picture shows
    // the same words laid out from right to left.
    overlay->setLayoutDirection(Qt::RightToLeft);
    // Lays the search bar out again at once, so the picture does not show its former arrangement.
    overlay->searchBar()->layout()->activate();
    orvo::test::grabToPng(overlay, "zibbo_overlay_ar");
    SUCCEED();
}

// The overlay's own words follow the program's language as its answers do,
// also on a kept overlay opened again after the language changed.
TEST_F(ZibboOverlayTest, ItsOwnWordsFollowTheProgramsLanguage) {
    const test::TempPreferences preferences;  // the language switch is stored
    // A label that cannot be found gives a text that matches no expectation, so the test fails
    // with a readable message instead of using a null pointer.
    const auto label = [this](const char* name) {
        const auto* found = overlay->findChild<QLabel*>(QLatin1String(name));
        return found ? found->text() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(field()->placeholderText(), "Search, calculate, or ask...");
    answer("zz", responseOf({}));
    EXPECT_EQ(label("zibboNoResults"), "No results found");

    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    // The new searcher goes on filling the same `searched` vector, so numbers continue from the
    // earlier search and answer() still passes the right one.
    overlay->reset([this](const QString& text) {
        searched.push_back(text);
        return static_cast<int>(searched.size());
    });
    EXPECT_EQ(field()->placeholderText(), QString::fromUtf8("ابحث أو احسب أو اسأل..."));
    answer("zz", responseOf({}));
    EXPECT_TRUE(overlay->showsNoResults());
    EXPECT_EQ(label("zibboNoResults"), QString::fromUtf8("لا توجد نتائج"));
    EXPECT_EQ(label("zibboHintNavigate"), QString::fromUtf8("تنقّل"));
    EXPECT_EQ(label("zibboHintSelect"), QString::fromUtf8("اختيار"));
    EXPECT_EQ(label("zibboHintClose"), QString::fromUtf8("إغلاق"));
    // The locale service is one instance for the whole program, so the language is put back for
    // the tests that run later. The label is read after reset(), the point at which a kept overlay
    // must have taken up the new language.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    overlay->reset();
    EXPECT_EQ(label("zibboHintClose"), "Close");
}

// Records what the service hands on.
struct OverlayRecordingNavigator : ZibboNavigator {
    // Stores a copy, so the record outlasts the reference passed in.
    void open(const ZibboDestination& destination) override { opened.push_back(destination); }
    std::vector<ZibboDestination> opened;
};

TEST(ZibboOverlayChoiceTest, ActionGoesToTheServiceOthersOnlyClose) {
    OverlayRecordingNavigator navigator;
    // The service is shared with other tests while the navigator lives on this test's stack, which
    // is why the test ends with resetForTesting().
    test::programAssistant().setNavigator(&navigator);
    QWidget context;
    ZibboService& service = test::programAssistant();
    ZibboOverlay::handleResultSelection(service, &context, ZibboCalculationResult{CalculationResult::arithmetic(5)});
    ZibboOverlay::handleResultSelection(service, &context, ZibboQueryResult{QueryResult::list("Top", {}, "d")});
    // A calculation and a query answer lead nowhere, so neither may reach the navigator.
    EXPECT_TRUE(navigator.opened.empty());
    ZibboAction action{"products", "Products", "", "inventory_2", {}, "Navigate"};
    ZibboOverlay::handleResultSelection(service, &context, ZibboActionResult{action});
    ASSERT_EQ(navigator.opened.size(), 1U);
    // The expected destination is derived from the same action through the service, so this checks
    // that it is passed on, not which page it names.
    EXPECT_EQ(navigator.opened[0], ZibboService::destinationFor(action));
    test::programAssistant().resetForTesting();
}

// Drives the overlay that show() opens, once its loop runs.
void whenShown(std::function<void(ZibboOverlay*)> step) {
    QTimer::singleShot(0, [step = std::move(step)] {
        ZibboOverlay* overlay = ZibboOverlay::current();
        if (overlay != nullptr) step(overlay);
    });
}

TEST(ZibboOverlayShowTest, ChoiceIsActedOnOnceAndBarrierClickActsOnNothing) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    int handled = 0;
    auto handler = [&](QWidget*, const ZibboResult&) { ++handled; };
    // Each search gets number 1, which is enough because only one is made and answered.
    const auto searcher = [](const QString&) { return 1; };

    whenShown([](ZibboOverlay* overlay) {
        QTest::keyClicks(overlay->searchBar()->field(), "ab");
        overlay->flushPendingSearch();
        overlay->receiveResponse(1, threeActions());
        QTest::keyClick(overlay->searchBar()->field(), Qt::Key_Return);
    });
    // Blocks until the step above presses Return, then gives back the choice after the handler has
    // been called with it.
    const auto chosen = ZibboOverlay::show(&window, test::programAssistant(), handler, searcher);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(std::get<ZibboActionResult>(*chosen).action.id, "a");
    EXPECT_EQ(handled, 1);

    // The overlay covers the window and (5, 5) lies outside the panel, so the click lands on the
    // barrier. Closing this way returns no choice and leaves the handler's count at 1.
    whenShown([](ZibboOverlay* overlay) { QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5)); });
    EXPECT_FALSE(ZibboOverlay::show(&window, test::programAssistant(), handler, searcher).has_value());
    EXPECT_EQ(handled, 1);
}

TEST(ZibboOverlayShowTest, ReopeningReusesTheOverlayEmptiedAndIgnoresTheLastOpeningsAnswer) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    int started = 0;
    // Counts on across both openings, so the second opening's search gets number 2 and cannot be
    // mistaken for the first one's.
    const auto searcher = [&](const QString&) { return ++started; };
    const auto handler = [](QWidget*, const ZibboResult&) {};

    ZibboOverlay* first = nullptr;
    whenShown([&](ZibboOverlay* overlay) {
        first = overlay;
        QTest::keyClicks(overlay->searchBar()->field(), "ab");
        overlay->flushPendingSearch();
        // Leaves as much behind as possible: answers, a footer time of "12ms", a moved highlight
        // and, with "c", a running pause. Without these the checks for emptiness in the second
        // opening would prove little.
        overlay->receiveResponse(1, everyKind());
        QTest::keyClick(overlay->searchBar()->field(), Qt::Key_Down);
        QTest::keyClicks(overlay->searchBar()->field(), "c");  // closed before its pause ends
        overlay->reject();
    });
    EXPECT_FALSE(ZibboOverlay::show(&window, test::programAssistant(), handler, searcher).has_value());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ZibboOverlay::keptFor(&window), first);
    // Only "ab" was searched. Closing stopped the pause that "c" had started.
    EXPECT_EQ(started, 1);

    bool checked = false;
    whenShown([&](ZibboOverlay* overlay) {
        EXPECT_EQ(overlay, first);
        EXPECT_EQ(overlay->searchBar()->text(), "");
        EXPECT_FALSE(overlay->debounceTimer().isActive());
        EXPECT_FALSE(overlay->isLoading());
        EXPECT_FALSE(overlay->resultModel()->response().has_value());
        EXPECT_FALSE(overlay->showsNoResults());
        EXPECT_EQ(overlay->footerTimeText(), "");
        // The window was resized while the overlay was closed, so a kept overlay has to take the
        // new size when it opens again.
        EXPECT_EQ(overlay->geometry().size(), window.size());
        EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->searchBar()->field()->hasFocus(); }));
        overlay->receiveResponse(1, threeActions());  // the last opening's answer, late
        EXPECT_EQ(overlay->resultModel()->resultCount(), 0);
        QTest::keyClicks(overlay->searchBar()->field(), "x");
        overlay->flushPendingSearch();
        overlay->receiveResponse(2, threeActions());
        EXPECT_EQ(overlay->resultModel()->selectedIndex(), 0);
        // Read after show() returns, to prove that these checks really ran.
        checked = true;
        QTest::keyClick(overlay->searchBar()->field(), Qt::Key_Return);
    });
    window.resize(900, 650);
    const auto chosen = ZibboOverlay::show(&window, test::programAssistant(), handler, searcher);
    EXPECT_TRUE(checked);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(std::get<ZibboActionResult>(*chosen).action.id, "a");
    EXPECT_EQ(started, 2);
}

// Under each of the program's themes every text of the overlay reads: the
// footer's key hints, their key caps and the answer time, the group titles
// and the answers, and the field's "Ctrl+K" cap (all were drawn in the
// border colour).
TEST(ZibboOverlayLookTest, EveryTextReadsUnderEachOfTheProgramsThemes) {
    const test::AppLookGuard look;
    const std::pair<const char*, ThemeData> themes[] = {
        {"light", AppTheme::lightTheme()}, {"ocean blue", AppTheme::oceanBlueTheme()}, {"dark", AppTheme::darkTheme()}};
    // One overlay through every theme, as the kept one lives through a switch.
    test::applyTheme(themes[0].second);
    QWidget window;
    window.resize(900, 700);
    window.show();
    int searches = 0;
    auto* overlay = new ZibboOverlay(&window, test::programAssistant(), [&](const QString&) { return ++searches; });
    overlay->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->searchBar()->field()->hasFocus(); }));
    QTest::keyClicks(overlay->searchBar()->field(), "tea");
    overlay->flushPendingSearch();
    overlay->receiveResponse(searches, everyKind());
    for (const auto& [name, theme] : themes) {
        SCOPED_TRACE(name);
        test::applyTheme(theme);
        QCoreApplication::processEvents();
        // Handling a layout request can post another one for the parent widget, so several rounds
        // are needed before nested layouts settle and positions can be measured.
        for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Makes sure the answers survived the theme change. An overlay that had lost them would
        // have fewer texts to check and could pass for that reason.
        ASSERT_EQ(overlay->footerTimeText(), "12ms");
        orvo::test::grabToPng(overlay, QStringLiteral("zibbo_overlay_%1").arg(QString::fromLatin1(name).split(' ').front()));
        // Two readings are joined: the first for the overlay's widgets, the second for the list's
        // rows, which are painted and have no widgets of their own.
        QStringList texts = test::unreadableTexts(overlay);
        texts << test::unreadablePaintedRows(overlay);
        // The search glyph is an icon: 3:1 is its measure (below).
        texts.removeIf([](const QString& finding) { return finding.contains("zibboSearchIcon"); });
        EXPECT_TRUE(texts.isEmpty()) << texts.join('\n').toStdString();
        {
            auto* glyph = overlay->findChild<QLabel*>("zibboSearchIcon");
            ASSERT_NE(glyph, nullptr);
            const QImage shot = overlay->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The glyph's corner is mapped to the overlay's coordinates because the picture is of
            // the whole overlay.
            EXPECT_GE(test::inkContrast(shot, QRect(glyph->mapTo(overlay, QPoint(0, 0)), glyph->size())), 3.0);
        }
        // The key caps are painted: read off the footer's pixels.
        const QStringList footer = test::unreadablePaintedArea(
            overlay->grab().toImage().convertToFormat(QImage::Format_RGB32),
            QRect(overlay->panel()->geometry().bottomLeft() - QPoint(0, 35), QSize(overlay->panel()->width(), 34)),
            "footer");
        // The strip read above starts 35 pixels above the panel's last row and is 34 high. For a
        // panel whose last row is 589 it covers rows 554 to 587, leaving out the two at the bottom
        // edge.
        EXPECT_TRUE(footer.isEmpty()) << footer.join('\n').toStdString();

        // The framed field's "Ctrl+K" key cap, shown while it is empty and unfocused.
        QWidget holder;
        holder.setAutoFillBackground(true);
        holder.resize(400, 60);
        // Made anew under each theme and owned by `holder`, which deletes it at the end of the
        // pass.
        auto* bar = new ZibboSearchBar({"Search", false, false, false, false}, &holder);
        bar->setGeometry(10, 6, 380, 48);
        holder.show();
        // If the key cap were hidden, the check below would have nothing to read and would pass
        // without testing it.
        ASSERT_TRUE(bar->showsKeyCap());
        QStringList cap = test::unreadableTexts(&holder);
        // The search glyph is an icon: 3:1 is its measure.
        cap.removeIf([](const QString& finding) { return finding.contains("zibboSearchIcon"); });
        EXPECT_TRUE(cap.isEmpty()) << cap.join('\n').toStdString();
        auto* icon = bar->findChild<QLabel*>("zibboSearchIcon");
        ASSERT_NE(icon, nullptr);
        const QImage shot = holder.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_GE(test::inkContrast(shot, QRect(icon->mapTo(&holder, QPoint(0, 0)), icon->size())), 3.0);
    }
    // Deleted while its parent window and the counter its searcher refers to still exist.
    delete overlay;
}

}  // namespace
}  // namespace orvo
