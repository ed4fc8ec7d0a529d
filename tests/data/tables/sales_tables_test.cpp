// Sales tables against a real file: what an insert must carry, the defaults a
// minimal insert stores, the one-delivery-per-document key, what deleting a
// document takes with it or is refused by, and the row forms the code relies on.
#include "tests/data/tables/table_case_fixture.h"
#include "app/data/tables/restaurant_tables.h"
#include "app/data/tables/sales_tables.h"

#include <QDateTime>
#include <QUuid>

#include <cmath>
#include <limits>

using namespace orvo;
using namespace orvo::db;
using orvo::test::TableCaseFixture;

namespace {

using SalesTablesTest = TableCaseFixture;

// The 750 ms are there on purpose: a value that went through the database no longer equals kStamp,
// so a test can tell a stored time from the one it passed in.
const sql::DateTime kStamp = sql::DateTime::fromLocal(2024, 3, 5, 10, 15, 30, 750);
// Worked out from kStamp instead of written as a number, because 10:15:30 local time is a
// different epoch value in each time zone the test may run in.
const qint64 kStampMs = kStamp.toSecsSinceEpoch() * 1000;  // what is stored: the whole second

// One required-field case. The insert check sits in a function so that it runs inside the loop,
// and expected is compared as an ordered list, so the same names in another order fail.
struct MissingCase {
    const char* table;
    std::function<QStringList()> insert;
    QStringList expected;
};

// Asks each table's check about a companion with nothing set, then about a parked cart that has
// its key and data but no times. The table must still be empty after each check.
TEST_F(SalesTablesTest, InsertCheckNamesEveryMissingRequiredField)
{
    // Built field by field because DraftCartSessionsCompanion::insert takes both times as
    // arguments and so cannot produce a companion that lacks them.
    const auto draftWithoutTimes = [] {
        DraftCartSessionsCompanion c;
        c.id = QStringLiteral("tab-1");
        c.sessionData = QStringLiteral("{}");
        return c;
    };
    // An empty {} stands for a companion with no field set. Columns that have a default or may be
    // null are not listed as missing: delivery_orders, for instance, reports invoiceId alone.
    const std::vector<MissingCase> cases = {
        {"invoices", [&] { return missingOnInsert(db().invoices(), {}); },
         {"date", "customerId", "subtotal", "tax", "total"}},
        {"invoice_lines", [&] { return missingOnInsert(db().invoiceLines(), {}); },
         {"invoiceId", "quantity", "price", "taxes", "lineTotal"}},
        {"pos_sessions", [&] { return missingOnInsert(db().posSessions(), {}); }, {"id", "openedAt"}},
        {"pos_session_movements", [&] { return missingOnInsert(db().posSessionMovements(), {}); },
         {"id", "posSessionId", "type", "amount"}},
        {"delivery_orders", [&] { return missingOnInsert(db().deliveryOrders(), {}); }, {"invoiceId"}},
        {"order_events", [&] { return missingOnInsert(db().orderEvents(), {}); },
         {"title", "eventDateTime", "total", "items"}},
        {"draft_cart_sessions", [&] { return missingOnInsert(db().draftCartSessions(), {}); },
         {"id", "sessionData", "createdAt", "updatedAt"}},
        // The parked-cart table never fills in the time itself.
        {"draft_cart_sessions", [&] { return missingOnInsert(db().draftCartSessions(), draftWithoutTimes()); },
         {"createdAt", "updatedAt"}},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the table name in the message
    // tells which one failed.
    for (const auto& k : cases) {
        EXPECT_EQ(k.insert(), k.expected) << k.table;
        // A check that reported the right names but had still written a row would be caught here.
        // Joining the name into the SQL works because it comes from the literals above; a table
        // name cannot be bound as a parameter.
        EXPECT_EQ(c().queryValue(std::string("SELECT COUNT(*) FROM ") + k.table)->integer(), 0) << k.table;
    }
}

// One defaults case. insertAndRead is called when the loop reaches it, not when the list is built,
// which lets a case use rows that an earlier one has inserted.
struct SalesDefaultsCase {
    const char* table;
    std::function<QJsonObject()> insertAndRead;
    QJsonObject expected;  // "now" for the keys in nowFields
    QStringList nowFields;
};

// Gives each table the least it accepts and compares the whole row as JSON, so a changed default,
// a renamed key or an added column shows up here and its expected object must be changed with it.
TEST_F(SalesTablesTest, MinimalInsertsReadBackTheColumnDefaults)
{
    // The customer must exist before the first case, since an invoice naming an unknown contact is
    // refused.
    addContact(QStringLiteral("c1"));
    // Taken before any insert and in whole seconds, like the stored times. A start kept as 12.8 s
    // would seem later than a row written at 12.9 s, which reads back as 12.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // In order: later cases hang off the document 1 and the session "s1" of earlier ones.
    const std::vector<SalesDefaultsCase> cases = {
        {"invoices",
         [&] {
             // The first row in a new table gets key 1. The line, delivery and payment cases write
             // that 1 as a literal, so another invoice inserted ahead of this one would break
             // them.
             const qint64 id = db().invoices().insert(
                 InvoicesCompanion::insert(kStamp, QStringLiteral("c1"), 10.0, 1.0, 11.0));
             return db().invoices().findByKey(id)->toJson();
         },
         {{"id", 1}, {"remoteId", QJsonValue::Null}, {"date", kStampMs}, {"customerId", "c1"},
          {"subtotal", 10.0}, {"tax", 1.0}, {"total", 11.0}, {"orderType", "posOrder"},
          {"paymentStatus", "unpaid"}, {"paymentMethod", QJsonValue::Null}, {"amountPaid", 0.0},
          {"historicalTaxPercentage", 10.0}, {"historicalTaxIncluded", false},
          {"historicalMainCurrency", "USD"}, {"historicalExchangeRate", 1.0}, {"orderDiscountPercent", 0.0},
          {"subscriptionId", QJsonValue::Null}, {"confirmedSalesOrderId", QJsonValue::Null},
          {"cancellationReason", QJsonValue::Null}, {"originalInvoiceId", QJsonValue::Null},
          {"warehouseId", QJsonValue::Null}, {"posSessionId", QJsonValue::Null}, {"updatedAt", "now"},
          {"deletedAt", QJsonValue::Null}, {"isPushed", false}, {"preparationStatus", QJsonValue::Null},
          {"notes", QJsonValue::Null}, {"scheduledDate", QJsonValue::Null}, {"orderNumber", QJsonValue::Null},
          {"renewalPeriod", QJsonValue::Null}},
         {"updatedAt"}},
        {"invoice_lines",
         [&] {
             // In argument order: document 1, quantity 3, price 2.5, taxes 0.75, line total 7.5.
             // The total agrees with 3 × 2.5 = 7.5 but is passed in by the caller; the insert
             // takes it as a required value.
             const qint64 id = db().invoiceLines().insert(InvoiceLinesCompanion::insert(1, 3, 2.5, 0.75, 7.5));
             return db().invoiceLines().findByKey(id)->toJson();
         },
         {{"id", 1}, {"remoteId", QJsonValue::Null}, {"invoiceId", 1}, {"productId", QJsonValue::Null},
          {"productBarcode", QJsonValue::Null}, {"productName", QJsonValue::Null}, {"quantity", 3},
          {"receivedQuantity", 0}, {"price", 2.5}, {"taxes", 0.75}, {"discountPercent", 0.0},
          {"lineTotal", 7.5}, {"cost", 0.0}, {"historicalTaxPercentage", 10.0},
          {"historicalTaxIncluded", false}, {"historicalMainCurrency", "USD"}, {"historicalExchangeRate", 1.0},
          {"updatedAt", "now"}, {"deletedAt", QJsonValue::Null}, {"isPushed", false},
          {"warehouseId", QJsonValue::Null}, {"notes", QJsonValue::Null}, {"attributeOptions", QJsonValue::Null}},
         {"updatedAt"}},
        {"pos_sessions",
         [&] {
             // The key is a text chosen by the caller, so the row is read back by "s1" and the
             // result of insert is not needed. The movement case that follows names this session.
             db().posSessions().insert(PosSessionsCompanion::insert(QStringLiteral("s1"), kStamp));
             return db().posSessions().findByKey(QStringLiteral("s1"))->toJson();
         },
         {{"id", "s1"}, {"userId", QJsonValue::Null}, {"openedAt", kStampMs}, {"closedAt", QJsonValue::Null},
          {"openingBalance", 0.0}, {"expectedClosingBalance", QJsonValue::Null},
          {"actualClosingBalance", QJsonValue::Null}, {"notes", QJsonValue::Null}},
         {}},
        {"pos_session_movements",
         [&] {
             // A type outside cash_in / cash_out is stored as given.
             db().posSessionMovements().insert(PosSessionMovementsCompanion::insert(
                 QStringLiteral("m1"), QStringLiteral("s1"), QStringLiteral("float"), 20.0));
             // The movement's createdAt was not passed in, so it is checked as a "now" field,
             // while the session's openedAt above is a given value and must match exactly.
             return db().posSessionMovements().findByKey(QStringLiteral("m1"))->toJson();
         },
         {{"id", "m1"}, {"posSessionId", "s1"}, {"type", "float"}, {"amount", 20.0}, {"reason", QJsonValue::Null},
          {"createdAt", "now"}},
         {"createdAt"}},
        {"delivery_orders",
         [&] {
             // The document is the one thing a delivery order has to name. Its status then starts
             // as "new" and the other details stay null.
             const qint64 id = db().deliveryOrders().insert(DeliveryOrdersCompanion::insert(1));
             return db().deliveryOrders().findByKey(id)->toJson();
         },
         {{"id", 1}, {"remoteId", QJsonValue::Null}, {"invoiceId", 1}, {"orderBarcode", QJsonValue::Null},
          {"address2", QJsonValue::Null}, {"customRequest", QJsonValue::Null}, {"deliveryType", QJsonValue::Null},
          {"deliveryDateTimeWindow", QJsonValue::Null}, {"attentions", QJsonValue::Null},
          {"numberOfBags", QJsonValue::Null}, {"deliveryStatus", "new"}, {"phoneNumber2", QJsonValue::Null},
          {"timeToReceive", QJsonValue::Null}, {"notes", QJsonValue::Null}, {"updatedAt", "now"},
          {"deletedAt", QJsonValue::Null}, {"isPushed", false}},
         {"updatedAt"}},
        {"order_events",
         [&] {
             // The items are plain text to this table: "[]" comes back as the two-character
             // string, not as a JSON array.
             const qint64 id = db().orderEvents().insert(
                 OrderEventsCompanion::insert(QStringLiteral("Cake"), kStamp, 30.0, QStringLiteral("[]")));
             return db().orderEvents().findByKey(id)->toJson();
         },
         {{"id", 1}, {"remoteId", QJsonValue::Null}, {"title", "Cake"}, {"eventDateTime", kStampMs},
          {"total", 30.0}, {"customerName", QJsonValue::Null}, {"customerId", QJsonValue::Null}, {"items", "[]"},
          {"details", QJsonValue::Null}, {"isCompleted", false}, {"isCancelled", false},
          {"paymentStatus", "unpaid"}, {"isPostponed", false}, {"originalOrderId", QJsonValue::Null},
          {"postponedFromOrderId", QJsonValue::Null}, {"notes", QJsonValue::Null},
          {"orderDiscountPercent", 0.0}, {"orderNumber", QJsonValue::Null}, {"createdAt", "now"},
          {"updatedAt", "now"}, {"deletedAt", QJsonValue::Null}, {"isPushed", false}},
         {"createdAt", "updatedAt"}},
        {"payments",
         [&] {
             // Nothing writes payments through the generated classes: plain SQL, read back as a row.
             c().execute("INSERT INTO payments (invoice_id, amount, date, payment_method) VALUES (1, 4.0, ?, 'cash')",
                         {kStamp});
             // Key 1 again, because this is the first payment put into the file. The date was
             // bound as kStamp and reads back as kStampMs, so plain SQL binding drops the fraction
             // as the companions do.
             return db().payments().findByKey(1)->toJson();
         },
         {{"id", 1}, {"invoiceId", 1}, {"amount", 4.0}, {"date", kStampMs}, {"paymentMethod", "cash"},
          {"notes", QJsonValue::Null}},
         {}},
        {"draft_cart_sessions",
         [&] {
             // Stored exactly as given, an empty text included.
             db().draftCartSessions().insert(
                 DraftCartSessionsCompanion::insert(QStringLiteral("tab-1"), QString(""), kStamp, kStamp));
             // Both times are required here, so neither is a "now" field; each must equal the
             // whole second of kStamp.
             return db().draftCartSessions().findByKey(QStringLiteral("tab-1"))->toJson();
         },
         {{"id", "tab-1"}, {"sessionData", ""}, {"createdAt", kStampMs}, {"updatedAt", kStampMs}},
         {}},
    };
    // The row read back is turned into lines together with its "now" keys and the start time,
    // while the expected object already holds the word "now" and needs neither.
    for (const auto& k : cases) {
        EXPECT_EQ(jsonLines(k.insertAndRead(), k.nowFields, before), jsonLines(k.expected)) << k.table;
    }
}

// Separates three inputs for a column that is nullable and has a default: a companion field set to
// null stores NULL, an untouched field takes 0.0, and a null in a row object also ends as 0.0.
// Code that copies rows must expect that last change.
TEST_F(SalesTablesTest, OrderDiscountIsNullOnlyWhenGivenAsNull)
{
    addContact(QStringLiteral("c1"));
    auto withNull = InvoicesCompanion::insert(kStamp, QStringLiteral("c1"), 1.0, 0.0, 1.0);
    // Assigning std::nullopt makes the field present with a null value. Without this line the
    // field would be absent and the column default would fill it in.
    withNull.orderDiscountPercent = std::nullopt;
    const Invoice stored = *db().invoices().findByKey(db().invoices().insert(withNull));
    EXPECT_EQ(stored.orderDiscountPercent, std::nullopt);

    // A row object whose nullable field is null leaves the column out, so the default applies.
    Invoice copy = stored;
    // The first row still holds stored.id, so the copy cannot be inserted under that key. The row
    // is then found by the key that insert returns.
    copy.id = 0;
    const qint64 second = db().invoices().insert(copy);
    const Invoice fromRow = *db().invoices().findByKey(second);
    EXPECT_EQ(fromRow.orderDiscountPercent, 0.0);

    // Null and 0.0 are different values to row equality even though both mean no discount in a
    // sum, so a row written back through a row object may compare unequal to its source.
    Invoice sameButZero = stored;
    sameButZero.orderDiscountPercent = 0.0;
    EXPECT_NE(stored, sameButZero);

    // Document lines follow the same rule: their discount defaults to 0.0, yet an explicit null in
    // the companion is kept.
    auto line = InvoiceLinesCompanion::insert(stored.id, 1, 1.0, 0.0, 1.0);
    line.discountPercent = std::nullopt;
    EXPECT_EQ(db().invoiceLines().findByKey(db().invoiceLines().insert(line))->discountPercent, std::nullopt);
}

// Covers both ways a delivery order can be refused, a document that already has one and a document
// that does not exist, and checks that neither attempt changes the table.
TEST_F(SalesTablesTest, OneDeliveryOrderPerDocument)
{
    const qint64 invoice = addInvoice();
    const qint64 other = addInvoice();
    auto first = DeliveryOrdersCompanion::insert(invoice);
    // The two barcodes tell the rows apart. A count of one would look the same if the second
    // insert had replaced the first; reading "B-1" back proves that the earlier row stayed.
    first.orderBarcode = QStringLiteral("B-1");
    db().deliveryOrders().insert(first);

    auto second = DeliveryOrdersCompanion::insert(invoice);
    second.orderBarcode = QStringLiteral("B-2");
    // The clash is on invoice_id, not on the delivery's own key, which was left for the database
    // to assign.
    EXPECT_TRUE(refusedByConstraint([&] { db().deliveryOrders().insert(second); }));
    const auto rows = db().deliveryOrders().select("WHERE invoice_id = ?", {invoice});
    // ASSERT, because the next line reads rows[0] and must not run on an empty result.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].orderBarcode, QStringLiteral("B-1"));

    // A second document may have its own delivery, so the limit applies per document and not to
    // the table as a whole.
    db().deliveryOrders().insert(DeliveryOrdersCompanion::insert(other));
    // Just two documents were added, so 999 names none of them and the reference is refused.
    EXPECT_TRUE(refusedByConstraint([&] { db().deliveryOrders().insert(DeliveryOrdersCompanion::insert(999)); }));
    // Two rows: "B-1" for the first document and one for the other. The two refused inserts left
    // nothing behind.
    EXPECT_EQ(db().deliveryOrders().count(), 2);
}

// One delete case. attach receives the key of a new document and hangs rows on it; refused says
// whether deleting that document must then fail.
struct SalesDeleteCase {
    const char* what;
    std::function<void(qint64 invoice)> attach;
    bool refused;
};

// Delivery and table orders go with their document; lines and payments keep it.
TEST_F(SalesTablesTest, DeletingADocumentCascadesOrIsRefused)
{
    addDiningTable(QStringLiteral("1"));
    // Each case attaches its own mix of rows. The last two combine rows that would go with the
    // document and one row that holds it back.
    const std::vector<SalesDeleteCase> cases = {
        {"nothing attached", [](qint64) {}, false},
        {"delivery and two table orders",
         [&](qint64 invoice) {
             // One delivery but two table orders, since a document may have several table orders.
             // Their text keys come from the caller, so fresh UUIDs keep the rows of different
             // cases from colliding.
             db().deliveryOrders().insert(DeliveryOrdersCompanion::insert(invoice));
             db().tableOrders().insert(TableOrdersCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                                    QStringLiteral("t1"), invoice));
             db().tableOrders().insert(TableOrdersCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                                    QStringLiteral("t1"), invoice));
         },
         false},
        {"a line besides its delivery and table order",
         [&](qint64 invoice) {
             // The delivery and the table order could go with the document, but the line blocks
             // the delete. Both must still be there afterwards, which shows that a refused delete
             // is undone as a whole and not half carried out.
             db().deliveryOrders().insert(DeliveryOrdersCompanion::insert(invoice));
             db().tableOrders().insert(TableOrdersCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                                    QStringLiteral("t1"), invoice));
             db().invoiceLines().insert(InvoiceLinesCompanion::insert(invoice, 1, 1.0, 0.0, 1.0));
         },
         true},
        {"a payment besides its delivery order",
         [&](qint64 invoice) {
             db().deliveryOrders().insert(DeliveryOrdersCompanion::insert(invoice));
             // The date is 0 because just the payment's link to the document matters here.
             c().execute("INSERT INTO payments (invoice_id, amount, date, payment_method) VALUES (?, 1.0, 0, 'cash')",
                         {invoice});
         },
         true},
    };
    // A neighbour whose rows must survive every delete.
    const qint64 neighbour = addInvoice();
    // The neighbour has the same kinds of rows as the cases, and its table order "keep" uses the
    // same dining table "t1". A delete that matched by table instead of by document would take it
    // too.
    db().deliveryOrders().insert(DeliveryOrdersCompanion::insert(neighbour));
    db().tableOrders().insert(TableOrdersCompanion::insert(QStringLiteral("keep"), QStringLiteral("t1"), neighbour));

    // Each round works on a new document, so those that stay behind after a refused delete do not
    // disturb the next case.
    for (const auto& k : cases) {
        const qint64 invoice = addInvoice();
        k.attach(invoice);
        // Counted before the delete, because afterwards there is nothing left to compare with. For
        // the case with two table orders this gives 1 and 2, and both must drop to 0.
        const qint64 deliveries = db().deliveryOrders().count("invoice_id = ?", {invoice});
        const qint64 tableOrders = db().tableOrders().count("invoice_id = ?", {invoice});
        const bool refused = refusedByConstraint([&] { db().invoices().deleteByKey(invoice); });
        EXPECT_EQ(refused, k.refused) << k.what;
        // The row checks follow what really happened, not k.refused. If the outcome was
        // unexpected, they still tell whether it was consistent: document and attached rows all
        // kept, or all gone.
        EXPECT_EQ(db().invoices().count("id = ?", {invoice}), refused ? 1 : 0) << k.what;
        EXPECT_EQ(db().deliveryOrders().count("invoice_id = ?", {invoice}), refused ? deliveries : 0) << k.what;
        EXPECT_EQ(db().tableOrders().count("invoice_id = ?", {invoice}), refused ? tableOrders : 0) << k.what;
    }
    EXPECT_EQ(db().deliveryOrders().count("invoice_id = ?", {neighbour}), 1);
    EXPECT_TRUE(db().tableOrders().findByKey(QStringLiteral("keep")).has_value());
}

