// Cash sessions and the counts behind daily order numbers.
#include "tests/data/data_service/data_service_fixture.h"

#include "app/data/queries/pos_session_queries.h"
#include "app/models/business_rule_error.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/sales_tables.h"

#include <QDate>

#include <functional>

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

// Checks the life of a cash session, the sales and returns totalled for it, and the per-day counts
// of sessions and orders. Rules about opening, closing and cash movements are tested through
// PosSessionQueries itself, while totals and day counts run over rows written straight into the
// tables with chosen times, types and deletion marks. SetUp creates the walk-in customer that each
// invoice from addOrder refers to, so it has to finish before orders are added.
class PosSessionQueriesTest : public DataServiceFixture {
protected:
    PosSessionQueries sessions() { return PosSessionQueries(*db); }
    // Goes around openPosSession so that the opening time can be chosen; the day-boundary test
    // needs exact seconds.
    void addSessionOpenedAt(const QString& id, const sql::DateTime& at)
    {
        db->posSessions().insert(db::PosSessionsCompanion::insert(id, at));
    }
    // An empty session id is stored as NULL, meaning an order outside any session, and a deleted
    // order gets a non-null deleted_at. Tax is 0, so subtotal and total are equal.
    void addOrder(const sql::DateTime& date, const char* type, const QString& session = {}, double total = 10,
                  bool deleted = false)
    {
        db->connection().execute(
            "INSERT INTO invoices (date, customer_id, subtotal, tax, total, order_type, pos_session_id, deleted_at) "
            "VALUES (?, ?, ?, 0, ?, ?, ?, ?)",
            {date, walkIn, total, total, type, session.isEmpty() ? sql::SqlValue() : sql::SqlValue(session),
             deleted ? sql::SqlValue(qint64(1)) : sql::SqlValue()});
    }
    QString walkIn;
    void SetUp() override
    {
        // The base set-up runs first because the next line already works through the fixture's
        // data service.
        DataServiceFixture::SetUp();
        walkIn = *ds().contacts().getOrCreateWalkInCustomer().id;
    }
};

}  // namespace

TEST_F(PosSessionQueriesTest, EmptyTill)
{
    EXPECT_FALSE(sessions().getOpenPosSessionForUser(QStringLiteral("amal")));
    EXPECT_TRUE(sessions().getAllPosSessions().empty());
    // An unknown session id yields zero rather than an error.
    EXPECT_EQ(sessions().getSessionSalesTotal(QStringLiteral("x")), 0.0);
    EXPECT_EQ(sessions().getSessionOrderCount(QStringLiteral("x")), 0);
    EXPECT_EQ(sessions().getSessionsOpenedToday(), 0);
    EXPECT_EQ(sessions().getPosOrdersToday(), 0);
    EXPECT_EQ(sessions().getPendingScheduledOrdersWithReservedNumberToday(), 0);
}

TEST_F(PosSessionQueriesTest, ASecondOpenSessionForOneUserIsRefused)
{
    const QString first = sessions().openPosSession(QStringLiteral("amal"), 100);
    try {
        (void)sessions().openPosSession(QStringLiteral("amal"), 50);
        // FAIL ends the test at once, so the later steps never run with two open sessions for one
        // user.
        FAIL() << "a second session was opened";
    } catch (const BusinessRuleError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A POS session is already open for this user"));
    }
    // The limit applies per user: another user can open a session while the first one is still
    // running.
    const QString other = sessions().openPosSession(QStringLiteral("bilal"), 0);
    EXPECT_EQ(sessions().getOpenPosSessionForUser(QStringLiteral("amal"))->id, first);
    EXPECT_EQ(sessions().getOpenPosSessionForUser(QStringLiteral("bilal"))->id, other);

    (void)sessions().addPosSessionMovement(first, QStringLiteral("cash_in"), std::nullopt, 20);
    sessions().closePosSession(first, QStringLiteral("counted"), 120, 120);
    EXPECT_FALSE(sessions().getOpenPosSessionForUser(QStringLiteral("amal")));
    EXPECT_NO_THROW((void)sessions().openPosSession(QStringLiteral("amal"), 0));
    EXPECT_EQ(sessions().getPosSessionMovements(first).size(), 1u);
    // Two sessions for amal and one for bilal: closing a session keeps it in the list.
    EXPECT_EQ(sessions().getAllPosSessions().size(), 3u);
}

