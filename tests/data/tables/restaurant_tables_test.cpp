// Floor plan and preparation printer tables against a real file: required
// fields, defaults, the floors -> sections -> tables -> table orders cascade,
// and the row forms of text-keyed tables.
#include "tests/data/tables/table_case_fixture.h"
#include "app/data/tables/restaurant_tables.h"
#include "app/data/tables/sales_tables.h"

#include <QDateTime>

#include <array>

using namespace orvo;
using namespace orvo::db;
using orvo::test::TableCaseFixture;

namespace restaurant_tables_test {

using RestaurantTablesTest = TableCaseFixture;

// The table name serves both as the label of a failure and as part of the counting SQL, so it must
// be the real SQL name.
struct MissingCase {
    const char* table;
    std::function<QStringList()> insert;
    QStringList expected;
};

TEST_F(RestaurantTablesTest, InsertCheckNamesEveryMissingRequiredField)
{
    // The lambdas pass an empty companion for each table. All five lists start with "id", because
    // these text keys are supplied by the caller and not generated.
    const std::vector<MissingCase> cases = {
        {"floors", [&] { return missingOnInsert(db().floors(), {}); }, {"id", "name"}},
        {"sections", [&] { return missingOnInsert(db().sections(), {}); }, {"id", "floorId", "name"}},
        {"restaurant_tables", [&] { return missingOnInsert(db().restaurantTables(), {}); },
         {"id", "sectionId", "name"}},
        {"table_orders", [&] { return missingOnInsert(db().tableOrders(), {}); }, {"id", "tableId", "invoiceId"}},
        {"preparation_printers", [&] { return missingOnInsert(db().preparationPrinters(), {}); }, {"id", "name"}},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.insert(), k.expected) << k.table;
        // Checks that the attempt left no row behind, besides naming the right fields.
        EXPECT_EQ(c().queryValue(std::string("SELECT COUNT(*) FROM ") + k.table)->integer(), 0) << k.table;
    }
}

// Pairs a step that inserts and reads back one row with the complete JSON expected of it. A
// nullable column is expected as an explicit null, not as a missing key.
struct RestaurantDefaultsCase {
    const char* table;
    std::function<QJsonObject()> insertAndRead;
    QJsonObject expected;  // "now" for the keys in nowFields
    QStringList nowFields;
};

