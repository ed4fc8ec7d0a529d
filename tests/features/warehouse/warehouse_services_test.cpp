// Warehouses: the default flag keeps the user's choice, stock per warehouse,
// counted adjustments, edits of documents, and the module's migration that
// seeds only what is missing.
#include "tests/data/data_service/data_service_fixture.h"

#include "app/features/warehouse/services/invoice_stock_update_service.h"
#include "app/features/warehouse/services/warehouse_migration_service.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/models/business_rule_error.h"
#include "app/data/tables/stock_tables.h"

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

// The services are made anew for each call, so a test reads back what was stored. Many checks go
// to the tables by SQL, because flags such as is_pushed and deleted_at are part of what is
// promised.
class WarehouseTest : public DataServiceFixture {
protected:
    WarehouseService warehouses() { return WarehouseService(*db); }
    WarehouseStockService stock() { return WarehouseStockService(*db); }
    // Only id, code and name are set, and the rest falls to the defaults. A warehouse made this
    // way is active and not the default, which the tests below rely on. The id comes back for use
    // in later calls.
    QString createWarehouse(const QString& id, const QString& code, const QString& name)
    {
        db::WarehousesCompanion w;
        w.id = id;
        w.code = code;
        w.name = name;
        return warehouses().createWarehouse(w);
    }
};

}  // namespace

TEST_F(WarehouseTest, TheDefaultIsCreatedOnceAndNamedInTheSettings)
{
    // Asking for the default is enough to create it: the database has no warehouse yet, and the
    // call also names the new one in the settings.
    const auto def = warehouses().getDefaultWarehouse();
    EXPECT_EQ(def.name, QStringLiteral("Main Warehouse"));
    // The id is part of the code, so two built-in warehouses do not share one. That matters
    // further down, where a second is made while the first is only soft-deleted and a deleted
    // warehouse still holds its code.
    EXPECT_EQ(def.code, QStringLiteral("DEFAULT_WAREHOUSE-") + def.id);
    EXPECT_TRUE(def.isActive && def.isDefault);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings WHERE default_warehouse_id = ?", {def.id}), 1);
    EXPECT_EQ(warehouses().getDefaultWarehouse().id, def.id);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouses"), 1);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("warehouses")));

    // A soft-deleted built-in warehouse does not count.
    db->connection().exec("UPDATE warehouses SET deleted_at = 1");
    // The deleted row still carries the default flag and the settings still name it. Neither is
    // enough: another warehouse is made.
    EXPECT_NE(warehouses().getDefaultWarehouse().id, def.id);
}

TEST_F(WarehouseTest, TheUsersChoiceOfDefaultSurvivesTheStartUpCheck)
{
    const QString builtIn = warehouses().ensureDefaultWarehouse().id;
    createWarehouse(QStringLiteral("shop"), QStringLiteral("SHOP"), QStringLiteral("Shop"));
    // Marked as pushed first, so the two unpushed rows counted below are the shop that gained the
    // flag and the built-in warehouse that lost it.
    db->connection().exec("UPDATE warehouses SET is_pushed = 1");
    // The companion carries the id and the one changed field; the fields left unset keep their
    // stored values.
    db::WarehousesCompanion choose;
    choose.id = QStringLiteral("shop");
    choose.isDefault = true;
    warehouses().updateWarehouse(choose);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouses WHERE is_default = 1"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouses WHERE is_pushed = 0"), 2) << "both flag changes go to sync";

    // The start-up check looks for any default and not for the built-in one, so it returns the
    // shop and does not hand the flag back.
    EXPECT_EQ(warehouses().ensureDefaultWarehouse().id, QStringLiteral("shop"));
    EXPECT_EQ(warehouses().getDefaultWarehouse().id, QStringLiteral("shop"));
    EXPECT_FALSE(warehouses().getWarehouseById(builtIn)->isDefault);
}