// One reference case: write makes a single change, and refused says whether a constraint must stop
// it.
struct ReferenceCase {
    const char* what;
    std::function<void()> write;
    bool refused;
};

// Walks through the foreign keys of the sales tables with unknown and known parents, including the
// columns that look like references but accept any number. Accepted writes stay in the file, and
// the checks after the loop build on them.
TEST_F(SalesTablesTest, ReferencesOfDocumentsSessionsAndScheduledOrders)
{
    // These parents exist for the whole test. Each refused insert below names one key that is not
    // among them, so the refusal can be traced to that key.
    addContact(QStringLiteral("c1"));
    addProduct(QStringLiteral("p1"));
    addWarehouse(QStringLiteral("w1"));
    db().posSessions().insert(PosSessionsCompanion::insert(QStringLiteral("s1"), kStamp));
    const qint64 invoice = addInvoice();
    // Starts from a document that is valid as it stands and lets the caller change the fields
    // under test. The parameter is generic so that each case can pass its own lambda.
    const auto document = [](auto&& change) {
        auto companion = InvoicesCompanion::insert(kStamp, QStringLiteral("c1"), 1.0, 0.0, 1.0);
        change(companion);
        return companion;
    };
    const std::vector<ReferenceCase> cases = {
        {"document of an unknown customer",
         [&] { db().invoices().insert(document([](auto& d) { d.customerId = QStringLiteral("nobody"); })); }, true},
        {"document in an unknown warehouse",
         [&] { db().invoices().insert(document([](auto& d) { d.warehouseId = QStringLiteral("w9"); })); }, true},
        {"document of an unknown session",
         [&] { db().invoices().insert(document([](auto& d) { d.posSessionId = QStringLiteral("s9"); })); }, true},
        {"document of an unknown subscription",
         [&] { db().invoices().insert(document([](auto& d) { d.subscriptionId = qint64(77); })); }, true},
        {"document with known warehouse and session",
         [&] {
             // The accepted counterpart of the cases above: the same two fields with existing keys
             // go in, so it was the unknown key that got the others refused.
             db().invoices().insert(document([](auto& d) {
                 d.warehouseId = QStringLiteral("w1");
                 d.posSessionId = QStringLiteral("s1");
             }));
         },
         false},
        {"return naming any number as its original",
         [&] {
             // Neither number belongs to a document in this file, yet the insert succeeds. Code
             // that follows these two columns must therefore be ready to find no row.
             db().invoices().insert(document([](auto& d) {
                 d.originalInvoiceId = qint64(999);
                 d.confirmedSalesOrderId = qint64(998);
             }));
         },
         false},
        {"line of an unknown document",
         [&] { db().invoiceLines().insert(InvoiceLinesCompanion::insert(999, 1, 1.0, 0.0, 1.0)); }, true},
        {"line of an unknown product",
         [&] {
             // The product is optional on a line, as the defaults test shows with null, but once
             // given it must exist. The document is a valid one, which leaves "p9" as the cause.
             auto line = InvoiceLinesCompanion::insert(invoice, 1, 1.0, 0.0, 1.0);
             line.productId = QStringLiteral("p9");
             db().invoiceLines().insert(line);
         },
         true},
        {"line in an unknown warehouse",
         [&] {
             // A line has a warehouse of its own, checked separately from the one on its document.
             auto line = InvoiceLinesCompanion::insert(invoice, 1, 1.0, 0.0, 1.0);
             line.warehouseId = QStringLiteral("w9");
             db().invoiceLines().insert(line);
         },
         true},
        {"line of a known product",
         [&] {
             // Same line with a known product, to show that the refusal above was not caused by
             // the other values.
             auto line = InvoiceLinesCompanion::insert(invoice, 1, 1.0, 0.0, 1.0);
             line.productId = QStringLiteral("p1");
             db().invoiceLines().insert(line);
         },
         false},
        {"cash movement of an unknown session",
         [&] {
             // Type and amount are ordinary values; the missing session "s9" is what gets this
             // refused.
             db().posSessionMovements().insert(PosSessionMovementsCompanion::insert(
                 QStringLiteral("m9"), QStringLiteral("s9"), QStringLiteral("cash_in"), 5.0));
         },
         true},
        {"scheduled order of an unknown customer",
         [&] {
             // A scheduled order may have no customer at all, but a customer that is named has to
             // exist.
             auto order = OrderEventsCompanion::insert(QStringLiteral("Cake"), kStamp, 1.0, QStringLiteral("[]"));
             order.customerId = QStringLiteral("nobody");
             db().orderEvents().insert(order);
         },
         true},
        {"scheduled order of a known customer",
         [&] {
             // The accepted form. It also leaves one more row that names "c1".
             auto order = OrderEventsCompanion::insert(QStringLiteral("Cake"), kStamp, 1.0, QStringLiteral("[]"));
             order.customerId = QStringLiteral("c1");
             db().orderEvents().insert(order);
         },
         false},
        {"a bool column holding 2", [&] { c().execute("UPDATE invoices SET is_pushed = 2"); }, true},
    };
    // The last case is an UPDATE without a WHERE, which can be refused only if the table has rows
    // for the constraint to look at. The documents added before it make sure of that.
    for (const auto& k : cases) EXPECT_EQ(refusedByConstraint(k.write), k.refused) << k.what;

    // Parents still named by rows cannot go.
    db().posSessionMovements().insert(PosSessionMovementsCompanion::insert(
        QStringLiteral("m1"), QStringLiteral("s1"), QStringLiteral("cash_out"), 5.0));
    // "s1" is named by the movement just added and also by the document accepted in the loop, so
    // the session cannot be deleted while these rows stand.
    EXPECT_TRUE(refusedByConstraint([&] { db().posSessions().deleteByKey(QStringLiteral("s1")); }));
    // Documents and the accepted scheduled order still point at "c1", so the contact is held in
    // the same way.
    EXPECT_TRUE(refusedByConstraint([&] { c().execute("DELETE FROM contacts WHERE id = 'c1'"); }));
}

