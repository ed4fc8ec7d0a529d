// Quotations on a real business file: confirming into a sales order whole or
// not at all, refusing a second confirmation, cancelling, and the till's
// rewrite of an edited document: refused whole when a line fails its checks,
// else its lines replaced with only the stock difference moved.
#include "app/data/data_service/document_data_service.h"
#include "app/data/data_service/document_reader.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/documents/services/quotation_service.h"
#include "app/services/numbering/order_numbers.h"
#include "app/models/business_rule_error.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <QScopeGuard>

namespace orvo {
namespace {

// Googletest builds a new fixture object for each test, so each one starts from the same state:
// one buyer, and one product with 20 units in the default warehouse.
class QuotationServiceTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines below already query through db.
        DataServiceFixture::SetUp();
        warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
        product = addProductRow(QStringLiteral("tea"), 10.0);
        // The stock figures expected in the tests count down from this 20: 17 is 20 - 3, and 15 is
        // 20 - 5.
        StockQueries(*db).setDisplayStock(product, warehouse, 20);
        buyer = customer();
    }

    // Writes the document through the data service and reads it back, so the tests hand the
    // services what the database holds and not a hand-built invoice.
    Invoice stored(std::vector<InvoiceLine> lines, OrderType type)
    {
        InvoiceOptions options;
        options.warehouseId = warehouse;
        const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, lines, type,
                                                      PaymentStatus::unpaid, options);
        // Marks the row as already sent. Without this, a later check for is_pushed = 0 would prove
        // nothing about the call under test.
        db->connection().execute("UPDATE invoices SET is_pushed = 1 WHERE id = ?", {id});
        return *DocumentReader(*db).loadInvoiceWithPayments(id);
    }
    // Returns the message of the business rule that stopped the call, or an empty string when the
    // call went through. Another kind of exception is not caught here and fails the test.
    QString refusal(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const BusinessRuleError& error) {
            return error.message();
        }
        return {};
    }
    qint64 stock() const { return StockQueries(*db).getWarehouseStock(product, warehouse); }
    qint64 count(const char* sql) const { return scalar(sql); }

    QString warehouse;
    QString product;
    Contact buyer;
};

TEST_F(QuotationServiceTest, ConfirmMakesOneLinkedUnpaidSalesOrderMarkedForSync)
{
    const Invoice quote = stored({line(product, 3, 10.0)}, OrderType::quotation);
    // A quotation holds nothing back: the shelf still has all 20 units until it is confirmed.
    EXPECT_EQ(stock(), 20);
    const qint64 orderId = QuotationService::confirmQuotation(*db, quote);
    const auto order = DocumentReader(*db).loadInvoiceWithPayments(orderId);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->orderType, OrderType::salesOrder);
    EXPECT_EQ(order->paymentStatus, PaymentStatus::unpaid);
    EXPECT_DOUBLE_EQ(order->total, quote.total);
    EXPECT_EQ(order->warehouseId, std::optional<QString>(warehouse));
    EXPECT_EQ(order->lines.size(), 1u);
    // The quotation was stored first and the order still gets 001, so a quotation uses up no
    // number of this sequence.
    EXPECT_EQ(order->orderNumber, OrderNumbers(*db).deviceCode() + QStringLiteral("-O001"))
        << "the sales order has its own number from the moment it is made";
    EXPECT_EQ(stock(), 17);
    // The row is read with plain SQL because the checks are on the stored text of the type, the
    // link to the order and the sync mark.
    const auto row = db->connection().query(
        "SELECT order_type, confirmed_sales_order_id, is_pushed FROM invoices WHERE id = ?", {*quote.id});
    EXPECT_EQ(row.front().valueAt(0).text(), QStringLiteral("quotation_CONFIRMED"));
    EXPECT_EQ(row.front().valueAt(1).integer(), orderId);
    EXPECT_EQ(row.front().valueAt(2).integer(), 0);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("invoices")));

    // The quote in memory was loaded before the confirmation and still says it is an open
    // quotation. The refusal therefore has to come from the stored row, not from the copy passed
    // in.
    EXPECT_EQ(refusal([&] { QuotationService::confirmQuotation(*db, quote); }),
              QStringLiteral("Quotation #%1 has already been confirmed").arg(*quote.id));
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE order_type = 'salesOrder'"), 1);
    EXPECT_EQ(stock(), 17);
    EXPECT_EQ(refusal([&] { QuotationService::confirmQuotation(*db, *order); }),
              QStringLiteral("Only quotations can be confirmed. Provided order type: OrderType.salesOrder"));
}

