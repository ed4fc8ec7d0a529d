// The expenses page offscreen on a real business file: the stored grouping
// and sort order, paging by scrolling, the empty views, delete with undo and
// restore with their messages, the filter popup's place, the card icons and
// chips, and grabs of the list, an expanded card, the deleted view, the
// reports and the popup in English and Arabic (when ORVO_SCREENSHOTS is set).
#include "app/core/preferences.h"
#include "app/features/expenses/pages/expenses_page.h"
#include "app/features/expenses/services/expense_category_color_service.h"
#include "app/features/expenses/services/expense_categories.h"
#include "app/features/expenses/services/expense_report.h"
#include "app/features/expenses/widgets/expense_card_delegate.h"
#include "app/features/expenses/widgets/expense_reports_view.h"
#include "app/features/expenses/widgets/expenses_filter_popup.h"
#include "app/features/expenses/widgets/expenses_list_view.h"
#include "app/l10n/app_localizations.h"
#include "app/services/money/currency_service.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/notification_card.h"
#include "tests/features/expenses/expense_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <algorithm>

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QDialogButtonBox>
#include <QDialog>
#include <QLabel>
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace orvo {
namespace {

class ExpensesPageTest : public test::ExpenseFixture {
protected:
    void SetUp() override
    {
        ExpenseFixture::SetUp();
        // The icons are drawn as characters of a font, so the font must be there before a card is
        // painted or grabbed.
        MaterialIcons::ensureLoaded();
    }
    // The page goes before the base class closes the database it works on. The language is
    // process-wide, so it returns to English here; otherwise a test that ran in Arabic would
    // change the texts the next one compares.
    void TearDown() override
    {
        if (auto* card = EnhancedSnackBar::current()) card->dismiss();
        page.reset();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        ExpenseFixture::TearDown();
    }
    // Writes through the service and returns the new id. It can be called while a page is open,
    // and the page then reads the list again by itself.
    QString store(const QString& title, double amount, const QDateTime& when, const QString& category,
                  const QString& description = {}, std::optional<QString> notes = std::nullopt, QRgb color = 0xFF64B5F6)
    {
        Expense e = expense(title, amount, when, category, description);
        e.notes = std::move(notes);
        e.color = color;
        return ExpenseService::addExpense(db(), e);
    }
    // Writes "<category> 0", "<category> 1" and so on, an hour apart and each one dearer than the
    // one before, so names, times and amounts all differ. The offset moves a second batch in time:
    // 20 expenses at offset 100 lie in hours 100 to 119, clear of a first batch in hours 0 to 19.
    void storeMany(int count, const QString& category, int hourOffset = 0)
    {
        for (int i = 0; i < count; ++i) {
            store(QStringLiteral("%1 %2").arg(category).arg(i), 10 + i, base.addSecs(qint64(hourOffset + i) * 3600),
                  category);
        }
    }
    // May be called again within a test: the new page replaces the old one and reads the stored
    // preferences and the active language afresh.
    void open(ExpensesPagePrompts prompts = {})
    {
        page = std::make_unique<ExpensesPage>(db(), std::move(prompts));
        page->resize(1100, 720);
        page->show();
        waitLoaded();
    }
    // Reads run on a worker and report back through the event loop, so the wait has to keep that
    // loop turning. The 20 seconds are a limit, not a delay; the wait ends as soon as loading
    // does.
    void waitLoaded() { EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 20000)); }
    void reloadAndWait()
    {
        page->loadExpenses();
        waitLoaded();
    }
    // The titles in the order of the rows. Rows without an expense, such as group headers, give a
    // null pointer and are skipped, so the result is the same kind of list with or without
    // grouping.
    std::vector<QString> cardTitles() const
    {
        std::vector<QString> out;
        for (int r = 0; r < page->proxy().rowCount(); ++r)
            if (const Expense* e = page->proxy().expenseAt(r)) out.push_back(e->title);
        return out;
    }
    // Searches the active list first and then the deleted one, whichever of them is on screen. The
    // reference points into the page's own list and holds only until the next read replaces it. A
    // title that is missing throws, since there is nothing to refer to.
    const Expense& listed(const QString& title) const
    {
        for (const auto* list : {&page->proxy().activeExpenses(), &page->proxy().deletedExpenses()})
            for (const Expense& e : *list)
                if (e.title == title) return e;
        throw std::runtime_error("not listed");
    }
    // processEvents() alone does not carry out deleteLater() calls, so these are sent on their
    // own. Handling one event can post further ones, such as a layout after a resize, hence
    // several rounds.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // Settles even when no pictures are wanted, so a test takes the same course either way. A
    // popup is a window of its own and is missing from the page's grab, so it is painted in at the
    // place it has on screen.
    void grab(const QString& name, QWidget* popup = nullptr)
    {
        settle();
        if (qEnvironmentVariableIsEmpty("ORVO_SCREENSHOTS")) return;
        QPixmap shot = page->grab();
        if (popup) {
            QPainter painter(&shot);
            painter.drawPixmap(page->mapFromGlobal(popup->geometry().topLeft()), popup->grab());
        }
        const QString folder = qEnvironmentVariable("ORVO_SCREENSHOTS");
        shot.save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
    }

    const QDateTime base{QDate(2025, 3, 1), QTime(9, 0)};
    std::unique_ptr<ExpensesPage> page;
};

TEST_F(ExpensesPageTest, TheStoredGroupingAndSortOrderApplyAndABadValueIsLoggedAndIgnored)
{
    store(QStringLiteral("older"), 5, base, QStringLiteral("Rent"));
    store(QStringLiteral("newer"), 6, base.addMonths(1), QStringLiteral("Rent"));
    struct Case {
        std::optional<QString> grouping, sort;
        ExpenseGroupingType expectGrouping;
        const char* first;
        bool logged;
    };
    // "3" is the month grouping and "0" the ascending order. "7" is a number outside the known
    // groupings and "month" is no number at all; both must fall back to no grouping with the
    // newest first, and leave a line in the log.
    const Case cases[] = {
        {std::nullopt, std::nullopt, ExpenseGroupingType::none, "newer", false},
        {QStringLiteral("3"), QStringLiteral("0"), ExpenseGroupingType::month, "older", false},
        {QStringLiteral("7"), std::nullopt, ExpenseGroupingType::none, "newer", true},
        {QStringLiteral("month"), std::nullopt, ExpenseGroupingType::none, "newer", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grouping.value_or(QStringLiteral("none")).toStdString());
        // Preferences outlast a row of the table, so both keys are cleared first. Otherwise the
        // ascending order of the second row would still apply to the third.
        Preferences::remove(QStringLiteral("expense_grouping_type"));
        Preferences::remove(QStringLiteral("expense_sort_order"));
        if (c.grouping) Preferences::setString(QStringLiteral("expense_grouping_type"), *c.grouping);
        if (c.sort) Preferences::setString(QStringLiteral("expense_sort_order"), *c.sort);
        // The log keeps growing through the cases, so only a rise in the count, not the mere
        // presence of the line, shows that this case wrote it.
        const qsizetype before = logText().count(QStringLiteral("Error loading grouping preference"));
        open();
        EXPECT_EQ(page->proxy().grouping(), c.expectGrouping);
        ASSERT_FALSE(cardTitles().empty());
        EXPECT_EQ(cardTitles().front(), QLatin1String(c.first));
        EXPECT_EQ(logText().count(QStringLiteral("Error loading grouping preference")) > before, c.logged);
    }
    page->chooseGrouping(ExpenseGroupingType::category);
    page->chooseSortOrder(ExpenseSortOrder::ascending);
    // The choices are kept as plain numbers: category is 1, ascending is 0 and no grouping is 0.
    // These numbers are the stored format, so reordering the enums would change the meaning of
    // saved preferences.
    EXPECT_EQ(Preferences::getInt(QStringLiteral("expense_grouping_type")), 1);
    EXPECT_EQ(Preferences::getInt(QStringLiteral("expense_sort_order")), 0);
    page->clearGrouping();
    EXPECT_EQ(Preferences::getInt(QStringLiteral("expense_grouping_type")), 0);
}

