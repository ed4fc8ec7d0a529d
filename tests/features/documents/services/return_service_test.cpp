// Returns against stored documents on a real business file: what stays
// returnable, the checks in their order, the refund cap, credit notes with and
// without an original, one product spread over several lines, the refund each
// return stores with its own number, its header against its lines and the
// screen's figures, the day's default report netting the refund, and the
// drawer a refund paid from Sales is taken from.
#include "app/data/data_service/document_reader.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/documents/services/return_service.h"
#include "app/features/pos/services/cash_session_service.h"
#include "app/services/numbering/order_numbers.h"
#include "app/features/reports/services/report_document_reader.h"
#include "app/models/business_rule_error.h"
#include "tests/data/data_service/data_service_fixture.h"

namespace orvo {
namespace {

// Each test gets its own database state with 50 units of tea on the shelf. Documents are stored
// first and then returned against, and most checks read the result back from the database.
class ReturnServiceTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        // Prices include tax, so a document's total is its net.
        MoneySettings::update([](MoneySettings& m) { m.taxIncluded = true; });
        warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
        product = addProductRow(QStringLiteral("tea"), 10.0);
        StockQueries(*db).setDisplayStock(product, warehouse, 50);
        buyer = customer();
    }

    // The document counts as paid unless a test stores it in another way. That matters for
    // returns, since the money given back is limited by what was paid on the original.
    Invoice document(std::vector<InvoiceLine> lines, OrderType type = OrderType::salesOrder)
    {
        InvoiceOptions options;
        options.warehouseId = warehouse;
        const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, lines, type,
                                                      PaymentStatus::paid, options);
        return *DocumentReader(*db).loadInvoiceWithPayments(id);
    }
    // The name is set to "Tea" while the catalogue row is called "tea", so the messages expected
    // below show that a refusal quotes the name on the line. The tax flag matches the settings
    // made in SetUp.
    InvoiceLine teaLine(qint64 quantity, double price = 10.0)
    {
        InvoiceLine l = line(product, quantity, price);
        l.product.name = QStringLiteral("Tea");
        l.historicalTaxIncluded = true;
        return l;
    }
    // Runs the checks alone and stores nothing, so several refusals can be tried on one document
    // without changing what is returnable. An empty string means the return would be accepted.
    QString refusal(const Invoice& original, const std::vector<InvoiceLine>& lines, OrderType type)
    {
        try {
            ReturnService::validateReturn(*db, original, lines, type);
        } catch (const BusinessRuleError& error) {
            return error.message();
        }
        return {};
    }
    qint64 stock() const { return StockQueries(*db).getWarehouseStock(product, warehouse); }

    QString warehouse;
    QString product;
    Contact buyer;
};

TEST_F(ReturnServiceTest, ReturnableShrinksWithEachReturnUntilNothingIsLeft)
{
    const Invoice order = document({teaLine(5)});
    using Map = QHash<QString, qint64>;
    // The map is keyed by product id and holds the units that can still come back. The same order
    // object is passed throughout, so the shrinking figures come from the stored returns and not
    // from the object.
    EXPECT_EQ(ReturnService::getReturnableQuantities(*db, order), (Map{{product, 5}}));
    const qint64 before = stock();
    ReturnService::createReturn(*db, order, std::nullopt, {teaLine(2)}, OrderType::salesReturn);
    EXPECT_EQ(ReturnService::getReturnableQuantities(*db, order), (Map{{product, 3}}));
    // A sales return puts its goods back on the shelf, here 2 units.
    EXPECT_EQ(stock(), before + 2);
    EXPECT_EQ(returnStatusOf(order, ReturnService::getReturnableQuantities(*db, order)),
              InvoiceReturnStatus::partiallyReturned);
    ReturnService::createReturn(*db, order, std::nullopt, {teaLine(3)}, OrderType::salesReturn);
    // A product with nothing left is dropped from the map and not kept with 0, so an empty map
    // means that the whole order has come back.
    EXPECT_TRUE(ReturnService::getReturnableQuantities(*db, order).isEmpty());
    EXPECT_EQ(ReturnService::getReturnsForInvoice(*db, *order.id).size(), 2u);
    // Adds up both returns of the order, 2 + 3. This lookup covers the originals of the whole
    // database, hence the first step by invoice id.
    EXPECT_EQ(ReturnService::returnedQuantitiesByOriginal(*db).value(*order.id).value(product), 5);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("invoices")));
    // Both returns point to their original and still wait to be sent.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE original_invoice_id = ? AND is_pushed = 0", {*order.id}), 2);
}

