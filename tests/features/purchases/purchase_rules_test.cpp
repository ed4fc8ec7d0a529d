// The purchase list's tabs, search and sort, what it offers on a document,
// and the receive dialog's figures, over plain documents.
#include "app/features/purchases/services/purchase_offers.h"
#include "app/features/purchases/services/receive_quantities.h"
#include "app/widgets/document_list/order_list_filter.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// The parsed type and the raw text come from the same string, so a "_CANCELLED" suffix stays
// readable in rawOrderType. Each id sets the date too, at one minute per unit after 08:00 (id 7 is
// 08:07, id 17 is 08:17), so sorting by date must give the same order as sorting by id.
Invoice doc(qint64 id, const QString& raw, const QString& name = QStringLiteral("Vendor"))
{
    Invoice invoice;
    invoice.id = id;
    invoice.rawOrderType = raw;
    invoice.orderType = parseStoredOrderType(raw);
    invoice.customer.name = name;
    invoice.date = QDateTime(QDate(2025, 1, 1), QTime(8, 0)).addSecs(id * 60);
    return invoice;
}

// The name doubles as the product id, so lines in one document need different names to count as
// different products. The last two arguments are the quantity ordered and the quantity already
// received, in that order.
InvoiceLine line(const char* name, qint64 quantity, qint64 received)
{
    InvoiceLine l;
    l.product.id = QString::fromLatin1(name);
    l.product.name = QString::fromLatin1(name);
    l.quantity = quantity;
    l.receivedQuantity = received;
    return l;
}

// The filter answers with row indexes into the list it was given, not with documents. Turning them
// into ids keeps the expected values readable and keeps the order, so a wrong sort fails as well
// as a wrong selection. Every invoice passed in must have an id, because it is dereferenced
// unchecked.
std::vector<qint64> idsOf(const std::vector<Invoice>& invoices, const std::vector<int>& rows)
{
    std::vector<qint64> ids;
    for (int row : rows) ids.push_back(*invoices[std::size_t(row)].id);
    return ids;
}

TEST(PurchaseListFilterTest, EachTabKeepsItsKindWithCancelledOrdersAndNothingElse)
{
    struct Case {
        const char* raw;
        bool orders;
        bool returns;
    } cases[] = {
        {"purchaseOrder", true, false},  {"purchaseOrder_CANCELLED", true, false}, {"purchaseReturn", false, true},
        {"salesOrder", false, false},    {"salesReturn", false, false},            {"posOrder", false, false},
        {"quotation", false, false},     {"stockAdjustment", false, false},        {"creditNote", false, false},
    };
    for (const Case& c : cases) {
        const Invoice invoice = doc(1, QString::fromLatin1(c.raw));
        // Both tabs are asked about every document, so a sales or stock document has to be refused
        // twice, and a purchase document has to be refused by the other tab.
        EXPECT_EQ(OrderListFilter::passesTab(invoice, OrderType::purchaseOrder), c.orders) << c.raw;
        EXPECT_EQ(OrderListFilter::passesTab(invoice, OrderType::purchaseReturn), c.returns) << c.raw;
    }
}

