// Warehouse, stock and transfer tables against a real file: required fields,
// defaults, the (warehouse, product) key that stock upserts rely on, and which
// deletes cascade and which are refused.
#include "tests/data/tables/table_case_fixture.h"
#include "app/data/tables/stock_tables.h"

#include <QDateTime>

using namespace orvo;
using namespace orvo::db;
using orvo::test::TableCaseFixture;

namespace stock_tables_test {

using StockTablesTest = TableCaseFixture;

// Each table takes its own companion type, so the insert is wrapped in a closure that gives back
// field names. That lets one loop run all the cases. `table` is put into the SQL of the row count,
// so it must be the real table name and not just a label.
struct MissingCase {
    const char* table;
    std::function<QStringList()> insert;
    QStringList expected;
};

// Each case inserts an empty companion and compares the names taken from the error text. The lists
// are compared whole, so a change in column order fails as well as a change in what is required. A
// write that went through would answer {"<inserted>"}, which matches none of the expected lists.
TEST_F(StockTablesTest, InsertCheckNamesEveryMissingRequiredField)
{
    // Columns with a default, such as the stock quantities, are not named as missing. Transfer
    // lines do not list "id" either, because the database hands out that key, while the other
    // three tables have text ids that the caller must supply.
    const std::vector<MissingCase> cases = {
        {"warehouses", [&] { return missingOnInsert(db().warehouses(), {}); }, {"id", "name", "code"}},
        {"warehouse_stock", [&] { return missingOnInsert(db().warehouseStock(), {}); },
         {"id", "warehouseId", "productId"}},
        {"transfer_orders", [&] { return missingOnInsert(db().transferOrders(), {}); },
         {"id", "transferNumber", "sourceWarehouseId", "destinationWarehouseId"}},
        {"transfer_order_lines", [&] { return missingOnInsert(db().transferOrderLines(), {}); },
         {"transferOrderId", "productId", "quantity"}},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.insert(), k.expected) << k.table;
        // Zero rows shows that the check stops the write before anything reaches the table.
        // COUNT(*) gives one row even for an empty table, so the result can be dereferenced.
        EXPECT_EQ(c().queryValue(std::string("SELECT COUNT(*) FROM ") + k.table)->integer(), 0) << k.table;
    }
}

// `insertAndRead` must leave its row in place, since the cases build on each other. A key belongs
// in `nowFields` exactly when `expected` holds the text "now" for it.
struct StockDefaultsCase {
    const char* table;
    std::function<QJsonObject()> insertAndRead;
    QJsonObject expected;  // "now" for the keys in nowFields
    QStringList nowFields;
};

