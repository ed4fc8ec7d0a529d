// Documents: totals, the money snapshot, one transaction for a document with
// its lines and stock moves, reading back through the one converter, payments.
#include "tests/data/data_service/data_service_fixture.h"

#include "app/data/queries/invoice_queries.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "base/sqlite/sql_error.h"
#include "app/models/business_rule_error.h"
#include "app/models/document_figures.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/sales_tables.h"

#include <functional>

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

// Gives the tests two products with no stock, a customer and the default warehouse's id, so a
// product's stock reads directly as the sum of what the documents moved: a sale of 2 shows as -2.
// Tests write through ds().documents() and read back through ds().documentReader(), the table rows
// or scalar(). Prices, currency and tax come from the session's MoneySettings, which several tests
// change before they store a document.
class DocumentsTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        tea = addProductRow(QStringLiteral("Tea"), 2.0);
        milk = addProductRow(QStringLiteral("Milk"), 1.0);
        buyer = customer();
        warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
    }
    // Reads the default warehouse alone. The products have no warehouse row at the start, so the
    // figure then comes from the product itself, which is 0.
    qint64 stockOf(const QString& product) { return StockQueries(*db).getWarehouseStock(product, warehouse); }

    QString tea, milk, warehouse;
    Contact buyer;
};

}  // namespace

TEST_F(DocumentsTest, TotalsWithTaxExcludedAndIncluded)
{
    // 2 x 50 = 100, less the line's 10 % is 90, and less the order's 10 % is 81. The discounts
    // apply one after the other; added together they would give 80.
    const std::vector<InvoiceLine> lines{line(tea, 2, 50.0, 10)};
    // The last argument says whether prices include tax. When they do not, 10 % of 81 is 8.10 and
    // goes on top: 89.10.
    const auto excluded = DocumentDataService::computeTotals(lines, 10.0, 10, false);
    EXPECT_NEAR(excluded.subtotal, 81.00, 1e-9);
    EXPECT_NEAR(excluded.tax, 8.10, 1e-9);
    EXPECT_NEAR(excluded.total, 89.10, 1e-9);
    // With tax included the total stays at 81 and the tax is the part contained in it, so subtotal
    // and total are equal.
    const auto included = DocumentDataService::computeTotals(lines, 10.0, 10, true);
    EXPECT_NEAR(included.subtotal, 81.00, 1e-9);
    EXPECT_NEAR(included.tax, 7.36, 1e-9) << "81 - 81 / 1.1 = 7.3636..., rounded to the cent once";
    EXPECT_NEAR(included.total, 81.00, 1e-9);
    // Discounts of 0 or below change nothing; no lines give zeros.
    const auto plain = DocumentDataService::computeTotals({line(tea, 2, 50.0, -5)}, -10.0, 10, false);
    // Neither the line's -5 % nor the order's -10 % raises the price: 2 x 50 stays 100.
    EXPECT_NEAR(plain.subtotal, 100.0, 1e-9);
    const auto empty = DocumentDataService::computeTotals({}, std::nullopt, 10, false);
    EXPECT_EQ(empty.total, 0.0);
}

TEST_F(DocumentsTest, ASaleStoresLinesAndMovesStockInOneGo)
{
    InvoiceLine taxed = line(milk, 3, 10.0);
    // The taxes of a line are an amount for the whole line, not a percentage and not per piece: 3
    // x 10 + 2 = 32 is stored as its line_total.
    taxed.taxes = 2;
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(tea, 2, 5.0), taxed},
                                                  OrderType::posOrder, PaymentStatus::paid);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = ?", {id}), 2);
    // The amount is cast because scalar() reads its result as an integer.
    EXPECT_EQ(scalar("SELECT CAST(line_total AS INTEGER) FROM invoice_lines WHERE product_id = ?", {milk}), 32);
    // Both products start at 0, so a sale may take the stock below zero; it is not refused for
    // lack of stock.
    EXPECT_EQ(stockOf(tea), -2);
    EXPECT_EQ(stockOf(milk), -3);
    // No warehouse was named, so the default one is written on both lines, the same one whose
    // stock was lowered.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines WHERE warehouse_id = ?", {warehouse}), 2);
    // A new document is marked as not yet pushed.
    EXPECT_EQ(scalar("SELECT is_pushed FROM invoices"), 0);
}

