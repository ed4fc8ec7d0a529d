// What the warehouse screens ask of the services: a count that a sale in
// between does not undo, the default warehouse and the settings' default set
// together, the adjustments history from one query, and a page's breakdowns.
#include "tests/data/data_service/data_service_fixture.h"

#include "app/features/warehouse/services/stock_adjustment_history_service.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/models/business_rule_error.h"
#include "app/data/tables/stock_tables.h"

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

// Each helper builds a new service over the fixture's db, so what one call leaves for the next
// goes through the database and not through a service object.
class WarehouseScreenServicesTest : public DataServiceFixture {
protected:
    WarehouseService warehouses() { return WarehouseService(*db); }
    WarehouseStockService stock() { return WarehouseStockService(*db); }
    std::vector<StockAdjustmentRecord> history() { return StockAdjustmentHistoryService(*db).getAdjustments(); }
    // The code is the id in capitals, "shop" giving "SHOP", so ids must differ in more than case:
    // createWarehouse refuses a code that is taken. The default flag is left unset for the service
    // to settle.
    void addWarehouse(const QString& id, const QString& name, bool active = true)
    {
        db::WarehousesCompanion w;
        w.id = id;
        w.code = id.toUpper();
        w.name = name;
        w.isActive = active;
        warehouses().createWarehouse(w);
    }
};

}  // namespace

TEST_F(WarehouseScreenServicesTest, ACountIsWorkedOutAgainstTheStockAtConfirmation)
{
    addWarehouse(QStringLiteral("shop"), QStringLiteral("Shop"));
    const QString salt = addProductRow(QStringLiteral("Salt"), 1);
    stock().adjustStock(salt, QStringLiteral("shop"), 10, QStringLiteral("opening"));
    // The dialog showed 10; two are sold before the count of 7 is confirmed.
    stock().addToDisplayStock(salt, QStringLiteral("shop"), -2);
    // The stock is 10 - 2 = 8 by now, so a count of 7 is a move of -1. Worked out from the 10 the
    // dialog showed it would be -3 and leave 5 on the shelf.
    EXPECT_EQ(stock().adjustStockToCount(salt, QStringLiteral("shop"), 7, QStringLiteral("count")), -1);
    EXPECT_EQ(stock().getWarehouseStock(salt, QStringLiteral("shop")), 7);
    // The reason is stored as the line's note, which is how this query finds the line of the count
    // and not that of the opening. The line holds the move, -1, not the counted 7.
    EXPECT_EQ(scalar("SELECT quantity FROM invoice_lines WHERE notes = 'count'"), -1);

    // A missing product writes nothing.
    EXPECT_THROW(stock().adjustStockToCount(QStringLiteral("nope"), QStringLiteral("shop"), 3, QStringLiteral("x")),
                 BusinessRuleError);
    // The two documents are the opening and the count. The sale's addToDisplayStock moves the
    // figure without a document, and the refused product leaves none behind.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE order_type = 'stockAdjustment'"), 2);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT order_number) FROM invoices WHERE order_type = 'stockAdjustment' "
                     "AND order_number LIKE '%-A%'"),
              2)
        << "each adjustment numbered in its own sequence when it is made";
}