TEST_F(ReturnServiceTest, ChecksRefuseInTheirOrderWithTheirMessages)
{
    const Invoice order = document({teaLine(5)});
    // These variants exist in memory only and keep the id of the stored order. Each one changes a
    // single field, so only the check on that field can refuse it.
    Invoice cancelled = order;
    cancelled.rawOrderType = QStringLiteral("salesOrder_CANCELLED");
    Invoice subscription = order;
    subscription.orderType = OrderType::subscriptionOrder;
    Invoice adjustment = order;
    adjustment.orderType = OrderType::stockAdjustment;
    // The quantity is 0 on purpose: this line breaks two rules, and the expected message shows
    // that an unknown product is reported before a bad quantity.
    InvoiceLine stranger = teaLine(0);
    stranger.product.id = QStringLiteral("p-other");
    stranger.product.name = QStringLiteral("Cake");
    // The cases follow the order of the checks. Six units at 10.00 are also worth more than the
    // order's 50.00, yet the quantity is what gets reported; only 5 units at 11.00, a permitted
    // quantity, reach the money check.
    const struct {
        const Invoice* original;
        std::vector<InvoiceLine> lines;
        OrderType type;
        const char* message;
    } cases[] = {
        {&order, {teaLine(1)}, OrderType::salesOrder, "Invalid return type: salesOrder"},
        {&cancelled, {teaLine(1)}, OrderType::salesReturn, "This invoice is not eligible for returns"},
        {&subscription, {teaLine(1)}, OrderType::salesReturn, "Sales Return is not allowed for Subscription Order"},
        {&adjustment, {teaLine(1)}, OrderType::salesReturn, "Sales Return is not allowed for Stock Adjustment"},
        {&order, {}, OrderType::salesReturn, "Return must contain at least one line item"},
        {&order, {stranger}, OrderType::salesReturn, "Product \"Cake\" was not in the original invoice"},
        {&order, {teaLine(6)}, OrderType::salesReturn,
         "Return quantity for \"Tea\" (6) exceeds maximum returnable (5)"},
        {&order, {teaLine(0)}, OrderType::salesReturn, "Return quantity for \"Tea\" must be greater than 0"},
        {&order, {teaLine(5, 11.0)}, OrderType::salesReturn,
         "Return total (55.0) exceeds maximum refundable amount (50.0)"},
        {&subscription, {teaLine(1)}, OrderType::creditNote, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(*c.original, c.lines, c.type), QString::fromUtf8(c.message));
    // A stock adjustment passes the eligibility check although no return is offered for it, so the
    // two answers cannot stand in for each other.
    EXPECT_TRUE(ReturnService::isReturnEligible(adjustment));
    EXPECT_FALSE(ReturnService::offersReturn(adjustment));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 1);
}

TEST_F(ReturnServiceTest, RefundCapAllowsOneHundredthAndCountsEveryEarlierReturn)
{
    Invoice order = document({teaLine(1, 100.0)});
    ASSERT_DOUBLE_EQ(order.total, 100.0);
    // The cap is 100.00. Going over it by 0.009 is accepted as rounding, while 0.02 over is
    // refused.
    EXPECT_EQ(refusal(order, {teaLine(1, 100.009)}, OrderType::salesReturn), QString());
    EXPECT_EQ(refusal(order, {teaLine(1, 100.02)}, OrderType::salesReturn),
              QStringLiteral("Return total (100.02) exceeds maximum refundable amount (100.0)"));

    const Invoice big = document({teaLine(10, 10.0)});
    // The earlier return is a credit note and the next one a sales return. Both draw on the same
    // money: 100.00 less 30.00 leaves 70.00, so 7 units at 10.00 fit and 7 at 10.01, which make
    // 70.07, do not.
    ReturnService::createReturn(*db, big, std::nullopt, {teaLine(3, 10.0)}, OrderType::creditNote);
    EXPECT_DOUBLE_EQ(ReturnService::getPreviouslyRefundedAmount(*db, *big.id), 30.0);
    EXPECT_EQ(refusal(big, {teaLine(7, 10.0)}, OrderType::salesReturn), QString());
    EXPECT_EQ(refusal(big, {teaLine(7, 10.01)}, OrderType::salesReturn),
              QStringLiteral("Return total (70.07) exceeds maximum refundable amount (70.0)"));
}

// Goods sent back to a vendor are capped by what arrived: a purchase order of
// 10 with nothing received returned 10 off the shelf. A credit note for goods
// that never came stays open up to the order.
TEST_F(ReturnServiceTest, APurchaseReturnFollowsWhatHasArrivedSoFar)
{
    const Invoice order = document({teaLine(10)}, OrderType::purchaseOrder);
    EXPECT_EQ(refusal(order, {teaLine(1)}, OrderType::purchaseReturn),
              QStringLiteral("Return quantity for \"Tea\" (1) exceeds what was received (0)"));
    // The same order that refuses a purchase return of one unit accepts a credit note for 7,
    // because that is measured against the 10 ordered.
    EXPECT_EQ(refusal(order, {teaLine(7)}, OrderType::creditNote), QString());

    // The arrival is written to the table after the order was loaded. The limit of 3 in the next
    // message therefore comes from the database and not from the older copy in memory.
    db->connection().execute("UPDATE invoice_lines SET received_quantity = 3 WHERE invoice_id = ?", {*order.id});
    EXPECT_EQ(refusal(order, {teaLine(4)}, OrderType::purchaseReturn),
              QStringLiteral("Return quantity for \"Tea\" (4) exceeds what was received (3)"));
    const qint64 before = stock();
    ReturnService::createReturn(*db, order, std::nullopt, {teaLine(2)}, OrderType::purchaseReturn);
    EXPECT_EQ(stock(), before - 2);
    // Units already sent back count against those received: 3 arrived and 2 went back, so 1 is
    // left, and a second return of 2 is one too many.
    EXPECT_EQ(refusal(order, {teaLine(2)}, OrderType::purchaseReturn),
              QStringLiteral("Return quantity for \"Tea\" (2) exceeds what was received (1)"));
    EXPECT_EQ(refusal(order, {teaLine(1)}, OrderType::purchaseReturn), QString());
}