TEST_F(ExpensesPageTest, ScrollingNearTheEndShowsTheNextCardsAndASearchResetsTheBudget)
{
    storeMany(45, QStringLiteral("Fuel"));
    open();
    // Of the 45 expenses only 40 become cards at first, with an extra row after them as the sign
    // of more. The badge counts the expenses, not the cards.
    EXPECT_EQ(page->proxy().cardCount(), 40);
    EXPECT_TRUE(page->proxy().hasMoreRow());
    EXPECT_EQ(page->countBadgeText(), QStringLiteral("45"));
    ExpensesListView* list = page->listView();
    // The scroll range exists only once the rows have been laid out. Before that its maximum is 0,
    // and setting the bar to the maximum would move nothing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->maximum() > 0; }, 5000));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->proxy().cardCount() == 45; }, 5000));
    EXPECT_FALSE(page->proxy().hasMoreRow());

    page->setSearchText(QStringLiteral("Fuel 4"));
    EXPECT_EQ(page->proxy().visibleCount(), 40) << "every change of the search starts again at 40";
    // "Fuel 4" matches the title itself and "Fuel 40" to "Fuel 44", six in all. The budget falls
    // back from the raised value to 40, and 6 cards against 45 expenses still count as more.
    EXPECT_EQ(page->proxy().cardCount(), 6);
    EXPECT_TRUE(page->proxy().hasMoreRow()) << "the indicator compares with the whole list";
    page->setSearchText(QStringLiteral("nothing"));
    EXPECT_EQ(page->shownView(), QStringLiteral("emptySearch"));
}

TEST_F(ExpensesPageTest, TheHeaderOfTheGroupUnderTheTopEdgeStaysPinnedAndFoldsOnATap)
{
    storeMany(20, QStringLiteral("Rent"));
    storeMany(20, QStringLiteral("Fuel"), 100);
    open();
    page->chooseGrouping(ExpenseGroupingType::category);
    ExpensesListView* list = page->listView();
    settle();
    EXPECT_EQ(list->pinnedRow(), -1) << "the first header stands at the top itself";
    // Brings a row to the top edge and then goes 10 pixels further, so the row is cut by the edge
    // and its group's header is clearly out of view, which is when a pinned one is needed.
    const auto scrollTo = [&](int row) {
        list->scrollTo(page->proxy().index(row), QAbstractItemView::PositionAtTop);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 10);
        settle();
    };
    scrollTo(10);
    // Row 0 is the first header, rows 1 to 20 its cards, row 21 the second header and rows 22 to
    // 41 the rest. Row 10 thus belongs to header 0, and row 25 to header 21.
    EXPECT_EQ(list->pinnedRow(), 0);
    grab(QStringLiteral("expenses_pinned_en"));
    scrollTo(25);
    EXPECT_EQ(list->pinnedRow(), 21) << "the second group's header";
    // Ten pixels below the top edge lies the pinned header, drawn over a card of the list. The tap
    // must go to the header and fold its group, not open the card underneath.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_TRUE(page->proxy().isCollapsed(QStringLiteral("FUEL")));
}

// A sync writes the table behind the open page (another device's edit, a
// new row): the cards follow without passing through the loading view, the
// new row searched and sorted like the others; a write to another table
// reads nothing again.
TEST_F(ExpensesPageTest, RowsASyncWritesShowOnTheOpenPageWithoutTheLoadingView)
{
    const QString rent = store(QStringLiteral("Rent"), 12.5, base, QStringLiteral("office"));
    open();
    auto& c = db().connection();
    int loaded = 0;
    QObject::connect(page.get(), &ExpensesPage::loaded, page.get(), [&] { ++loaded; });
    bool passedLoading = false;
    // A timer with interval 0 fires on each pass of the event loop, so it sees the loading view
    // even if that were shown only briefly between two of the waits below.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { passedLoading |= page->shownView() == QLatin1String("loading"); });
    watch.start(0);
    c.execute("UPDATE expenses SET title = 'Rent Jan', amount = 15 WHERE id = ?", {rent});
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardTitles() == std::vector<QString>{QStringLiteral("Rent Jan")}; }, 5000));
    EXPECT_DOUBLE_EQ(listed(QStringLiteral("Rent Jan")).amount, 15);
    // Copies the first row with a time one hour later (the column holds seconds), so under the
    // default order "Taxi" has to come before "Rent Jan". It is marked as pushed, like a row that
    // came from a sync.
    c.execute("INSERT INTO expenses (id, title, description, amount, category, expense_date_time, color, is_pushed) "
              "SELECT 'x-1', 'Taxi', '', 7, category, expense_date_time + 3600, color, 1 FROM expenses WHERE id = ?",
              {rent});
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->proxy().activeExpenses().size() == 2; }, 5000));
    EXPECT_FALSE(passedLoading) << "the list left the screen while it was read again";
    // The read came with its search texts and instants: the new row is found and sorts by its time.
    page->setSearchText(QStringLiteral("TAX"));
    EXPECT_EQ(cardTitles(), std::vector<QString>{QStringLiteral("Taxi")});
    page->setSearchText(QString());
    EXPECT_EQ(cardTitles(), (std::vector<QString>{QStringLiteral("Taxi"), QStringLiteral("Rent Jan")}));
    const int before = loaded;
    // The new table is written through the same connection, so this commit is reported as well; it
    // just names another table. Events are then handled, to give an unwanted read the chance to
    // start and be counted.
    c.execute("CREATE TABLE IF NOT EXISTS unrelated (x)");
    c.execute("INSERT INTO unrelated VALUES (1)");
    QTest::qWait(0);
    settle();
    EXPECT_EQ(loaded, before);
}