TEST_F(DocumentsTest, AFailureOnTheThirdLineLeavesNothing)
{
    // Counted beforehand, so the check does not depend on how many rows a new database holds.
    const auto before = scalar("SELECT COUNT(*) FROM warehouse_stock");
    // The third line names a product that does not exist: its insert fails.
    const std::vector<InvoiceLine> lines{line(tea, 1, 2.0), line(milk, 1, 1.0), line(QStringLiteral("ghost"), 1, 1.0)};
    // The first two lines are valid, so this shows that the document is undone as a whole. The
    // error comes from the database and not from the checks on a document's content, hence
    // SqlError and not BusinessRuleError.
    EXPECT_THROW(ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, lines, OrderType::posOrder,
                                             PaymentStatus::unpaid),
                 sql::SqlError);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines"), 0);
    // The invoice, its lines and the stock rows go back together; a stock row left behind would
    // have no document to explain it.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouse_stock"), before);
    EXPECT_EQ(stockOf(tea), 0);
}

TEST_F(DocumentsTest, KindsThatDoNotMoveStockOnCreation)
{
    InvoiceLine received = line(tea, 10, 1.0);
    // 4 of the 10 ordered are already received, which tells apart stocking the ordered quantity
    // from stocking the received one.
    received.receivedQuantity = 4;
    InvoiceOptions later;
    later.requireReceivingBeforeStocking = true;
    auto docs = ds().documents();
    const auto now = QDateTime::currentDateTime();
    (void)docs.addInvoice(now, buyer, {line(tea, 1, 1.0)}, OrderType::quotation, PaymentStatus::unpaid);
    (void)docs.addInvoice(now, buyer, {line(tea, 1, 1.0)}, OrderType::creditNote, PaymentStatus::unpaid);
    (void)docs.addInvoice(now, buyer, {received}, OrderType::purchaseOrder, PaymentStatus::unpaid, later);
    (void)docs.addInvoice(now, buyer, {line(tea, 1, 1.0)}, OrderType::deliveryOrder, PaymentStatus::unpaid);
    // Four documents so far and no move: a quotation, a credit note, a purchase that waits for
    // receiving although 4 are marked received, and a delivery order, which takes stock when it is
    // packed.
    EXPECT_EQ(stockOf(tea), 0);
    (void)docs.addInvoice(now, buyer, {received}, OrderType::purchaseOrder, PaymentStatus::unpaid);
    (void)docs.addInvoice(now, buyer, {line(tea, 2, 1.0)}, OrderType::salesReturn, PaymentStatus::unpaid);
    (void)docs.addInvoice(now, buyer, {line(tea, -3, 0.0)}, OrderType::stockAdjustment, PaymentStatus::unpaid);
    // The purchase without the option adds the 4 received and not the 10 ordered, the return adds
    // 2, and the adjustment applies its quantity with its own sign, -3. Together that is 3.
    EXPECT_EQ(stockOf(tea), 4 + 2 - 3);
}

// What a document moved waits under its name until the server books it, so a
// pull before its push does not take the sale back off the shelf.
TEST_F(DocumentsTest, ADocumentsStockMovesWaitUnderItsNameForTheServer)
{
    auto docs = ds().documents();
    const qint64 sale = docs.addInvoice(QDateTime::currentDateTime(), buyer, {line(tea, 2, 5.0), line(milk, 3, 1.0)},
                                        OrderType::posOrder, PaymentStatus::paid);
    // The edit replaces the lines: the tea goes from 2 to 5 and the milk is dropped, so its 3
    // return to the shelf.
    docs.updateInvoice(sale, buyer, {line(tea, 5, 5.0)}, std::nullopt);
    const qint64 refund = docs.addInvoice(QDateTime::currentDateTime(), buyer, {line(tea, 1, 5.0)},
                                          OrderType::salesReturn, PaymentStatus::paid);
    // Sums what waits for one document, product and warehouse. The document is named by table and
    // id, such as "invoices:1". COALESCE makes 0 of a sum over no rows.
    const auto waiting = [&](qint64 document, const QString& product) {
        return scalar("SELECT COALESCE(SUM(quantity), 0) FROM sync_unbooked_stock WHERE document = ? AND product_id = ? "
                      "AND warehouse_id = ?",
                      {QStringLiteral("invoices:%1").arg(document), product, warehouse});
    };
    // The net of the sale and its edit: the tea ends at -5, and the milk at 0, since its -3 and
    // the 3 given back cancel out.
    EXPECT_EQ(waiting(sale, tea), -5);
    EXPECT_EQ(waiting(sale, milk), 0);
    // The return is a document of its own, so its 1 waits under its own name and does not reduce
    // the sale's -5. The shelf shows both: -5 + 1 = -4.
    EXPECT_EQ(waiting(refund, tea), 1);
    EXPECT_EQ(stockOf(tea), -4);
}