TEST_F(WarehouseTest, WarehouseRules)
{
    createWarehouse(QStringLiteral("a"), QStringLiteral("A1"), QStringLiteral("Beta"));
    EXPECT_THROW(createWarehouse(QStringLiteral("b"), QStringLiteral("A1"), QStringLiteral("Dup")), BusinessRuleError);
    createWarehouse(QStringLiteral("b"), QStringLiteral("B1"), QStringLiteral("Alpha"));
    db::WarehousesCompanion change;
    change.id = QStringLiteral("b");
    change.code = QStringLiteral("B1");  // its own code passes
    EXPECT_TRUE(warehouses().updateWarehouse(change));
    change.code = QStringLiteral("A1");
    EXPECT_THROW(warehouses().updateWarehouse(change), BusinessRuleError);

    // A deleted warehouse keeps its code: the server refuses it over deleted rows.
    createWarehouse(QStringLiteral("gone"), QStringLiteral("G1"), QStringLiteral("Gone"));
    // Set by SQL, since what counts is the row as a deletion leaves it: still in the table, with
    // its code.
    db->connection().exec("UPDATE warehouses SET deleted_at = 1 WHERE id = 'gone'");
    const QString deletedMessage =
        QStringLiteral("Warehouse code \"G1\" belongs to a deleted warehouse; choose another code");
    try {
        // FAIL ends the test by returning, not by throwing, so a code wrongly accepted is not
        // taken for the expected refusal in the catch block.
        createWarehouse(QStringLiteral("c"), QStringLiteral("G1"), QStringLiteral("New"));
        FAIL() << "a deleted warehouse's code was taken by a new one";
    } catch (const BusinessRuleError& e) {
        EXPECT_EQ(e.message(), deletedMessage);
    }
    change.code = QStringLiteral("G1");
    try {
        warehouses().updateWarehouse(change);
        FAIL() << "a deleted warehouse's code was taken by an edit";
    } catch (const BusinessRuleError& e) {
        EXPECT_EQ(e.message(), deletedMessage);
    }
    // The one row is the deleted warehouse itself: neither the refused creation nor the refused
    // edit wrote anything.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouses WHERE code = 'G1'"), 1);

    // An edit marked for sync moves its time, so a newer-wins sync keeps it.
    db->connection().exec("UPDATE warehouses SET updated_at = 0, is_pushed = 1 WHERE id = 'b'");
    // A new companion is used because the other one still holds the refused code "G1" and would be
    // turned down again.
    db::WarehousesCompanion rename;
    rename.id = QStringLiteral("b");
    // The warehouse is called "Alpha" already. The write itself, not a different value, moves
    // updated_at and clears is_pushed.
    rename.name = QStringLiteral("Alpha");
    warehouses().updateWarehouse(rename);
    EXPECT_GT(scalar("SELECT updated_at FROM warehouses WHERE id = 'b'"), 0);
    EXPECT_EQ(scalar("SELECT is_pushed FROM warehouses WHERE id = 'b'"), 0);

    const QString def = warehouses().getDefaultWarehouse().id;
    db::WarehousesCompanion off;
    off.id = def;
    off.isActive = false;
    try {
        warehouses().updateWarehouse(off);
        FAIL();
    } catch (const BusinessRuleError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot deactivate default warehouse"));
    }
    // The same request passes for a warehouse that is not the default, so it was the flag and not
    // the switching off that was refused.
    off.id = QStringLiteral("a");
    warehouses().updateWarehouse(off);
    QStringList names;
    for (const auto& w : warehouses().getActiveWarehouses()) names << w.name;
    // "Beta" has just been switched off and "Gone" is deleted, which leaves these two.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Main Warehouse")}));
    // Without an id there is no row to change, and the call is refused instead of passing as an
    // edit of nothing.
    EXPECT_THROW(warehouses().updateWarehouse(db::WarehousesCompanion{}), BusinessRuleError);
}

