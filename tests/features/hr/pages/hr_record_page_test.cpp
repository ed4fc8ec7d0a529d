// The record-page frame with a small in-memory family: what search and
// filter keep, which view shows when, a stale load never landing, what a
// click on each part of a card does in both directions, and deletes; loads
// on a worker, a failed one, and a page closed while its load runs.
#include "app/features/hr/pages/hr_record_delegate.h"
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/l10n/app_localizations.h"
#include "base/workers/worker_pool.h"
#include "tests/support/drawn_order.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QListView>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <future>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

struct Fruit {
    QString name;
    QString status;
};

class RecordFrame : public ::testing::Test {
public:
    RecordFrame()
    {
        fruits = {{"Apple", "fresh"}, {"apricot", "old"}, {"Banana", "fresh"}, {"Cherry", "old"}};
    }

    HrRecordFamily family(bool deletable = true)
    {
        HrRecordFamily f;
        f.load = [this](AppDatabase* db) {
            loadThread = QThread::currentThread();
            loadDatabase = db;
            if (gate.valid()) gate.wait();
            if (!loadError.isEmpty()) throw std::runtime_error(loadError.toStdString());
            ++loads;
            std::vector<QVariant> out;
            for (const auto& fruit : fruits) out.push_back(QVariant::fromValue(fruit));
            return out;
        };
        f.searchTexts = [](const QVariant& r) { return QStringList{r.value<Fruit>().name, r.value<Fruit>().status}; };
        f.matchesFilter = [](const QVariant& r, const QString& v) { return r.value<Fruit>().status == v; };
        f.card = [](const QVariant& r) {
            HrCard c;
            c.title = r.value<Fruit>().name;
            c.subtitle = r.value<Fruit>().status;
            return c;
        };
        f.emptyTitle = "Nothing here";
        f.orgChartText = "Chart";
        f.edit = [this](QWidget*, const QVariant& r) -> std::optional<QString> {
            edited << r.value<Fruit>().name;
            return std::nullopt;
        };
        if (deletable)
            f.deletion = HrDeletion{"Delete", [](const QVariant& r) { return "Delete " + r.value<Fruit>().name + "?"; },
                                    [this](const QVariant& r) {
                                        removed << r.value<Fruit>().name;
                                        if (!removeError.isEmpty()) throw std::runtime_error(removeError.toStdString());
                                        return removeAnswer;
                                    },
                                    "Deleted"};
        return f;
    }

    std::unique_ptr<HrRecordPage> openPage(bool deletable = true)
    {
        auto page = std::make_unique<HrRecordPage>(family(deletable));
        page->setConfirm([this](QWidget*, const QString&, const QString& text) {
            asked << text;
            return confirmAnswer;
        });
        page->resize(700, 500);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
        return page;
    }
    static QStringList shownTitles(const HrRecordPage& page)
    {
        QStringList titles;
        for (int i = 0; i < page.listModel()->rowCount(); ++i) titles << page.listModel()->cardAt(i).title;
        return titles;
    }
    static int currentView(const HrRecordPage& page)
    {
        return page.findChild<QStackedWidget*>()->currentIndex();
    }

    std::vector<Fruit> fruits;
    std::atomic<int> loads = 0;
    std::atomic<QThread*> loadThread = nullptr;
    std::atomic<AppDatabase*> loadDatabase = nullptr;
    std::shared_future<void> gate;  // a load waits for it when set
    QString loadError;
    QStringList edited, removed, asked;
    bool confirmAnswer = true;
    bool removeAnswer = true;
    QString removeError;
};

