// The expenses list by keyboard alone, offscreen on a real file: Enter opens
// a card, F2 edits it, Delete deletes it after the question, and the menu key
// lists the card's actions (Restore in the deleted list).
#include "app/features/expenses/pages/expenses_page.h"
#include "app/features/expenses/services/expense_service.h"
#include "app/features/expenses/widgets/expenses_list_view.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/features/expenses/expense_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

namespace orvo {
namespace {

class ExpensesPageKeysTest : public test::ExpenseFixture {
protected:
    // The page works on the database reference it was given, so it has to be destroyed before the
    // base class closes the database. A message still on screen is dismissed first.
    void TearDown() override
    {
        if (auto* card = EnhancedSnackBar::current()) card->dismiss();
        page.reset();
        ExpenseFixture::TearDown();
    }
    void open()
    {
        ExpensesPagePrompts prompts;
        // The prompts stand in for the modal dialogs, which would block the test. The comma
        // expression records the question and then answers yes.
        prompts.confirmDelete = [this](QWidget*, const Expense& e) { return asked << QStringLiteral("delete ") + e.title, true; };
        prompts.confirmRestore = [this](QWidget*, const Expense& e) { return asked << QStringLiteral("restore ") + e.title, true; };
        prompts.editExpense = [this](QWidget*, const QDateTime&, const std::optional<Expense>& e) {
            asked << QStringLiteral("edit ") + (e ? e->title : QString());
            // An empty result is a cancelled edit, so F2 leaves a trace in the record but changes
            // nothing, and the later question still names "Taxi".
            return std::optional<Expense>();
        };
        page = std::make_unique<ExpensesPage>(db(), std::move(prompts));
        page->resize(900, 600);
        page->show();
        // The list is read on a worker, so there is no first row to select before loading has
        // ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
        list()->setFocus();
        // Keys act on the current card. Without a current index they would have no expense to work
        // on.
        list()->setCurrentIndex(page->proxy().index(0));
    }
    ExpensesListView* list() const { return page->listView(); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(list(), k, mods); }

    std::unique_ptr<ExpensesPage> page;
    QStringList asked;
};

TEST_F(ExpensesPageKeysTest, EnterOpensACardAndItsActionsRunFromKeysAndTheMenu)
{
    (void)ExpenseService::addExpense(db(), expense(QStringLiteral("Taxi"), 12, QDateTime::currentDateTime()));
    open();
    key(Qt::Key_Return);
    EXPECT_TRUE(page->proxy().expandedId().has_value()) << "Enter did not open the card";
    key(Qt::Key_Space);
    EXPECT_FALSE(page->proxy().expandedId().has_value()) << "Space did not close it again";
    key(Qt::Key_F2);
    key(Qt::Key_Menu);
    // The menu is already open when the key call returns and does not block, so it can be looked
    // up by its object name. Its entries carry their shortcuts as text, where Qt writes the Delete
    // key as "Del".
    auto* menu = list()->findChild<QMenu*>(QStringLiteral("expenseActions"));
    ASSERT_NE(menu, nullptr) << "the menu key lists no actions";
    QStringList names;
    for (QAction* a : menu->actions()) names << a->text() + QLatin1Char('|') + a->shortcut().toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Edit|F2"), QStringLiteral("Delete|Del")}));
    menu->close();
    key(Qt::Key_Delete);
    // Waiting for loading to end is not enough, because that is also true before the new read has
    // begun. The empty list proves that the read after the delete has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && page->proxy().activeExpenses().empty(); }));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("edit Taxi"), QStringLiteral("delete Taxi")}));

    page->setShowDeleted(true, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
    // The deleted list brings other rows, so the current card has to be chosen again before a key
    // can act on it.
    list()->setCurrentIndex(page->proxy().index(0));
    key(Qt::Key_Delete);  // nothing to delete in the deleted list
    // Shift+F10 is the other usual key for a context menu, so both ways are covered, one in each
    // list.
    key(Qt::Key_F10, Qt::ShiftModifier);
    menu = list()->findChild<QMenu*>(QStringLiteral("expenseActions"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Restore"));
    menu->actions().front()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && page->proxy().deletedExpenses().empty(); }));
    EXPECT_EQ(asked.last(), QStringLiteral("restore Taxi"));
    EXPECT_EQ(ExpenseService::getAllExpenses(db()).size(), 1u);
}

}  // namespace
}  // namespace orvo