TEST_F(ReturnServiceTest, OneProductOnSeveralLinesIsCappedByItsSum)
{
    const Invoice order = document({teaLine(3), teaLine(2)});
    EXPECT_EQ(ReturnService::getReturnableQuantities(*db, order).value(product), 5);
    // Four chosen units fill the lines in order instead of going to each line.
    Invoice taxed = order;
    // The tax is set on a copy, to see what becomes of it when the line is returned as a whole:
    // all 3 units come back, so the full 3.00 stays on the line.
    taxed.lines[0].taxes = 3.0;
    // The 4 units fill the first line with its 3 and leave 1 for the second. Giving 4 to each line
    // would return 8 units of the 5 sold.
    const auto lines = ReturnService::buildReturnLines(taxed, {{product, 4}});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].quantity, 3);
    EXPECT_DOUBLE_EQ(lines[0].taxes, 3.0);
    EXPECT_EQ(lines[1].quantity, 1);
    // Two units fit in the first line, so no empty second line is made. A choice of 0 units makes
    // no lines at all.
    EXPECT_EQ(ReturnService::buildReturnLines(order, {{product, 2}}).size(), 1u);
    EXPECT_TRUE(ReturnService::buildReturnLines(order, {{product, 0}}).empty());
    // Each line of 3 is below the limit of 5 taken alone. The refusal depends on adding the lines
    // of one product together first.
    EXPECT_EQ(refusal(order, {teaLine(3), teaLine(3)}, OrderType::salesReturn),
              QStringLiteral("Return quantity for \"Tea\" (6) exceeds maximum returnable (5)"));
    ReturnService::createReturn(*db, order, std::nullopt, {teaLine(3), teaLine(2)}, OrderType::salesReturn);
    EXPECT_EQ(refusal(order, {teaLine(1)}, OrderType::salesReturn),
              QStringLiteral("Return quantity for \"Tea\" (1) exceeds maximum returnable (0)"));
}