TEST_F(WarehouseTest, StockRowsTotalsAndBreakdown)
{
    const QString def = warehouses().getDefaultWarehouse().id;
    createWarehouse(QStringLiteral("shop"), QStringLiteral("SHOP"), QStringLiteral("Shop"));
    createWarehouse(QStringLiteral("old"), QStringLiteral("OLD"), QStringLiteral("Old"));
    db->connection().exec("UPDATE warehouses SET is_active = 0 WHERE id = 'old'");
    // "p" has neither a product row nor a stock row. Its stock reads as 0, while the warehouse's
    // product list leaves it out, so a missing row and a row of 0 can be told apart.
    EXPECT_EQ(stock().getWarehouseStock(QStringLiteral("p"), def), 0);
    EXPECT_FALSE(stock().getProductsByWarehouse(def).contains(QStringLiteral("p")));

    stock().updateDisplayStockQuantity(QStringLiteral("p"), def, 4);
    stock().updateDisplayStockQuantity(QStringLiteral("p"), QStringLiteral("shop"), 6);
    stock().updateDisplayStockQuantity(QStringLiteral("p"), QStringLiteral("old"), 100);
    db->connection().exec("UPDATE warehouse_stock SET deleted_at = 1 WHERE warehouse_id = 'old'");
    // 4 + 6 = 10; the 100 in the soft-deleted row is not counted.
    EXPECT_EQ(stock().getProductsWithAggregateStock().value(QStringLiteral("p")), 10);
    // Setting the display figure leaves stock_quantity as it was. The two columns are separate
    // figures and must not be written as one.
    EXPECT_EQ(scalar("SELECT stock_quantity FROM warehouse_stock WHERE warehouse_id = 'shop'"), 0);
    // 6 - 9 = -3: the stock goes below zero and is not stopped at 0.
    stock().addToDisplayStock(QStringLiteral("p"), QStringLiteral("shop"), -9);
    EXPECT_EQ(stock().getWarehouseStock(QStringLiteral("p"), QStringLiteral("shop")), -3);

    const auto breakdown = stock().getWarehouseStockBreakdown(QStringLiteral("p"));
    ASSERT_EQ(breakdown.size(), 2u);
    // 4 - 3 = 1. The sum is compared so that the check does not depend on which warehouse comes
    // first.
    EXPECT_EQ(breakdown[0].displayStockQuantity + breakdown[1].displayStockQuantity, 1);

    // A soft-deleted row of a pair comes back from zero.
    stock().addToDisplayStock(QStringLiteral("p"), QStringLiteral("old"), 2);
    // The old 100 is gone with the deleted row, so adding 2 gives 2 and not 102.
    EXPECT_EQ(stock().getWarehouseStock(QStringLiteral("p"), QStringLiteral("old")), 2);
}

TEST_F(WarehouseTest, TheDefaultWarehouseWithoutARowShowsTheProductsOwnStock)
{
    const QString def = warehouses().getDefaultWarehouse().id;
    createWarehouse(QStringLiteral("shop"), QStringLiteral("SHOP"), QStringLiteral("Shop"));
    // The 50 is the product's own stock, with no stock row in either warehouse.
    const QString tea = addProductRow(QStringLiteral("tea"), 2.0, std::nullopt, 50);
    for (const auto& w : stock().getWarehouseStockBreakdown(tea)) {
        SCOPED_TRACE(w.warehouseName.toStdString());
        // Only the default warehouse falls back on the product's own stock. Were the shop to do
        // the same, the 50 would be counted twice.
        EXPECT_EQ(w.displayStockQuantity, w.warehouseId == def ? 50 : 0);
    }
    // Once the default warehouse has its row, the row counts.
    stock().updateDisplayStockQuantity(tea, def, 7);
    // The row replaces the product's own figure and is not added to it: 7, not 57.
    for (const auto& w : stock().getWarehouseStockBreakdown(tea))
        if (w.warehouseId == def) { EXPECT_EQ(w.displayStockQuantity, 7); }
}

TEST_F(WarehouseTest, AdjustmentsWriteADocumentAndTheCountedQuantity)
{
    const QString def = warehouses().getDefaultWarehouse().id;
    const QString product = addProductRow(QStringLiteral("Salt"), 1);
    stock().updateDisplayStockQuantity(product, def, 3);
    stock().adjustStock(product, def, 5, QStringLiteral("found a box"));
    // The shelf moves; the server's figure as last pulled stays until the move is booked there.
    EXPECT_EQ(scalar("SELECT stock_quantity FROM warehouse_stock"), 0);
    EXPECT_EQ(scalar("SELECT display_stock_quantity FROM warehouse_stock"), 8);
    // Only the move of 5 made by the adjustment waits to be booked; the 3 that was set directly is
    // not part of it.
    EXPECT_EQ(scalar("SELECT SUM(quantity) FROM sync_unbooked_stock"), 5);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines l JOIN invoices i ON i.id = l.invoice_id WHERE "
                     "i.order_type = 'stockAdjustment' AND l.quantity = 5 AND l.notes = 'found a box'"),
              1);
    // 8 - 10 = -2 is accepted. The empty reason is stored as NULL, not as empty text, which lets
    // the history tell that the line has no note.
    stock().adjustStock(product, def, -10, QString());
    EXPECT_EQ(scalar("SELECT display_stock_quantity FROM warehouse_stock"), -2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines WHERE notes IS NULL"), 1);
    EXPECT_THROW(stock().adjustStock(QStringLiteral("nope"), def, 1, QString()), BusinessRuleError);
    // Stock may stand below zero, but nobody can count fewer than no pieces, so a negative count
    // is refused. The figure stays at -2.
    EXPECT_THROW(stock().adjustStockToCount(product, def, -1, QStringLiteral("count")), BusinessRuleError);
    EXPECT_EQ(scalar("SELECT display_stock_quantity FROM warehouse_stock"), -2);
    // The documents are those of +5 and -10; the two refused calls added none.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 2);
}