TEST_F(RecordFrame, SearchAndFilterKeepTheMatchingCards)
{
    auto page = openPage();
    struct Case {
        const char* search;
        std::optional<QString> filter;
        QStringList titles;
    };
    const Case cases[] = {
        {"", std::nullopt, {"Apple", "apricot", "Banana", "Cherry"}},
        {"AP", std::nullopt, {"Apple", "apricot"}},
        {"ap", QString("all"), {"Apple", "apricot"}},
        {"ap", QString("old"), {"apricot"}},
        {"", QString("fresh"), {"Apple", "Banana"}},
        {"OLD", std::nullopt, {"apricot", "Cherry"}},  // any declared text counts
        {"kiwi", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        page->setValues(HrPageValues{c.search, c.filter});
        EXPECT_EQ(shownTitles(*page), c.titles);
    }
}

TEST_F(RecordFrame, ViewFollowsLoadingOrgChartAndEmptiness)
{
    auto page = openPage();
    EXPECT_EQ(currentView(*page), 3);
    page->setValues(HrPageValues{"", std::nullopt, true});
    EXPECT_EQ(currentView(*page), 1);
    page->setValues(HrPageValues{"kiwi"});
    EXPECT_EQ(currentView(*page), 2);
    page->reload();
    EXPECT_EQ(currentView(*page), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
    EXPECT_EQ(currentView(*page), 2);
}

TEST_F(RecordFrame, OnlyTheNewestLoadLands)
{
    auto page = openPage();
    loads = 0;
    page->reload();
    fruits = {{"Damson", "fresh"}};
    page->reload();
    QSignalSpy landed(page.get(), &HrRecordPage::loaded);
    EXPECT_TRUE(landed.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(loads.load(), 1);
    EXPECT_EQ(landed.count(), 1);
    EXPECT_EQ(shownTitles(*page), QStringList{"Damson"});

    // A page closed before its load lands is simply gone.
    page->reload();
    page.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(loads.load(), 1);
}

TEST_F(RecordFrame, LoadsOffTheUiThreadAndAFailedLoadKeepsTheList)
{
    auto page = openPage();
    EXPECT_NE(loadThread.load(), QThread::currentThread());
    EXPECT_EQ(loadDatabase.load(), nullptr);  // the family names no file

    loadError = "disk I/O error";
    QSignalSpy landed(page.get(), &HrRecordPage::loaded);
    page->reload();
    EXPECT_TRUE(landed.wait(5000));
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(shownTitles(*page), (QStringList{"Apple", "apricot", "Banana", "Cherry"}));
    EXPECT_EQ(currentView(*page), 3);
}

TEST_F(RecordFrame, APageClosedWhileItsLoadRunsDropsTheAnswer)
{
    auto page = openPage();
    std::promise<void> open;
    gate = open.get_future().share();
    const int before = loads;
    loadThread = nullptr;
    page->reload();
    // The worker is inside the load, waiting at the gate.
    EXPECT_TRUE(QTest::qWaitFor([&] { return loadThread.load() != nullptr; }));
    QPointer<HrRecordPage> watched(page.get());
    page.reset();
    open.set_value();
    orvo::workerPool()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(loads.load(), before + 1);
    EXPECT_FALSE(watched);
}

TEST_F(RecordFrame, ClicksHitTheCardOrItsButtonsInBothDirections)
{
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        auto page = openPage();
        page->setLayoutDirection(direction);
        QWidget* viewport = page->listView()->viewport();
        edited.clear();
        asked.clear();
        confirmAnswer = false;
        QTest::mouseClick(viewport, Qt::LeftButton, {}, page->cardRect(1).center());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, page->buttonRect(2, HrCardAction::edit).center());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, page->buttonRect(3, HrCardAction::remove).center());
        EXPECT_EQ(edited, (QStringList{"apricot", "Banana"}));
        EXPECT_EQ(asked, QStringList{"Delete Cherry?"});
        EXPECT_TRUE(removed.isEmpty());
        // The edit button sits at the trailing end, the delete button after it.
        const QRect card = page->cardRect(0);
        const QRect edit = page->buttonRect(0, HrCardAction::edit);
        const QRect remove = page->buttonRect(0, HrCardAction::remove);
        if (direction == Qt::LeftToRight) EXPECT_LT(edit.left(), remove.left());
        else EXPECT_GT(edit.left(), remove.left());
        EXPECT_TRUE(card.contains(edit) && card.contains(remove));
    }
}