// What a confirmation takes off the shelf, line by line: lines of one product
// add up, a line known only by its barcode finds its product, and a line
// whose product is gone still goes on the order but moves no stock.
TEST_F(QuotationServiceTest, ConfirmLowersStockByEveryResolvableLine)
{
    const QString coffee = addProductRow(QStringLiteral("coffee"), 5.0, QStringLiteral("777"));
    StockQueries(*db).setDisplayStock(coffee, warehouse, 10);
    const QString gone = addProductRow(QStringLiteral("gone"), 1.0);
    StockQueries(*db).setDisplayStock(gone, warehouse, 4);
    InvoiceLine byBarcode = line(QString(), 2, 5.0);
    byBarcode.product.barcode = QStringLiteral("777");
    byBarcode.product.name = QStringLiteral("coffee by code");
    // The order of steps matters: the product is marked deleted only after the quotation that
    // names it is stored, as when a product is removed between quoting and confirming.
    const Invoice quote =
        stored({line(product, 3, 10.0), line(product, 2, 10.0), line(gone, 1, 1.0)}, OrderType::quotation);
    db->connection().execute("UPDATE products SET deleted_at = ? WHERE id = ?", {sql::DateTime::currentDateTime(), gone});
    // The barcode line is added to the copy in memory only. Three lines are stored and four are
    // expected on the order, so the confirmation works from the invoice it is given, not from the
    // stored lines.
    Invoice asShown = quote;
    asShown.lines.push_back(byBarcode);

    const qint64 orderId = QuotationService::confirmQuotation(*db, asShown);
    const auto order = DocumentReader(*db).loadInvoiceWithPayments(orderId);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->lines.size(), 4u) << "every quoted line is on the order";
    EXPECT_EQ(stock(), 15) << "two lines of tea: 3 + 2";
    EXPECT_EQ(StockQueries(*db).getWarehouseStock(coffee, warehouse), 8) << "found by its barcode";
    EXPECT_EQ(StockQueries(*db).getWarehouseStock(gone, warehouse), 4) << "a removed product keeps its figure";
}