// Whole rows are compared as JSON, so a changed default, a renamed key or an added column shows up
// here as a differing line.
TEST_F(StockTablesTest, MinimalInsertsReadBackTheColumnDefaults)
{
    // Stock rows and transfer lines refer to a product and foreign keys are enforced, so p1 has to
    // exist before the cases run. The other parents, w1 and t1, come from the cases themselves.
    addProduct(QStringLiteral("p1"));
    // This is the lower bound for the time stamps, so it is read before the first insert. Read
    // later, it could fall in the second after a row was written, and a correct stamp would then
    // be out of range.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // In order: later cases use the warehouses and the transfer of earlier ones.
    const std::vector<StockDefaultsCase> cases = {
        {"warehouses",
         [&] {
             // The three arguments are the three required fields. The other slots stay absent, so
             // what is read back comes from the column defaults.
             db().warehouses().insert(
                 WarehousesCompanion::insert(QStringLiteral("w1"), QStringLiteral("Main"), QStringLiteral("MAIN")));
             return db().warehouses().findByKey(QStringLiteral("w1"))->toJson();
         },
         {{"id", "w1"}, {"remoteId", QJsonValue::Null}, {"name", "Main"}, {"code", "MAIN"},
          {"address", QJsonValue::Null}, {"contactInfo", QJsonValue::Null}, {"managerName", QJsonValue::Null},
          {"isActive", true}, {"isDefault", false}, {"warehouseType", QJsonValue::Null},
          {"timezone", QJsonValue::Null}, {"customFields", QJsonValue::Null}, {"createdAt", "now"},
          {"updatedAt", "now"}, {"deletedAt", QJsonValue::Null}, {"isPushed", false}},
         {"createdAt", "updatedAt"}},
        {"warehouse_stock",
         [&] {
             db().warehouseStock().insert(
                 WarehouseStockCompanion::insert(QStringLiteral("ws1"), QStringLiteral("w1"), QStringLiteral("p1")));
             return db().warehouseStock().findByKey(QStringLiteral("ws1"))->toJson();
         },
         {{"id", "ws1"}, {"remoteId", QJsonValue::Null}, {"warehouseId", "w1"}, {"productId", "p1"},
          {"stockQuantity", 0}, {"displayStockQuantity", 0}, {"minStockLevel", QJsonValue::Null},
          {"maxStockLevel", QJsonValue::Null}, {"reorderPoint", QJsonValue::Null}, {"updatedAt", "now"},
          {"deletedAt", QJsonValue::Null}, {"isPushed", false}, {"stockManuallyAdjusted", false},
          {"countMark", 0}},
         {"updatedAt"}},
        {"transfer_orders",
         [&] {
             // A transfer from a warehouse to itself is the service's to refuse, not the table's.
             db().transferOrders().insert(TransferOrdersCompanion::insert(
                 QStringLiteral("t1"), QStringLiteral("TR-1"), QStringLiteral("w1"), QStringLiteral("w1")));
             return db().transferOrders().findByKey(QStringLiteral("t1"))->toJson();
         },
         {{"id", "t1"}, {"remoteId", QJsonValue::Null}, {"transferNumber", "TR-1"}, {"sourceWarehouseId", "w1"},
          {"destinationWarehouseId", "w1"}, {"status", "draft"}, {"transferType", "standard"},
          {"requestedDate", QJsonValue::Null}, {"expectedDate", QJsonValue::Null},
          {"completedDate", QJsonValue::Null}, {"reason", QJsonValue::Null}, {"notes", QJsonValue::Null},
          {"createdBy", QJsonValue::Null}, {"approvedBy", QJsonValue::Null}, {"createdAt", "now"},
          {"updatedAt", "now"}, {"deletedAt", QJsonValue::Null}, {"isPushed", false}},
         {"createdAt", "updatedAt"}},
        {"transfer_order_lines",
         [&] {
             // The key comes from the database and is needed to read the row back. The expected id
             // of 1 holds because the file is new and this is its first transfer line.
             const qint64 id = db().transferOrderLines().insert(
                 TransferOrderLinesCompanion::insert(QStringLiteral("t1"), QStringLiteral("p1"), 4));
             return db().transferOrderLines().findByKey(id)->toJson();
         },
         {{"id", 1}, {"remoteId", QJsonValue::Null}, {"transferOrderId", "t1"}, {"productId", "p1"},
          {"quantity", 4}, {"quantityShipped", 0}, {"quantityReceived", 0}, {"notes", QJsonValue::Null},
          {"createdAt", "now"}, {"updatedAt", "now"}, {"deletedAt", QJsonValue::Null}, {"isPushed", false}},
         {"createdAt", "updatedAt"}},
    };
    // insertAndRead() runs while the arguments are evaluated, so jsonLines reads its upper time
    // bound after the row is written. The expected side is passed without nowFields: its plain
    // text "now" prints as createdAt="now", the same line that a matching stamp gives on the other
    // side.
    for (const auto& k : cases) {
        EXPECT_EQ(jsonLines(k.insertAndRead(), k.nowFields, before), jsonLines(k.expected)) << k.table;
    }
    // The window check above accepts two stamps that differ by a second. This asks for more: a new
    // row carries one and the same value in both.
    const TransferOrder transfer = *db().transferOrders().findByKey(QStringLiteral("t1"));
    EXPECT_EQ(transfer.createdAt, transfer.updatedAt);
}