// One product sold on two lines that differ (options priced on top, one line
// discounted): each line is returned out of its own units, so copies of one
// line cannot take the other's, and what stays returnable is told per line.
TEST_F(ReturnServiceTest, OneProductOnTwoDifferentLinesIsReturnedLineByLine)
{
    // The price of 12.00 already holds the 2.00 of the option. The return is expected to be worth
    // 12.00 later on, so the option is not added again.
    InvoiceLine large = teaLine(1, 12.0);
    large.attributeOptions = QStringLiteral(R"([{"id":"o1","name":"Large","priceAdjustment":2}])");
    InvoiceLine halfOff = teaLine(1);
    halfOff.discountPercent = 50.0;
    const Invoice order = document({teaLine(1), large, halfOff});
    // Copies the line as it was stored, with its price, options and discount, and changes only the
    // units. A freshly built tea line would not tell which of the three lines it belongs to.
    const auto copy = [&](std::size_t i, qint64 units) { return order.lines[i].copyWith(units); };
    // The answer follows the order of the document's lines, one entry for each, with a line that
    // has nothing left kept as 0. That differs from the map by product, which leaves such entries
    // out.
    EXPECT_EQ(ReturnService::returnableByLine(*db, order), (std::vector<qint64>{1, 1, 1}));

    struct Case {
        const char* what;
        std::vector<InvoiceLine> lines;
        QString refusal;
    };
    // Three units of the product were sold, so two of them would pass a limit that only looks at
    // the product. Both refusals here come from the limit of the single line.
    const std::vector<Case> cases = {
        {"the discounted line twice", {copy(2, 1), copy(2, 1)},
         QStringLiteral("Return quantity for \"Tea\" (2) exceeds maximum returnable (1)")},
        {"two units of the large line", {copy(1, 2)},
         QStringLiteral("Return quantity for \"Tea\" (2) exceeds maximum returnable (1)")},
        {"one of each", {copy(0, 1), copy(1, 1), copy(2, 1)}, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(order, c.lines, OrderType::salesReturn), c.refusal) << c.what;

    // This overload takes units by line position, and a 0 leaves the line out. Choosing by product
    // id could not single out the large one.
    const auto chosen = ReturnService::buildReturnLines(order, std::vector<qint64>{0, 1, 0});
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_DOUBLE_EQ(chosen[0].price, 12.0);
    EXPECT_EQ(chosen[0].attributeOptions, large.attributeOptions);
    const qint64 id = ReturnService::createReturn(*db, order, std::nullopt, chosen, OrderType::salesReturn);
    EXPECT_DOUBLE_EQ(db->invoices().findByKey(id)->total, 12.0);
    // Only the large line is used up. The other two keep their unit, and the checks below accept
    // them while a second large one is refused.
    EXPECT_EQ(ReturnService::returnableByLine(*db, order), (std::vector<qint64>{1, 0, 1}));
    EXPECT_EQ(refusal(order, {copy(1, 1)}, OrderType::salesReturn),
              QStringLiteral("Return quantity for \"Tea\" (1) exceeds maximum returnable (0)"));
    EXPECT_EQ(refusal(order, {copy(0, 1), copy(2, 1)}, OrderType::salesReturn), QString());
}

// A delivery order takes its goods off the shelf when it is packed: a sales
// return before then would put back what never left. Only a credit note is
// offered until the goods have gone; once packed, a sales return takes them back.
TEST_F(ReturnServiceTest, ADeliveryNotYetPackedTakesOnlyACreditNote)
{
    DeliveryOrder details;
    details.deliveryType = DeliveryType::fast;
    const qint64 id = ds().documents().createInvoiceWithDeliveryOrder(
        buyer, QDateTime::currentDateTime(), details, {teaLine(4)}, std::nullopt, std::nullopt,
        OrderType::deliveryOrder, QStringLiteral("COD"), PaymentStatus::paid);
    // Reads the document again at each use, because packing changes it between the two halves of
    // the test and an older copy would not show that.
    const auto load = [&] { return *DocumentReader(*db).loadInvoiceWithPayments(id); };
    const qint64 before = stock();
    EXPECT_EQ(ReturnService::allowedReturnTypes(*db, load()), std::vector<OrderType>{OrderType::creditNote});
    QString refused;
    // createReturn is called directly here, as the refusal helper runs only the checks and could
    // not show that the storing path is closed as well.
    try {
        ReturnService::createReturn(*db, load(), std::nullopt, {teaLine(2)}, OrderType::salesReturn);
    } catch (const BusinessRuleError& error) {
        refused = error.message();
    }
    EXPECT_EQ(refused,
              QStringLiteral("Nothing of this delivery has left the shelf yet: give a Credit Note, or edit the order"));
    EXPECT_EQ(stock(), before) << "nothing left the shelf, so nothing comes back";
    // The credit note passes although nothing was packed, since it is about money and puts no
    // goods back.
    EXPECT_EQ(refusal(load(), {teaLine(1)}, OrderType::creditNote), QString());

    ds().deliveries().markAsPacked(id);
    // An assertion that stops the test, because the last stock figure rests on it: 4 units leave
    // at packing and 2 come back, which makes 2 fewer than before.
    ASSERT_EQ(stock(), before - 4);
    EXPECT_EQ(ReturnService::allowedReturnTypes(*db, load()),
              (std::vector<OrderType>{OrderType::salesReturn, OrderType::creditNote}));
    ReturnService::createReturn(*db, load(), std::nullopt, {teaLine(2)}, OrderType::salesReturn);
    EXPECT_EQ(stock(), before - 2);
}

TEST_F(ReturnServiceTest, AFailedReadRefusesTheReturnAndWritesNothing)
{
    const Invoice order = document({teaLine(5)});
    // A read that fails must not count as nothing returned.
    db->connection().exec("ALTER TABLE invoices RENAME COLUMN original_invoice_id TO original_gone");
    // The renamed column makes the lookup of earlier returns fail, and the error has to reach the
    // caller. Were it swallowed, the order would look untouched and could be returned again.
    EXPECT_THROW(ReturnService::createReturn(*db, order, std::nullopt, {teaLine(1)}, OrderType::salesReturn),
                 std::exception);
    // The reading calls do not throw: they answer with zero and with an empty map. Empty is the
    // careful answer, as it offers nothing for return, and the count below shows that nothing was
    // stored.
    EXPECT_EQ(ReturnService::getPreviouslyRefundedAmount(*db, *order.id), 0.0);
    EXPECT_TRUE(ReturnService::getReturnableQuantities(*db, order).isEmpty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 1);
}

TEST_F(ReturnServiceTest, UnreferencedCreditNoteNeedsAReasonAndMovesNoStock)
{
    // Plays the part of the refusal helper for returns without an original, which go through
    // another entry point. It calls the storing method itself, so an accepted call would leave a
    // document behind.
    const auto refuse = [&](const QString& reason, const std::vector<InvoiceLine>& lines) {
        try {
            ReturnService::createUnreferencedReturn(*db, buyer, std::nullopt, reason, lines);
        } catch (const BusinessRuleError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(refuse(QStringLiteral("x"), {}), QStringLiteral("Return must contain at least one line item"));
    // A reason made only of spaces counts as missing.
    EXPECT_EQ(refuse(QStringLiteral("   "), {teaLine(1)}),
              QStringLiteral("A reason is required for unreferenced returns"));
    EXPECT_EQ(refuse(QStringLiteral("x"), {teaLine(0)}),
              QStringLiteral("Return quantity for \"Tea\" must be greater than 0"));
    const qint64 before = stock();
    const qint64 id =
        ReturnService::createUnreferencedReturn(*db, buyer, std::nullopt, QStringLiteral(" Damaged "), {teaLine(2)});
    // With no original to refer to, the credit note gives money back but does not put its 2 units
    // on the shelf.
    EXPECT_EQ(stock(), before);
    const auto stored = db->connection().queryValue("SELECT cancellation_reason FROM invoices WHERE id = ?", {id});
    // The spaces around the reason are kept. They are ignored when checking that there is a
    // reason, but the text is stored as it was typed.
    EXPECT_EQ(stored->text(), QStringLiteral(" Damaged "));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE id = ? AND order_type = 'creditNote' "
                     "AND original_invoice_id IS NULL",
                     {id}),
              1);
}

TEST_F(ReturnServiceTest, AReturnKeepsTheOriginalsCurrencyRateAndTaxWhateverTodaysSettings)
{
    // This copy serves two purposes: it is put back before each sale, and it is what the stored
    // returns are compared with after the settings have changed.
    const MoneySettings atSale = MoneySettings::current();
    const struct {
        const char* name;
        QString currency;
        double rate;
        double taxPercentage;
        bool taxIncluded;
    } later[] = {
        {"switched to LBP, tax added on top", QStringLiteral("LBP"), 90000.0, 11.0, false},
        {"a new rate and tax in USD", QStringLiteral("USD"), 100000.0, 5.0, true},
    };
    for (const auto& c : later) {
        // Without this reset the second sale would be made under the changed settings of the first
        // case and no longer match the copy taken above.
        MoneySettings::update([&](MoneySettings& m) { m = atSale; });
        const Invoice order = document({teaLine(5)});
        MoneySettings::update([&](MoneySettings& m) {
            m.mainCurrency = c.currency;
            m.exchangeRate = c.rate;
            m.taxPercentage = c.taxPercentage;
            m.taxIncluded = c.taxIncluded;
        });
        const qint64 part = ReturnService::createReturn(*db, order, std::nullopt, {teaLine(2)}, OrderType::salesReturn);
        // The rest of the sale can still be returned in full: the stored total stays within the original's.
        const qint64 rest = ReturnService::createReturn(*db, order, std::nullopt, {teaLine(3)}, OrderType::creditNote);
        // The order was 5 units at 10.00, so the two returns are 20.00 and 30.00 and together
        // reach the original total exactly. Repricing with the new rate or adding tax on top would
        // break that.
        for (const auto& [id, total] : {std::pair{part, 20.0}, std::pair{rest, 30.0}}) {
            const Invoice stored = *DocumentReader(*db).loadInvoiceWithPayments(id);
            EXPECT_EQ(stored.historicalMainCurrency, atSale.mainCurrency) << c.name;
            EXPECT_EQ(stored.historicalExchangeRate, atSale.exchangeRate) << c.name;
            EXPECT_EQ(stored.historicalTaxPercentage, atSale.taxPercentage) << c.name;
            EXPECT_EQ(stored.historicalTaxIncluded, atSale.taxIncluded) << c.name;
            EXPECT_DOUBLE_EQ(stored.total, total) << c.name;
            EXPECT_DOUBLE_EQ(stored.amountPaid, total) << c.name << ": refunded in the original's currency";
            // The lines carry their own currency and rate besides those of the header, and both
            // have to agree with the sale.
            for (const InvoiceLine& l : stored.lines) {
                EXPECT_EQ(l.historicalMainCurrency, atSale.mainCurrency) << c.name;
                EXPECT_EQ(l.historicalExchangeRate, atSale.exchangeRate) << c.name;
            }
        }
        EXPECT_TRUE(ReturnService::getReturnableQuantities(*db, order).isEmpty()) << c.name;
        EXPECT_EQ(refusal(order, {teaLine(1)}, OrderType::creditNote),
                  QStringLiteral("Return quantity for \"Tea\" (1) exceeds maximum returnable (0)"))
            << c.name;
    }
    // A credit note without an original is priced today, in today's settings.
    MoneySettings::update([](MoneySettings& m) { m.mainCurrency = QStringLiteral("LBP"); });
    // The price is in LBP because the settings were switched just before. There is no original to
    // take a currency from, so the note follows the current one.
    const qint64 note = ReturnService::createUnreferencedReturn(*db, buyer, std::nullopt, QStringLiteral("Damaged"),
                                                                {teaLine(1, 180000.0)});
    EXPECT_EQ(DocumentReader(*db).loadInvoiceWithPayments(note)->historicalMainCurrency, QStringLiteral("LBP"));
}

// Each return gives the money back: paid with its method, numbered in its
// own kind's sequence, its lines adding up to its header, and the header
// what the dialog showed. Tax on top and tax included, with and without an
// original, line discounts included.
TEST_F(ReturnServiceTest, AReturnStoresItsRefundAndItsHeaderAgreesWithItsLines)
{
    struct Case {
        const char* name;
        bool taxIncluded;
        bool referenced;
        OrderType kind;
        double discountPercent;
        std::optional<double> refunded;  // none: the whole total
        const char* status;
    };
    // In the first case 2 units at 1.50 are 3.00, 10% tax adds 0.30 and the total is 3.30. The
    // last case gives back only 1.00 of that, which is why it ends as partly paid.
    const std::vector<Case> cases{
        {"referenced, tax on top", false, true, OrderType::salesReturn, 0.0, std::nullopt, "paid"},
        {"referenced, tax on top, line discount", false, true, OrderType::salesReturn, 10.0, std::nullopt, "paid"},
        {"referenced credit note, tax included", true, true, OrderType::creditNote, 0.0, std::nullopt, "paid"},
        {"unreferenced, tax on top", false, false, OrderType::creditNote, 0.0, std::nullopt, "paid"},
        {"unreferenced, tax included", true, false, OrderType::creditNote, 10.0, std::nullopt, "paid"},
        {"referenced, part refunded", false, true, OrderType::salesReturn, 0.0, 1.0, "partiallyPaid"},
    };
    const QString code = OrderNumbers(*db).deviceCode();
    // Counts the returns of each kind over all cases, since they share one database. The sales
    // returns are expected as R001, R002 and R003 and the credit notes as C001 to C003, whatever
    // the order they are made in.
    QHash<QString, int> numbered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoneySettings::update([&](MoneySettings& m) {
            m.taxIncluded = c.taxIncluded;
            m.taxPercentage = 10.0;
        });
        // The line carries the tax rule of the case itself, because teaLine marks its lines as tax
        // included and would contradict the cases with tax on top.
        InvoiceLine sold = teaLine(3, 1.5);
        sold.discountPercent = c.discountPercent;
        sold.historicalTaxIncluded = c.taxIncluded;
        sold.historicalTaxPercentage = 10.0;
        ReturnService::Refund refund;
        refund.method = QStringLiteral("Card");
        // With no amount set, the refund is the whole total of the return, as the order behind it
        // was paid in full.
        refund.amount = c.refunded;
        qint64 id = 0;
        double shown = 0.0;
        if (c.referenced) {
            const Invoice order = document({sold}, OrderType::posOrder);
            const auto lines = ReturnService::buildReturnLines(order, {{product, 2}});
            // The figure is taken before the return is stored, in the way a screen would show it,
            // so the comparison below is between a preview and the saved header.
            shown = ReturnService::figuresOf(order, lines).total;
            id = ReturnService::createReturn(*db, order, std::nullopt, lines, c.kind, refund);
        } else {
            InvoiceLine back = sold;
            back.quantity = 2;
            // The preview needs its tax worked out first, while the service below is given the
            // line as it was before this call. It has to arrive at the same total by itself.
            const auto lines = ReturnService::withLineTaxes({back}, MoneySettings::current());
            shown = ReturnService::unreferencedFiguresOf(lines).total;
            id = ReturnService::createUnreferencedReturn(*db, buyer, std::nullopt, QStringLiteral("No receipt"),
                                                         {back}, refund);
        }
        const auto head = *db->invoices().findByKey(id);
        EXPECT_DOUBLE_EQ(head.total, shown) << "what the dialog showed is what is stored";
        EXPECT_EQ(head.paymentStatus, QString::fromLatin1(c.status));
        EXPECT_DOUBLE_EQ(head.amountPaid, c.refunded.value_or(head.total));
        EXPECT_EQ(head.paymentMethod, QStringLiteral("Card"));
        const QString kind = orderTypeName(c.kind);
        EXPECT_EQ(head.orderNumber, code + QStringLiteral("-%1%2")
                                               .arg(c.kind == OrderType::salesReturn ? QStringLiteral("R") : QStringLiteral("C"))
                                               .arg(++numbered[kind], 3, 10, QLatin1Char('0')));
        const auto taxes = db->connection().queryValue("SELECT SUM(taxes) FROM invoice_lines WHERE invoice_id = ?", {id});
        const auto totals =
            db->connection().queryValue("SELECT SUM(line_total) FROM invoice_lines WHERE invoice_id = ?", {id});
        // The tax of the lines has to add up to the tax of the header. The tolerance covers only
        // the noise of adding doubles and is far below a cent.
        EXPECT_NEAR(taxes->real(), head.tax, 1e-9);
        EXPECT_NEAR(totals->real(), head.total, 1e-9);
        // Guards the other checks: with no tax at all, the sums would agree without proving
        // anything.
        EXPECT_GT(head.tax, 0.0);
        // With tax included, the subtotal already holds the tax and equals the total. With tax on
        // top, the two have to be added.
        EXPECT_NEAR(head.total, c.taxIncluded ? head.subtotal : head.subtotal + head.tax, 1e-9);
    }
}