TEST_F(DocumentsTest, AnLbpSaleKeepsLbpAmountsWithItsCodeAndRate)
{
    // The file's own settings, read the way a sign-in reads them.
    db->connection().exec("INSERT INTO settings (id, main_currency, exchange_rate, tax_percentage, tax_included) "
                          "VALUES (1, 'LBP', 89500, 0, 0) ON CONFLICT (id) DO UPDATE SET main_currency = 'LBP', "
                          "exchange_rate = 89500, tax_percentage = 0, tax_included = 0");
    // SetUp had already loaded the start values, so the session has to read the changed row again
    // before the sale.
    MoneySettingsLoader::load(*db);
    // The till priced $10 of tea at 895,000 LBP.
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(tea, 1, 895000.0)},
                                                  OrderType::posOrder, PaymentStatus::unpaid);
    // Changed after the sale is stored: a reader that took the session's rate would now value the
    // 895,000 at 8.95 dollars.
    MoneySettings::update([](MoneySettings& m) { m.exchangeRate = 100000; });  // the rate moves on

    const auto invoice = ds().documentReader().loadInvoiceWithPayments(id);
    ASSERT_TRUE(invoice);
    EXPECT_EQ(invoice->historicalMainCurrency, QStringLiteral("LBP"));
    EXPECT_DOUBLE_EQ(invoice->historicalExchangeRate, 89500);
    EXPECT_DOUBLE_EQ(invoice->total, 895000);
    // Converted with the code and rate kept on the document: 895,000 / 89,500 = 10.
    EXPECT_DOUBLE_EQ(MoneySettings::storedAmountToUsd(invoice->historicalMainCurrency, invoice->total,
                                                      invoice->historicalExchangeRate),
                     10.0);
    // The lines keep their own currency and rate beside those of the document.
    ASSERT_EQ(invoice->lines.size(), 1u);
    EXPECT_EQ(invoice->lines[0].historicalMainCurrency, QStringLiteral("LBP"));
    EXPECT_DOUBLE_EQ(invoice->lines[0].historicalExchangeRate, 89500);
}

TEST_F(DocumentsTest, CancelledDocumentsSnapshotCurrencyLikeTheirLines)
{
    // The snapshot is taken from the session's settings at the moment of storing, so they are
    // changed before the document is added.
    MoneySettings::update([](MoneySettings& m) {
        m.mainCurrency = QStringLiteral("LBP");
        m.exchangeRate = 89500;
    });
    const qint64 id = ds().documents().addCancelledInvoice(QDateTime::currentDateTime(), buyer,
                                                           {line(tea, 1, 1000.0)}, OrderType::salesOrder);
    const auto row = *db->invoices().findByKey(id);
    // The type keeps its name and gets the suffix _CANCELLED; there is no separate type for a
    // cancelled order.
    EXPECT_EQ(row.orderType, QStringLiteral("salesOrder_CANCELLED"));
    EXPECT_EQ(row.paymentStatus, QStringLiteral("unpaid"));
    EXPECT_EQ(row.amountPaid, 0.0);
    EXPECT_EQ(row.historicalMainCurrency, QStringLiteral("LBP"));
    EXPECT_EQ(row.historicalExchangeRate, 89500);
    // A cancelled document moves no stock, so neither it nor its line names a warehouse.
    EXPECT_FALSE(row.warehouseId);
    // The conditions are joined in one statement, so the count is 1 when the one stored line meets
    // them all at once.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines WHERE historical_main_currency = 'LBP' AND "
                     "received_quantity = 0 AND warehouse_id IS NULL"),
              1);
    EXPECT_EQ(stockOf(tea), 0);
}