// The server keeps figures and document lines as 32-bit integers: what goes
// past them would be stored here and never sent.
TEST_F(WarehouseTest, AdjustmentsStayWithinWhatTheServerHolds)
{
    // The largest 32-bit signed integer. The smallest is one further from zero, -2147483648.
    constexpr qint64 largest = 2147483647;
    // "before" is the stock the case starts from. "entered" is the counted figure if "count" is
    // set and the change if not, and "taken" says whether the service must accept it.
    struct Case {
        qint64 before;
        bool count;
        qint64 entered;
        bool taken;
    };
    // Both the move and the resulting stock have to fit. 10 - 2147483647 = -2147483637 does, while
    // -10 - 2147483647 = -2147483657 does not, although the move is the same. In the last case the
    // count itself fits, but the move from -5 would be 2147483652.
    const Case cases[] = {
        {0, false, largest, true},
        {largest, false, 1, false},
        {0, false, largest + 1, false},
        {10, false, -largest, true},
        {-10, false, -largest, false},
        {0, false, std::numeric_limits<qint64>::max(), false},
        {0, true, largest, true},
        {0, true, largest + 1, false},
        {-5, true, largest, false},  // a move of largest + 5
    };
    const QString def = warehouses().getDefaultWarehouse().id;
    const QString product = addProductRow(QStringLiteral("Salt"), 1);
    for (const Case& c : cases) {
        // All cases share one product, so each sets its own starting stock. The documents of
        // accepted cases add up, which is why their number is read anew before each attempt.
        stock().updateDisplayStockQuantity(product, def, c.before);
        const qint64 documents = scalar("SELECT COUNT(*) FROM invoices");
        const auto adjust = [&] {
            if (c.count) (void)stock().adjustStockToCount(product, def, c.entered, QStringLiteral("r"));
            else stock().adjustStock(product, def, c.entered, QStringLiteral("r"));
        };
        if (c.taken) {
            EXPECT_NO_THROW(adjust()) << c.before << " " << c.entered;
            // A count leaves the entered figure itself, a change leaves the sum of the two.
            EXPECT_EQ(stock().getWarehouseStock(product, def), c.count ? c.entered : c.before + c.entered);
        } else {
            EXPECT_THROW(adjust(), BusinessRuleError) << c.before << " " << c.entered;
            EXPECT_EQ(stock().getWarehouseStock(product, def), c.before);
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), documents) << "nothing written";
        }
    }
}