// Row "a" holds the pair (w1, p1) throughout. An insert of the same pair is refused while "a" is
// live and again once it is soft-deleted, and then an upsert aimed at the pair succeeds where the
// plain insert did not.
TEST_F(StockTablesTest, OneStockRowPerWarehouseAndProduct)
{
    addProduct(QStringLiteral("p1"));
    addWarehouse(QStringLiteral("w1"));
    addWarehouse(QStringLiteral("w2"));
    auto first = WarehouseStockCompanion::insert(QStringLiteral("a"), QStringLiteral("w1"), QStringLiteral("p1"));
    first.stockQuantity = 5;
    db().warehouseStock().insert(first);

    // The same product in another warehouse is its own row.
    db().warehouseStock().insert(
        WarehouseStockCompanion::insert(QStringLiteral("b"), QStringLiteral("w2"), QStringLiteral("p1")));

    // The id "c" is new, so a refusal can come from the warehouse and product pair alone and not
    // from the primary key. The companion is const because the same values are tried twice and
    // then copied for the upsert.
    const auto secondRow = WarehouseStockCompanion::insert(QStringLiteral("c"), QStringLiteral("w1"),
                                                           QStringLiteral("p1"));
    EXPECT_TRUE(refusedByConstraint([&] { db().warehouseStock().insert(secondRow); }));

    // Soft-deleting the row does not free the pair.
    WarehouseStockCompanion softDelete;
    // The id picks the row to update. Slots left absent are not written, which the later check
    // that stockQuantity is still 5 confirms.
    softDelete.id = QStringLiteral("a");
    // The column can be null, so its slot takes an optional. An optional with a value sets the
    // stamp, nullopt would write NULL, and an untouched slot means no change.
    softDelete.deletedAt = std::optional(sql::DateTime::currentDateTime());
    db().warehouseStock().updateByKey(softDelete);
    EXPECT_TRUE(refusedByConstraint([&] { db().warehouseStock().insert(secondRow); }));
    EXPECT_EQ(db().warehouseStock().findByKey(QStringLiteral("a"))->stockQuantity, 5);

    // A pulled row with another id lands on the existing row of its pair.
    auto pulled = secondRow;
    pulled.stockQuantity = 9;
    // This is an explicit null and not an absent slot. The existing row still carries the stamp of
    // the soft delete, and the check below expects the upsert to clear it.
    pulled.deletedAt = std::nullopt;
    // The conflict target is the pair, given by SQL column names. With the id as target, "c" would
    // match no row, the write would go on as an insert, and the pair's unique key would refuse it.
    db().warehouseStock().upsert(pulled, {QStringLiteral("warehouse_id"), QStringLiteral("product_id")});
    // Two rows are the one for (w1, p1) and "b" for (w2, p1). A third would mean that the pulled
    // row had been added beside the old one.
    EXPECT_EQ(db().warehouseStock().count(), 2);
    // The row is looked up by its pair because the test leaves open whether it keeps the id "a" or
    // takes "c" from the pulled row.
    const auto row = db().warehouseStock().selectOne("WHERE warehouse_id = 'w1' AND product_id = 'p1'");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->stockQuantity, 9);
    EXPECT_EQ(row->deletedAt, std::nullopt);
    // The table answers that pair as its one unique key.
    const auto keys = db().warehouseStock().uniqueKeys();
    // The sizes are asserted, not just expected, because the next line indexes into the list.
    ASSERT_EQ(keys.size(), 1u);
    ASSERT_EQ(keys[0].size(), 2u);
}