// The table sets no limit of one open session per user. Code that looks for a user's open session
// has to cope with finding more than one.
TEST_F(SalesTablesTest, TwoOpenSessionsOfOneUserAreBothKept)
{
    // The sessions differ in their key alone. closedAt is never set, so both count as open.
    for (const char* id : {"s1", "s2"}) {
        auto session = PosSessionsCompanion::insert(QString::fromLatin1(id), kStamp);
        session.userId = QStringLiteral("ana");
        db().posSessions().insert(session);
    }
    EXPECT_EQ(db().posSessions().count("user_id = 'ana' AND closed_at IS NULL"), 2);
}

// Times are kept as whole seconds without a zone mark, so what comes back is a local time that may
// differ from the one given in both fraction and form.
TEST_F(SalesTablesTest, DateTimesLoseTheirFractionAndReadBackLocal)
{
    addContact(QStringLiteral("c1"));
    // The same instant as kStamp, but marked as UTC, to show that the mark does not survive
    // storage.
    auto companion = InvoicesCompanion::insert(kStamp.toUtc(), QStringLiteral("c1"), 1.0, 0.0, 1.0);
    // A time before 1970 shows which way the fraction goes: -1500 ms is cut to -1000, where
    // rounding down would give -2000.
    companion.scheduledDate = sql::DateTime::fromMSecsSinceEpoch(-1500);
    const Invoice stored = *db().invoices().findByKey(db().invoices().insert(companion));

    // Compared as milliseconds because the DateTime comparison also looks at the UTC or local
    // form, as the checks below show.
    EXPECT_EQ(stored.date.toMSecsSinceEpoch(), kStampMs);
    EXPECT_FALSE(stored.date.isUtc());
    EXPECT_NE(stored.date, kStamp);            // the fraction is gone
    EXPECT_NE(stored.date, kStamp.toUtc());    // same second, but local now
    EXPECT_EQ(stored.scheduledDate->toMSecsSinceEpoch(), -1000);  // toward zero
    // The JSON form is in milliseconds but comes from the stored second, so its last three digits
    // are zero.
    EXPECT_EQ(stored.toJson().value(QStringLiteral("date")).toInteger() % 1000, 0);
}