TEST_F(ReturnServiceTest, ARefundOutsideTheReturnTotalIsRefusedAndWritesNothing)
{
    const Invoice order = document({teaLine(3)}, OrderType::posOrder);
    const auto lines = ReturnService::buildReturnLines(order, {{product, 1}});
    const qint64 before = scalar("SELECT COUNT(*) FROM invoices");
    // One unit is worth 10.00, so these amounts lie just outside both ends of the permitted range,
    // the upper one by a single cent.
    for (const double amount : {-1.0, 10.01}) {
        SCOPED_TRACE(amount);
        ReturnService::Refund refund;
        refund.amount = amount;
        try {
            (void)ReturnService::createReturn(*db, order, std::nullopt, lines, OrderType::salesReturn, refund);
            ADD_FAILURE() << "stored";
        } catch (const BusinessRuleError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("The refund must be between 0 and the return total"));
        }
    }
    ReturnService::Refund noMethod;
    // A method made only of spaces is refused too, even though no amount is given and the refund
    // would be the whole total.
    noMethod.method = QStringLiteral(" ");
    EXPECT_THROW((void)ReturnService::createReturn(*db, order, std::nullopt, lines, OrderType::salesReturn, noMethod),
                 BusinessRuleError);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), before);
}

// A return gives back only money that was paid on the original: an order
// taken on credit, or paid in part, has the rest of its return settle what
// the customer still owes, so the customer's balance comes out even.
TEST_F(ReturnServiceTest, ARefundNeverGivesBackMoreThanWasPaidOnTheOriginal)
{
    // Each order is 5 units at 10.00. With 25.00 paid, the first return of 20.00 is given back in
    // full, the second gets the remaining 5.00, and the third gets nothing and stays unpaid.
    struct Case {
        const char* name;
        PaymentStatus status;
        double paid;
        std::vector<qint64> returns;            // units per return, in turn
        std::vector<double> refunded;           // what each return gives back
        std::vector<const char*> statuses;      // each return's payment status
    };
    const std::vector<Case> cases{
        {"on credit", PaymentStatus::unpaid, 0.0, {2, 3}, {0.0, 0.0}, {"unpaid", "unpaid"}},
        {"paid in part", PaymentStatus::partiallyPaid, 25.0, {2, 2, 1}, {20.0, 5.0, 0.0},
         {"paid", "partiallyPaid", "unpaid"}},
        {"paid in full", PaymentStatus::paid, 50.0, {3, 2}, {30.0, 20.0}, {"paid", "paid"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a customer of its own, so the balance read at the end holds the documents
        // of that case alone.
        const Contact who = customer(QString::fromLatin1(c.name));
        InvoiceOptions options;
        options.warehouseId = warehouse;
        options.amountPaid = c.paid;
        const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), who, {teaLine(5)},
                                                      OrderType::salesOrder, c.status, options);
        const Invoice order = *DocumentReader(*db).loadInvoiceWithPayments(id);
        for (std::size_t i = 0; i < c.returns.size(); ++i) {
            // No refund is passed, so the service picks the amount. It lowers it to the money
            // still available and does not refuse the return.
            const qint64 back = ReturnService::createReturn(
                *db, order, std::nullopt, ReturnService::buildReturnLines(order, {{product, c.returns[i]}}),
                OrderType::salesReturn);
            const auto head = *db->invoices().findByKey(back);
            EXPECT_DOUBLE_EQ(head.amountPaid, c.refunded[i]) << "return " << i;
            EXPECT_EQ(head.paymentStatus, QString::fromLatin1(c.statuses[i])) << "return " << i;
        }
        // In the part-paid case the sale leaves 25.00 owed. The returns are worth 50.00, of which
        // 25.00 is handed back, and the other 25.00 clears that debt.
        EXPECT_NEAR(ds().contacts().getContactBalance(*who.id), 0.0, 1e-9) << "all returned, nothing owed either way";
    }

    const Contact who = customer(QStringLiteral("Asked too much"));
    InvoiceOptions options;
    options.warehouseId = warehouse;
    options.amountPaid = 10.0;
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), who, {teaLine(5)},
                                                  OrderType::salesOrder, PaymentStatus::partiallyPaid, options);
    const Invoice order = *DocumentReader(*db).loadInvoiceWithPayments(id);
    EXPECT_DOUBLE_EQ(ReturnService::refundableMoney(*db, order), 10.0);
    ReturnService::Refund refund;
    // An amount named by the caller is treated differently: 20.00 is within the total of the
    // return but above the 10.00 paid, and it is refused, not quietly lowered.
    refund.amount = 20.0;
    const qint64 before = scalar("SELECT COUNT(*) FROM invoices");
    try {
        (void)ReturnService::createReturn(*db, order, std::nullopt, {teaLine(2)}, OrderType::salesReturn, refund);
        ADD_FAILURE() << "stored";
    } catch (const BusinessRuleError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("The refund cannot be more than what was paid and not yet given back (10.0)"));
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), before);
}