TEST(PurchaseListFilterTest, SearchSortAndPaymentFilterOnTheOrdersTab)
{
    // Ids 70 and 27 both contain a 7 and belong to "Acme", so they would match the searches below.
    // Only the tab keeps them out of the results.
    std::vector<Invoice> invoices{doc(7, "purchaseOrder", QStringLiteral("acme")),
                                  doc(17, "purchaseOrder_CANCELLED", QStringLiteral("Zeta")),
                                  doc(70, "purchaseReturn", QStringLiteral("Acme")),
                                  doc(27, "salesOrder", QStringLiteral("Acme")),
                                  doc(8, "purchaseOrder", QStringLiteral("Beta"))};
    // Beta has no 7 in its id or name, so id 8 can only answer the search "7" through this phone
    // number.
    invoices[4].customer.phoneNumber = QStringLiteral("+961 7 100");
    // The other documents keep the default payment status, which the unpaid case relies on to find
    // 8 and 7.
    invoices[1].paymentStatus = PaymentStatus::partiallyPaid;
    OrderListQuery query;
    query.orderType = OrderType::purchaseOrder;
    struct Case {
        const char* search;
        const char* sortBy;
        bool ascending;
        // An empty status means no payment filter, so paid and unpaid documents both pass.
        std::optional<PaymentStatus> status;
        std::vector<qint64> ids;
    } cases[] = {
        {"7", "id", true, {}, {7, 8, 17}},  // the id 7, 17 and a phone holding 7
        {"ACME", "id", true, {}, {7}},
        {"", "customer", true, {}, {8, 17, 7}},  // capitals before small letters
        {"", "customer", false, {}, {7, 17, 8}},
        {"", "date", false, {}, {17, 8, 7}},
        {"", "id", false, PaymentStatus::partiallyPaid, {17}},
        {"", "id", false, PaymentStatus::unpaid, {8, 7}},
    };
    for (const Case& c : cases) {
        // One query serves all cases, so every field that varies is overwritten each time; a field
        // left out would carry over from the case before. The tab stays on purchase orders.
        query.searchQuery = QString::fromLatin1(c.search);
        query.sortBy = QString::fromLatin1(c.sortBy);
        query.sortAscending = c.ascending;
        query.paymentStatus = c.status;
        EXPECT_EQ(idsOf(invoices, OrderListFilter::apply(invoices, query)), c.ids)
            << '"' << c.search << "\" " << c.sortBy << (c.ascending ? " up" : " down");
    }
}

TEST(PurchaseListFilterTest, PagingOffersFortyThenTwentyMore)
{
    OrderPaging paging(40, 20);
    std::vector<int> seen{paging.shown(85)};
    // The loop ends only when canLoadMore turns false, which must happen once all 85 are shown.
    // The last step is cut short: 80 + 20 would be 100, but only 85 exist.
    while (paging.canLoadMore(85)) {
        paging.loadMore(85);
        seen.push_back(paging.shown(85));
    }
    EXPECT_EQ(seen, (std::vector<int>{40, 60, 80, 85}));
    paging.reset();
    EXPECT_EQ(paging.shown(85), 40);
}

TEST(PurchaseOffersTest, CancelledDocumentsAreNeverOfferedPaymentOrReceipt)
{
    const auto make = [](const char* raw, PaymentStatus status, std::vector<InvoiceLine> lines) {
        Invoice invoice = doc(1, QString::fromLatin1(raw));
        invoice.paymentStatus = status;
        invoice.lines = std::move(lines);
        return invoice;
    };
    struct Case {
        const char* name;
        Invoice invoice;
        OrderType tab;
        // Compared as a vector, so the order of the buttons on the card matters as well as which
        // ones appear.
        std::vector<OrderCardButton> buttons;
        bool payable;
        bool receivable;
    } cases[] = {
        {"open order", make("purchaseOrder", PaymentStatus::unpaid, {line("a", 10, 3)}), OrderType::purchaseOrder,
         {OrderCardButton::addPayment, OrderCardButton::markAsPaid, OrderCardButton::receiveProducts}, true, true},
        {"paid, received", make("purchaseOrder", PaymentStatus::paid, {line("a", 5, 5)}), OrderType::purchaseOrder,
         {}, false, false},
        {"part paid, received", make("purchaseOrder", PaymentStatus::partiallyPaid, {line("a", 5, 5)}),
         OrderType::purchaseOrder, {OrderCardButton::addPayment, OrderCardButton::markAsPaid}, true, false},
        {"cancelled", make("purchaseOrder_CANCELLED", PaymentStatus::unpaid, {line("a", 10, 0)}),
         OrderType::purchaseOrder, {}, false, false},
        {"no lines", make("purchaseOrder", PaymentStatus::paid, {}), OrderType::purchaseOrder, {}, false, false},
        {"return", make("purchaseReturn", PaymentStatus::unpaid, {line("a", 2, 0)}), OrderType::purchaseReturn,
         {OrderCardButton::addPayment, OrderCardButton::markAsPaid}, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrderCardRules::buttons(c.invoice, PurchaseOffers::cardCallbacks(c.invoice, c.tab)), c.buttons)
            << c.name;
        EXPECT_EQ(PurchaseOffers::isPayable(c.invoice), c.payable) << c.name;
        EXPECT_EQ(PurchaseOffers::isReceivable(c.invoice), c.receivable) << c.name;
        // The table offers the same, and no receipt on the returns tab.
        bool tableReceives = false;
        // tableCallbacks knows only the tab, not the document, so refusing a receipt on a
        // cancelled or fully received order is left to menuEntries. The card differs: its
        // callbacks are chosen with the invoice in hand.
        for (const auto& entry : OrdersTableRules::menuEntries(c.invoice, PurchaseOffers::tableCallbacks(c.tab)))
            tableReceives = tableReceives || entry.value == QLatin1String("receiveProducts");
        EXPECT_EQ(tableReceives, c.receivable) << c.name;
    }
}