// The order keeps the figures its total holds: the reports take its revenue
// as the total less its stored tax and its tax collected as that tax, so a
// tax summed from the lines before an order discount (6.00 on a 59.40 order
// whose tax is 5.40) read 0.60 too much tax and too little revenue.
TEST_F(QuotationServiceTest, TheOrderStoresTheSubtotalAndTaxOfTheQuotationsTotal)
{
    const MoneySettings before = MoneySettings::current();
    // The settings are reached through static calls and would outlive this test. The guard puts
    // them back even when a check or an exception leaves the test early.
    const auto restore = qScopeGuard([&] { MoneySettings::update([&](MoneySettings& m) { m = before; }); });
    // Traced for the first case: 3 units at 20.00 are 60.00, the 10% order discount leaves 54.00,
    // 10% tax on that is 5.40, and the total is 59.40.
    const struct {
        const char* name;
        bool taxIncluded;
        std::optional<double> orderDiscount;
        double lineDiscount;
    } cases[] = {
        {"tax added, order discount", false, 10.0, 0.0},
        {"tax included, order discount", true, 10.0, 0.0},
        {"tax added, line and order discounts", false, 7.5, 20.0},
        {"tax added, line discount only", false, std::nullopt, 20.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are changed before the quotation is stored, so the quotation and its order
        // are both worked out under the same tax rule.
        MoneySettings::update([&](MoneySettings& m) {
            m.mainCurrency = QStringLiteral("USD");
            m.taxPercentage = 10;
            m.taxIncluded = c.taxIncluded;
        });
        InvoiceOptions options;
        options.warehouseId = warehouse;
        options.orderDiscountPercent = c.orderDiscount;
        const qint64 quoteId = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer,
                                                           {line(product, 3, 20.0, c.lineDiscount)},
                                                           OrderType::quotation, PaymentStatus::unpaid, options);
        const Invoice quote = *DocumentReader(*db).loadInvoiceWithPayments(quoteId);
        const qint64 orderId = QuotationService::confirmQuotation(*db, quote);
        const auto figures = [&](qint64 id) {
            const auto row = db->connection().query("SELECT subtotal, tax, total FROM invoices WHERE id = ?", {id});
            return std::vector<double>{row.front().valueAt(0).real(), row.front().valueAt(1).real(),
                                       row.front().valueAt(2).real()};
        };
        // The vectors are compared exactly, with no tolerance, so the order has to store the very
        // figures of the quotation; a recalculation that differs in the last digit fails here.
        EXPECT_EQ(figures(orderId), figures(quoteId));
    }
}

TEST_F(QuotationServiceTest, AQuotationWithoutLinesBecomesAnEmptyOrderOfItsTotal)
{
    Invoice quote = stored({}, OrderType::quotation);
    // There are no lines to add up, so the total is set by hand, both in the row and in the copy
    // passed to the service, to keep the two in step.
    db->connection().execute("UPDATE invoices SET total = 12.5 WHERE id = ?", {*quote.id});
    quote.total = 12.5;
    const qint64 orderId = QuotationService::confirmQuotation(*db, quote);
    const auto order = DocumentReader(*db).loadInvoiceWithPayments(orderId);
    ASSERT_TRUE(order);
    EXPECT_TRUE(order->lines.empty());
    const auto figures = db->connection().query("SELECT subtotal, tax, total FROM invoices WHERE id = ?", {orderId});
    // Subtotal and tax are zero while the total stays 12.50, which shows that the total is carried
    // over and not summed from the lines.
    EXPECT_DOUBLE_EQ(figures.front().valueAt(0).real(), 0.0);
    EXPECT_DOUBLE_EQ(figures.front().valueAt(1).real(), 0.0);
    EXPECT_DOUBLE_EQ(figures.front().valueAt(2).real(), 12.5);
}

TEST_F(QuotationServiceTest, AFailureAfterTheOrderInsertLeavesNoOrder)
{
    const Invoice quote = stored({line(product, 3, 10.0)}, OrderType::quotation);
    // RAISE(ABORT) undoes only the failing UPDATE in SQLite and leaves earlier statements of the
    // transaction standing. The order and its stock movement disappear only if the service rolls
    // back all of its work.
    db->connection().exec("CREATE TRIGGER refuse_confirm BEFORE UPDATE OF order_type ON invoices "
                          "WHEN NEW.order_type = 'quotation_CONFIRMED' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_THROW(QuotationService::confirmQuotation(*db, quote), std::exception);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE order_type = 'salesOrder'"), 0);
    EXPECT_EQ(stock(), 20);
    db->connection().exec("DROP TRIGGER refuse_confirm");
    // The same quotation can be confirmed once the cause is gone, so the failed attempt left no
    // mark on it that would count as confirmed.
    QuotationService::confirmQuotation(*db, quote);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE order_type = 'salesOrder'"), 1);
}