TEST_F(WarehouseTest, EditedDocumentsMoveOnlyTheDifference)
{
    const QString a = createWarehouse(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"));
    const QString b = createWarehouse(QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("B"));
    // The old lines hold 3 + 2 = 5 of p on two lines and the new ones 4 of p and 2 of q. Lines of
    // one product have to be added up before they are compared. A sale takes stock out, so p gets
    // 1 back and q loses 2.
    const std::vector<InvoiceLine> before{line(QStringLiteral("p"), 2, 1), line(QStringLiteral("p"), 3, 1)};
    const std::vector<InvoiceLine> after{line(QStringLiteral("p"), 4, 1), line(QStringLiteral("q"), 2, 1)};
    InvoiceStockUpdateService::onInvoiceLinesUpdated(*db, before, after, OrderType::salesOrder, a, a);
    EXPECT_EQ(stock().getWarehouseStock(QStringLiteral("p"), a), 1);
    EXPECT_EQ(stock().getWarehouseStock(QStringLiteral("q"), a), -2);

    // The lines are the same and only the warehouse changes, the new one being passed before the
    // old. A gets everything back, p 1 + 4 = 5 and q -2 + 2 = 0, and B gives out 4 and 2.
    InvoiceStockUpdateService::onInvoiceLinesUpdated(*db, after, after, OrderType::salesOrder, b, a);
    EXPECT_EQ(stock().getWarehouseStock(QStringLiteral("p"), a), 5);
    EXPECT_EQ(stock().getWarehouseStock(QStringLiteral("p"), b), -4);
    EXPECT_EQ(stock().getWarehouseStock(QStringLiteral("q"), a), 0);
    EXPECT_EQ(stock().getWarehouseStock(QStringLiteral("q"), b), -2);
}

TEST_F(WarehouseTest, MigrationSeedsOnlyMissingRowsAndMarksWhatItChanges)
{
    addProductRow(QStringLiteral("One"), 1, std::nullopt, 5);
    addProductRow(QStringLiteral("Two"), 1, std::nullopt, 7);
    const QString three = addProductRow(QStringLiteral("Three"), 1, std::nullopt, 9);
    // A deleted product, which must get no stock row: three rows are expected below, not four.
    db->connection().exec("INSERT INTO products (id, name, price, cost, deleted_at) VALUES ('gone', 'Gone', 1, 1, 3)");
    const QString buyer = *customer().id;
    // A document without a warehouse that counts as pushed. The migration has to give it one and
    // mark it unpushed, or the change would stay on this device.
    db->connection().execute("INSERT INTO invoices (date, customer_id, subtotal, tax, total, is_pushed) "
                             "VALUES (0, ?, 1, 0, 1, 1)",
                             {buyer});
    db->connection().exec("DELETE FROM settings");

    WarehouseMigrationService(*db).migrateOnFeatureEnable();
    const QString def = warehouses().getDefaultWarehouse().id;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouse_stock WHERE warehouse_id = ?", {def}), 3);
    EXPECT_EQ(stock().getWarehouseStock(three, def), 9);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE warehouse_id = ? AND is_pushed = 0", {def}), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings WHERE default_warehouse_id = ?", {def}), 1);

    // Sales happen; switching the module off and on again keeps live stock.
    stock().addToDisplayStock(three, def, -4);
    // The second run finds a row for the product and leaves it alone, so the stock stays at 9 - 4
    // = 5. Seeding it again from the product would bring the sold pieces back.
    WarehouseMigrationService(*db).migrateOnFeatureEnable();
    EXPECT_EQ(stock().getWarehouseStock(three, def), 5);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouses"), 1);
}

// Stock the default warehouse counted from a product's own figures (a file
// from before warehouses, a pulled product without rows) stays in it when the
// user makes another warehouse the default, by either way of choosing one.
TEST_F(WarehouseTest, ANewDefaultLeavesTheOldDefaultsStockWhereItWas)
{
    const QString main = warehouses().getDefaultWarehouse().id;
    createWarehouse(QStringLiteral("shop"), QStringLiteral("SHOP"), QStringLiteral("Shop"));
    createWarehouse(QStringLiteral("yard"), QStringLiteral("YARD"), QStringLiteral("Yard"));
    const QString tea = addProductRow(QStringLiteral("tea"), 2.0, std::nullopt, 50);
    const QString salt = addProductRow(QStringLiteral("salt"), 1.0);
    // The 50 comes from the product's own figures by way of the default warehouse; there is no
    // stock row behind it yet.
    ASSERT_EQ(stock().getWarehouseStock(tea, main), 50);

    warehouses().setDefaultWarehouse(QStringLiteral("shop"));
    EXPECT_EQ(stock().getWarehouseStock(tea, main), 50);
    // The fallback goes with the default flag. Unless the 50 is written down as a row of the old
    // default first, the shop would show it from now on and the old warehouse would show none.
    EXPECT_EQ(stock().getWarehouseStock(tea, QStringLiteral("shop")), 0);
    EXPECT_EQ(stock().getProductsWithAggregateStock().value(tea), 50);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouse_stock WHERE product_id = ?", {salt}), 0)
        << "a product with nothing counted gets no row";

    // The salt gets figures of its own while the shop is the default, so they count as the shop's.
    // This tries the second way of choosing a default, the edit that sets the flag.
    db->connection().execute("UPDATE products SET stock_qty = 9, display_stock_qty = 9 WHERE id = ?", {salt});
    db::WarehousesCompanion choose;
    choose.id = QStringLiteral("yard");
    choose.isDefault = true;
    warehouses().updateWarehouse(choose);
    EXPECT_EQ(stock().getWarehouseStock(salt, QStringLiteral("shop")), 9);
    EXPECT_EQ(stock().getWarehouseStock(salt, QStringLiteral("yard")), 0);
    // The tea got its row at the first change, so the second leaves it in place and the total is
    // still 50.
    EXPECT_EQ(stock().getWarehouseStock(tea, main), 50);
    EXPECT_EQ(stock().getProductsWithAggregateStock().value(tea), 50);
}