// The title and subtitle start at the leading end: the right on a
// right-to-left page (they were mirrored twice, back to the left, and a
// chip's "1 employee" read "employee 1").
TEST_F(RecordFrame, TextsStartAtTheLeadingEndInBothDirections)
{
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        // As the program runs it: the whole application in the page's direction.
        QGuiApplication::setLayoutDirection(direction);
        auto page = openPage();
        page->setLayoutDirection(direction);
        QWidget* viewport = page->listView()->viewport();
        const QImage shot = viewport->grab().toImage();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        const QRect card = page->cardRect(0);
        const QRect edit = page->buttonRect(0, HrCardAction::edit);
        const QRect remove = page->buttonRect(0, HrCardAction::remove);
        // The text's ink: dark pixels away from the buttons and the leading circle.
        const QRect inner = card.adjusted(70, 4, -70, -4);
        long sum = 0, count = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x) {
                if (edit.contains(x, y) || remove.contains(x, y)) continue;
                if (shot.pixelColor(x * shot.devicePixelRatio(), y * shot.devicePixelRatio()).lightness() > 110) continue;
                sum += x;
                ++count;
            }
        ASSERT_GT(count, 0);
        const int mean = int(sum / count);
        if (direction == Qt::LeftToRight) EXPECT_LT(mean, card.center().x());
        else EXPECT_GT(mean, card.center().x());
    }
}

// Each drawn button names itself when the pointer rests on it; the card's
// body has no tooltip.
TEST_F(RecordFrame, DrawnButtonsCarryTheirTooltips)
{
    for (const bool deletable : {true, false}) {
        SCOPED_TRACE(deletable ? "with delete" : "without delete");
        auto page = openPage(deletable);
        EXPECT_EQ(page->toolTipAt(page->buttonRect(0, HrCardAction::edit).center()), "Edit");
        EXPECT_EQ(page->toolTipAt(page->buttonRect(0, HrCardAction::remove).center()), deletable ? "Delete" : "");
        EXPECT_EQ(page->toolTipAt(page->cardRect(0).center()), "");
    }
}

TEST_F(RecordFrame, DeletesSayWhatHappened)
{
    struct Case {
        const char* name;
        bool confirm;
        bool answer;
        QString error;
        QStringList messages;
        int removals;
    };
    const Case cases[] = {
        {"declined", false, true, "", {}, 0},
        {"deleted", true, true, "", {"Deleted"}, 1},
        {"gone meanwhile", true, false, "", {"Error: it no longer exists"}, 1},
        {"refused", true, true, "disk full", {"Error: disk full"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = openPage();
        confirmAnswer = c.confirm;
        removeAnswer = c.answer;
        removeError = c.error;
        removed.clear();
        QSignalSpy messages(page.get(), &HrTabPage::messageRequested);
        page->activate(0, HrCardAction::remove);
        QStringList texts;
        for (const auto& args : messages) texts << args.at(0).toString();
        EXPECT_EQ(texts, c.messages);
        EXPECT_EQ(removed.size(), c.removals);
    }
}

// The question shows the record's name as typed, tags and all.
TEST_F(RecordFrame, TheProgramsDeleteQuestionOffersCancelAndARedDelete)
{
    struct Case {
        const char* locale;
        const char* press;  // the button clicked
        QStringList buttons;
        bool answer;
    };
    const Case cases[] = {
        {"en", "Delete", {"Cancel", "Delete"}, true},
        {"en", "Cancel", {"Cancel", "Delete"}, false},
        {"ar", "حذف", {"إلغاء", "حذف"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale + std::string(" ") + c.press);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        QStringList seen;
        QString deleteLook;
        bool nameAsTyped = false;
        // Acts on the question once it is up; checks again on every tick until then.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            poll.stop();
            for (auto* button : box->buttons()) seen << button->text();
            if (auto* red = box->findChild<QPushButton*>(QStringLiteral("hrDeleteButton")))
                deleteLook = red->styleSheet();
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                nameAsTyped = label->text().contains(QStringLiteral("<b>Apple</b>")) &&
                              label->textFormat() == Qt::PlainText;
            for (auto* button : box->buttons())
                if (button->text() == QString::fromUtf8(c.press)) button->click();
        });
        poll.start();
        const bool answer = HrRecordPage::askToDelete(nullptr, QStringLiteral("Delete Fruit"),
                                                      QStringLiteral("Are you sure you want to delete \"<b>Apple</b>\"?"));
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        seen.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(deleteLook.contains(QStringLiteral("background: #DC2626"))) << deleteLook.toStdString();
        EXPECT_TRUE(nameAsTyped) << "a name typed with tags reads as typed, not as bold";
    }
}

TEST_F(RecordFrame, NoDeleteDeclaredNoDeleteButton)
{
    auto page = openPage(false);
    EXPECT_TRUE(page->buttonRect(0, HrCardAction::remove).isNull());
    page->activate(0, HrCardAction::remove);
    EXPECT_TRUE(asked.isEmpty());
}

// The cards by keys: Return or Space does what a tap does, F2 edits, Delete
// asks to delete, and the card the keys stand on is marked. A delete or a
// save reads the list again; the keys stay in the list, on the same place.
TEST_F(RecordFrame, TheKeysReachEveryCardAndKeepTheirPlaceAfterADelete)
{
    auto page = openPage();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QListView* view = page->listView();
    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view->hasFocus());
    const QImage unmarked = view->viewport()->grab().toImage();
    view->setCurrentIndex(page->listModel()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Space);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_F2);
    EXPECT_EQ(edited, (QStringList{"Apple", "apricot", "Banana"}));
    // The current card wears a ring just inside its edge.
    const QImage marked = view->viewport()->grab().toImage();
    const QRect card = page->cardRect(2);
    const QPoint edge(card.center().x(), card.top() + 7);  // the card is 6 px inside its row
    EXPECT_NE(marked.pixelColor(edge * view->devicePixelRatioF()), unmarked.pixelColor(edge * view->devicePixelRatioF()))
        << "no mark on the card the keys stand on";

    confirmAnswer = false;
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(asked, QStringList{"Delete Banana?"});
    EXPECT_TRUE(removed.isEmpty());
    confirmAnswer = true;
    fruits.erase(fruits.begin() + 2);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(removed, QStringList{"Banana"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && page->listModel()->rowCount() == 3; }));
    EXPECT_EQ(QApplication::focusWidget(), view) << "the keys left the list after a delete";
    EXPECT_EQ(view->currentIndex().row(), 2) << "the keys stand on the card after the one deleted";
}

