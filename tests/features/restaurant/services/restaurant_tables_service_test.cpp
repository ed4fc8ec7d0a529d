// The floor plan as the till and the tables screen read it, the effective
// status of a table, and the occupy and release writes of the till.
#include "app/features/restaurant/services/restaurant_tables_service.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvo;

namespace {

// Runs the tables service against the fixture's database: rows are written with plain SQL, the
// service reads or changes them, and the stored rows are checked again. The helpers insert floors,
// sections, tables, invoices and the table orders that bind an invoice to a table. Foreign keys
// are enforced, so parents must be written before children, except inside withoutForeignKeys. A
// table counts as held while another tab sits at it or a live order is bound to it whose invoice
// is not known to be paid. The tests follow that rule through the floor plan, the shown status and
// the release.
class RestaurantTablesServiceTest : public orvo::test::DataServiceFixture {
protected:
    // A new service for each call, so a result has to come from the database and cannot lean on
    // what an earlier instance loaded.
    RestaurantTablesService tables() { return RestaurantTablesService(*db); }

    void addFloor(const char* id, const char* name, int order, bool deleted = false)
    {
        db->connection().execute("INSERT INTO floors (id, name, display_order, updated_at, deleted_at) VALUES (?, ?, ?, 0, ?)",
                                 {id, name, qint64(order), deleted ? sql::SqlValue(qint64(1)) : sql::SqlValue()});
    }
    void addSection(const char* id, const char* floor, const char* name, int order)
    {
        db->connection().execute(
            "INSERT INTO sections (id, floor_id, name, display_order, updated_at) VALUES (?, ?, ?, ?, 0)",
            {id, floor, name, qint64(order)});
    }
    // Starts out with is_pushed = 1, so that a later false from pushed() proves that the service
    // itself marked the row for sending. The capacity of 4 is the one the details test expects.
    void addTable(const char* id, const char* section, const char* name, const char* status = "available",
                  bool deleted = false)
    {
        db->connection().execute("INSERT INTO restaurant_tables (id, section_id, name, capacity, status, updated_at, "
                                 "is_pushed, deleted_at) VALUES (?, ?, ?, 4, ?, 0, 1, ?)",
                                 {id, section, name, status, deleted ? sql::SqlValue(qint64(1)) : sql::SqlValue()});
    }
    qint64 addInvoice(const char* paymentStatus)
    {
        const QString walkIn = *ds().contacts().getOrCreateWalkInCustomer().id;
        db->connection().execute("INSERT INTO invoices (date, customer_id, subtotal, tax, total, payment_status) "
                                 "VALUES (0, ?, 1, 0, 1, ?)",
                                 {walkIn, paymentStatus});
        // Has to be read straight after the insert: another insert on this connection would
        // replace the id.
        return db->connection().lastInsertRowId();
    }
    void addTableOrder(const char* id, const char* table, qint64 invoice, bool deleted = false)
    {
        db->connection().execute(
            "INSERT INTO table_orders (id, table_id, invoice_id, updated_at, deleted_at) VALUES (?, ?, ?, 0, ?)",
            {id, table, invoice, deleted ? sql::SqlValue(qint64(1)) : sql::SqlValue()});
    }
    QString status(const char* table)
    {
        return db->restaurantTables().findByKey(QString::fromLatin1(table))->status;
    }
    bool pushed(const char* table) { return db->restaurantTables().findByKey(QString::fromLatin1(table))->isPushed; }
    // Counts bindings that are not deleted, whatever their invoice says. This is wider than the
    // service's idea of an open order: a paid invoice still counts here.
    qint64 openOrders(const char* table)
    {
        return scalar("SELECT COUNT(*) FROM table_orders WHERE table_id = ? AND deleted_at IS NULL", {table});
    }

    // Rows whose parent is gone, as a sync that brought the children first leaves them.
    void withoutForeignKeys(const std::function<void()>& write)
    {
        db->connection().exec("PRAGMA foreign_keys = OFF");
        write();
        db->connection().exec("PRAGMA foreign_keys = ON");
    }