TEST_F(DocumentsTest, EveryReaderReadsTypesAndReceivedQuantitiesAlike)
{
    InvoiceLine po = line(tea, 10, 1.0);
    // 7 of 10 received, a figure that differs from the quantity, so a reader that mixed up the two
    // would be seen.
    po.receivedQuantity = 7;
    const qint64 poId = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {po},
                                                    OrderType::purchaseOrder, PaymentStatus::unpaid);
    const qint64 quoteId = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(milk, 1, 1.0)},
                                                       OrderType::quotation, PaymentStatus::unpaid);
    // Written straight into the row to get two values addInvoice is not asked for here: a type
    // with a suffix and a payment status the program does not know.
    db->connection().execute("UPDATE invoices SET order_type = 'quotation_CONFIRMED', payment_status = 'odd' "
                             "WHERE id = ?",
                             {quoteId});
    // A line whose product has left the catalogue keeps its id, name, price and cost.
    db->connection().execute("UPDATE invoice_lines SET product_id = NULL, product_name = NULL, cost = 3 "
                             "WHERE invoice_id = ?",
                             {quoteId});

    const auto single = *ds().documentReader().loadInvoiceWithPayments(quoteId);
    // The suffix is dropped for orderType and kept in rawOrderType, so code that needs the state
    // reads the raw text. The unknown payment status is read as unpaid.
    EXPECT_EQ(single.orderType, OrderType::quotation);
    EXPECT_EQ(single.rawOrderType, QStringLiteral("quotation_CONFIRMED"));
    EXPECT_EQ(single.paymentStatus, PaymentStatus::unpaid);
    // With neither a product nor a stored name the line still loads, under a placeholder name, and
    // its cost comes from the line itself.
    EXPECT_EQ(single.lines[0].product.name, QStringLiteral("Unknown Product"));
    EXPECT_EQ(single.lines[0].product.cost, 3);
    EXPECT_EQ(ds().documentReader().loadInvoiceWithPayments(poId)->lines[0].receivedQuantity, 7);

    // The list reader is handed the products, while the single reader above takes just an id; both
    // must give the same type and received quantity.
    const auto all = ds().documentReader().loadInvoices(ds().products().loadProducts());
    ASSERT_EQ(all.size(), 2u);
    // The documents are found by id, so the test does not depend on the order of the list.
    for (const auto& inv : all) {
        if (inv.id == quoteId) {
            EXPECT_EQ(inv.orderType, OrderType::quotation);
        }
        if (inv.id == poId) {
            EXPECT_EQ(inv.lines[0].receivedQuantity, 7);
        }
    }
    // A third way to read: the documents of one contact. Both were made for this buyer.
    EXPECT_EQ(ds().contacts().getContactOrders(*buyer.id).size(), 2u);
    // An unknown id is answered in two ways: loading the document gives an empty result, loading
    // its payments throws.
    EXPECT_FALSE(ds().documentReader().loadInvoiceWithPayments(999));
    EXPECT_ANY_THROW((void)ds().documentReader().loadInvoicePayments(999));
}

TEST_F(DocumentsTest, PaymentsAccumulateOnTheDocument)
{
    const std::vector<InvoiceLine> lines{line(tea, 1, 100.0)};
    // Without tax the total is exactly the price of 100, so the payments can be compared with it
    // directly.
    MoneySettings::update([](MoneySettings& m) { m.taxPercentage = 0; });
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, lines, OrderType::salesOrder,
                                                  PaymentStatus::unpaid);
    EXPECT_TRUE(ds().documentReader().loadInvoicePayments(id).empty());
    // Creating the document reported its tables too; clearing them makes the check further down
    // speak for the payments.
    triggers.tables.clear();
    ds().documents().addPaymentToInvoice(id, QStringLiteral("Card"), 50);
    EXPECT_EQ(db->invoices().findByKey(id)->paymentStatus, QStringLiteral("partiallyPaid"));
    // 50 + 49.99 = 99.99, and the document counts as paid although a cent of the 100 is open. The
    // method of the last payment replaces the earlier one.
    ds().documents().addPaymentToInvoice(id, QStringLiteral("Cash"), 49.99);
    const auto row = *db->invoices().findByKey(id);
    EXPECT_EQ(row.paymentStatus, QStringLiteral("paid"));
    EXPECT_EQ(row.paymentMethod, QStringLiteral("Cash"));
    EXPECT_FALSE(row.isPushed);
    const auto payments = ds().documentReader().loadInvoicePayments(id);
    // The document keeps one running amount, so two payments are read back as a single entry with
    // their sum.
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_DOUBLE_EQ(payments[0].amount, 99.99);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("invoices")));
    EXPECT_ANY_THROW(ds().documents().addPaymentToInvoice(999, std::nullopt, 1));
}