// A read is arranged and its report figured on the worker under the choices
// of the moment it began: a search or a report choice made while it runs
// still shows on what it brings.
TEST_F(ExpensesPageTest, ChoicesMadeWhileAReadRunsApplyToWhatItBrings)
{
    store(QStringLiteral("Rent"), 500, base, QStringLiteral("Rent"));
    store(QStringLiteral("Taxi"), 12, base.addMonths(-14), QStringLiteral("transport"));
    open();
    int loaded = 0;
    QObject::connect(page.get(), &ExpensesPage::loaded, page.get(), [&] { ++loaded; });
    // The page has already read its list, so this expense can only come with the next read. The
    // search and the period are set right after that read starts, with no event handled in
    // between, so its result cannot have reached the page before them.
    store(QStringLiteral("Taxi back"), 14, base.addDays(1), QStringLiteral("transport"));
    page->loadExpenses();
    page->setSearchText(QStringLiteral("taxi"));
    page->reportsView()->periodBox()->setCurrentIndex(4);  // all time
    // Waits for the signal, which is sent once a read has been taken over, rather than for the
    // loading flag.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded > 0; }, 5000));
    EXPECT_EQ(cardTitles(), (std::vector<QString>{QStringLiteral("Taxi back"), QStringLiteral("Taxi")}));
    const ExpenseReportsView* reports = page->reportsView();
    const ExpenseReportFigures expected = ExpenseReport::compute(page->proxy().activeExpenses(), reports->options());
    // A count of 3 shows two things: the all time choice reached the figures, as the first taxi
    // lies 14 months before the rent, and the search narrows the cards but not the report, as
    // "Rent" is still counted.
    EXPECT_EQ(reports->figures().count, 3);
    EXPECT_EQ(reports->figures().count, expected.count);
    EXPECT_DOUBLE_EQ(reports->figures().total, expected.total);
}

TEST_F(ExpensesPageTest, EmptyListsShowTheirOwnViewWhateverTheSearch)
{
    open();
    // With no expense at all the search is not to blame for the empty page, so the view for an
    // empty list wins over the one for a search without results.
    page->setSearchText(QStringLiteral("taxi"));
    EXPECT_EQ(page->shownView(), QStringLiteral("empty"));
    page->setShowDeleted(true, true);
    EXPECT_EQ(page->shownView(), QStringLiteral("emptyDeleted"));
}

TEST_F(ExpensesPageTest, DeleteOffersUndoWhichRestoresWithAShortMessage)
{
    store(QStringLiteral("Taxi"), 12, base, QStringLiteral("transport"));
    store(QStringLiteral("Rent"), 500, base.addDays(1), QStringLiteral("Rent"));
    std::vector<QString> asked;
    ExpensesPagePrompts prompts;
    // Answers yes in place of the dialog and notes the title, so the test also proves that the
    // question was asked once and about the right expense.
    prompts.confirmDelete = [&](QWidget*, const Expense& e) {
        asked.push_back(e.title);
        return true;
    };
    open(prompts);
    page->deleteExpense(listed(QStringLiteral("Taxi")));
    waitLoaded();
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("Taxi")});
    EXPECT_EQ(cardTitles(), std::vector<QString>{QStringLiteral("Rent")});
    NotificationCard* card = EnhancedSnackBar::current();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->message(), QStringLiteral("Expense \"Taxi\" has been deleted"));
    // The undo must not vanish by itself, so the duration is longer than an hour; the message
    // after a restore has nothing to press and goes after two seconds.
    EXPECT_GT(card->durationMs(), 60 * 60 * 1000) << "stays until used or dismissed";

    QAbstractButton* undo = nullptr;
    for (auto* b : card->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("Undo")) undo = b;
    ASSERT_NE(undo, nullptr);
    undo->click();
    // Both conditions are needed: the page is not loading for a moment before the new read starts,
    // and the list has two entries again only when that read has arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && page->proxy().activeExpenses().size() == 2; }, 5000));
    card = EnhancedSnackBar::current();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->message(), QStringLiteral("Expense \"Taxi\" has been restored"));
    EXPECT_EQ(card->durationMs(), 2000);
}

// The confirmation the program shows (no prompt handed in): its note reads on
// its tinted box, Cancel keeps the expense, Delete removes it.
TEST_F(ExpensesPageTest, TheDeleteConfirmationReadsAndOnlyDeleteGoesOn)
{
    store(QStringLiteral("Taxi"), 12, base, QStringLiteral("transport"));
    for (const char* language : {"en", "ar"}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        open();
        // Cancel comes first, so the expense is still there for the pass that deletes it.
        for (const bool confirm : {false, true}) {
            bool checked = false;
            // deleteExpense() does not return until its modal dialog is closed, so the code that
            // answers the dialog has to be queued before the call. It then runs inside the
            // dialog's own event loop.
            QTimer::singleShot(0, page.get(), [&] {
                QDialog* dialog = nullptr;
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    return dialog != nullptr;
                }, 5000));
                if (!dialog) return;
                // The note has no name to look it up by here, so it is found by how its text
                // begins in the active language.
                QLabel* note = nullptr;
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    if (label->text().startsWith(language == std::string("en") ? QStringLiteral("Deleted expenses")
                                                                                : QStringLiteral("يمكن استعادة")))
                        note = label;
                if (note) {
                    const QImage shot = dialog->grab().toImage();
                    const QRect at(note->mapTo(dialog, QPoint(0, 0)), note->size());
                    // A pixel just inside the label's corner shows the tinted box without a
                    // letter. The edges of letters are blended with it, so the strongest contrast
                    // found in the label stands for the text's colour. 4.5:1 is the usual minimum
                    // for normal text.
                    const QColor ground = shot.pixelColor(at.topLeft() + QPoint(2, 2));
                    double best = 1;
                    for (int y = at.top(); y <= at.bottom(); ++y)
                        for (int x = at.left(); x <= at.right(); ++x)
                            best = std::max(best, toneContrast(shot.pixelColor(x, y), ground));
                    EXPECT_GE(best, 4.5) << language;
                } else {
                    ADD_FAILURE() << "no note in the confirmation";
                }
                // Always answered, so a failing look never leaves the dialog waiting.
                auto* buttons = dialog->findChild<QDialogButtonBox*>();
                for (QAbstractButton* b : buttons ? buttons->buttons() : QList<QAbstractButton*>{})
                    if (buttons->buttonRole(b) == (confirm ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole))
                        b->click();
                if (dialog->isVisible()) dialog->reject();
                checked = true;
            });
            page->deleteExpense(listed(QStringLiteral("Taxi")));
            waitLoaded();
            EXPECT_TRUE(checked);
            EXPECT_EQ(page->proxy().activeExpenses().size(), confirm ? 0u : 1u) << language;
        }
        if (auto* card = EnhancedSnackBar::current()) card->dismiss();
        // The expense lies in the deleted list after the second pass. Restoring it gives the next
        // language the same start.
        ExpenseService::restoreExpenseById(db(), listed(QStringLiteral("Taxi")).id);
    }
}