// Row equality goes field by field, the key included, and equal rows must have equal hashes or
// they would be lost in hashed containers.
TEST_F(SalesTablesTest, RowEqualityAndHash)
{
    const qint64 invoice = addInvoice();
    auto line = InvoiceLinesCompanion::insert(invoice, 2, 1.5, 0.3, 3.0);
    // Extra options are held as JSON text, so the comparison sees them as a string.
    line.attributeOptions = QStringLiteral(R"([{"id":"o1","name":"Large","priceAdjustment":0.5}])");
    const qint64 a = db().invoiceLines().insert(line);
    // The same companion can be inserted twice, since its key is unset and each insert gets a new
    // one.
    const qint64 b = db().invoiceLines().insert(line);

    const InvoiceLine first = *db().invoiceLines().findByKey(a);
    const InvoiceLine again = *db().invoiceLines().findByKey(a);
    InvoiceLine other = *db().invoiceLines().findByKey(b);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first.hashCode(), again.hashCode());
    EXPECT_NE(first, other);  // only the id differs
    // With the key copied over, the two rows hold the same values and must become equal in both
    // comparison and hash.
    other.id = first.id;
    EXPECT_EQ(first, other);
    EXPECT_EQ(first.hashCode(), other.hashCode());

    // A NaN amount equals nothing, not even a copy of its own row.
    InvoiceLine withNan = first;
    // Floating-point rules make NaN unequal to itself, and row equality passes that on. Such a row
    // always looks changed when compared with its copy.
    withNan.price = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(withNan, InvoiceLine(withNan));

    // 0.0 and -0.0 are the same amount and hash alike.
    InvoiceLine negativeZero = first;
    InvoiceLine zero = first;
    // The two zeros compare equal but differ in their sign bit, so a hash taken over the raw bytes
    // would give equal rows different hashes.
    negativeZero.taxes = -0.0;
    zero.taxes = 0.0;
    EXPECT_EQ(negativeZero, zero);
    EXPECT_EQ(negativeZero.hashCode(), zero.hashCode());
}