// Two warehouses may share a code and may both be marked as default. Code that looks for the
// default warehouse, or for one by its code, must therefore be ready for more than one match.
TEST_F(StockTablesTest, WarehouseCodeAndDefaultFlagAreNotKeys)
{
    for (const char* id : {"w1", "w2"}) {
        auto warehouse = WarehousesCompanion::insert(QString::fromLatin1(id), QStringLiteral("Main Warehouse"),
                                                     QStringLiteral("DEFAULT_WAREHOUSE"));
        // The column default is false, so without this line the count below would be 0 whatever
        // the table allowed.
        warehouse.isDefault = true;
        db().warehouses().insert(warehouse);
    }
    EXPECT_EQ(db().warehouses().count("code = 'DEFAULT_WAREHOUSE' AND is_default = 1"), 2);
}

// `arrange` adds the rows, `remove` tries the delete, and `check` looks at the tables afterwards,
// whether or not the delete was refused.
struct StockDeleteCase {
    const char* what;
    std::function<void()> arrange;
    std::function<int()> remove;
    bool refused;
    std::function<bool()> check;  // what must hold afterwards
};

// The cases share one database, so each has warehouses and transfers of its own: w1, then w2 and
// w3, w4 and w5, w6, w7. They share p1, so the case that tries to delete it comes last. By then s1
// and the lines of t6 have gone with their parents, and the line of t7 is what still holds the
// product.
TEST_F(StockTablesTest, DeletesCascadeOrAreRefused)
{
    addProduct(QStringLiteral("p1"));
    const auto transfer = [&](const QString& id, const QString& from, const QString& to) {
        db().transferOrders().insert(TransferOrdersCompanion::insert(id, QStringLiteral("TR-") + id, from, to));
    };
    // Only deletedAt is set, so the row stays in the table with both of its warehouse ids. To
    // SQLite it is a row like any other, and its foreign keys still count.
    const auto softDeleteTransfer = [&](const QString& id) {
        TransferOrdersCompanion change;
        change.id = id;
        change.deletedAt = std::optional(sql::DateTime::currentDateTime());
        db().transferOrders().updateByKey(change);
    };
    const std::vector<StockDeleteCase> cases = {
        {"a warehouse takes its stock rows",
         [&] {
             addWarehouse(QStringLiteral("w1"));
             db().warehouseStock().insert(
                 WarehouseStockCompanion::insert(QStringLiteral("s1"), QStringLiteral("w1"), QStringLiteral("p1")));
         },
         [&] { return db().warehouses().deleteByKey(QStringLiteral("w1")); }, false,
         [&] { return db().warehouseStock().count("warehouse_id = 'w1'") == 0; }},
        {"a warehouse that a transfer leaves from",
         [&] {
             addWarehouse(QStringLiteral("w2"));
             addWarehouse(QStringLiteral("w3"));
             transfer(QStringLiteral("t2"), QStringLiteral("w2"), QStringLiteral("w3"));
         },
         [&] { return db().warehouses().deleteByKey(QStringLiteral("w2")); }, true,
         [&] { return db().warehouses().findByKey(QStringLiteral("w2")).has_value(); }},
        {"a warehouse that a soft-deleted transfer goes to",
         [&] {
             // The transfer is hidden from the application but not gone, so w5 stays referenced as
             // a destination. The case before this one covers the source side, and together they
             // show that both columns block the delete.
             addWarehouse(QStringLiteral("w4"));
             addWarehouse(QStringLiteral("w5"));
             transfer(QStringLiteral("t4"), QStringLiteral("w4"), QStringLiteral("w5"));
             softDeleteTransfer(QStringLiteral("t4"));
         },
         [&] { return db().warehouses().deleteByKey(QStringLiteral("w5")); }, true,
         [&] { return db().warehouses().findByKey(QStringLiteral("w5")).has_value(); }},
        {"a transfer takes its lines",
         [&] {
             addWarehouse(QStringLiteral("w6"));
             transfer(QStringLiteral("t6"), QStringLiteral("w6"), QStringLiteral("w6"));
             // Two lines, so that the check shows the cascade taking more than the first one. The
             // lines may name the same product, since no key covers transfer and product.
             for (int i = 0; i < 2; ++i) {
                 db().transferOrderLines().insert(
                     TransferOrderLinesCompanion::insert(QStringLiteral("t6"), QStringLiteral("p1"), 1));
             }
         },
         [&] { return db().transferOrders().deleteByKey(QStringLiteral("t6")); }, false,
         [&] { return db().transferOrderLines().count("transfer_order_id = 't6'") == 0; }},
        {"a product that a transfer line names",
         [&] {
             addWarehouse(QStringLiteral("w7"));
             transfer(QStringLiteral("t7"), QStringLiteral("w7"), QStringLiteral("w7"));
             db().transferOrderLines().insert(
                 TransferOrderLinesCompanion::insert(QStringLiteral("t7"), QStringLiteral("p1"), 1));
         },
         [&] { return c().execute("DELETE FROM products WHERE id = 'p1'"); }, true,
         [&] { return db().transferOrderLines().count("transfer_order_id = 't7'") == 1; }},
    };
    // arrange() runs outside refusedByConstraint, so a constraint error while the rows are being
    // prepared fails the test instead of passing for the expected refusal.
    for (const auto& k : cases) {
        k.arrange();
        // The number of deleted rows is dropped here. A delete that matched nothing would also
        // count as not refused, so it is the check on the next line that shows the dependent rows
        // went.
        EXPECT_EQ(refusedByConstraint([&] { (void)k.remove(); }), k.refused) << k.what;
        EXPECT_TRUE(k.check()) << k.what;
    }
}

