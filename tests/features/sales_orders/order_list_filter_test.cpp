// The list's filter, sort, groups and paging over plain documents.
#include "app/widgets/document_list/order_list_filter.h"

#include <gtest/gtest.h>

#include <set>

namespace orvo {
namespace {

// Invoices are built in memory and handed to the functions of OrderListFilter, which answer with
// row indexes into the same vector rather than with documents. idsOf() turns those rows back into
// ids, so an expectation names documents in the order the list would show them. Dates run with the
// ids, one minute apart from 08:00, so a higher id is a newer document until a test overwrites the
// date. The tests of search, delivery and payment sort by ascending id, which keeps the expected
// order independent of the default sort.
Invoice doc(qint64 id, const QString& raw, const QString& name = QStringLiteral("Rana"))
{
    Invoice invoice;
    invoice.id = id;
    invoice.rawOrderType = raw;
    invoice.orderType = parseStoredOrderType(raw);
    invoice.customer.name = name;
    invoice.date = QDateTime(QDate(2025, 1, 1), QTime(8, 0)).addSecs(id * 60);
    return invoice;
}

// The rows must come from this same vector, unchanged in order since the call. The id is optional
// and is dereferenced unchecked, so an invoice without one must not reach this helper.
std::vector<qint64> idsOf(const std::vector<Invoice>& invoices, const std::vector<int>& rows)
{
    std::vector<qint64> ids;
    for (int row : rows) ids.push_back(*invoices[std::size_t(row)].id);
    return ids;
}

// A tab missing from the set is not ignored: the test then expects the document to be rejected
// there.
struct TabCase {
    const char* raw;
    std::set<int> tabs;  // -1 is "All", else the OrderType value
};

TEST(OrderListFilterTest, TabsKeepCancelledAndConfirmedUnderTheirKind)
{
    const int all = -1;
    const int pos = int(OrderType::posOrder);
    const int sales = int(OrderType::salesOrder);
    const int quote = int(OrderType::quotation);
    const int sub = int(OrderType::subscriptionOrder);
    const int delivery = int(OrderType::deliveryOrder);
    const int ret = int(OrderType::salesReturn);
    const int credit = int(OrderType::creditNote);
    // Purchase and stock kinds have an empty set, so even the "All" tab must turn them away. A
    // suffix such as _CANCELLED or _CONFIRMED must not change the tab.
    const TabCase cases[] = {
        {"posOrder", {all, pos}},
        {"posOrder_CANCELLED", {all, pos}},
        {"quotation_CONFIRMED", {all, quote}},
        {"quotation_CANCELLED", {all, quote}},
        {"purchaseOrder_CANCELLED", {}},
        {"purchaseOrder", {}},
        {"purchaseReturn", {}},
        {"stockAdjustment", {}},
        {"salesOrder_CANCELLED", {all, sales}},
        {"subscriptionOrder", {all, sub}},
        {"deliveryOrder_CANCELLED", {all, delivery}},
        {"salesReturn", {all, ret}},
        {"creditNote", {all, credit}},
    };
    const std::optional<OrderType> tabs[] = {std::nullopt,          OrderType::posOrder,         OrderType::salesOrder,
                                             OrderType::quotation,  OrderType::subscriptionOrder, OrderType::deliveryOrder,
                                             OrderType::salesReturn, OrderType::creditNote};
    for (const TabCase& c : cases) {
        const Invoice invoice = doc(1, QString::fromLatin1(c.raw));
        for (const auto& tab : tabs) {
            const int key = tab ? int(*tab) : all;
            // Comparing with the set's count checks both directions. For "quotation_CONFIRMED" the
            // count is 1 under -1 and under quotation, and 0 under the other six tabs.
            EXPECT_EQ(OrderListFilter::passesTab(invoice, tab), c.tabs.count(key) == 1)
                << c.raw << " under tab " << key;
        }
    }
}

TEST(OrderListFilterTest, SearchMatchesNumberNameAndPhoneIgnoringCase)
{
    std::vector<Invoice> invoices{doc(112, "posOrder"), doc(7, "posOrder", QStringLiteral("Client12")),
                                  doc(8, "posOrder", QStringLiteral("Maya")), doc(9, "posOrder"),
                                  doc(10, "posOrder", QStringLiteral("ZED"))};
    // The spaces matter to three cases. "12 34" matches the number as stored, "+96112345" matches
    // only once the spaces are left out, and " 12" shows that the search text is not trimmed,
    // since trimming would also bring in 7 and 112.
    invoices[2].customer.phoneNumber = QStringLiteral("+961 12 345");
    OrderListQuery query;
    query.sortBy = QStringLiteral("id");
    query.sortAscending = true;
    struct Case {
        const char* text;
        std::vector<qint64> ids;
    } cases[] = {{"12", {7, 8, 112}}, {"zed", {10}}, {"CLIENT", {7}}, {"", {7, 8, 9, 10, 112}}, {" 12", {8}},
                 // The customer's number without its spaces, as it is often typed.
                 {"+96112345", {8}}, {"12 34", {8}}};
    for (const Case& c : cases) {
        query.searchQuery = QString::fromLatin1(c.text);
        EXPECT_EQ(idsOf(invoices, OrderListFilter::apply(invoices, query)), c.ids) << '"' << c.text << '"';
    }
}

TEST(OrderListFilterTest, SortsByEachKeyInBothDirections)
{
    // The mixed case of the names fixes a case-sensitive order: "Bea", "Zed", then "adam". An
    // order that ignored case would start with "adam".
    std::vector<Invoice> invoices{doc(1, "posOrder", QStringLiteral("adam")), doc(2, "posOrder", QStringLiteral("Zed")),
                                  doc(3, "posOrder", QStringLiteral("Bea"))};
    invoices[0].total = 30;
    invoices[1].total = 5;
    invoices[2].total = 12.5;
    // This breaks the link between id and date. Document 1 now falls a day after document 3, so
    // newest first is 1, 3, 2 while descending id is 3, 2, 1.
    invoices[0].date = invoices[2].date.addDays(1);  // the newest
    struct Case {
        const char* key;
        bool ascending;
        std::vector<qint64> ids;
    } cases[] = {
        {"customer", true, {3, 2, 1}},  // upper case before lower case
        {"customer", false, {1, 2, 3}},
        {"total", true, {2, 3, 1}},
        {"id", false, {3, 2, 1}},
        {"date", false, {1, 3, 2}},
        {"unknown", true, {2, 3, 1}},  // by date
    };
    for (const Case& c : cases) {
        OrderListQuery query;
        query.sortBy = QString::fromLatin1(c.key);
        query.sortAscending = c.ascending;
        EXPECT_EQ(idsOf(invoices, OrderListFilter::apply(invoices, query)), c.ids) << c.key << ' ' << c.ascending;
        // Ranks worked out beforehand are an alternative input to the same sort. They must give
        // the same order as the plain call, also for keys that have nothing to do with the
        // customer.
        EXPECT_EQ(idsOf(invoices, OrderListFilter::apply(invoices, query, OrderListFilter::customerRanks(invoices))),
                  c.ids)
            << "ranked " << c.key << ' ' << c.ascending;
    }
}

TEST(OrderListFilterTest, DeliveryFilterAppliesOnTheDeliveryTabOnly)
{
    std::vector<Invoice> invoices{doc(1, "deliveryOrder"), doc(2, "deliveryOrder"), doc(3, "deliveryOrder"),
                                  doc(4, "salesOrder")};
    invoices[0].deliveryOrder = DeliveryOrder{};
    invoices[0].deliveryOrder->deliveryStatus = DeliveryStatus::packed;
    invoices[1].deliveryOrder = DeliveryOrder{};  // new
    // invoices[2] has no delivery details
    OrderListQuery query;
    query.sortBy = QStringLiteral("id");
    query.sortAscending = true;
    query.deliveryStatus = DeliveryStatus::packed;
    // Without an order type the delivery status is set but has no effect, so the sales order and
    // the delivery without details both stay.
    EXPECT_EQ(idsOf(invoices, OrderListFilter::apply(invoices, query)), (std::vector<qint64>{1, 2, 3, 4}));
    query.orderType = OrderType::deliveryOrder;
    EXPECT_EQ(idsOf(invoices, OrderListFilter::apply(invoices, query)), (std::vector<qint64>{1}));
    // A delivery without details does not count as new: only document 2 matches, and document 3
    // comes back once the status filter is reset.
    query.deliveryStatus = DeliveryStatus::new_;
    EXPECT_EQ(idsOf(invoices, OrderListFilter::apply(invoices, query)), (std::vector<qint64>{2}));
    query.deliveryStatus.reset();
    EXPECT_EQ(idsOf(invoices, OrderListFilter::apply(invoices, query)), (std::vector<qint64>{1, 2, 3}));
}

TEST(OrderListFilterTest, PaymentFilterAndDeletedDocuments)
{
    std::vector<Invoice> invoices{doc(1, "salesOrder"), doc(2, "salesOrder"), doc(3, "salesOrder")};
    invoices[1].paymentStatus = PaymentStatus::paid;
    // A deletion date hides the document even when the query has no payment filter, as the first
    // expectation below shows.
    invoices[2].deletedAt = QDateTime::currentDateTime();
    OrderListQuery query;
    query.sortBy = QStringLiteral("id");
    query.sortAscending = true;
    EXPECT_EQ(idsOf(invoices, OrderListFilter::apply(invoices, query)), (std::vector<qint64>{1, 2}));
    // doc() leaves the payment status alone, so document 1 matches here through the default value
    // of Invoice.
    query.paymentStatus = PaymentStatus::unpaid;
    EXPECT_EQ(idsOf(invoices, OrderListFilter::apply(invoices, query)), (std::vector<qint64>{1}));
}

TEST(OrderListFilterTest, PagingShowsAHundredThenFiftyMore)
{
    OrderPaging paging;
    // The braces make a vector holding one number, the first page size. Parentheses would make a
    // vector of that many zeros.
    std::vector<int> seen{paging.shown(230)};
    while (paging.canLoadMore(230)) {
        paging.loadMore(230);
        seen.push_back(paging.shown(230));
    }
    // The last step is cut to what exists: 200 + 50 would be 250, but only 230 documents are
    // there. That also ends the loop, because nothing is left to load.
    EXPECT_EQ(seen, (std::vector<int>{100, 150, 200, 230}));
    // Loading past the end must leave the count at 230, and a reset must return to the first
    // hundred rather than to the last step.
    paging.loadMore(230);
    EXPECT_EQ(paging.shown(230), 230);
    paging.reset();
    EXPECT_EQ(paging.shown(230), 100);
    EXPECT_EQ(paging.shown(40), 40);
    EXPECT_FALSE(paging.canLoadMore(40));
}

TEST(OrderListFilterTest, CustomerGroupsByNameNewestFirstWithATotalPerCurrency)
{
    std::vector<Invoice> invoices{doc(1, "posOrder", QStringLiteral("adam")), doc(2, "posOrder", QStringLiteral("Zed")),
                                  doc(3, "posOrder", QStringLiteral("adam")), doc(4, "posOrder", QStringLiteral("adam"))};
    invoices[0].total = 10;
    invoices[2].total = 90000;
    invoices[2].historicalMainCurrency = QStringLiteral("LBP");
    invoices[3].total = 2.5;
    const auto groups = OrderListFilter::customerGroups(invoices, {0, 1, 2, 3});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].key, QStringLiteral("Zed"));
    EXPECT_EQ(groups[1].key, QStringLiteral("adam"));
    // Rows inside a group run newest first, although they were passed in as 0 to 3, oldest first.
    EXPECT_EQ(idsOf(invoices, groups[1].rows), (std::vector<qint64>{4, 3, 1}));
    const auto totals = OrderListFilter::totalsByCurrency(invoices, groups[1].rows);
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].currency, QStringLiteral("USD"));
    // Documents 1 and 4 have no stored currency and count as USD, giving 10 + 2.5 = 12.5. The
    // 90000 LBP of document 3 must stay in its own total.
    EXPECT_DOUBLE_EQ(totals[0].total, 12.5);
    EXPECT_EQ(totals[1].currency, QStringLiteral("LBP"));
    EXPECT_DOUBLE_EQ(totals[1].total, 90000);
    EXPECT_EQ(OrderListFilter::totalsByCurrency(invoices, groups[0].rows).size(), 1u);
}