TEST(PurchaseOffersTest, BulkListsTakeSelectedFilteredDocumentsInOrder)
{
    std::vector<Invoice> filtered{doc(1, "purchaseOrder"), doc(2, "purchaseOrder"), doc(3, "purchaseOrder"),
                                  doc(4, "purchaseOrder_CANCELLED")};
    filtered[1].paymentStatus = PaymentStatus::paid;
    filtered[0].lines = {line("a", 10, 3)};
    filtered[1].lines = {line("a", 5, 5)};
    // One open line is enough to make an order receivable: a still lacks 5 although b is complete.
    filtered[2].lines = {line("a", 5, 0), line("b", 1, 1)};
    filtered[3].lines = {line("a", 5, 0)};
    // A QSet has no dependable order, so the 1, 3 expected below must come from the filtered list.
    // Document 4 is selected and has 5 outstanding, yet drops out because it is cancelled.
    const QSet<qint64> selected{3, 2, 1, 4, 99};  // 99 is hidden by the search
    const auto ids = [](const std::vector<Invoice>& invoices) {
        std::vector<qint64> out;
        for (const Invoice& invoice : invoices) out.push_back(*invoice.id);
        return out;
    };
    EXPECT_EQ(ids(PurchaseOffers::payable(filtered, selected)), (std::vector<qint64>{1, 3}));
    EXPECT_EQ(ids(PurchaseOffers::receivable(filtered, selected)), (std::vector<qint64>{1, 3}));
    EXPECT_TRUE(PurchaseOffers::receivable(filtered, {2}).empty());
}

TEST(ReceiveQuantitiesTest, FiguresFollowTheEntries)
{
    // Each entry opens at the quantity still missing: 10 - 3 = 7 for Flour and 5 - 5 = 0 for Salt.
    ReceiveQuantities q({line("Flour", 10, 3), line("Salt", 5, 5)});
    EXPECT_EQ(q.text(0), QStringLiteral("7"));
    // True only for a line whose full quantity had arrived earlier; 3 of 10 is not enough.
    EXPECT_FALSE(q.receivedBefore(0));
    EXPECT_TRUE(q.receivedBefore(1));
    EXPECT_EQ(q.totalOrdered(), 15);
    EXPECT_EQ(q.totalReceivedBefore(), 8);
    EXPECT_EQ(q.totalToReceive(), 7);
    EXPECT_EQ(q.state(0), ReceiveLineState::complete);
    // Spaces around the number are ignored. The state and progress add the entry to what came
    // before: 3 + 4 = 7 of 10, hence partial and 0.7.
    q.setText(0, QStringLiteral(" 4 "));
    EXPECT_EQ(q.state(0), ReceiveLineState::partial);
    EXPECT_DOUBLE_EQ(q.progress(0), 0.7);
    EXPECT_EQ(q.totalToReceive(), 4);
    EXPECT_EQ(q.validate(), std::nullopt);
    // The new lines carry the running total received, not just this delivery: 3 + 4 = 7 for Flour,
    // and 5 + 0 = 5 for Salt.
    const auto lines = q.newLines();
    EXPECT_EQ(lines[0].receivedQuantity, 7);
    EXPECT_EQ(lines[1].receivedQuantity, 5);
    // Text that is no number counts as zero instead of keeping the previous 4.
    q.setText(0, QStringLiteral("x"));
    EXPECT_EQ(q.entered(0), 0);
    EXPECT_EQ(q.state(0), ReceiveLineState::partial);  // 3 received before
}