// Enter on the confirmation as it opens is Cancel: the expense stays. Focus
// starts on Cancel, so a key pressed by habit deletes nothing.
TEST_F(ExpensesPageTest, EnterOnTheDeleteConfirmationKeepsTheExpense)
{
    store(QStringLiteral("Taxi"), 12, base, QStringLiteral("transport"));
    open();
    bool answered = false;
    // Queued before the delete is asked for, because that call blocks in the dialog until someone
    // answers it.
    QTimer::singleShot(0, page.get(), [&] {
        QDialog* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }, 5000));
        if (!dialog) return;
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        // The dialog's focus widget is the button a key press would reach. Its role is checked, as
        // a focused button alone could just as well be Delete.
        auto* focused = qobject_cast<QAbstractButton*>(dialog->focusWidget());
        EXPECT_TRUE(buttons && focused && buttons->buttonRole(focused) == QDialogButtonBox::RejectRole)
            << "focus on Cancel";
        // The key is sent to the dialog itself and not to the focused button, so this checks the
        // dialog's own handling of Enter in addition to the focus above.
        QTest::keyClick(dialog, Qt::Key_Return);
        // If Enter did not close the dialog, it is closed here; otherwise the delete call would
        // wait for ever instead of failing.
        if (dialog->isVisible()) dialog->reject();
        answered = true;
    });
    page->deleteExpense(listed(QStringLiteral("Taxi")));
    waitLoaded();
    EXPECT_TRUE(answered);
    EXPECT_EQ(page->proxy().activeExpenses().size(), 1u);
}

// An expense's title is shown as typed in the question: "<b>Taxi</b>" was
// drawn as a bold "Taxi", any markup in a title taken as the page's own.
TEST_F(ExpensesPageTest, TheConfirmationShowsATitleWithMarkupAsTyped)
{
    const QString title = QStringLiteral("<b>Taxi</b> & <i>tip</i>");
    store(title, 12, base, QStringLiteral("transport"));
    open();
    bool checked = false;
    QTimer::singleShot(0, page.get(), [&] {
        QDialog* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }, 5000));
        if (!dialog) return;
        const auto* question = dialog->findChild<QLabel*>(QStringLiteral("question"));
        if (question) {
            // The label returns its source text even when it draws it as markup, so finding the
            // title in it is not enough. The width tells the two apart: rendered markup drops the
            // tags and comes out narrower.
            EXPECT_TRUE(question->text().contains(title));
            // Drawn as plain text, the line is as wide as every character of the title.
            const QFontMetrics metrics(question->font());
            EXPECT_GE(question->sizeHint().width(), metrics.horizontalAdvance(title)) << "the markup was rendered";
        } else {
            ADD_FAILURE() << "no question in the confirmation";
        }
        // Cancelling ends the modal loop and leaves the expense in place, so there is no read to
        // wait for after the call.
        dialog->reject();
        checked = true;
    });
    page->deleteExpense(listed(title));
    EXPECT_TRUE(checked);
    EXPECT_EQ(page->proxy().activeExpenses().size(), 1u);
}

// Bounds typed in Arabic or Persian digits filter as the same bounds: they
// were read as no bound, and every amount stayed in the figures.
TEST_F(ExpensesPageTest, ReportBoundsTypedInArabicDigitsFilterTheFigures)
{
    // The expenses carry the current time so that they fall within the period the report starts
    // with.
    const QDateTime now = QDateTime::currentDateTime();
    store(QStringLiteral("Small"), 5, now, QStringLiteral("Rent"));
    store(QStringLiteral("Middle"), 15, now, QStringLiteral("Rent"));
    store(QStringLiteral("Large"), 25, now, QStringLiteral("Rent"));
    // The amounts are 5, 15 and 25. From 10 to 20 only 15 passes; from 10 upwards 15 and 25 do; up
    // to 19.9 it is 5 and 15. Text that is no number counts as no bound, so all three stay. U+066B
    // is the Arabic decimal separator, which must be read like a point.
    const struct {
        const char* min;
        const char* max;
        const char* count;
    } cases[] = {
        {"10", "20", "1"},
        {"\u0661\u0660", "\u0662\u0660", "1"},  // Arabic-Indic 10 and 20
        {"\u06F1\u06F0", "", "2"},                // Persian 10, no upper bound
        {"", "\u0661\u0669\u066B\u0669", "2"},  // Arabic 19.9
        {"abc", "", "3"},
    };
    open();
    page->toggleReports();
    ExpenseReportsView* reports = page->reportsView();
    ASSERT_NE(reports, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf8(c.min).toStdString() + " " + QString::fromUtf8(c.max).toStdString());
        reports->minField()->setText(QString::fromUtf8(c.min));
        reports->maxField()->setText(QString::fromUtf8(c.max));
        // The third summary figure is the number of expenses that passed.
        EXPECT_EQ(reports->summaryText(2), QLatin1String(c.count));
    }
}