// A session's or customer's total is what was taken: a cancelled sale stays
// listed in the group but no longer adds its amount to the chip.
TEST(OrderListFilterTest, CancelledDocumentsAddNothingToAGroupTotal)
{
    std::vector<Invoice> invoices{doc(1, "posOrder"), doc(2, "posOrder_CANCELLED"), doc(3, "salesOrder_CANCELLED")};
    invoices[0].total = 20;
    invoices[1].total = 500;
    invoices[2].total = 90000;
    invoices[2].historicalMainCurrency = QStringLiteral("LBP");
    const auto totals = OrderListFilter::totalsByCurrency(invoices, {0, 1, 2});
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_DOUBLE_EQ(totals[0].total, 20);
    // The cancelled LBP sale still brings in an entry for its currency, with a total of 0. The
    // list of totals therefore has two entries, and the cancelled 500 leaves the first at 20.
    EXPECT_DOUBLE_EQ(totals[1].total, 0);
}

TEST(OrderListFilterTest, SessionGroupsNewestFirstWithoutSessionLastTitledByEarliest)
{
    std::vector<Invoice> invoices{doc(1, "posOrder"), doc(2, "posOrder"), doc(3, "posOrder"), doc(4, "posOrder")};
    invoices[0].posSessionId = QStringLiteral("s-old");
    invoices[0].date = QDateTime(QDate(2025, 3, 5), QTime(9, 7));
    invoices[1].posSessionId = QStringLiteral("s-old");
    invoices[1].date = QDateTime(QDate(2025, 3, 20), QTime(18, 0));
    invoices[2].posSessionId = QStringLiteral("s-new");
    invoices[2].date = QDateTime(QDate(2025, 3, 10), QTime(10, 0));
    // This is the newest date of all, so the last place of the group without a session cannot come
    // from ordering by date.
    invoices[3].date = QDateTime(QDate(2026, 1, 1), QTime(10, 0));
    const auto groups = OrderListFilter::sessionGroups(invoices, {0, 1, 2, 3});
    ASSERT_EQ(groups.size(), 3u);
    // "s-old" holds the newest sessioned document, so it comes first.
    EXPECT_EQ(groups[0].key, QStringLiteral("s-old"));
    // The title uses the session's earliest document, 5 March, although its place among the groups
    // came from the one of 20 March. The day comes first and has no leading zero.
    EXPECT_EQ(OrderListFilter::sessionTitle(invoices, groups[0]), QStringLiteral("5/3/2025 09:07"));
    EXPECT_EQ(groups[1].key, QStringLiteral("s-new"));
    EXPECT_EQ(groups[2].key, QStringLiteral("no_session"));
}

}  // namespace
}  // namespace orvo
