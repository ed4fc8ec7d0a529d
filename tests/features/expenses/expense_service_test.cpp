// ExpenseService on a real business file: amounts stored in US dollars and
// read at today's rate, ids, the constraint error, update/delete/restore
// columns, the empty-id error, and the commit of each write asking for its
// sync (and a write that changes nothing asking for none).
#include "base/sqlite/sql_error.h"
#include "app/features/expenses/services/expense_dao.h"
#include "app/features/expenses/services/expense_report.h"
#include "app/models/business_rule_error.h"
#include "tests/features/expenses/expense_fixture.h"

#include <QUuid>

#include <cmath>

namespace orvo {
namespace {

class ExpenseServiceTest : public test::ExpenseFixture {
protected:
    // Reads the table row past ExpenseService, so the amount is the stored dollar figure and not
    // the converted one, and a deleted expense is found too. The result is unwrapped without a
    // check, so the id must be one that is stored.
    static db::Expense row(const QString& id) { return db().expenses().findByKey(id).value(); }
    static const QDateTime kWhen;
};

// A whole minute: the table keeps times in seconds, so a value with milliseconds would not compare
// equal after being read back.
const QDateTime ExpenseServiceTest::kWhen(QDate(2025, 3, 5), QTime(10, 15));

TEST_F(ExpenseServiceTest, AmountsAreStoredInDollarsAndReadAtTheRateOfTheMoment)
{
    // With dollars as the main currency the rate plays no part: 12.5 goes in and 12.5 is stored.
    CurrencyService::updateSettings(QStringLiteral("USD"), 89500);
    const QString usd = ExpenseService::addExpense(db(), expense(QStringLiteral("Paper"), 12.5, kWhen));
    EXPECT_DOUBLE_EQ(row(usd).amount, 12.5);

    // The rate counts pounds for one dollar, so 900000 typed at 90000 is stored as 10.
    CurrencyService::updateSettings(QStringLiteral("LBP"), 90000);
    const QString lbp = ExpenseService::addExpense(db(), expense(QStringLiteral("Taxi"), 900000, kWhen));
    EXPECT_DOUBLE_EQ(row(lbp).amount, 10);
    // Reads through the service, which converts at the current rate. An id that is not listed
    // gives -1, which matches none of the expected amounts.
    const auto readBack = [&](const QString& id) {
        for (const Expense& e : ExpenseService::getAllExpenses(db()))
            if (e.id == id) return e.amount;
        return -1.0;
    };
    EXPECT_DOUBLE_EQ(readBack(lbp), 900000);
    // Only the rate changes, not the row: the stored 10 dollars now read as 10 x 100000 = 1000000.
    CurrencyService::updateSettings(QStringLiteral("LBP"), 100000);
    EXPECT_DOUBLE_EQ(readBack(lbp), 1000000) << "no rate is kept with an expense";
}

// Each amount is rounded once, as the currency shows it: cards, group totals
// and the reports then add what is shown. Before, three taxi rides typed as
// 1,400 LBP each showed as 1,000 LBP on their cards and 4,000 LBP in total.
TEST_F(ExpenseServiceTest, AmountsAreRoundedOnceSoCardsAndTotalsAgree)
{
    struct Case {
        const char* currency;
        double rate, typed, shown;
    };
    // Pounds are shown in whole thousands, so 1400 becomes 1000, and dollars in cents, so 4.125
    // becomes 4.13. The 99000 row checks the way back: 99000 / 90000 is 1.1, which has no exact
    // binary form, yet the amount read must be 99000 again.
    for (const Case c : {Case{"LBP", 89500, 1400, 1000}, Case{"LBP", 90000, 99000, 99000}, Case{"USD", 89500, 4.125, 4.13},
                         Case{"USD", 89500, 12.5, 12.5}}) {
        SCOPED_TRACE(std::string(c.currency) + " " + std::to_string(c.typed));
        // The cases share one database, so the rows of the case before are removed; otherwise the
        // count of three and the total would be wrong from the second case on.
        db().connection().execute("DELETE FROM expenses");
        CurrencyService::updateSettings(QString::fromLatin1(c.currency), c.rate);
        for (int i = 0; i < 3; ++i) (void)ExpenseService::addExpense(db(), expense(QStringLiteral("Taxi"), c.typed, kWhen));
        const std::vector<Expense> read = ExpenseService::getAllExpenses(db());
        ASSERT_EQ(read.size(), 3u);
        // EXPECT_EQ compares the doubles exactly, where EXPECT_DOUBLE_EQ would let a tiny
        // remainder of the conversion pass. Such remainders are what would make a total differ
        // from the sum of its cards.
        for (const Expense& e : read) EXPECT_EQ(e.amount, c.shown) << "exactly the shown figure, no stray fraction";
        ExpenseReportOptions all;
        all.period = QStringLiteral("all");
        EXPECT_EQ(CurrencyService::formatMainCurrency(ExpenseReport::compute(read, all).total),
                  CurrencyService::formatMainCurrency(3 * c.shown));
    }
    // An amount no card could show is refused, not stored as nothing.
    CurrencyService::updateSettings(QStringLiteral("LBP"), 89500);
    // 300 pounds are nearer to 0 than to 1000, so rounding would leave an amount of nothing.
    EXPECT_THROW((void)ExpenseService::addExpense(db(), expense(QStringLiteral("Gum"), 300, kWhen)), BusinessRuleError);
}

TEST_F(ExpenseServiceTest, AWriteWithoutAUsableRateIsRefusedAndNothingIsStored)
{
    // Zero cannot be divided by, and a negative rate would turn the sign of the amount. NaN needs
    // its own case because every ordered comparison with it is false, so a test for "zero or less"
    // does not catch it.
    for (double rate : {0.0, -1.0, std::nan("")}) {
        SCOPED_TRACE(rate);
        CurrencyService::updateSettings(QStringLiteral("LBP"), rate);
        forgetSyncAsk();
        EXPECT_THROW((void)ExpenseService::addExpense(db(), expense(QStringLiteral("Taxi"), 900000, kWhen)),
                     BusinessRuleError);
        EXPECT_EQ(db().expenses().count(), 0);
        EXPECT_FALSE(syncAsked());
    }
}

TEST_F(ExpenseServiceTest, AddGivesANewIdOrKeepsTheGivenOneAndAsksForSync)
{
    Expense fresh = expense(QStringLiteral("Lunch"), 20, kWhen, QStringLiteral("Food & Dining"));
    fresh.notes = QStringLiteral("team");
    const QString id = ExpenseService::addExpense(db(), fresh);
    // 36 characters are the 32 hex digits and 4 hyphens of a UUID without braces; with braces it
    // would be 38.
    EXPECT_EQ(id.size(), 36);
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    EXPECT_TRUE(syncAsked());
    const db::Expense stored = row(id);
    EXPECT_EQ(stored.title, QStringLiteral("Lunch"));
    EXPECT_EQ(stored.notes, QStringLiteral("team"));
    EXPECT_EQ(stored.color, 0xFFE57373);
    EXPECT_EQ(stored.expenseDateTime.toQDateTime(), kWhen);
    EXPECT_FALSE(stored.isPushed);
    EXPECT_FALSE(stored.deletedAt.has_value());
    EXPECT_FALSE(stored.remoteId.has_value());

    const Expense back = ExpenseService::getAllExpenses(db()).front();
    // Compares the whole expense with the one handed in, changed in its id alone, so a field lost
    // on the way to the table or back shows here.
    EXPECT_EQ(back, fresh.copyWith(id));

    Expense given = fresh.copyWith(QStringLiteral("given-id"));
    EXPECT_EQ(ExpenseService::addExpense(db(), given), QStringLiteral("given-id"));
    EXPECT_EQ(row(QStringLiteral("given-id")).title, QStringLiteral("Lunch"));
}

TEST_F(ExpenseServiceTest, AStoredIdTwiceFailsWithTheConstraintErrorAndAsksNoSync)
{
    const Expense e = expense(QStringLiteral("Rent"), 500, kWhen).copyWith(QStringLiteral("rent-1"));
    (void)ExpenseService::addExpense(db(), e);
    // The first insert has already been recorded as a write to the expenses. Without this reset
    // the check below would see that commit and not the outcome of the second one.
    forgetSyncAsk();
    // The insert does not replace a row with the same id: the database error reaches the caller,
    // and one row remains.
    EXPECT_THROW((void)ExpenseService::addExpense(db(), e), sql::SqlError);
    EXPECT_FALSE(syncAsked());
    EXPECT_EQ(db().expenses().count(), 1);
}

TEST_F(ExpenseServiceTest, UpdateRewritesTheDataAndKeepsDeletionAndRemoteId)
{
    Expense e = expense(QStringLiteral("Rent"), 500, kWhen);
    e.notes = QStringLiteral("March");
    e.id = ExpenseService::addExpense(db(), e);
    const auto old = sql::DateTime::fromLocal(2024, 1, 1);
    const auto deleted = sql::DateTime::fromLocal(2024, 2, 2);
    // Writes straight to the table to set up what the service is not asked to set: a remote id, a
    // deletion and a row already marked as pushed. There is one row, so no WHERE is needed. The
    // old time lets the check on updated_at see a difference even when the test runs within one
    // second.
    db().connection().execute("UPDATE expenses SET remote_id = 77, deleted_at = ?, updated_at = ?, is_pushed = 1",
                              {deleted.toSecsSinceEpoch(), old.toSecsSinceEpoch()});
    // The statement above wrote the expenses table too, so its commit has to be forgotten before
    // the update is judged.
    forgetSyncAsk();

    e.title = QStringLiteral("Rent April");
    e.amount = 550;
    e.notes.reset();
    ExpenseService::updateExpense(db(), e);
    const db::Expense stored = row(e.id);
    EXPECT_EQ(stored.title, QStringLiteral("Rent April"));
    EXPECT_DOUBLE_EQ(stored.amount, 550);
    EXPECT_FALSE(stored.notes.has_value()) << "a null note is written as null";
    // Update leaves the remote id and the deletion alone, so editing a deleted expense does not
    // bring it back, and the row stays tied to its remote counterpart.
    EXPECT_EQ(stored.remoteId, 77);
    EXPECT_EQ(stored.deletedAt->toSecsSinceEpoch(), deleted.toSecsSinceEpoch());
    EXPECT_GT(stored.updatedAt.toSecsSinceEpoch(), old.toSecsSinceEpoch());
    EXPECT_FALSE(stored.isPushed);
    EXPECT_TRUE(syncAsked());
}

TEST_F(ExpenseServiceTest, DeleteAndRestoreMoveTheRowAndStampItForTheMerge)
{
    Expense e = expense(QStringLiteral("Fuel"), 40, kWhen);
    e.id = ExpenseService::addExpense(db(), e);
    const auto old = sql::DateTime::fromLocal(2024, 1, 1);
    // The insert and the delete can fall into the same second, and times are compared in seconds.
    // Setting the row back to 2024 makes the new stamp clearly later, and is_pushed = 1 shows that
    // the delete itself clears the mark.
    db().connection().execute("UPDATE expenses SET updated_at = ?, is_pushed = 1", {old.toSecsSinceEpoch()});
    forgetSyncAsk();

    ExpenseService::deleteExpenseById(db(), e.id);
    EXPECT_TRUE(ExpenseService::getAllExpenses(db()).empty());
    ASSERT_EQ(ExpenseService::getDeletedExpenses(db()).size(), 1u);
    EXPECT_EQ(ExpenseService::getDeletedExpenses(db()).front(), e) << "the data stays as it was";
    db::Expense stored = row(e.id);
    EXPECT_TRUE(stored.deletedAt.has_value());
    EXPECT_GT(stored.updatedAt.toSecsSinceEpoch(), old.toSecsSinceEpoch()) << "a newer change than the last edit";
    EXPECT_FALSE(stored.isPushed);
    EXPECT_TRUE(syncAsked());

    // Ages the row once more, because the delete has just stamped it and cleared its mark;
    // otherwise the checks after the restore would pass without the restore doing anything.
    db().connection().execute("UPDATE expenses SET updated_at = ?, is_pushed = 1", {old.toSecsSinceEpoch()});
    forgetSyncAsk();
    ExpenseService::restoreExpenseById(db(), e.id);
    ASSERT_EQ(ExpenseService::getAllExpenses(db()).size(), 1u);
    EXPECT_TRUE(ExpenseService::getDeletedExpenses(db()).empty());
    stored = row(e.id);
    EXPECT_FALSE(stored.deletedAt.has_value());
    EXPECT_GT(stored.updatedAt.toSecsSinceEpoch(), old.toSecsSinceEpoch());
    EXPECT_FALSE(stored.isPushed);
    EXPECT_TRUE(syncAsked());
}

TEST_F(ExpenseServiceTest, AnEmptyIdIsRefusedWithItsMessageAndChangesNothing)
{
    (void)ExpenseService::addExpense(db(), expense(QStringLiteral("Fuel"), 40, kWhen));
    forgetSyncAsk();
    // The lambdas need no capture because db(), expense() and kWhen are static. The third passes
    // an expense that was never given an id, so all three calls reach the service with an empty
    // one.
    const std::function<void()> calls[] = {
        [] { ExpenseService::deleteExpenseById(db(), QString()); },
        [] { ExpenseService::restoreExpenseById(db(), QString()); },
        [] { ExpenseService::updateExpense(db(), expense(QStringLiteral("x"), 1, kWhen)); }};
    for (const auto& call : calls) {
        // The message matters as much as the type, since the expenses page puts it into the text
        // it shows, so the error is caught and read. An exception of another type passes this
        // handler and fails the test.
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Invalid expense ID: ");
        }
    }
    EXPECT_FALSE(syncAsked());
    EXPECT_EQ(ExpenseService::getAllExpenses(db()).size(), 1u);
    EXPECT_EQ(ExpenseService::getAllExpenses(db()).front().title, QStringLiteral("Fuel"));
}

TEST_F(ExpenseServiceTest, AnUnknownIdChangesNothingAndAsksForNoSync)
{
    // An id that is not empty but unknown is no error, unlike the empty one: no row matches,
    // nothing is written, and so no sync is asked for.
    ExpenseService::deleteExpense(db(), QStringLiteral("nobody"));
    ExpenseService::restoreExpense(db(), QStringLiteral("nobody"));
    EXPECT_FALSE(syncAsked());
    EXPECT_TRUE(ExpenseService::getAllExpenses(db()).empty());
    EXPECT_TRUE(ExpenseService::getDeletedExpenses(db()).empty());
}

// With no sync bound (a program that runs none), every write still stands.
TEST_F(ExpenseServiceTest, WithoutASyncBoundEveryWriteStands)
{
    // Ends the recorder's scope early, so the four writes that follow go unreported. That is why
    // syncAsked() is false at the end although the data has changed.
    bound.reset();
    Expense e = expense(QStringLiteral("Fuel"), 40, kWhen);
    e.id = ExpenseService::addExpense(db(), e);
    e.title = QStringLiteral("Diesel");
    ExpenseService::updateExpense(db(), e);
    ExpenseService::deleteExpense(db(), e.id);
    ExpenseService::restoreExpense(db(), e.id);
    ASSERT_EQ(ExpenseService::getAllExpenses(db()).size(), 1u);
    EXPECT_EQ(ExpenseService::getAllExpenses(db()).front().title, QStringLiteral("Diesel"));
    EXPECT_FALSE(syncAsked());
}

TEST_F(ExpenseServiceTest, TheWorkerLoadReadsBothListsAtTheRateOfTheCall)
{
    // At 90000 the two amounts are stored as 1 and 2 dollars, so reading 90000 and 180000 back
    // shows that the worker converts both the active and the deleted list.
    CurrencyService::updateSettings(QStringLiteral("LBP"), 90000);
    Expense a = expense(QStringLiteral("A"), 90000, kWhen);
    a.id = ExpenseService::addExpense(db(), a);
    Expense b = expense(QStringLiteral("B"), 180000, kWhen);
    b.id = ExpenseService::addExpense(db(), b);
    ExpenseService::deleteExpense(db(), b.id);
    auto future = ExpenseService::loadLists();
    future.waitForFinished();
    const ExpenseLists lists = future.result();
    ASSERT_EQ(lists.active.size(), 1u);
    ASSERT_EQ(lists.deleted.size(), 1u);
    EXPECT_DOUBLE_EQ(lists.active.front().amount, 90000);
    EXPECT_DOUBLE_EQ(lists.deleted.front().amount, 180000);

    AppDatabase::closeDatabase();
    // The call itself does not throw, as it stands outside the check. The error raised on the
    // worker is kept in the future and thrown again by waitForFinished().
    auto none = ExpenseService::loadLists();
    EXPECT_THROW(none.waitForFinished(), NoOpenDatabaseError);
    // Opens the database again, so the teardown meets the same state as after the other tests.
    AppDatabase::reinitializeForUser(QStringLiteral("spender"));
}

}  // namespace
}  // namespace orvo