// A group's total of millions of millions reads whole beside its bar (its
// first digits were cut at a fixed width), and the light grey bar of a
// category with no colour of its own stands out from its track (it was the
// track's own shade, so a full bar looked empty).
TEST_F(ExpensesPageTest, ReportRowsShowWholeTotalsAndVisibleBars)
{
    const QDateTime now = QDateTime::currentDateTime();
    store(QStringLiteral("Roof"), 9999999999999.99, now, QStringLiteral("Repairs"));
    store(QStringLiteral("Walls"), 9999999999999.99, now, QStringLiteral("Repairs"));
    // Both stored expenses share one category, so their group has a total near 20 million million,
    // which is the width the row must find room for.
    std::vector<Expense> list = ExpenseService::getAllExpenses(db());
    // Added to the list by hand and not stored. Its total of zero gives a second row with an empty
    // bar, to compare with the full bar of the first.
    Expense none = expense(QStringLiteral("Free"), 0, now, QString());
    none.id = QStringLiteral("free");
    list.push_back(none);
    const test::KeptTheme kept;
    for (const test::NamedLook& look : test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        test::applyTheme(look.theme());  // the program's font and colours
        ExpenseReportsView reports(true);
        reports.resize(1000, 900);
        reports.show();
        reports.setExpenses(list);
        settle();
        QWidget* bars = reports.barsWidget();
        ASSERT_EQ(bars->height(), 80) << "two rows";
        const QImage shot = bars->grab().toImage();
        const QColor card = bars->palette().color(QPalette::Base);
        // The columns with ink in the first row; from the right: the share, a
        // gap, then the amount up to the next gap.
        std::vector<bool> column(std::size_t(shot.width()), false);
        // Reduces the first 40 pixel row to one flag for each column: whether any pixel in it
        // stands out from the card. Texts and gaps can then be told apart along a single line.
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < 40 && !column[std::size_t(x)]; ++y)
                column[std::size_t(x)] = toneContrast(shot.pixelColor(x, y), card) > 2;
        int x = shot.width() - 1;
        // Moves x to the left past columns of one kind and stops once the given number of the
        // other kind follow in a row. A gap of 6 steps over the narrow spaces between digits and
        // ends only at the space between two texts.
        const auto skip = [&](bool inked, int gap) {
            for (int run = 0; x >= 0; --x) {
                if (column[std::size_t(x)] == inked) run = 0;
                else if (++run >= gap) return;
            }
        };
        skip(false, 1);  // to the share's last ink
        skip(true, 6);   // past the share
        skip(false, 1);  // to the amount's last ink
        const int amountRight = x;
        skip(true, 6);  // past the amount
        const QString total = CurrencyService::formatMainCurrency(reports.figures().groups.at(0).total);
        // The last skip stopped on the sixth blank column, five beyond the first blank one. So
        // amountRight - x - 5 is the width of the drawn amount. It may fall up to 6 pixels short
        // of the font's measure, which includes the blank sides of the characters.
        EXPECT_GE(amountRight - x - 5, bars->fontMetrics().horizontalAdvance(total) - 6) << total.toStdString();
        // The middle of the full bar against the middle of the empty one.
        const QColor full = shot.pixelColor(shot.width() / 2, 20);
        const QColor empty = shot.pixelColor(shot.width() / 2, 60);
        EXPECT_GE(toneContrast(full, empty), 3.0) << full.name().toStdString() << " on " << empty.name().toStdString();
    }
}

// A Latin title on the Arabic page reads as typed, at the page's start edge:
// "Rent...." was drawn "....Rent", its trailing dots taken for right-to-left.
TEST_F(ExpensesPageTest, ALatinTitleOnTheArabicPageKeepsItsOrder)
{
    store(QStringLiteral("Rent...."), 12, base, QStringLiteral("Rent"));
    const test::KeptTheme kept;
    // As the program runs in Arabic: a painter starts in the application's direction.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    open();
    ExpensesListView* list = page->listView();
    settle();
    ASSERT_EQ(list->layoutDirection(), Qt::RightToLeft);
    const QImage shot = list->viewport()->grab().toImage();
    // The middle of the card is taken as its plain colour, against which drawn text is recognised.
    const QColor card = shot.pixelColor(list->visualRect(page->proxy().index(0, 0)).center());
    auto* delegate = qobject_cast<ExpenseCardDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const Expense* e = page->proxy().expenseAt(0);
    ASSERT_NE(e, nullptr);
    // Asks the delegate for the title's place with the same font and direction the list paints
    // with, so the test follows a change in the card's layout. The cut with the picture's area
    // keeps the pixel reads within the image.
    const QRect title = delegate->layoutOf(list->visualRect(page->proxy().index(0, 0)), *e, false,
                                           list->layoutDirection(), list->font()).title & shot.rect();
    const auto inked = [&](int x, int top, int bottom) {
        for (int y = top; y <= bottom; ++y)
            if (toneContrast(shot.pixelColor(x, y), card) > 2) return true;
        return false;
    };
    // Walks from the right edge to the last inked column. The title's place may be wider than its
    // text, so the edge of the place alone says nothing about where the text ends.
    int right = title.right();
    while (right > title.left() && !inked(right, title.top(), title.bottom())) --right;
    ASSERT_GT(right, title.left()) << "no title drawn";
    // The last glyph at the right edge is a dot, with no ink in the line's upper half.
    const int upperHalf = title.top() + QFontMetrics(list->font()).height() / 2;
    bool letter = false;
    // A full stop sits at the foot of the line. The last four columns must therefore have no ink
    // in the upper half; had the dots moved to the left, the "R" would stand here and reach into
    // it.
    for (int x = right; x > right - 4; --x) letter = letter || inked(x, title.top(), upperHalf - 1);
    EXPECT_FALSE(letter) << "the title's end stands at its start";
}

// A read that lands while the question is open (a sync's change, as a modal
// dialog lets the loop run) replaces the rows the card's expense came from:
// what is deleted or restored is still the one asked about.
TEST_F(ExpensesPageTest, AReadLandingWhileTheQuestionIsOpenLeavesTheAskedExpense)
{
    store(QStringLiteral("Taxi"), 12, base, QStringLiteral("transport"));
    std::vector<QString> asked;
    // Plays a sync that lands during the question: it stores another expense and reads the list
    // again before answering. The title is noted first, because the expense handed in may belong
    // to the list that the read replaces. The count of questions makes the names "Lunch 1" and
    // "Lunch 2".
    const auto readMeanwhile = [&](QWidget*, const Expense& e) {
        asked.push_back(e.title);
        store(QStringLiteral("Lunch ") + QString::number(asked.size()), 8, base.addDays(1), QStringLiteral("food"));
        reloadAndWait();
        return true;
    };
    open({.confirmDelete = readMeanwhile, .confirmRestore = readMeanwhile});
    page->deleteExpense(listed(QStringLiteral("Taxi")));
    waitLoaded();
    EXPECT_EQ(cardTitles(), std::vector<QString>{QStringLiteral("Lunch 1")});
    EXPECT_EQ(EnhancedSnackBar::current()->message(), QStringLiteral("Expense \"Taxi\" has been deleted"));
    EnhancedSnackBar::current()->dismiss();
    // The page shows the active list here, but listed() also finds the expense among the deleted
    // ones, so the restore can be asked for without changing the view.
    page->restoreExpense(listed(QStringLiteral("Taxi")));
    waitLoaded();
    EXPECT_EQ(asked, (std::vector<QString>{QStringLiteral("Taxi"), QStringLiteral("Taxi")}));
    EXPECT_EQ(EnhancedSnackBar::current()->message(), QStringLiteral("Expense \"Taxi\" has been restored"));
}