TEST_F(RestaurantTablesTest, MinimalInsertsReadBackTheColumnDefaults)
{
    // The table order further down refers to this document, so it has to exist before the cases
    // run.
    const qint64 invoice = addInvoice();
    // Taken before the first insert, so that no updatedAt written below can be earlier.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // In order: each case hangs off the row of the one before.
    const std::vector<RestaurantDefaultsCase> cases = {
        {"floors",
         [&] {
             // Only the required fields are given; the rest of the JSON has to come from defaults.
             // This floor stays in the file as the parent of the section in the next case.
             db().floors().insert(FloorsCompanion::insert(QStringLiteral("f1"), QStringLiteral("Ground")));
             return db().floors().findByKey(QStringLiteral("f1"))->toJson();
         },
         {{"id", "f1"}, {"name", "Ground"}, {"displayOrder", 0}, {"updatedAt", "now"},
          {"deletedAt", QJsonValue::Null}, {"isPushed", false}},
         {"updatedAt"}},
        {"sections",
         [&] {
             db().sections().insert(
                 SectionsCompanion::insert(QStringLiteral("s1"), QStringLiteral("f1"), QStringLiteral("Terrace")));
             return db().sections().findByKey(QStringLiteral("s1"))->toJson();
         },
         {{"id", "s1"}, {"floorId", "f1"}, {"name", "Terrace"}, {"displayOrder", 0}, {"updatedAt", "now"},
          {"deletedAt", QJsonValue::Null}, {"isPushed", false}},
         {"updatedAt"}},
        {"restaurant_tables",
         [&] {
             db().restaurantTables().insert(
                 RestaurantTablesCompanion::insert(QStringLiteral("t1"), QStringLiteral("s1"), QStringLiteral("T1")));
             return db().restaurantTables().findByKey(QStringLiteral("t1"))->toJson();
         },
         {{"id", "t1"}, {"sectionId", "s1"}, {"name", "T1"}, {"capacity", 2}, {"shape", "rectangle"},
          {"positionX", 0}, {"positionY", 0}, {"status", "available"}, {"updatedAt", "now"},
          {"deletedAt", QJsonValue::Null}, {"isPushed", false}},
         {"updatedAt"}},
        {"table_orders",
         [&] {
             // Needs both parents: table t1 from the case before and the invoice added at the top.
             db().tableOrders().insert(TableOrdersCompanion::insert(QStringLiteral("o1"), QStringLiteral("t1"), invoice));
             return db().tableOrders().findByKey(QStringLiteral("o1"))->toJson();
         },
         {{"id", "o1"}, {"tableId", "t1"}, {"invoiceId", invoice}, {"updatedAt", "now"},
          {"deletedAt", QJsonValue::Null}, {"isPushed", false}},
         {"updatedAt"}},
        {"preparation_printers",
         [&] {
             // A printer refers to no other row, so this case alone does not depend on its place
             // in the list.
             db().preparationPrinters().insert(
                 PreparationPrintersCompanion::insert(QStringLiteral("pp1"), QStringLiteral("Kitchen")));
             return db().preparationPrinters().findByKey(QStringLiteral("pp1"))->toJson();
         },
         {{"id", "pp1"}, {"name", "Kitchen"}, {"paperWidth", 80}, {"categoryFilter", QJsonValue::Null},
          {"autoPrint", true}, {"displayOrder", 0}, {"systemPrinterUrl", QJsonValue::Null}, {"updatedAt", "now"},
          {"deletedAt", QJsonValue::Null}, {"isPushed", false}},
         {"updatedAt"}},
    };
    // The inserts happen here, not while the list is built. Running them in list order gives f1,
    // s1, t1 and o1 their parents in time; reordering the first four cases would break the
    // references.
    for (const auto& k : cases) {
        // The expected side already holds the text "now", so only the row read back is given the
        // time fields and the lower bound.
        EXPECT_EQ(jsonLines(k.insertAndRead(), k.nowFields, before), jsonLines(k.expected)) << k.table;
    }
}

// A delete to run against a freshly built plan, with the row counts it must leave.
struct CascadeCase {
    const char* what;
    std::function<void()> remove;
    // Rows of floors, sections, restaurant_tables and table_orders left of plan "1".
    std::array<qint64, 4> left;
};