TEST_F(QuotationServiceTest, CancelOnlyAnOpenQuotation)
{
    const Invoice quote = stored({line(product, 1, 10.0)}, OrderType::quotation);
    QuotationService::cancelQuotation(*db, *quote.id, QStringLiteral("Too dear"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE order_type = 'quotation_CANCELLED' "
                    "AND cancellation_reason = 'Too dear' AND is_pushed = 0"),
              1);
    // Here the message quotes the stored type text with its suffix, while the confirmation's
    // refusal of a sales order quotes the enum name.
    EXPECT_EQ(refusal([&] { QuotationService::cancelQuotation(*db, *quote.id, QString()); }),
              QStringLiteral("Only quotations can be cancelled. Provided order type: quotation_CANCELLED"));
    // As with a second confirmation, the copy in memory still looks open, so the cancellation is
    // found in the stored row.
    EXPECT_EQ(refusal([&] { QuotationService::confirmQuotation(*db, quote); }),
              QStringLiteral("Quotation #%1 has been cancelled").arg(*quote.id));
    EXPECT_EQ(refusal([&] { QuotationService::cancelQuotation(*db, 999, QString()); }),
              QStringLiteral("Quotation with ID 999 not found"));
}

TEST_F(QuotationServiceTest, AnEditedDocumentIsRewrittenWholeAfterItsLineChecks)
{
    const Invoice order = stored({line(product, 3, 10.0)}, OrderType::salesOrder);
    EXPECT_EQ(stock(), 17);
    // Counts only lines without a deletion time, so replaced lines that remain in the table do not
    // add to the figure. COALESCE turns the NULL sum of no rows into 0.
    const auto liveQuantity = [&](qint64 id) {
        return scalar("SELECT COALESCE(SUM(quantity), 0) FROM invoice_lines WHERE invoice_id = ? AND deleted_at IS NULL",
                      {id});
    };
    DocumentDataService documents(*db);
    InvoiceLine unnamed = line(product, 1, 10.0);
    unnamed.product.name = QStringLiteral("  ");
    struct Refused {
        const char* what;
        std::vector<InvoiceLine> lines;
        QString message;
    };
    // The first case puts a valid line of 5 ahead of the unnamed one. If lines were written as
    // they are checked, the quantity would no longer read 3 or the stock 17.
    const std::vector<Refused> refused{
        {"a line without a product name", {line(product, 5, 10.0), unnamed},
         QStringLiteral("Every line of a document needs a product name")},
        {"a negative price", {line(product, 5, -1.0)}, QStringLiteral("The price of \"%1\" cannot be negative")},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        QString message = r.message;
        // Only the price message has a place for the name. Calling arg() on a text without a place
        // marker makes Qt print a warning.
        if (message.contains(QLatin1String("%1"))) message = message.arg(r.lines.front().product.name);
        EXPECT_EQ(refusal([&] { documents.updateInvoice(*order.id, buyer, r.lines, std::nullopt); }), message);
        EXPECT_EQ(liveQuantity(*order.id), 3);
        EXPECT_EQ(stock(), 17);
    }

    // Going from 3 to 5 units takes only the 2 extra off the shelf, 17 to 15. Taking the new
    // quantity in full would leave 12.
    documents.updateInvoice(*order.id, buyer, {line(product, 5, 10.0)}, std::nullopt);
    EXPECT_EQ(liveQuantity(*order.id), 5);
    EXPECT_EQ(stock(), 15);
    EXPECT_EQ(scalar("SELECT is_pushed FROM invoices WHERE id = ?", {*order.id}), 0);
    EXPECT_EQ(refusal([&] { documents.updateInvoice(999, buyer, {line(product, 1, 10.0)}, std::nullopt); }),
              QStringLiteral("Invoice not found: 999"));

    // A quotation moves no stock when it is rewritten.
    const Invoice quote = stored({line(product, 2, 10.0)}, OrderType::quotation);
    documents.updateInvoice(*quote.id, buyer, {line(product, 9, 10.0)}, 5.0);
    EXPECT_EQ(liveQuantity(*quote.id), 9);
    EXPECT_EQ(stock(), 15);
}

}  // namespace
}  // namespace orvo