// A line stored without a product (an item sold without a catalogue entry)
// is returned once, like any other: what its returns took counts against it.
TEST_F(ReturnServiceTest, ALineWithoutAProductIsNotReturnableTwice)
{
    InvoiceLine loose = teaLine(2, 7.0);
    loose.product.id.clear();
    loose.product.name = QStringLiteral("Gift wrap");
    const Invoice order = document({teaLine(1), loose});
    using Map = QHash<QString, qint64>;
    // The line without a product is kept under a null QString as its key, next to the real product
    // id, so both are counted in the same way.
    EXPECT_EQ(ReturnService::getReturnableQuantities(*db, order), (Map{{product, 1}, {QString(), 2}}));
    ReturnService::createReturn(*db, order, std::nullopt, ReturnService::buildReturnLines(order, {{QString(), 2}}),
                                OrderType::salesReturn);
    EXPECT_EQ(ReturnService::getReturnableQuantities(*db, order), (Map{{product, 1}}));
    EXPECT_EQ(ReturnService::returnedQuantitiesByOriginal(*db).value(*order.id), (Map{{QString(), 2}}));
    EXPECT_EQ(ReturnService::getPreviouslyReturnedQuantity(*db, *order.id, QString()), 2);
    // The refusal finds the earlier return through that same key. If lines without an id were
    // skipped when counting, the 2 units would look returnable again.
    EXPECT_EQ(refusal(order, {loose.copyWith(1, std::nullopt, std::nullopt)}, OrderType::salesReturn),
              QStringLiteral("Return quantity for \"Gift wrap\" (1) exceeds maximum returnable (0)"));
}