TEST_F(RestaurantTablesTest, FloorPlanDeletesCascadeDownToTableOrders)
{
    // Sets deletedAt through an ordinary update. No row is deleted, so no cascade fires, and the
    // floor itself still counts as 1.
    const auto softDeleteFloor = [&] {
        FloorsCompanion change;
        change.id = QStringLiteral("f1");
        change.deletedAt = std::optional(sql::DateTime::currentDateTime());
        db().floors().updateByKey(change);
    };
    // Declared ahead of the cases because one lambda captures it by reference. That lambda reads
    // it only when it runs, after the loop has stored the id of the current document.
    qint64 document = 0;  // the plan's document of the current case
    // Before each removal plan "1" has 1 floor, 1 section, tables t1 and t1b, and orders o1, o2
    // and o3. Deleting the document takes o1 and o2 and leaves o3; deleting t1 takes the same two
    // orders plus the table, giving {1, 1, 1, 1}.
    const std::vector<CascadeCase> cases = {
        {"soft-deleting the floor changes no child", softDeleteFloor, {1, 1, 2, 3}},
        {"deleting the document", [&] { (void)db().invoices().deleteByKey(document); }, {1, 1, 2, 1}},
        {"deleting one table", [&] { (void)db().restaurantTables().deleteByKey(QStringLiteral("t1")); },
         {1, 1, 1, 1}},
        {"deleting the section", [&] { (void)db().sections().deleteByKey(QStringLiteral("s1")); }, {1, 0, 0, 0}},
        {"deleting the floor", [&] { (void)db().floors().deleteByKey(QStringLiteral("f1")); }, {0, 0, 0, 0}},
    };
    // The condition goes into the SQL as it stands, so it must be a complete expression with its
    // own quotes.
    const auto count = [&](const char* table, const QString& where) {
        return c().queryValue("SELECT COUNT(*) FROM " + std::string(table) + " WHERE " + where.toStdString())
            ->integer();
    };
    // Children are counted by the key of their parent, not by their own id. That keeps rows of
    // plan "2" out of the numbers.
    const auto plan = [&] {
        return std::array<qint64, 4>{count("floors", "id = 'f1'"), count("sections", "floor_id = 'f1'"),
                                     count("restaurant_tables", "section_id = 's1'"),
                                     count("table_orders", "table_id IN ('t1', 't1b')")};
    };
    // The cases share one database and reuse fixed ids, so leftovers would collide with the next
    // plan. Rows are cleared from the children up to the parents, which does not lean on the
    // cascades being tested.
    for (const auto& k : cases) {
        // A fresh plan "1" each time, beside plan "2" that no delete may touch.
        c().exec("DELETE FROM table_orders; DELETE FROM restaurant_tables; DELETE FROM sections; "
                 "DELETE FROM floors; DELETE FROM invoices;");
        addDiningTable(QStringLiteral("1"));
        addDiningTable(QStringLiteral("2"));
        // A second table in the same section separates deleting one table, which must leave t1b,
        // from deleting the section, which must leave none.
        db().restaurantTables().insert(
            RestaurantTablesCompanion::insert(QStringLiteral("t1b"), QStringLiteral("s1"), QStringLiteral("T1b")));
        // With two documents, o3 belongs to the second and so outlives the deletion of the first.
        const qint64 first = addInvoice();
        const qint64 second = addInvoice();
        document = first;
        // Two open orders of one table and of one document are both allowed.
        db().tableOrders().insert(TableOrdersCompanion::insert(QStringLiteral("o1"), QStringLiteral("t1"), first));
        db().tableOrders().insert(TableOrdersCompanion::insert(QStringLiteral("o2"), QStringLiteral("t1"), first));
        db().tableOrders().insert(TableOrdersCompanion::insert(QStringLiteral("o3"), QStringLiteral("t1b"), second));
        // Sits on a table of plan "2" but belongs to the first document. It is the one order
        // outside plan "1" that a case can reach, and only by deleting that document.
        db().tableOrders().insert(TableOrdersCompanion::insert(QStringLiteral("o4"), QStringLiteral("t2"), first));

        k.remove();
        EXPECT_EQ(plan(), k.left) << k.what;
        EXPECT_EQ(count("restaurant_tables", "id = 't2'"), 1) << k.what;
        // The label is compared as a std::string; comparing the two char pointers would test
        // addresses and not text.
        EXPECT_EQ(count("table_orders", "id = 'o4'"), k.what == std::string("deleting the document") ? 0 : 1)
            << k.what;
    }
}

TEST_F(RestaurantTablesTest, ChildrenNeedTheirParents)
{
    // Supplies valid parents f1, s1 and t1, so that in each reference case below just one key is
    // unknown.
    addDiningTable(QStringLiteral("1"));
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"section of an unknown floor",
         [&] {
             db().sections().insert(
                 SectionsCompanion::insert(QStringLiteral("sx"), QStringLiteral("f9"), QStringLiteral("x")));
         }},
        {"table of an unknown section",
         [&] {
             db().restaurantTables().insert(
                 RestaurantTablesCompanion::insert(QStringLiteral("tx"), QStringLiteral("s9"), QStringLiteral("x")));
         }},
        {"order of an unknown table",
         [&] {
             // The document is real here and the table t9 is not. The next case turns this round,
             // with table t1 and the unknown document 999, so both references are tested
             // separately.
             const qint64 invoice = addInvoice();
             db().tableOrders().insert(TableOrdersCompanion::insert(QStringLiteral("ox"), QStringLiteral("t9"), invoice));
         }},
        {"order of an unknown document",
         [&] { db().tableOrders().insert(TableOrdersCompanion::insert(QStringLiteral("oy"), QStringLiteral("t1"), 999)); }},
        {"moving a table to an unknown section",
         [&] {
             // References are checked on updates too, even when the companion holds only the key
             // and the changed column.
             RestaurantTablesCompanion move;
             move.id = QStringLiteral("t1");
             move.sectionId = QStringLiteral("s9");
             db().restaurantTables().updateByKey(move);
         }},
        {"second printer with an existing id",
         [&] {
             // The first insert is expected to succeed and the second to be refused for the
             // repeated id.
             db().preparationPrinters().insert(PreparationPrintersCompanion::insert(QStringLiteral("p"), QStringLiteral("A")));
             db().preparationPrinters().insert(PreparationPrintersCompanion::insert(QStringLiteral("p"), QStringLiteral("B")));
         }},
    };
    for (const auto& [what, write] : refused) EXPECT_TRUE(refusedByConstraint(write)) << what;
    // The first printer must still be there under its own name: a repeated id is refused and does
    // not overwrite the row.
    EXPECT_EQ(db().preparationPrinters().findByKey(QStringLiteral("p"))->name, QStringLiteral("A"));
}