// Money taken is not handed back by an edit: a document cut below what was
// paid on it is refused, as nothing would then show the rest as owed to the
// customer; down to what was paid, or a till's paid sale, it is taken.
TEST_F(DocumentsTest, AnEditBelowWhatWasPaidIsRefusedAndLeavesTheDocument)
{
    // Without tax the new total equals the new price, so the table's prices can be compared with
    // the paid amount as they stand.
    MoneySettings::update([](MoneySettings& m) { m.taxPercentage = 0; });
    auto docs = ds().documents();
    // The limit is the amount paid: from a total of 100 with 50 paid, 30 is refused, 50 is just
    // allowed and 80 is allowed. With nothing paid there is no lower limit from this rule.
    const struct {
        OrderType type;
        double paid;
        double newPrice;
        bool refused;
    } cases[] = {
        {OrderType::salesOrder, 50, 30, true},   // part paid, cut below the payment
        {OrderType::salesOrder, 50, 50, false},  // cut to exactly what was paid
        {OrderType::salesOrder, 50, 80, false},
        {OrderType::salesOrder, 0, 10, false},   // nothing paid
        {OrderType::posOrder, 100, 30, false},   // a paid till sale: paid follows the total
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        SCOPED_TRACE(c.newPrice);
        // The till sale is stored as paid from the start, without a payment call, so its 100 in
        // the table describes that state and is not booked again.
        const bool paidInFull = c.type == OrderType::posOrder;
        const qint64 id = docs.addInvoice(QDateTime::currentDateTime(), buyer, {line(tea, 1, 100.0)}, c.type,
                                          paidInFull ? PaymentStatus::paid : PaymentStatus::unpaid);
        if (!paidInFull && c.paid > 0) docs.addPaymentToInvoice(id, QStringLiteral("Cash"), c.paid);
        const auto before = *db->invoices().findByKey(id);
        if (c.refused) {
            // 30 is below the 50 paid, so the edit throws, and the checks that follow compare the
            // row with the one read before.
            EXPECT_THROW(docs.updateInvoice(id, buyer, {line(tea, 1, c.newPrice)}, std::nullopt), BusinessRuleError);
            const auto after = *db->invoices().findByKey(id);
            EXPECT_DOUBLE_EQ(after.total, before.total);
            EXPECT_DOUBLE_EQ(after.amountPaid, before.amountPaid);
            // One live line at 100 means that the old line was not marked deleted and that no new
            // line at 30 was left behind.
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = ? AND deleted_at IS NULL AND "
                             "line_total = 100",
                             {id}),
                      1);
        } else {
            docs.updateInvoice(id, buyer, {line(tea, 1, c.newPrice)}, std::nullopt);
            EXPECT_DOUBLE_EQ(db->invoices().findByKey(id)->total, c.newPrice);
        }
    }
}

TEST_F(DocumentsTest, WarehouseOfANewDocument)
{
    // Written after SetUp, so the member warehouse still holds the id that was the default before.
    db->connection().exec("INSERT INTO warehouses (id, name, code) VALUES ('shop', 'Shop', 'SHOP')");
    db->connection().exec("UPDATE settings SET default_warehouse_id = 'shop'");
    // A sale follows the default set in the settings, while a purchase order still goes to the
    // warehouse found in SetUp.
    EXPECT_EQ(ds().documents().ensureWarehouseId(OrderType::posOrder), QStringLiteral("shop"));
    EXPECT_EQ(ds().documents().ensureWarehouseId(OrderType::purchaseOrder), warehouse);
}

TEST_F(DocumentsTest, InvoiceFeedLeavesOutDocumentsWithoutCustomerAndFollowsWrites)
{
    // Declared before the watch, so it is destroyed after it and the callback can still write to
    // it as long as the watch exists.
    std::vector<std::size_t> sizes;
    const auto watch = InvoiceQueries(*db).watchInvoicesWithCustomer(
        [&](const std::vector<InvoiceQueries::InvoiceWithCustomer>& list) { sizes.push_back(list.size()); });
    (void)ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {}, OrderType::posOrder,
                                      PaymentStatus::unpaid);
    // The customer "gone" does not exist, and with foreign keys on SQLite would refuse the row.
    // The setting has no effect inside a transaction, so it is switched outside one, and back on
    // right after.
    db->connection().exec("PRAGMA foreign_keys = OFF");
    db->connection().exec("INSERT INTO invoices (date, customer_id, subtotal, tax, total) VALUES (0, 'gone', 0, 0, 0)");
    db->connection().exec("PRAGMA foreign_keys = ON");
    // 0 on subscribing, 1 after the sale, which counts although it has no lines, and again 1 after
    // the second insert: that write did call the watcher, but its document has no customer to
    // show.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 1, 1}));
}