TEST_F(ExpensesPageTest, RestoringFromTheDeletedViewStaysThereAndFailuresAreNamed)
{
    const QString id = store(QStringLiteral("Taxi"), 12, base, QStringLiteral("transport"));
    // Deleted before the page opens, so the active list is empty from the start and the badge
    // reads 0 even while the deleted view shows a card.
    ExpenseService::deleteExpense(db(), id);
    ExpensesPagePrompts prompts;
    prompts.confirmRestore = [](QWidget*, const Expense&) { return true; };
    prompts.confirmDelete = [](QWidget*, const Expense&) { return true; };
    open(prompts);
    page->setShowDeleted(true, true);
    EXPECT_EQ(page->countBadgeText(), QStringLiteral("0")) << "the badge counts the active expenses";
    EXPECT_EQ(cardTitles(), std::vector<QString>{QStringLiteral("Taxi")});
    page->restoreExpense(listed(QStringLiteral("Taxi")));
    waitLoaded();
    // Restoring the last deleted expense leaves the deleted view empty but still on screen; the
    // page does not jump back to the active list.
    EXPECT_EQ(page->shownView(), QStringLiteral("emptyDeleted"));
    EXPECT_EQ(EnhancedSnackBar::current()->message(), QStringLiteral("Expense \"Taxi\" has been restored"));

    QStringList messages;
    QObject::connect(page.get(), &ExpensesPage::messageShown, [&](const QString& text, const QColor&) { messages << text; });
    // This expense was never stored and has no id, so the service refuses it with an exception.
    // The page has to turn that into one message with the reason in it instead of letting the
    // exception out.
    Expense nobody;
    nobody.title = QStringLiteral("ghost");
    page->deleteExpense(nobody);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error deleting expense: Invalid expense ID: ")});
}

TEST_F(ExpensesPageTest, ThePopupStaysEightPixelsInsideTheWindow)
{
    struct Case {
        QRect button;
        Qt::LayoutDirection direction;
        int left;
    };
    // The popup is 420 wide in a window of 1000. Left to right, its right edge meets the button's:
    // 900 + 40 - 420 = 520. At 980 that would be 600, so it is held at 1000 - 420 - 8 = 572. Right
    // to left, it starts at the button's left edge: 300 stays, 700 is held at 572, and 2 is raised
    // to 8.
    const Case cases[] = {
        {QRect(900, 10, 40, 40), Qt::LeftToRight, 940 - 420},
        {QRect(980, 10, 40, 40), Qt::LeftToRight, 1000 - 420 - 8},  // the button runs past the edge
        {QRect(300, 10, 40, 40), Qt::RightToLeft, 300},
        {QRect(700, 10, 40, 40), Qt::RightToLeft, 1000 - 420 - 8},
        {QRect(2, 10, 40, 40), Qt::RightToLeft, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpensesFilterPopup::leftEdge(c.button, 1000, c.direction), c.left);

    open();
    page->showFilterPopup();
    ExpensesFilterPopup* popup = page->filterPopup();
    ASSERT_NE(popup, nullptr);
    // The popup's geometry is in screen coordinates and the button's in those of its parent. Both
    // are brought into the window's coordinates before they are compared.
    const QRect button(page->filterButton()->mapTo(page->window(), QPoint()), page->filterButton()->size());
    EXPECT_EQ(page->window()->mapFromGlobal(popup->geometry().topLeft()).x(),
              ExpensesFilterPopup::leftEdge(button, page->window()->width(), Qt::LeftToRight));
    // QRect::bottom() is the last row inside the button, so adding 5 leaves four free pixels
    // between the button and the popup.
    EXPECT_EQ(page->window()->mapFromGlobal(popup->geometry().topLeft()).y(), button.bottom() + 5);
    EXPECT_TRUE(popup->choose(QStringLiteral("By Category")));
    EXPECT_EQ(page->proxy().grouping(), ExpenseGroupingType::category);
    EXPECT_EQ(page->filterPopup(), popup) << "a pick does not close the popup";
    EXPECT_TRUE(popup->choose(QStringLiteral("Show Deleted")));
    EXPECT_TRUE(page->proxy().showDeleted());
    // The entry changes its label with the state, so the way back has to be chosen by the new
    // name.
    EXPECT_TRUE(popup->choose(QStringLiteral("Hide Deleted")));
    EXPECT_FALSE(page->proxy().showDeleted());
}

TEST_F(ExpensesPageTest, CardIconsFollowExactKeysWhileChipsShowDisplayNames)
{
    // The icon goes by the stored category, where "food" and "Food & Dining" are two different
    // texts with two different icons. The chip goes by the display name in capitals, so the two
    // read the same.
    EXPECT_EQ(ExpenseCardDelegate::categoryIcon(QStringLiteral("food")), char16_t(0xe56c));
    EXPECT_EQ(ExpenseCardDelegate::categoryIcon(QStringLiteral("Food & Dining")), char16_t(0xe8b0));
    EXPECT_EQ(ExpenseCardDelegate::categoryIcon(QStringLiteral("TRANSPORT")), char16_t(0xe531));
    EXPECT_EQ(ExpenseCategories::displayName(QStringLiteral("food"), true).toUpper(), QStringLiteral("FOOD & DINING"));
    EXPECT_EQ(ExpenseCategories::displayName(QStringLiteral("Food & Dining"), true).toUpper(),
              QStringLiteral("FOOD & DINING"));
}

// The amount is written in the category's colour; the palette is pastel, so
// the painted text must still reach 4.5:1 on the card.
TEST_F(ExpensesPageTest, EveryPaletteColourPaintsAReadableAmount)
{
    // One expense for each colour of the palette, otherwise alike, so a failure can only come from
    // the colour. The title carries it as eight hex digits and names it in the message.
    for (const QRgb colour : ExpenseCategoryColorService::kColorPalette)
        store(QStringLiteral("Colour %1").arg(colour, 8, 16), 1234.5, base, QStringLiteral("Rent"), {}, std::nullopt,
              colour);
    open();
    ExpensesListView* list = page->listView();
    settle();
    const QImage shot = list->viewport()->grab().toImage();
    const QColor card = list->palette().color(QPalette::Base);
    auto* delegate = qobject_cast<ExpenseCardDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    int checked = 0;
    for (int row = 0; row < page->proxy().rowCount(); ++row) {
        const Expense* e = page->proxy().expenseAt(row);
        const QRect rect = list->visualRect(page->proxy().index(row, 0));
        // Skips rows without an expense and cards that are cut by the edge of the view, since part
        // of the amount might be missing from the picture.
        if (!e || !list->viewport()->rect().contains(rect)) continue;
        const QRect amount =
            delegate->layoutOf(rect, *e, false, list->layoutDirection(), list->font()).amount & shot.rect();
        double best = 1;
        for (int y = amount.top(); y <= amount.bottom(); ++y)
            for (int x = amount.left(); x <= amount.right(); ++x)
                best = std::max(best, toneContrast(shot.pixelColor(x, y), card));
        EXPECT_GE(best, 4.5) << e->title.toStdString();
        ++checked;
    }
    // Without this check the test would also pass if no card had been looked at.
    EXPECT_GE(checked, 4);
}

TEST_F(ExpensesPageTest, ReportFiguresReadOnTheirCards)
{
    store(QStringLiteral("Rent"), 900, QDateTime::currentDateTime(), QStringLiteral("Rent"));
    for (const char* language : {"en", "ar"}) {
        const bool arabic = language == std::string("ar");
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        open();
        page->toggleReports();
        ExpenseReportsView* reports = page->reportsView();
        settle();
        // The reference date reads in the page's language: "Jan 2, 2027" stood on the Arabic page.
        const auto* reference = reports->findChild<QPushButton*>(QStringLiteral("referenceDate"));
        ASSERT_NE(reference, nullptr);
        const QString day = reference->text();
        // Letters below U+0250 are the Latin ones. Digits do not count as letters, so a day and
        // year in Western digits do not make an Arabic date look English.
        EXPECT_EQ(std::any_of(day.begin(), day.end(), [](QChar ch) { return ch.isLetter() && ch.unicode() < 0x250; }), !arabic)
            << day.toStdString();
        const QColor card = reports->palette().color(QPalette::Base);
        for (int i = 0; i < 3; ++i) {
            QLabel* figure = nullptr;
            // The labels have no names used here, so each figure is found by the text the view
            // reports for it.
            for (QLabel* label : reports->findChildren<QLabel*>())
                if (label->text() == reports->summaryText(i)) figure = label;
            ASSERT_NE(figure, nullptr) << i;
            const QImage shot = figure->grab().toImage();
            double best = 1;
            // The bounds start crossed, left at the width and right at -1, so the first inked
            // pixel sets both and later ones only widen them.
            int left = shot.width(), right = -1;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const double contrast = toneContrast(shot.pixelColor(x, y), card);
                    best = std::max(best, contrast);
                    if (contrast > 2) left = std::min(left, x), right = std::max(right, x);
                }
            EXPECT_GE(best, 4.5) << figure->text().toStdString();
            // Under its caption, at the card's start edge in either language.
            const bool inRightHalf = (left + right) / 2 > shot.width() / 2;
            EXPECT_EQ(inRightHalf, arabic) << language << " " << figure->text().toStdString();
        }
    }
}