// The rows added first are valid parents. Each refused write then breaks one rule and takes its
// other references from them: w9, t9 and p9 are the ids that do not exist.
TEST_F(StockTablesTest, ReferencesOfStockAndTransfers)
{
    addProduct(QStringLiteral("p1"));
    addWarehouse(QStringLiteral("w1"));
    db().transferOrders().insert(TransferOrdersCompanion::insert(QStringLiteral("t1"), QStringLiteral("TR-1"),
                                                                 QStringLiteral("w1"), QStringLiteral("w1")));
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"stock of an unknown warehouse",
         [&] {
             db().warehouseStock().insert(
                 WarehouseStockCompanion::insert(QStringLiteral("s"), QStringLiteral("w9"), QStringLiteral("p1")));
         }},
        {"transfer from an unknown warehouse",
         [&] {
             db().transferOrders().insert(TransferOrdersCompanion::insert(QStringLiteral("t2"), QStringLiteral("TR-2"),
                                                                          QStringLiteral("w9"), QStringLiteral("w1")));
         }},
        {"transfer to an unknown warehouse",
         [&] {
             db().transferOrders().insert(TransferOrdersCompanion::insert(QStringLiteral("t3"), QStringLiteral("TR-3"),
                                                                          QStringLiteral("w1"), QStringLiteral("w9")));
         }},
        {"second transfer with an existing id",
         [&] {
             // The number TR-4 is unused and w1 exists, so the repeated id t1 is the one thing
             // left to refuse.
             db().transferOrders().insert(TransferOrdersCompanion::insert(QStringLiteral("t1"), QStringLiteral("TR-4"),
                                                                          QStringLiteral("w1"), QStringLiteral("w1")));
         }},
        {"line of an unknown transfer",
         [&] {
             db().transferOrderLines().insert(
                 TransferOrderLinesCompanion::insert(QStringLiteral("t9"), QStringLiteral("p1"), 1));
         }},
        {"line of an unknown product",
         [&] {
             db().transferOrderLines().insert(
                 TransferOrderLinesCompanion::insert(QStringLiteral("t1"), QStringLiteral("p9"), 1));
         }},
    };
    for (const auto& [what, write] : refused) EXPECT_TRUE(refusedByConstraint(write)) << what;

    // A new file keeps transfer numbers free of any key.
    db().transferOrders().insert(TransferOrdersCompanion::insert(QStringLiteral("t5"), QStringLiteral("TR-1"),
                                                                 QStringLiteral("w1"), QStringLiteral("w1")));
    // The two rows are t1 and t5. TR-2, TR-3 and TR-4 belonged to refused writes and play no part
    // in the count.
    EXPECT_EQ(db().transferOrders().count("transfer_number = 'TR-1'"), 2);
}