TEST_F(DocumentsTest, RowsTheServerWouldRefuseAreRefusedBeforeAnythingIsWritten)
{
    // Puts a valid line of milk before the altered line of tea, so that storing line by line until
    // the first bad one would leave something behind for the counts at the end.
    const auto with = [&](const std::function<void(InvoiceLine&)>& change) {
        InvoiceLine l = line(tea, 2, 5.0);
        change(l);
        return std::vector<InvoiceLine>{line(milk, 1, 1.0), l};
    };
    // A name without an id: what makes a customer is the id of a saved contact.
    Contact nobody;
    nobody.name = QStringLiteral("Typed but never saved");
    // The message is part of the check, so changing a text in the rules means changing it here. It
    // names the product by its name, which line() sets to the id, "p-Tea". The quantity and
    // discount cases share a message because both fail on the line total: -2 x 5 = -10, and 10
    // less 120 % is -2.
    const struct {
        const char* what;
        Contact customer;
        std::vector<InvoiceLine> lines;
        QString message;
    } cases[] = {
        {"no customer", nobody, with([](InvoiceLine&) {}),
         QStringLiteral("The document has no customer: choose one, or the walk-in customer for a walk-in sale")},
        {"a line without product name", buyer, with([](InvoiceLine& l) { l.product.name = QStringLiteral("  "); }),
         QStringLiteral("Every line of a document needs a product name")},
        {"a null product name", buyer, with([](InvoiceLine& l) { l.product.name = QString(); }),
         QStringLiteral("Every line of a document needs a product name")},
        {"a negative price", buyer, with([](InvoiceLine& l) { l.price = -1; }),
         QStringLiteral("The price of \"%1\" cannot be negative").arg(tea)},
        {"negative taxes", buyer, with([](InvoiceLine& l) { l.taxes = -0.5; }),
         QStringLiteral("The taxes of \"%1\" cannot be negative").arg(tea)},
        {"a negative quantity", buyer, with([](InvoiceLine& l) { l.quantity = -2; }),
         QStringLiteral("The total of the line \"%1\" cannot be negative: check its quantity and discount").arg(tea)},
        {"a discount above 100 %", buyer, with([](InvoiceLine& l) { l.discountPercent = 120; }),
         QStringLiteral("The total of the line \"%1\" cannot be negative: check its quantity and discount").arg(tea)},
    };
    // Three ways to store a document: the normal one, the cancelled one and the one whose figures
    // the caller has already worked out. They must refuse the same rows with the same words.
    enum class Path { plain, cancelled, pricedByTheCaller };
    for (const auto& c : cases) {
        for (const Path path : {Path::plain, Path::cancelled, Path::pricedByTheCaller}) {
            // Caught by hand because the text is compared as well. For the priced path the pricing
            // is inside the try too, so a refusal counts whichever of the two calls makes it.
            try {
                if (path == Path::cancelled)
                    ds().documents().addCancelledInvoice(QDateTime::currentDateTime(), c.customer, c.lines,
                                                         OrderType::salesOrder);
                else if (path == Path::plain)
                    ds().documents().addInvoice(QDateTime::currentDateTime(), c.customer, c.lines,
                                                OrderType::posOrder, PaymentStatus::paid);
                else
                    ds().documents().addInvoice(QDateTime::currentDateTime(), c.customer,
                                                PricedDocument::of(c.lines, std::nullopt, MoneySettings::current()),
                                                OrderType::posOrder, PaymentStatus::paid, {});
                // Reached when nothing was thrown, that is, when the document was accepted.
                ADD_FAILURE() << c.what << " was stored";
            } catch (const BusinessRuleError& e) {
                EXPECT_EQ(e.message(), c.message) << c.what;
            }
        }
    }
    // Counted once after the 21 attempts, seven cases on three paths: none of them may have left a
    // row or moved stock.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines"), 0);
    EXPECT_EQ(stockOf(tea), 0);

    // The edges the server takes: a free line, a full discount, less than half a cent below zero.
    const qint64 id = ds().documents().addInvoice(
        QDateTime::currentDateTime(), buyer,
        with([](InvoiceLine& l) {
            // The full discount makes 2 x 5 into 0, and the tax of -0.004 puts the line just below
            // zero, by less than half a cent. That rounds to 0 and is taken.
            l.discountPercent = 100;
            l.taxes = -0.004;
        }),
        OrderType::posOrder, PaymentStatus::paid);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = ?", {id}), 2);
}