// Returned unit by unit, each return rounded on its own adds up to a cent or
// two more than the sale: the last unit is still taken back, and the money
// given back is exactly what was paid.
TEST_F(ReturnServiceTest, ReturnedUnitByUnitTheLastUnitIsTakenBackAndThePaidAmountRefunded)
{
    MoneySettings::update([](MoneySettings& m) { m.taxPercentage = 11.0; });
    // At 1.06 with 7% off, one unit comes to 0.9858 and is rounded to 0.99, so five returns make
    // 4.95, while the sale of 5.30 less 7% is 4.93. At 1.16 the same sums give 5.40 against 5.39.
    for (const double price : {1.06, 1.16}) {
        SCOPED_TRACE(price);
        InvoiceOptions options;
        options.warehouseId = warehouse;
        options.orderDiscountPercent = 7.0;
        InvoiceLine sold = teaLine(5, price);
        sold.historicalTaxPercentage = 11.0;
        const Contact who = customer(QStringLiteral("Unit by unit %1").arg(price));
        const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), who, {sold},
                                                      OrderType::salesOrder, PaymentStatus::paid, options);
        const Invoice order = *DocumentReader(*db).loadInvoiceWithPayments(id);
        double totals = 0.0;
        double refunded = 0.0;
        QString lastStatus;
        for (int i = 0; i < 5; ++i) {
            qint64 back = 0;
            // After four returns of 0.99, the sale of 4.93 has 0.97 left. The last 0.99 is 0.02
            // over, more than the one hundredth the cap forgives elsewhere, and still has to be
            // accepted.
            ASSERT_NO_THROW(back = ReturnService::createReturn(
                                *db, order, std::nullopt, ReturnService::buildReturnLines(order, {{product, 1}}),
                                OrderType::salesReturn))
                << "return " << i;
            const auto head = *db->invoices().findByKey(back);
            totals += head.total;
            refunded += head.amountPaid;
            lastStatus = head.paymentStatus;
        }
        // Makes sure that the prices really cause the rounding under test. If the parts added up
        // to the sale, the checks after this one would hold without showing it.
        EXPECT_GT(totals, order.total + 0.005) << "the case rounds up, part by part";
        // The totals of the returns may exceed the sale, but the money handed back may not.
        EXPECT_NEAR(refunded, order.total, 1e-9);
        // The last return counts as paid although a cent or two less than its total is given back,
        // so the rounding does not leave it open as partly paid.
        EXPECT_EQ(lastStatus, QStringLiteral("paid"));
        EXPECT_TRUE(ReturnService::getReturnableQuantities(*db, order).isEmpty());
        EXPECT_NEAR(ds().contacts().getContactBalance(*who.id), 0.0, 1e-9);
    }
    // The maximum is read to the cent, never with binary noise.
    const Invoice big = document({teaLine(3, 1.1)});
    // The sale is 3.30 and 1.10 has been returned. In doubles 3.3 - 1.1 falls just short of 2.2,
    // and printed as it is it would spoil the message.
    ReturnService::createReturn(*db, big, std::nullopt, {teaLine(1, 1.1)}, OrderType::salesReturn);
    EXPECT_EQ(refusal(big, {teaLine(1, 2.5)}, OrderType::salesReturn),
              QStringLiteral("Return total (2.5) exceeds maximum refundable amount (2.2)"));
}