    // Ground floor (order 1) with Hall and Terrace, first floor (order 0) with Roof.
    void addFloorPlan()
    {
        // Rows go in against the expected order: Ground before First although its display order is
        // higher, and T2 before T10. A plan that merely kept insertion order would fail.
        addFloor("ground", "Ground", 1);
        addFloor("first", "First", 0);
        addFloor("gone", "Old", 2, true);
        addSection("hall", "ground", "Hall", 0);
        addSection("terrace", "ground", "Terrace", 1);
        addSection("roof", "first", "Roof", 0);
        addTable("t2", "hall", "T2");
        addTable("t10", "hall", "T10");
        addTable("r1", "roof", "R1");
        addTable("x", "hall", "X", "available", true);
    }
};

TEST_F(RestaurantTablesServiceTest, FloorPlanGroupsInStoredOrderWithoutDeletedRows)
{
    EXPECT_EQ(tables().loadFloorPlan().tableCount, 0u);
    addFloorPlan();
    const RestaurantFloorPlan plan = tables().loadFloorPlan();
    ASSERT_EQ(plan.floors.size(), 2u);
    EXPECT_EQ(plan.floors[0].name, QStringLiteral("First"));
    EXPECT_EQ(plan.floors[1].name, QStringLiteral("Ground"));
    ASSERT_EQ(plan.sectionsByFloor.value(QStringLiteral("ground")).size(), 2u);
    EXPECT_EQ(plan.sectionsByFloor.value(QStringLiteral("ground"))[1].name, QStringLiteral("Terrace"));
    // Plain text order: T10 before T2.
    const auto hall = plan.tablesBySection.value(QStringLiteral("hall"));
    ASSERT_EQ(hall.size(), 2u);
    EXPECT_EQ(hall[0].name, QStringLiteral("T10"));
    EXPECT_EQ(hall[1].name, QStringLiteral("T2"));
    // value() gives an empty list for an absent key too, so this holds whether or not the plan has
    // an entry for a section without tables.
    EXPECT_TRUE(plan.tablesBySection.value(QStringLiteral("terrace")).empty());
    // t2, t10 and r1; the deleted x is left out of the count and of the names.
    EXPECT_EQ(plan.tableCount, 3u);
    EXPECT_EQ(plan.tableNames.size(), 3);
    EXPECT_EQ(tables().tableNames().value(QStringLiteral("r1")), QStringLiteral("R1"));
    EXPECT_FALSE(tables().tableNames().contains(QStringLiteral("x")));
}

TEST_F(RestaurantTablesServiceTest, OpenOrdersAreTheUnpaidOnesAndDecideTheShownStatus)
{
    addFloorPlan();
    addTableOrder("o1", "t2", addInvoice("paid"));
    addTableOrder("o2", "t10", addInvoice("partiallyPaid"));
    // r1 gets two bindings, this deleted one and o4 below. Finding o4 in the plan shows that the
    // deleted row was skipped and did not hide the live one.
    addTableOrder("o3", "r1", addInvoice("unpaid"), true);
    withoutForeignKeys([&] { addTableOrder("o4", "r1", 999); });  // document gone: still open
    const RestaurantFloorPlan plan = tables().loadFloorPlan();
    EXPECT_FALSE(plan.hasOpenOrder(QStringLiteral("t2")));
    EXPECT_TRUE(plan.hasOpenOrder(QStringLiteral("t10")));
    EXPECT_EQ(plan.openOrderByTable.value(QStringLiteral("r1")).id, QStringLiteral("o4"));

    struct Case {
        const char* stored;
        bool openOrder;
        const char* shown;
    };
    // A stored "reserved" outranks an open order, while "available" gives way to it. Without an
    // order, "occupied" and "billing" stand as stored, and "closed" is shown as available.
    const Case cases[] = {
        {"reserved", true, "reserved"}, {"available", true, "occupied"}, {"occupied", false, "occupied"},
        {"billing", false, "billing"},  {"closed", false, "available"},  {"available", false, "available"},
    };
    for (const Case& c : cases) {
        db::RestaurantTable table;
        table.status = QString::fromLatin1(c.stored);
        EXPECT_EQ(RestaurantTablesService::effectiveStatus(table, c.openOrder), QString::fromLatin1(c.shown))
            << c.stored << " " << c.openOrder;
    }
}

TEST_F(RestaurantTablesServiceTest, DetailsNameTheFloorAndSection)
{
    addFloorPlan();
    withoutForeignKeys([&] {
        // The two gaps end differently: a section whose floor is missing still gives details, with
        // a dash for the floor, but a table whose section is missing gives none.
        addSection("orphan", "missing-floor", "Patio", 0);
        addTable("p1", "orphan", "P1");
        addTable("lost", "missing-section", "L1");
    });
    EXPECT_EQ(tables().tableDetails(QStringLiteral("t2")), (RestaurantTableDetails{4, QStringLiteral("Ground"),
                                                                                   QStringLiteral("T2"), QStringLiteral("Hall")}));
    EXPECT_EQ(tables().tableDetails(QStringLiteral("x"))->name, QStringLiteral("X"));  // deleted tables too
    EXPECT_EQ(tables().tableDetails(QStringLiteral("p1"))->floor, QStringLiteral("—"));
    EXPECT_FALSE(tables().tableDetails(QStringLiteral("lost")));
    EXPECT_FALSE(tables().tableDetails(QStringLiteral("nope")));
}

TEST_F(RestaurantTablesServiceTest, ReleaseKeepsATableThatAnotherTabOrAnOpenOrderHolds)
{
    addFloorPlan();
    // True means that the table was found and changed; an unknown id gives false instead of an
    // error.
    EXPECT_TRUE(tables().markOccupied(QStringLiteral("t2")));
    EXPECT_EQ(status("t2"), QStringLiteral("occupied"));
    EXPECT_FALSE(pushed("t2")) << "the status goes out with the next push";
    EXPECT_FALSE(tables().markOccupied(QStringLiteral("nope")));

    // Another cart tab still sits at the table: it stays occupied.
    EXPECT_FALSE(tables().releaseTable(QStringLiteral("t2"), std::nullopt, true));
    EXPECT_EQ(status("t2"), QStringLiteral("occupied"));
    // The last tab leaves: available.
    EXPECT_TRUE(tables().releaseTable(QStringLiteral("t2"), std::nullopt, false));
    EXPECT_EQ(status("t2"), QStringLiteral("available"));

    // A tab editing document 42 leaves: only that document's order is withdrawn.
    const qint64 edited = addInvoice("unpaid");
    const qint64 other = addInvoice("unpaid");
    addTableOrder("e", "t10", edited);
    addTableOrder("f", "t10", other);
    // Both orders are in place and the table is stored as occupied before the first release, so
    // the status checks below can tell "left alone" from "set to available".
    ASSERT_TRUE(tables().markOccupied(QStringLiteral("t10")));
    // Withdraws the binding of the edited invoice, then finds the other one still open. The result
    // is therefore false although a row was changed: it tells whether the table became free, not
    // whether anything was written.
    EXPECT_FALSE(tables().releaseTable(QStringLiteral("t10"), edited, false));
    EXPECT_EQ(openOrders("t10"), 1);
    EXPECT_EQ(status("t10"), QStringLiteral("occupied"));
    EXPECT_TRUE(tables().releaseTable(QStringLiteral("t10"), other, false));
    EXPECT_EQ(openOrders("t10"), 0);
    EXPECT_EQ(status("t10"), QStringLiteral("available"));
    // Withdrawn orders are marked as deleted, not removed, and flagged as not pushed. Without the
    // row and its flag there would be nothing to send for the withdrawal.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM table_orders WHERE is_pushed = 0 AND deleted_at IS NOT NULL"), 2);
}

// A dine-in order paid at the till stays bound to its table (nothing clears
// it unless the bill is paid later with the automatic clearing on).
TEST_F(RestaurantTablesServiceTest, ASettledBillDoesNotKeepItsTableOccupiedOnRelease)
{
    addFloorPlan();
    addTableOrder("paid", "t2", addInvoice("paid"));
    ASSERT_TRUE(tables().markOccupied(QStringLiteral("t2")));
    // No invoice is named, so no binding is withdrawn; the table becomes free only because its one
    // order is paid.
    EXPECT_TRUE(tables().releaseTable(QStringLiteral("t2"), std::nullopt, false));
    EXPECT_EQ(status("t2"), QStringLiteral("available"));
    EXPECT_EQ(openOrders("t2"), 1) << "the paid order's binding is kept";

    // Unpaid, part paid, or a document not (yet) on this device: still open.
    int n = 0;
    for (const char* open : {"unpaid", "partiallyPaid", ""}) {
        // Kept in a variable because constData() points into it and must stay valid until the
        // insert is done.
        const QByteArray id = "o" + QByteArray::number(++n);
        // An entry without a payment status gets an id that no invoice has, 999000 plus the round.
        // Such an insert is possible only with foreign keys off.
        const qint64 invoice = *open ? addInvoice(open) : 999000 + n;
        withoutForeignKeys([&] { addTableOrder(id.constData(), "t10", invoice); });
        ASSERT_TRUE(tables().markOccupied(QStringLiteral("t10")));
        EXPECT_FALSE(tables().releaseTable(QStringLiteral("t10"), std::nullopt, false)) << open;
        EXPECT_EQ(status("t10"), QStringLiteral("occupied")) << open;
        // Takes this round's binding away, or it would still hold t10 in the next round and hide
        // whether the next case holds the table by itself.
        db->connection().execute("UPDATE table_orders SET deleted_at = 1 WHERE id = ?", {QString::fromLatin1(id)});
    }
}

}  // namespace