TEST(ReceiveQuantitiesTest, TypingAndStepsStayWithinTheRemainingQuantity)
{
    ReceiveQuantities q({line("Flour", 10, 3), line("Over", 2, 4), line("Zero", 0, 0)});
    // Typing is cut to the remaining 7, and other characters are dropped, so "4a-" becomes "4". An
    // empty field stays empty so that it can be cleared. The twenty-digit entry does not fit in 64
    // bits and must still end at 7, and a non-ASCII digit is dropped, not converted.
    struct Case {
        int line;
        const char* typed;
        const char* shown;
    } typed[] = {{0, "12", "7"}, {0, "5", "5"}, {0, "", ""}, {0, "4a-", "4"}, {0, "99999999999999999999", "7"},
                 {1, "3", "0"}, {0, "٣", ""}};
    for (const Case& c : typed) EXPECT_EQ(q.clampTyped(c.line, QString::fromUtf8(c.typed)), QString::fromLatin1(c.shown)) << c.typed;
    q.setText(0, QStringLiteral("0"));
    EXPECT_FALSE(q.canStepDown(0));
    // At either limit a step gives back the same text, so a caller that skips canStepUp or
    // canStepDown still stays within 0 to 7.
    EXPECT_EQ(q.stepped(0, -1), QStringLiteral("0"));
    q.setText(0, QStringLiteral("7"));
    EXPECT_FALSE(q.canStepUp(0));
    EXPECT_TRUE(q.canStepDown(0));
    EXPECT_EQ(q.stepped(0, 1), QStringLiteral("7"));
    EXPECT_EQ(q.stepped(0, -1), QStringLiteral("6"));
    // Nothing was ordered on this line, so progress has to be 0 and not the result of 0 / 0.
    EXPECT_DOUBLE_EQ(q.progress(2), 0.0);
}

TEST(ReceiveQuantitiesTest, SavingChecksNameTheFirstFailingLine)
{
    struct Case {
        const char* name;
        std::vector<InvoiceLine> lines;
        // One text per line, in the order of the lines. Each replaces the quantity the line opened
        // with.
        std::vector<const char*> texts;
        // An empty optional means the receipt may be saved.
        std::optional<QString> error;
    } cases[] = {
        {"all cleared", {line("Flour", 10, 3), line("Salt", 5, 5)}, {"", ""},
         QStringLiteral("Enter at least one line with quantity to receive")},
        {"negative", {line("Flour", 10, 3), line("Salt", 5, 0)}, {"-2", "1"},
         QStringLiteral("Flour: quantity cannot be negative")},
        {"received past the order", {line("Over", 2, 4), line("Flour", 10, 3)}, {"0", "7"}, std::nullopt},
        {"more than remaining", {line("Flour", 10, 3)}, {"8"},
         QStringLiteral("Flour: cannot receive more than remaining (7)")},
        {"one line", {line("Flour", 10, 3), line("Salt", 5, 0)}, {"0", "1"}, std::nullopt},
    };
    for (const Case& c : cases) {
        ReceiveQuantities q(c.lines);
        // setText stores what it is given without limiting it, which is how "-2" and "8" get as
        // far as validate. Limiting is the job of clampTyped.
        for (int i = 0; i < int(c.texts.size()); ++i) q.setText(i, QString::fromLatin1(c.texts[std::size_t(i)]));
        EXPECT_EQ(q.validate(), c.error) << c.name;
    }
    // A line received past its order (an order edited to fewer than arrived)
    // counts as received and proposes nothing, so the other lines can be
    // saved as they open; it started at -2 and refused the save.
    const ReceiveQuantities over({line("Over", 2, 4), line("Flour", 10, 3)});
    EXPECT_EQ(over.text(0), QStringLiteral("0"));
    EXPECT_TRUE(over.receivedBefore(0));
    EXPECT_EQ(over.validate(), std::nullopt);
    // The 4 already received is kept, neither cut to the 2 ordered nor raised.
    EXPECT_EQ(over.newLines()[0].receivedQuantity, 4);
}

}  // namespace
}  // namespace orvo