TEST_F(DocumentsTest, APulledDocumentWhoseCustomerWasDeletedThereBecomesAWalkInSale)
{
    auto contacts = ds().contacts();
    // A document without a customer id gets the walk-in customer, who is created if there is none
    // yet.
    const QString walkIn = contacts.customerIdForPulledDocument(std::nullopt);
    EXPECT_EQ(walkIn, contacts.getOrCreateWalkInCustomer().id);
    // An empty id counts as no id, and an id that is known is kept as it is, as the next check
    // shows.
    EXPECT_EQ(contacts.customerIdForPulledDocument(QString()), walkIn);
    EXPECT_EQ(contacts.customerIdForPulledDocument(*buyer.id), *buyer.id);
    // Three calls above needed the walk-in customer and must share one contact; one for each call
    // would spread these sales over several customers.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM contacts WHERE lower(name) = 'walk-in customer'"), 1);
    // The document is stored with it like any other.
    db->connection().execute("INSERT INTO invoices (date, customer_id, subtotal, tax, total) VALUES (0, ?, 1, 0, 1)",
                             {walkIn});
    EXPECT_EQ(ds().contacts().getContactOrderCount(walkIn), 1);
}

// Documents stored as a business writes them: in USD and LBP, tax added and
// included, with line and order discounts, a package line, a return and a
// partial payment. Every stored amount is already rounded by its currency's
// rule, and the stored lines and tax add up to the stored total.
TEST_F(DocumentsTest, StoredAmountsAreRoundedAndAddUp)
{
    // The price is not a whole number of cents: 8 x 1/3 = 2.666..., which has to become 2.67. The
    // quantity is in units, so 8 need not be a multiple of the 6 in a pack.
    InvoiceLine pack = line(milk, 8, 1.0 / 3.0);  // a six-pack sold as units: 8 at a third each
    pack.packageProductId = QStringLiteral("six");
    pack.quantityPerPack = 6;
    // Several amounts are chosen to need rounding, such as 3 x 3.335 = 10.005 and a payment of
    // 5.005. A case without an order discount is also checked for its lines adding up to the
    // total.
    const struct {
        const char* name;
        const char* currency;
        bool taxIncluded;
        std::vector<InvoiceLine> lines;
        std::optional<double> orderDiscount;
        OrderType type;
        std::optional<double> paid;
    } cases[] = {
        {"USD, tax added, line discount", "USD", false, {line(tea, 1, 12.50, 10), line(milk, 2, 3.70)}, {},
         OrderType::posOrder, {}},
        {"USD, tax included, order discount", "USD", true, {line(tea, 3, 4.99, 5), line(milk, 1, 0.35)}, 7.5,
         OrderType::posOrder, {}},
        {"USD, a package line", "USD", false, {pack}, {}, OrderType::posOrder, {}},
        {"LBP, tax added, both discounts", "LBP", false, {line(tea, 3, 402750, 10), line(milk, 1, 44750)}, 7.5,
         OrderType::posOrder, {}},
        {"LBP, tax included", "LBP", true, {line(tea, 2, 402750)}, {}, OrderType::posOrder, {}},
        {"USD, a return", "USD", false, {line(tea, 1, 12.505)}, {}, OrderType::salesReturn, {}},
        {"USD, part paid", "USD", false, {line(tea, 3, 3.335)}, {}, OrderType::salesOrder, 5.005},
    };
    for (const auto& c : cases) {
        // The settings outlive a case, so these four are set anew each time. The copy in money is
        // taken afterwards and gives the rounding rule for the checks.
        MoneySettings::update([&](MoneySettings& m) {
            m.mainCurrency = QString::fromLatin1(c.currency);
            m.exchangeRate = 89500;
            m.taxPercentage = 10;
            m.taxIncluded = c.taxIncluded;
        });
        const MoneySettings money = MoneySettings::current();
        // Each line's tax as the till works it out.
        std::vector<InvoiceLine> lines = c.lines;
        // Worked out per line after its discount: 12.50 less 10 % is 11.25, and 10 % tax on that
        // is 1.125 before rounding.
        for (InvoiceLine& l : lines) l.taxes = DocumentFigures::line(money, l.price, double(l.quantity), l.discountPercent).tax;
        InvoiceOptions options;
        options.orderDiscountPercent = c.orderDiscount;
        options.amountPaid = c.paid;
        const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, lines, c.type,
                                                      PaymentStatus::unpaid, options);
        // The till prices its lines and rounds what was paid up front: the same document is stored.
        InvoiceOptions roundedPaid = options;
        // The first document gets the paid amount as typed, 5.005, and the second one already
        // rounded. Equal stored figures then show that addInvoice rounds the amount itself.
        if (c.paid) roundedPaid.amountPaid = money.round(*c.paid);
        const qint64 priced = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer,
                                                          PricedDocument::of(lines, c.orderDiscount, money), c.type,
                                                          PaymentStatus::unpaid, roundedPaid);
        // Writes the stored amounts of a document and its lines into one text, so two documents
        // can be compared in one step and a failure shows both. The two halves of the UNION need
        // the same number of columns, four, and the id is bound once for each half.
        const auto figures = [&](qint64 invoice) {
            QStringList out;
            for (const auto& r : db->connection().query(
                     "SELECT subtotal, tax, total, amount_paid FROM invoices WHERE id = ? UNION ALL "
                     "SELECT quantity, taxes, line_total, historical_exchange_rate FROM invoice_lines WHERE invoice_id = ?",
                     {invoice, invoice}))
                for (int i = 0; i < r.size(); ++i) out << r.valueAt(i).toDebugString();
            return out.join(QLatin1Char(' '));
        };
        EXPECT_EQ(figures(priced), figures(id)) << c.name;
        const auto row = *db->invoices().findByKey(id);
        // An amount is rounded if rounding it again changes nothing. The comparison is exact on
        // purpose: a tolerance would let an unrounded rest through.
        const auto rounded = [&](double amount) { return money.round(amount) == amount; };
        EXPECT_TRUE(rounded(row.subtotal) && rounded(row.tax) && rounded(row.total) && rounded(row.amountPaid))
            << c.name << ": " << row.subtotal << " " << row.tax << " " << row.total << " " << row.amountPaid;
        double lineTotals = 0;
        for (const auto& stored : db->invoiceLines().select(QStringLiteral("WHERE invoice_id = ?"), {id})) {
            EXPECT_TRUE(rounded(stored.lineTotal) && rounded(stored.taxes)) << c.name << ": " << stored.lineTotal;
            lineTotals += stored.lineTotal;
        }
        // With tax included the subtotal already contains the tax and equals the total. Otherwise
        // the tax is added, and the sum is rounded because adding two rounded doubles can leave a
        // tiny rest.
        EXPECT_DOUBLE_EQ(c.taxIncluded ? row.subtotal : money.round(row.subtotal + row.tax), row.total) << c.name;
        // The order discount is taken off after the lines, so their sum lies above the total:
        // lines of 90 with 10 % off the order make 81. Those cases are left out here.
        if (!c.orderDiscount) {
            EXPECT_DOUBLE_EQ(money.round(lineTotals), row.total) << c.name << ": the lines add up";
        }
    }
}

// A blank warehouse (a scheduled order or a cart saved without one) is no
// warehouse: the document goes where one without warehouse goes, and its stock
// leaves that warehouse. Before, the sale was booked against a warehouse "".
TEST_F(DocumentsTest, ABlankWarehouseIsNoWarehouse)
{
    // Two kinds of blank: a null string and one of spaces. A check for null alone would let the
    // second through as a warehouse id.
    for (const QString& blank : {QString(), QStringLiteral("  ")}) {
        SCOPED_TRACE(blank.toStdString());
        // Read in each pass, because the first sale leaves the tea at -2 and the second takes it
        // to -4.
        const qint64 before = stockOf(tea);
        InvoiceOptions options;
        options.warehouseId = blank;
        const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(tea, 2, 5.0)},
                                                      OrderType::posOrder, PaymentStatus::paid, options);
        // The document and its line both carry the default warehouse's id, and the stock is taken
        // from that same warehouse, so the three agree.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE id = ? AND warehouse_id = ?", {id, warehouse}), 1);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = ? AND warehouse_id = ?",
                         {id, warehouse}),
                  1);
        EXPECT_EQ(stockOf(tea), before - 2);
    }
}