TEST_F(ExpensesPageTest, FilterChoicesStandOnThePopupUnderTheProgramsStyle)
{
    // Theme, palette, font and style sheet belong to the whole application. They are noted here
    // and put back at the end, so the tests that follow start with the look they expect.
    const ThemeData before = AppTheme::current();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    test::applyTheme();
    store(QStringLiteral("Rent"), 900, base, QStringLiteral("Rent"));
    open();
    page->showFilterPopup();
    ExpensesFilterPopup* popup = page->filterPopup();
    ASSERT_NE(popup, nullptr);
    settle();
    const QColor ground = popup->palette().color(QPalette::Base);
    for (const char* choice : {"By Category", "By Date", "By Month"}) {
        auto* option = popup->findChild<QPushButton*>(QString::fromLatin1(choice));
        ASSERT_NE(option, nullptr) << choice;
        const QImage shot = popup->grab().toImage();
        const QRect at(option->mapTo(popup, QPoint(0, 0)), option->size());
        // A point near the right end of the button, at half its height and away from the label,
        // shows the button's fill. A contrast below 1.1 means that it can hardly be told from the
        // popup's own ground.
        const QColor end = shot.pixelColor(at.right() - 6, at.center().y());
        EXPECT_LT(toneContrast(end, ground), 1.1) << choice << " " << end.name().toStdString();
    }
    page->closeFilterPopup();
    page.reset();
    qApp->setStyleSheet(QString());
    QApplication::setPalette(palette);
    QApplication::setFont(font);
    AppTheme::setCurrent(before);
}

// "Add Expense" reads on its primary fill in every theme, also after a live
// switch of theme (white stood on the dark theme's light grey at 1.5:1).
TEST_F(ExpensesPageTest, TheAddButtonReadsOnItsFillInEveryTheme)
{
    const ThemeData before = AppTheme::current();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    test::applyTheme(AppTheme::lightTheme());
    open();
    // The page was opened once, under the light theme, and stays open while the themes change. The
    // button is thus checked after a live switch and not only as it was first built.
    for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::darkTheme(), AppTheme::oceanBlueTheme()}) {
        SCOPED_TRACE(theme.isDark() ? "dark" : "light");
        test::applyTheme(theme);
        settle();
        auto* add = page->findChild<QPushButton*>(QStringLiteral("addExpense"));
        ASSERT_NE(add, nullptr);
        const QImage face = add->grab().toImage();
        // The label's half and the icon's: each reads on the fill.
        const QRect inner = face.rect().adjusted(12, 8, -12, -8);
        const QRect iconSide(inner.left(), inner.top(), inner.width() / 4, inner.height());
        const QRect labelSide(inner.left() + inner.width() / 4, inner.top(), inner.width() * 3 / 4, inner.height());
        const bool rtl = add->isRightToLeft();
        EXPECT_GE(test::textContrast(face, rtl ? labelSide.translated(-inner.width() / 4, 0) : labelSide), 4.5);
        // The icon is held to 3:1, the usual minimum for graphics, while the label needs the 4.5:1
        // for text.
        EXPECT_GE(test::inkContrast(face, rtl ? iconSide.translated(inner.width() * 3 / 4, 0) : iconSide), 3.0);
    }
    page.reset();
    qApp->setStyleSheet(QString());
    QApplication::setPalette(palette);
    QApplication::setFont(font);
    AppTheme::setCurrent(before);
}

// The expense cards stand on the page in every theme: the program's sheet
// filled the list with the cards' own colour (white on white, #2D2D2D around
// dark cards), so they hardly showed.
TEST_F(ExpensesPageTest, TheCardsStandOnThePageInEveryTheme)
{
    const ThemeData before = AppTheme::current();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    store(QStringLiteral("Rent"), 1200, base, QStringLiteral("rent"));
    for (const ThemeData& theme : {AppTheme::oceanBlueTheme(), AppTheme::darkTheme()}) {
        SCOPED_TRACE(theme.isDark() ? "dark" : "light");
        test::applyTheme(theme);
        // A new page is built for each theme, after the theme has been applied, so this checks a
        // page that starts in it.
        open();
        settle();
        auto* list = page->findChild<QListView*>();
        ASSERT_TRUE(list && list->model()->rowCount() > 0);
        const QImage shot = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The row's place is given in the coordinates of the list's viewport, but the picture is
        // of the whole page, so it has to be shifted by the viewport's position.
        const QPoint origin = list->viewport()->mapTo(page.get(), QPoint(0, 0));
        const QRect row = list->visualRect(list->model()->index(0, 0)).translated(origin);
        // Four pixels from the row's left edge lies the margin beside the card, and the middle of
        // the row lies on the card. Both are compared as exact colour names.
        EXPECT_EQ(QColor(shot.pixel(row.left() + 4, row.center().y())).name().toStdString(),
                  page->palette().color(QPalette::Window).name().toStdString())
            << "beside the card lies the page";
        EXPECT_EQ(QColor(shot.pixel(row.center().x(), row.center().y())).name().toStdString(),
                  AppTheme::current().cardColor.name().toStdString())
            << "the card wears the theme's card colour";
        // If a theme gave the page and the card one colour, both checks above would pass on a card
        // nobody can see.
        EXPECT_NE(AppTheme::current().cardColor.name(), page->palette().color(QPalette::Window).name());
    }
    page.reset();
    qApp->setStyleSheet(QString());
    QApplication::setPalette(palette);
    QApplication::setFont(font);
    AppTheme::setCurrent(before);
}