// With ids 1 and 2 given out and 2 deleted, the next line must get 3. A plain SQLite integer key
// takes the highest id present plus one and would hand out 2 again, so this fails if the table
// loses its AUTOINCREMENT.
TEST_F(StockTablesTest, LineIdsAreNeverReused)
{
    addProduct(QStringLiteral("p1"));
    addWarehouse(QStringLiteral("w1"));
    db().transferOrders().insert(TransferOrdersCompanion::insert(QStringLiteral("t1"), QStringLiteral("TR-1"),
                                                                 QStringLiteral("w1"), QStringLiteral("w1")));
    const auto line = TransferOrderLinesCompanion::insert(QStringLiteral("t1"), QStringLiteral("p1"), 1);
    db().transferOrderLines().insert(line);
    // It must be the newest line that is deleted. Removing an older one would prove nothing,
    // because the highest id would still be there and the next id would be 3 either way.
    const qint64 last = db().transferOrderLines().insert(line);
    db().transferOrderLines().deleteByKey(last);
    EXPECT_EQ(db().transferOrderLines().insert(line), last + 1);
}

TEST_F(StockTablesTest, StockRowFormsAndEquality)
{
    addProduct(QStringLiteral("p1"));
    addWarehouse(QStringLiteral("w1"));
    db().warehouseStock().insert(
        WarehouseStockCompanion::insert(QStringLiteral("s1"), QStringLiteral("w1"), QStringLiteral("p1")));
    const WarehouseStockData row = *db().warehouseStock().findByKey(QStringLiteral("s1"));

    const QStringList keys = row.toJson().keys();
    // Fourteen keys are the ones spelled out in the defaults test above. A new column in the stock
    // table needs a change in both places.
    EXPECT_EQ(keys.size(), 14);
    EXPECT_FALSE(keys.contains(QStringLiteral("createdAt")));
    EXPECT_TRUE(keys.contains(QStringLiteral("stockManuallyAdjusted")));
    EXPECT_TRUE(row.toString().startsWith(QStringLiteral("WarehouseStockData(id: s1, ")));
    // Only the start and the end of the text are compared, because updatedAt in the middle changes
    // from run to run. The end also fixes the order of the last three fields.
    EXPECT_TRUE(row.toString().endsWith(QStringLiteral(", isPushed: false, stockManuallyAdjusted: false, countMark: 0)")))
        << row.toString().toStdString();

    WarehouseStockData adjusted = row;
    // The copy differs in this single flag, so the test fails if equality leaves the field out.
    adjusted.stockManuallyAdjusted = true;
    EXPECT_NE(row, adjusted);

    // Companions of text-keyed tables carry rowid last; copying one and
    // replacing two slots leaves the others, absent ones included, as they were.
    TransferOrdersCompanion prepared;
    prepared.sourceWarehouseId = QStringLiteral("w1");
    prepared.destinationWarehouseId = QStringLiteral("w1");
    prepared.status = QStringLiteral("draft");
    TransferOrdersCompanion ready = prepared;
    ready.id = QStringLiteral("t1");
    ready.transferNumber = QStringLiteral("TR-1");
    EXPECT_EQ(ready.status, prepared.status);
    EXPECT_FALSE(ready.reason.present());
    EXPECT_TRUE(ready.toString().endsWith(QStringLiteral("isPushed: Value.absent(), rowid: Value.absent())")));
    // The insert goes through with rowid and the other slots absent. The four slots that table
    // needs, id, number and both warehouses, are filled by now, and w1 was added above.
    db().transferOrders().insert(ready);
    EXPECT_EQ(db().transferOrders().findByKey(QStringLiteral("t1"))->transferNumber, QStringLiteral("TR-1"));
}

}  // namespace stock_tables_test