TEST_F(PosSessionQueriesTest, SessionTotalsCountSalesAndReturnsApartWithoutDeletedDocuments)
{
    const QString s = sessions().openPosSession(QStringLiteral("amal"), 0);
    const auto now = sql::DateTime::currentDateTime();
    addOrder(now, "posOrder", s, 10);
    addOrder(now, "posOrder", s, 15, true);  // deleted: no money went through the drawer
    addOrder(now, "posOrder_CANCELLED", s, 7);
    addOrder(now, "salesReturn", s, 4);
    addOrder(now, "salesReturn", s, 9, true);
    addOrder(now, "creditNote", s, 2);
    addOrder(now, "salesOrder", s, 99);
    addOrder(now, "posOrder", {}, 50);
    // Only the first order counts. The 15 is deleted, the 7 cancelled, the 99 has another type and
    // the 50 belongs to no session.
    EXPECT_DOUBLE_EQ(sessions().getSessionSalesTotal(s), 10);
    EXPECT_EQ(sessions().getSessionOrderCount(s), 1);
    // Returns are the live salesReturn and creditNote rows, 4 + 2 = 6; the deleted 9 is left out.
    EXPECT_DOUBLE_EQ(sessions().getSessionReturnsTotal(s), 6);
    EXPECT_EQ(sessions().getSessionReturnsCount(s), 2);
    EXPECT_EQ(sessions().getInvoicesForPosSession(s).size(), 1u);
    EXPECT_EQ(sessions().getReturnsForPosSession(s).size(), 2u);
}

TEST_F(PosSessionQueriesTest, AClosedSessionTakesNoCashAndIsNotClosedTwice)
{
    const QString s = sessions().openPosSession(QStringLiteral("amal"), 10);
    sessions().closePosSession(s, std::nullopt, 12, 10);
    // True only if the write throws a BusinessRuleError with exactly this message. A write that
    // goes through, or one refused for another reason, gives false.
    const auto refused = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const BusinessRuleError& e) {
            return e.message() == QStringLiteral("This POS session is already closed");
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { (void)sessions().addPosSessionMovement(s, QStringLiteral("cash_in"), {}, 5); }));
    EXPECT_TRUE(refused([&] { sessions().closePosSession(s, QStringLiteral("again"), 99, 99); }));
    // A session id that does not exist is refused with the same message as a closed one.
    EXPECT_TRUE(refused([&] { (void)sessions().addPosSessionMovement(QStringLiteral("none"), QStringLiteral("cash_in"), {}, 5); }));
    EXPECT_TRUE(sessions().getPosSessionMovements(s).empty());
    // Reads the stored row to show that the refused second close changed nothing: the 12 from the
    // first close stands, and neither 99 nor the note "again" was written.
    const auto stored = db->posSessions().findByKey(s);
    EXPECT_EQ(stored->actualClosingBalance, 12.0);
    EXPECT_FALSE(stored->notes);
}

TEST_F(PosSessionQueriesTest, DayCountsAtTheLastSecondAndAtMidnight)
{
    const QDate day(2024, 3, 9);
    // The two sessions open one second apart on either side of local midnight. A day that included
    // its closing midnight would count both for 9 March, and one that left out its opening
    // midnight would count none for 10 March.
    addSessionOpenedAt(QStringLiteral("late"), sql::DateTime::fromLocal(2024, 3, 9, 23, 59, 59));
    addSessionOpenedAt(QStringLiteral("midnight"), sql::DateTime::fromLocal(2024, 3, 10, 0, 0, 0));
    EXPECT_EQ(sessions().getSessionsOpenedOn(day), 1);
    EXPECT_EQ(sessions().getSessionsOpenedOn(day.addDays(1)), 1);

    // Orders follow the same day boundary as sessions.
    addOrder(sql::DateTime::fromLocal(2024, 3, 9, 23, 59, 59), "posOrder");
    addOrder(sql::DateTime::fromLocal(2024, 3, 10, 0, 0, 0), "posOrder");
    EXPECT_EQ(sessions().getPosOrdersOn(day), 1);
    EXPECT_EQ(sessions().getPosOrdersOn(day.addDays(1)), 1);
}

TEST_F(PosSessionQueriesTest, ADeletedOrderKeepsItsNumberTaken)
{
    const auto now = sql::DateTime::currentDateTime();
    addOrder(now, "posOrder");
    addOrder(now, "posOrder", {}, 10, true);
    addOrder(now, "salesOrder");
    // Two numbers were given today; the next must be the third.
    EXPECT_EQ(sessions().getPosOrdersToday(), 2);
}

TEST_F(PosSessionQueriesTest, ReservedNumbersOfPendingScheduledOrders)
{
    db->connection().exec(
        "INSERT INTO order_events (title, event_date_time, total, items, order_number, is_completed, is_cancelled) "
        "VALUES ('a', 0, 1, '[]', '004', 0, 0), ('b', 0, 1, '[]', '005', 1, 0), ('c', 0, 1, '[]', '006', 0, 1), "
        "('d', 0, 1, '[]', NULL, 0, 0)");
    EXPECT_EQ(sessions().getPendingScheduledOrdersWithReservedNumberToday(), 2);
}