TEST_F(RestaurantTablesTest, TableShapeStatusAndPlacementAreFree)
{
    addDiningTable(QStringLiteral("1"));
    // Shares section s1 with the table already there; its values lie outside what a floor plan
    // would normally hold.
    auto odd = RestaurantTablesCompanion::insert(QStringLiteral("t2"), QStringLiteral("s1"), QStringLiteral("Bar"));
    odd.capacity = qint64(-1);
    odd.positionX = qint64(-40);
    odd.shape = QStringLiteral("hexagon");
    odd.status = QStringLiteral("out of order");
    db().restaurantTables().insert(odd);
    const RestaurantTable stored = *db().restaurantTables().findByKey(QStringLiteral("t2"));
    // The values must come back exactly as written: no constraint refuses them and nothing clamps
    // or replaces them. Code that reads these columns therefore can't assume a positive capacity
    // or a known shape or status.
    EXPECT_EQ(stored.capacity, -1);
    EXPECT_EQ(stored.positionX, -40);
    EXPECT_EQ(stored.shape, QStringLiteral("hexagon"));
    EXPECT_EQ(stored.status, QStringLiteral("out of order"));
}

TEST_F(RestaurantTablesTest, PrinterRowFormsAndPartialUpdates)
{
    auto printer = PreparationPrintersCompanion::insert(QStringLiteral("p1"), QStringLiteral("Bar"));
    printer.categoryFilter = std::nullopt;  // present null: all categories
    // Differs from the column default of 80, so the later checks can tell a kept value from one
    // that fell back to the default.
    printer.paperWidth = qint64(58);
    // Slots that were never filled print as absent. The companion of this text-keyed table also
    // has a rowid slot, printed last.
    EXPECT_TRUE(printer.toString().endsWith(QStringLiteral("isPushed: Value.absent(), rowid: Value.absent())")));
    db().preparationPrinters().insert(printer);

    const PreparationPrinter stored = *db().preparationPrinters().findByKey(QStringLiteral("p1"));
    EXPECT_EQ(stored.paperWidth, 58);
    const QStringList keys = stored.toJson().keys();
    // The same ten keys as in the printer's defaults case. Null columns count, since their keys
    // are written too, while the companion's rowid is not part of the row.
    EXPECT_EQ(keys.size(), 10);
    EXPECT_FALSE(keys.contains(QStringLiteral("createdAt")));
    EXPECT_FALSE(keys.contains(QStringLiteral("remoteId")));

    // An edit writes only its present slots; the rest stays as stored.
    PreparationPrintersCompanion edit;
    edit.id = QStringLiteral("p1");
    // The stored value is the default, true, so this edit makes a visible change.
    edit.autoPrint = false;
    edit.isPushed = false;
    // The return value is the number of rows changed, so 1 confirms that the key matched.
    EXPECT_EQ(db().preparationPrinters().updateByKey(edit), 1);
    const PreparationPrinter edited = *db().preparationPrinters().findByKey(QStringLiteral("p1"));
    EXPECT_FALSE(edited.autoPrint);
    EXPECT_EQ(edited.name, QStringLiteral("Bar"));
    EXPECT_EQ(edited.paperWidth, 58);
    // The edit left updatedAt absent, so the stored time stays. A caller that wants a new time has
    // to put it in the companion.
    EXPECT_EQ(edited.updatedAt, stored.updatedAt);
}

}  // namespace restaurant_tables_test