// Fixes the text forms that rows and companions print, then checks that a row can be read out of a
// join by its table prefix.
TEST_F(SalesTablesTest, TextFormsAndJoinedReads)
{
    const qint64 invoice = addInvoice();
    const Invoice stored = *db().invoices().findByKey(invoice);
    // Only the beginning is compared, because later fields include the time of the insert, which
    // differs from run to run.
    EXPECT_TRUE(stored.toString().startsWith(QStringLiteral("Invoice(id: %1, remoteId: null, ").arg(invoice)))
        << stored.toString().toStdString();

    // In a companion's text, Value(...) is a field that was set and Value.absent() one that was
    // left alone. The rowid slot appears for this text-keyed table but not for invoices, whose
    // integer key the database assigns.
    const QString session = PosSessionsCompanion::insert(QStringLiteral("s1"), kStamp).toString();
    EXPECT_TRUE(session.startsWith(QStringLiteral("PosSessionsCompanion(id: Value(s1), userId: Value.absent(), ")));
    EXPECT_TRUE(session.endsWith(QStringLiteral(", rowid: Value.absent())"))) << session.toStdString();
    EXPECT_FALSE(InvoicesCompanion{}.toString().contains(QStringLiteral("rowid")));

    // Joined with contacts, the document's columns come back under "invoices.".
    const auto rows = c().query(("SELECT " + db().invoices().selectColumnsSql() +
                                 ", contacts.name AS \"contacts.name\" FROM invoices JOIN contacts ON "
                                 "contacts.id = invoices.customer_id")
                                    .toStdString());
    // One document joined to its one contact gives one row. ASSERT guards the rows[0] reads that
    // follow.
    ASSERT_EQ(rows.size(), 1u);
    // The prefix selects the "invoices." columns, so the contact's name in the same row does not
    // get in the way and the result equals a direct read.
    EXPECT_EQ(db().invoices().map(rows[0], QStringLiteral("invoices")), stored);
    EXPECT_THROW((void)db().invoices().map(rows[0]), sql::MappingError);  // no bare names in a join
}

}  // namespace