// A purchase return sends back only goods that came in: a purchase order of
// 10 of which 4 were received lets 4 go back to the supplier, and the stock
// comes out by those 4; a credit note for the rest moves no stock.
TEST_F(ReturnServiceTest, APurchaseReturnSendsBackOnlyWhatWasReceived)
{
    InvoiceLine bought = teaLine(10, 6.0);
    // The 4 units arrive with the order itself and not by a later change of the row, so this also
    // covers goods received at entry.
    bought.receivedQuantity = 4;
    const qint64 before = stock();
    const Invoice order = document({bought}, OrderType::purchaseOrder);
    // Storing the order puts only the received 4 on the shelf, not the 10 ordered. The final stock
    // check relies on this starting point.
    ASSERT_EQ(stock(), before + 4);
    EXPECT_EQ(refusal(order, {teaLine(5, 6.0)}, OrderType::purchaseReturn),
              QStringLiteral("Return quantity for \"Tea\" (5) exceeds what was received (4)"));
    ReturnService::createReturn(*db, order, std::nullopt, {teaLine(3, 6.0)}, OrderType::purchaseReturn);
    EXPECT_EQ(refusal(order, {teaLine(2, 6.0)}, OrderType::purchaseReturn),
              QStringLiteral("Return quantity for \"Tea\" (2) exceeds what was received (1)"));
    ReturnService::createReturn(*db, order, std::nullopt, {teaLine(1, 6.0)}, OrderType::purchaseReturn);
    EXPECT_EQ(stock(), before) << "what came in went back, nothing more";
    // Of the 10 ordered units 4 have been returned, so a credit note can still cover the other 6,
    // although no received goods are left to send back.
    EXPECT_EQ(refusal(order, {teaLine(6, 6.0)}, OrderType::creditNote), QString()) << "money only: the ordered units";
}

// The day's report without unpaid documents counts a refunded return against
// the day's sales, as a hand count of the drawer does.
TEST_F(ReturnServiceTest, TheDaysDefaultReportNetsARefundedReturn)
{
    // Without tax the net of a document equals its total, so the expected sum can be written with
    // the plain prices.
    MoneySettings::update([](MoneySettings& m) { m.taxPercentage = 0.0; });
    const Invoice order = document({teaLine(3)}, OrderType::posOrder);
    (void)ReturnService::createReturn(*db, order, std::nullopt, ReturnService::buildReturnLines(order, {{product, 1}}),
                                      OrderType::salesReturn);
    (void)ReturnService::createUnreferencedReturn(*db, buyer, std::nullopt, QStringLiteral("Broken"), {teaLine(1, 4.0)});
    SalesReportFilters today;
    today.startDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    // Both ends are the same midnight, and documents made later in the day are still expected in
    // the result, so the end date counts as a whole day.
    today.endDate = today.startDate;
    double net = 0.0;
    for (const ReportDocument& d : ReportDocumentReader(*db).salesDocuments(today, false)) net += d.signedNetUsd();
    // The sale brings 30.00, and the two returns count as negative, which leaves 16.00. If the
    // refunds were stored as unpaid, the report would drop them and show 30.00.
    EXPECT_NEAR(net, 30.0 - 10.0 - 4.0, 1e-9);
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

// A refund paid from Sales (no till names a drawer) is taken from the open
// drawer of the user who pays it, and that drawer's close expects it; a till's
// own drawer stays its own; nothing is paid, or no drawer of the user is open:
// no drawer.
TEST_F(ReturnServiceTest, ARefundFromSalesIsInThePayersOpenDrawer)
{
    CashSessionService drawers(*db);
    // Another user's drawer is open from the start, so a search for just any open drawer would put
    // the refunds into this one and fail the first two cases.
    const db::PosSession other = drawers.openSession(QStringLiteral("someone else"), 0.0);
    struct Case {
        const char* label;
        bool payerHasDrawer;
        std::optional<QString> tillDrawer;
        double refunded;  // of 10.00
        bool inPayersDrawer;
    };
    // Stays empty during the first case and is filled once, when a case first needs it. The cases
    // therefore depend on their order: the one without a drawer has to come first.
    std::optional<db::PosSession> mine;
    const Case cases[] = {
        {"no drawer of the payer open", false, std::nullopt, 10.0, false},
        {"from Sales, paid in cash", true, std::nullopt, 10.0, true},
        {"from Sales, kept as credit", true, std::nullopt, 0.0, false},
        {"from a till", true, other.id, 10.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.payerHasDrawer && !mine) mine = drawers.openSession(QStringLiteral("test"), 20.0);
        const Invoice order = document({teaLine(1)});
        ReturnService::Refund refund;
        refund.amount = c.refunded;
        const qint64 id = ReturnService::createReturn(*db, order, c.tillDrawer, {teaLine(1)}, OrderType::salesReturn, refund);
        // The drawer is read from the stored row, because it is the service that picks it when the
        // caller passes none.
        const auto stored = db->invoices().findByKey(id)->posSessionId;
        if (c.inPayersDrawer) {
            EXPECT_EQ(stored, mine->id);
        } else if (c.tillDrawer) {
            EXPECT_EQ(stored, c.tillDrawer);
        } else {
            EXPECT_FALSE(stored.has_value());
        }
    }
    // The session row is read again before it is summed up, as the copy in hand dates from the
    // moment the drawer was opened.
    const CashSessionSummary close = drawers.summary(*db->posSessions().findByKey(mine->id));
    // Of the four returns only the one paid in cash from Sales counts. The one kept as credit
    // moved no money, and the till's refund belongs to the other drawer.
    EXPECT_DOUBLE_EQ(close.cashRefunds, 10.0);
    // The drawer was opened with 20.00 and paid out 10.00. The sales themselves add nothing, since
    // they were stored without a drawer.
    EXPECT_DOUBLE_EQ(close.expectedClosingBalance, 10.0);
    // A credit note from Sales is in the drawer too.
    Contact walkIn = buyer;
    (void)ReturnService::createUnreferencedReturn(*db, walkIn, std::nullopt, QStringLiteral("broken"), {teaLine(1)});
    // Adds the 10.00 of this note to the 10.00 from before, though it has no original and no
    // drawer was named for it.
    EXPECT_DOUBLE_EQ(drawers.summary(*db->posSessions().findByKey(mine->id)).cashRefunds, 20.0);
}

}  // namespace
}  // namespace orvo