// A card shows its texts on one line: a description typed on two lines read
// "line twoline one" on an Arabic page (the break joined the lines and the
// text direction turned their order).
// On an Arabic card a Latin title reads as typed: its leading "<" and its
// trailing "!" were drawn at the other end ("b>Founders</b> Day>"). A title
// with Arabic letters, and any title on an English card, is left as it is.
TEST(RecordCardTexts, ALatinTitleKeepsItsMarksWhereTheyWereTyped)
{
    const struct {
        const char* text;
        char16_t before, after;  // `before` is drawn to the left of `after`
    } cases[] = {{"<b>Founders</b> Day", u'<', u'D'}, {"Founders Day!", u'y', u'!'}, {"(Eid) break", u'(', u'b'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString shown = HrRecordDelegate::shownInCard(QString::fromUtf8(c.text), true);
        const std::vector<qreal> left = test::leftEdgesRightToLeft(shown);
        const qsizetype before = shown.indexOf(QChar(c.before)), after = shown.lastIndexOf(QChar(c.after));
        ASSERT_GE(before, 0);
        ASSERT_GE(after, 0);
        EXPECT_LT(left[size_t(before)], left[size_t(after)]);
    }
    const QString arabic = QStringLiteral("عيد الفطر (Eid)");
    EXPECT_EQ(HrRecordDelegate::shownInCard(arabic, true), arabic);
    EXPECT_EQ(HrRecordDelegate::shownInCard(QStringLiteral("Founders Day!"), false), QStringLiteral("Founders Day!"));
}

TEST_F(RecordFrame, ACardsTextsKeepToOneLine)
{
    fruits = {{"Apple\nGreen", "line one\nline two\r\nline three"}};
    const auto entries = HrRecordListModel::makeEntries(family(), [this] {
        std::vector<QVariant> out;
        for (const auto& fruit : fruits) out.push_back(QVariant::fromValue(fruit));
        return out;
    }());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].card.title, "Apple Green");
    EXPECT_EQ(entries[0].card.subtitle, "line one line two line three");
}

}  // namespace