TEST_F(WarehouseScreenServicesTest, SettingTheDefaultIsOneWriteOfFlagsAndSettings)
{
    // This makes the built-in warehouse the default, so that the change to the shop below has an
    // old flag to clear.
    const QString builtIn = warehouses().ensureDefaultWarehouse().id;
    addWarehouse(QStringLiteral("shop"), QStringLiteral("Shop"));
    addWarehouse(QStringLiteral("old"), QStringLiteral("Old"), false);
    // With all rows marked as pushed and the recorded tables cleared, an unpushed row or a
    // recorded table seen below can come only from setDefaultWarehouse, not from the set-up.
    db->connection().exec("UPDATE warehouses SET is_pushed = 1");
    db->connection().exec("UPDATE settings SET is_pushed = 1");
    triggers.tables.clear();

    warehouses().setDefaultWarehouse(QStringLiteral("shop"));
    // The two counts belong together: the first shows that the shop has the flag, the second that
    // no other warehouse kept one.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouses WHERE is_default = 1 AND id = 'shop'"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouses WHERE is_default = 1"), 1);
    EXPECT_FALSE(warehouses().getWarehouseById(builtIn)->isDefault);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings WHERE default_warehouse_id = 'shop' AND is_pushed = 0"), 1);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("settings")));
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("warehouses")));

    // Refusals change nothing.
    struct Case {
        const char* id;
        const char* message;
    };
    // "old" was added inactive and "missing" has no row, so each case meets a different refusal.
    for (const Case& c : {Case{"old", "Cannot set inactive warehouse as default. Please activate it first."},
                          Case{"missing", "Warehouse not found"}}) {
        // The message is compared as well as the type, hence the try block. ADD_FAILURE records a
        // call that did not throw and lets the loop go on to the next case.
        try {
            warehouses().setDefaultWarehouse(QString::fromLatin1(c.id));
            ADD_FAILURE() << c.id;
        } catch (const BusinessRuleError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
    // A refused call must not have cleared the old flag before it threw, or there would be no
    // default left.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouses WHERE is_default = 1 AND id = 'shop'"), 1);

    // Without a settings row, one is made.
    db->connection().exec("DELETE FROM settings");
    // The built-in warehouse is still active and so may be chosen again. With the settings row
    // gone an update alone would touch nothing, so the call has to insert the row.
    warehouses().setDefaultWarehouse(builtIn);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings WHERE default_warehouse_id = ?", {builtIn}), 1);
}

TEST_F(WarehouseScreenServicesTest, TheHistoryReadsLinesWithTheirProductWarehouseAndReason)
{
    EXPECT_TRUE(history().empty());
    addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"));
    const QString salt = addProductRow(QStringLiteral("Salt"), 1);
    const QString tea = addProductRow(QStringLiteral("Tea"), 1);
    stock().adjustStock(salt, QStringLiteral("main"), 5, QStringLiteral("found a box"));
    // Fixed dates settle the order of the history. There is a single document so far, so the
    // update needs no condition, and the next one can be told apart by its date not being 1000.
    db->connection().exec("UPDATE invoices SET date = 1000");
    stock().adjustStock(tea, QStringLiteral("main"), -3, QString());
    // The tea was adjusted without a reason, so its line has no note of its own and the history
    // has to fall back on the document's "broken".
    db->connection().exec("UPDATE invoices SET date = 2000, notes = 'broken' WHERE date <> 1000");
    // The second document gets a second product line and one without a product.
    const qint64 second = scalar("SELECT id FROM invoices WHERE date = 2000");
    // The select finds the one line the document has and so adds one row. The values bind in the
    // order of the marks: salt as the product, then the document's id.
    db->connection().execute("INSERT INTO invoice_lines (invoice_id, product_id, quantity, price, taxes, line_total) "
                             "SELECT invoice_id, ?, 0, 0, 0, 0 FROM invoice_lines WHERE invoice_id = ?",
                             {salt, second});
    db->connection().execute("INSERT INTO invoice_lines (invoice_id, product_id, quantity, price, taxes, line_total) "
                             "VALUES (?, NULL, 4, 0, 0, 0)",
                             {second});

    auto records = history();
    // There are four lines by now. The one without a product is left out, while the salt line with
    // a quantity of 0 stays in.
    ASSERT_EQ(records.size(), 3u);
    // The newest document comes first: both lines dated 2000 stand before the salt line dated
    // 1000.
    EXPECT_EQ(records[0].productName, QStringLiteral("Tea"));
    EXPECT_EQ(records[0].quantity, -3);
    EXPECT_EQ(records[0].notes, QStringLiteral("broken")) << "the document's notes when the line has none";
    EXPECT_EQ(records[1].quantity, 0);
    EXPECT_EQ(records[1].date, records[0].date);
    EXPECT_EQ(records[1].warehouseName, QStringLiteral("Main Warehouse"));
    EXPECT_EQ(records[2].notes, QStringLiteral("found a box")) << "the line's reason";
    EXPECT_EQ(records[2].date.toSecsSinceEpoch(), 1000);

    // A gone product, a document without a warehouse, a deleted document.
    db->connection().exec("PRAGMA foreign_keys = OFF");
    // With foreign keys off the line keeps the id of a product that has no row any more, which is
    // the state the history must still be able to show.
    db->connection().execute("DELETE FROM products WHERE id = ?", {tea});
    db->connection().exec("PRAGMA foreign_keys = ON");
    db->connection().exec("UPDATE invoices SET warehouse_id = NULL WHERE date = 1000");
    records = history();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].productName, QStringLiteral("Unknown Product"));
    EXPECT_FALSE(records[2].warehouseName.has_value());
    // Deleting the document takes both of its lines out of the history together, 3 - 2 = 1.
    db->connection().exec("UPDATE invoices SET deleted_at = 1 WHERE date = 2000");
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(WarehouseScreenServicesTest, APagesBreakdownsMatchEachProductsOwn)
{
    const QString def = warehouses().ensureDefaultWarehouse().id;
    addWarehouse(QStringLiteral("shop"), QStringLiteral("Shop"));
    addWarehouse(QStringLiteral("off"), QStringLiteral("Off"), false);
    const QString salt = addProductRow(QStringLiteral("Salt"), 1, std::nullopt, 12);  // own stock, no row
    const QString tea = addProductRow(QStringLiteral("Tea"), 1);
    stock().adjustStock(tea, QStringLiteral("shop"), 4, QStringLiteral("r"));
    stock().adjustStock(tea, QStringLiteral("off"), 9, QStringLiteral("r"));
    // "none" belongs to no product, yet it gets an entry of its own in the result, so the size
    // below is 3.
    const QStringList ids{salt, tea, QStringLiteral("none")};
    const auto all = stock().getWarehouseStockBreakdowns(ids);
    ASSERT_EQ(all.size(), 3);
    for (const QString& id : ids) EXPECT_EQ(all.value(id), stock().getWarehouseStockBreakdown(id)) << id.toStdString();
    // Tea has 9 in the inactive "off", which is left out; the built-in warehouse and the shop
    // remain.
    ASSERT_EQ(all.value(tea).size(), 2u) << "active warehouses only";
    // The position of the default warehouse is not assumed: the index is 0 if the first entry is
    // the default and 1 if not. Its 12 is the product's own stock, as it has no stock row there.
    EXPECT_EQ(all.value(salt).at(def == all.value(salt).at(0).warehouseId ? 0 : 1).displayStockQuantity, 12);
}