// A tap opens the card's details over a quarter second rather than at once,
// and a second tap folds them the same way.
TEST_F(ExpensesPageTest, ACardOpensAndFoldsItsDetailsGradually)
{
    store(QStringLiteral("Lunch"), 48.5, base, QStringLiteral("food"), QStringLiteral("Quarterly review over lunch"),
          QStringLiteral("Receipt in the blue folder"));
    open();
    ExpensesListView* list = page->listView();
    settle();
    int row = -1;
    for (int r = 0; r < page->proxy().rowCount(); ++r)
        if (page->proxy().expenseAt(r)) row = r;
    ASSERT_GE(row, 0);
    // Handles waiting events before measuring, so the height reflects the animation's latest step
    // and the list's new layout.
    const auto height = [&] {
        QCoreApplication::processEvents();
        return list->visualRect(page->proxy().index(row, 0)).height();
    };
    const int folded = height();
    const QString id = listed(QStringLiteral("Lunch")).id;
    QElapsedTimer clock;
    clock.start();
    page->proxy().toggleExpanded(id);
    // Measured right after the toggle, so it catches the animation near its start. A card that
    // opened at once would already have its final height here.
    const int first = height();
    int opened = first;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const int h = height();
        // The height must be the same in two looks in a row, and twice the animation's length must
        // have passed. Two equal heights alone can also occur before the animation has moved, and
        // would be taken for the open card.
        if (h == opened && clock.elapsed() > 2 * ExpenseCardDelegate::kExpandMs) return true;
        opened = h;
        return false;
    }, 5000));
    EXPECT_GT(opened, folded + 40) << "the details are shown";
    EXPECT_LT(first, opened) << "the card grows from its folded height, not at once";

    page->proxy().toggleExpanded(id);
    EXPECT_GT(height(), folded) << "folding starts from the open card";
    // The card must come back to exactly its height before, so no remainder of the details is left
    // in the row.
    EXPECT_TRUE(QTest::qWaitFor([&] { return height() == folded; }, 5000));
}

// Folding a group turns its header's arrow a quarter turn back over 200 ms;
// opening turns it down again the same way.
TEST_F(ExpensesPageTest, AGroupHeadersArrowTurnsAsItFolds)
{
    storeMany(3, QStringLiteral("Rent"));
    open();
    page->chooseGrouping(ExpenseGroupingType::category);
    ExpenseCardDelegate* cards = page->listView()->cardDelegate();
    // Groups are known by the category's display name and not by the stored text, so this is the
    // key both for folding and for asking after the arrow.
    const QString rent = ExpenseCategories::displayName(QStringLiteral("Rent"), true);
    EXPECT_EQ(cards->arrowTurn(rent, Qt::LeftToRight), 0);
    page->proxy().toggleCollapsed(rent);
    // No event has been handled since the toggle, so the animation has not moved on yet and the
    // arrow still shows the open position.
    EXPECT_EQ(cards->arrowTurn(rent, Qt::LeftToRight), 0) << "the turn starts where the arrow stood";
    EXPECT_TRUE(QTest::qWaitFor([&] { return cards->arrowTurn(rent, Qt::LeftToRight) == -90; }, 5000));
    // Right to left, the folded arrow points the other way, so the same state gives the opposite
    // sign.
    EXPECT_EQ(cards->arrowTurn(rent, Qt::RightToLeft), 90);
    page->proxy().toggleCollapsed(rent);
    EXPECT_EQ(cards->arrowTurn(rent, Qt::LeftToRight), -90);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cards->arrowTurn(rent, Qt::LeftToRight) == 0; }, 5000));
}

TEST_F(ExpensesPageTest, GrabsInBothLanguages)
{
    store(QStringLiteral("Lunch with the supplier"), 48.5, base.addDays(2).addSecs(3 * 3600), QStringLiteral("food"),
          QStringLiteral("Quarterly review over lunch"), QStringLiteral("Receipt in the blue folder"), 0xFF81C784);
    store(QStringLiteral("Office rent"), 900, base, QStringLiteral("Rent"), {}, std::nullopt, 0xFFE57373);
    store(QStringLiteral("Taxi to the airport"), 35, base.addDays(2), QStringLiteral("transport"), {}, std::nullopt,
          0xFF64B5F6);
    store(QStringLiteral("Printer paper"), 12.75, base.addDays(5), QStringLiteral("Food & Dining"), {}, std::nullopt,
          0xFFFFB74D);
    // One deleted expense, so that the deleted view has a card to show in the pictures.
    const QString gone = store(QStringLiteral("Old subscription"), 20, base.addDays(-3), QStringLiteral("Other"));
    ExpenseService::deleteExpense(db(), gone);
    ExpensesPagePrompts prompts;
    for (const char* language : {"en", "ar"}) {
        const QString lang = QString::fromLatin1(language);
        AppLocalizations::setActiveLocale(lang);
        open(prompts);
        page->chooseGrouping(ExpenseGroupingType::category);
        grab(QStringLiteral("expenses_grouped_") + lang);
        page->proxy().toggleExpanded(listed(QStringLiteral("Lunch with the supplier")).id);
        grab(QStringLiteral("expenses_expanded_") + lang);
        page->showFilterPopup();
        grab(QStringLiteral("expenses_popup_") + lang, page->filterPopup());
        page->closeFilterPopup();
        page->setShowDeleted(true, true);
        grab(QStringLiteral("expenses_deleted_") + lang);
        // Goes back to the active list before the reports are opened, as the page is still in the
        // deleted view from the grab above.
        page->setShowDeleted(false, true);
        page->toggleReports();
        EXPECT_EQ(page->shownView(), QStringLiteral("reports"));
        // The expenses are dated around March 2025, so a period around the current date could
        // leave the report empty.
        page->reportsView()->periodBox()->setCurrentIndex(4);  // all time
        grab(QStringLiteral("expenses_reports_") + lang);
        // The grouping is saved as a preference and read again by the next open(), so it is
        // cleared before the second language starts.
        page->chooseGrouping(ExpenseGroupingType::none);
    }
}

}  // namespace
}  // namespace orvo
