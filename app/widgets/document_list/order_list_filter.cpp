/*
 * Chooses, orders and groups the documents of a list without copying them: results are row numbers
 * into the caller's invoice vector, valid only while that vector stays unchanged. apply filters
 * and sorts; customerGroups and sessionGroups then split its rows, and totalsByCurrency and
 * sessionTitle describe a set of rows. Each group is sorted newest first, which both the order of
 * the sessions and sessionTitle rely on. The sorts are stable, so ties keep the order they had
 * before.
 */
#include "app/widgets/document_list/order_list_filter.h"

#include "app/utils/phone_number_utils.h"
#include "app/utils/search_text.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace orvo {

namespace {

bool rawIs(const Invoice& invoice, const char* text)
{
    // Compares the whole raw text, unlike OrderCardRules::isCancelled, which looks for a suffix
    // anywhere in it.
    return invoice.rawOrderType == QLatin1String(text);
}

template <class T>
int threeWay(const T& a, const T& b)
{
    // Needs only operator<, so it serves numbers and date-times alike. Answers -1, 0 or 1, as
    // QString::compare does by sign, so compareOrders can mix both.
    return a < b ? -1 : (b < a ? 1 : 0);
}

enum class SortKey { date, customer, total, id };

SortKey sortKeyOf(const QString& sortBy)
{
    if (sortBy == QLatin1String("customer")) return SortKey::customer;
    if (sortBy == QLatin1String("total")) return SortKey::total;
    if (sortBy == QLatin1String("id")) return SortKey::id;
    // An unknown or empty sort name falls back to the date. The names are matched with their case.
    return SortKey::date;
}

// Takes row numbers, not invoices, and both must be valid indices. Negative means a comes first in
// ascending order.
int compareOrders(const std::vector<Invoice>& invoices, int a, int b, SortKey key)
{
    const Invoice& x = invoices[std::size_t(a)];
    const Invoice& y = invoices[std::size_t(b)];
    switch (key) {
    case SortKey::customer: return x.customer.name.compare(y.customer.name, Qt::CaseSensitive);
    case SortKey::total: return threeWay(x.total, y.total);
    // A document without an id counts as 0 and so comes before every positive id in ascending
    // order.
    case SortKey::id: return threeWay(x.id.value_or(0), y.id.value_or(0));
    case SortKey::date: break;
    }
    // Two local date-times of the same zone compare without conversion.
    return threeWay(x.date, y.date);
}

void sortNewestFirst(const std::vector<Invoice>& invoices, std::vector<int>& rows)
{
    // The comparison has b on the left, which puts the later date first. Documents with equal
    // dates keep the order the rows came in.
    std::stable_sort(rows.begin(), rows.end(),
                     [&invoices](int a, int b) { return invoices[std::size_t(b)].date < invoices[std::size_t(a)].date; });
}

}  // namespace

// A cancelled or confirmed document belongs to the tab of its original kind. The raw text is
// tested beside the enum, so "posOrder_CANCELLED" passes the POS tab whatever orderType holds.
bool OrderListFilter::passesTab(const Invoice& invoice, std::optional<OrderType> tab)
{
    const OrderType type = invoice.orderType;
    // The sales side's "all" tab: purchase kinds and stock adjustments are kept out, including a
    // cancelled purchase order known only by its raw text.
    const auto all = [&] {
        return type != OrderType::purchaseOrder && type != OrderType::purchaseReturn &&
               type != OrderType::stockAdjustment && !rawIs(invoice, "purchaseOrder_CANCELLED");
    };
    if (!tab) return all();
    switch (*tab) {
    case OrderType::posOrder: return type == OrderType::posOrder || rawIs(invoice, "posOrder_CANCELLED");
    case OrderType::salesOrder: return type == OrderType::salesOrder || rawIs(invoice, "salesOrder_CANCELLED");
    case OrderType::quotation:
        return type == OrderType::quotation || rawIs(invoice, "quotation_CANCELLED") ||
               rawIs(invoice, "quotation_CONFIRMED");
    case OrderType::subscriptionOrder:
        return type == OrderType::subscriptionOrder || rawIs(invoice, "subscriptionOrder_CANCELLED");
    case OrderType::deliveryOrder:
        return type == OrderType::deliveryOrder || rawIs(invoice, "deliveryOrder_CANCELLED");
    case OrderType::salesReturn: return type == OrderType::salesReturn;
    case OrderType::creditNote: return type == OrderType::creditNote;
    // The purchase list's tabs; cancelled purchase orders stay under theirs.
    case OrderType::purchaseOrder: return type == OrderType::purchaseOrder;
    case OrderType::purchaseReturn: return type == OrderType::purchaseReturn;
    default: return all();
    }
}

bool OrderListFilter::matchesSearch(const Invoice& invoice, const QString& query)
{
    // An empty query matches everything. Otherwise one hit in the name, id, order number or phone
    // is enough, and parts count: "12" finds id 5123.
    if (query.isEmpty()) return true;
    if (searchTextContains(invoice.customer.name, query)) return true;
    if (invoice.id && QString::number(*invoice.id).contains(query, Qt::CaseInsensitive)) return true;
    if (invoice.orderNumber && invoice.orderNumber->contains(query, Qt::CaseInsensitive)) return true;
    return invoice.customer.phoneNumber && phoneNumberContains(*invoice.customer.phoneNumber, query);
}

std::vector<int> OrderListFilter::apply(const std::vector<Invoice>& invoices, const OrderListQuery& query)
{
    // Empty ranks never match the size of a non-empty list, so a sort by customer compares the
    // names themselves.
    return apply(invoices, query, {});
}

// Gives each invoice the place of its customer's name among the sorted distinct names, so that a
// sort can compare integers instead of strings. The names B, A, B give 1, 0, 1. The result is
// indexed like `invoices`, not like a filtered row list.
std::vector<int> OrderListFilter::customerRanks(const std::vector<Invoice>& invoices)
{
    // Few customers own many documents: sort the distinct names only.
    QHash<QString, int> rankOf;
    rankOf.reserve(qsizetype(invoices.size() / 8 + 16));
    // The 0 is a placeholder; the real rank can only be set once the distinct names are sorted
    // below.
    for (const Invoice& invoice : invoices) rankOf.insert(invoice.customer.name, 0);
    std::vector<QString> names;
    names.reserve(std::size_t(rankOf.size()));
    for (auto it = rankOf.cbegin(); it != rankOf.cend(); ++it) names.push_back(it.key());
    // Character code order, the same as the case-sensitive compare in compareOrders, so sorting
    // with or without ranks gives the same order.
    std::sort(names.begin(), names.end());
    for (int i = 0; i < int(names.size()); ++i) rankOf[names[std::size_t(i)]] = i;
    std::vector<int> ranks;
    ranks.reserve(invoices.size());
    for (const Invoice& invoice : invoices) ranks.push_back(rankOf.value(invoice.customer.name));
    return ranks;
}

// `customerRanks` must come from this same invoice vector. Only its size is checked below, so
// ranks computed before a name changed would still be used and sort by the old name.
std::vector<int> OrderListFilter::apply(const std::vector<Invoice>& invoices, const OrderListQuery& query,
                                        const std::vector<int>& customerRanks)
{
    // The delivery status counts only on the delivery tab; a status left set while another tab is
    // open filters nothing.
    const bool deliveryFilter = query.orderType == OrderType::deliveryOrder && query.deliveryStatus.has_value();
    std::vector<int> rows;
    rows.reserve(invoices.size());
    for (int i = 0; i < int(invoices.size()); ++i) {
        const Invoice& invoice = invoices[std::size_t(i)];
        // Comes before the kind tests, so deleted documents stay hidden even when every kind is
        // asked for.
        if (invoice.deletedAt) continue;
        // everyKind ignores the chosen tab altogether, while allTabEveryKind lifts the kind test
        // only when no tab is chosen.
        const bool anyKind = query.everyKind || (query.allTabEveryKind && !query.orderType);
        if (!anyKind && !passesTab(invoice, query.orderType)) continue;
        if (!matchesSearch(invoice, query.searchQuery)) continue;
        if (query.paymentStatus && invoice.paymentStatus != *query.paymentStatus) continue;
        if (deliveryFilter &&
            (!invoice.deliveryOrder || invoice.deliveryOrder->deliveryStatus != *query.deliveryStatus)) {
            continue;
        }
        rows.push_back(i);
    }
    const SortKey key = sortKeyOf(query.sortBy);
    if (key == SortKey::customer && customerRanks.size() == invoices.size()) {
        const auto rank = [&customerRanks](int row) { return customerRanks[std::size_t(row)]; };
        // Descending swaps the two sides instead of reversing the result, so documents of one
        // customer keep their list order in both directions.
        if (query.sortAscending) std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return rank(a) < rank(b); });
        else std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return rank(b) < rank(a); });
        return rows;
    }
    if (query.sortAscending) {
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return compareOrders(invoices, a, b, key) < 0; });
    } else {
        // Swapping a and b reverses the order but not the ties: rows 3 and 7 with equal totals
        // stay 3, 7 here as well.
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return compareOrders(invoices, b, a, key) < 0; });
    }
    return rows;
}

std::vector<OrderGroup> OrderListFilter::customerGroups(const std::vector<Invoice>& invoices,
                                                       const std::vector<int>& rows)
{
    // QString's operator< compares character codes, as the groups' order asks.
    std::map<QString, std::vector<int>> byName;
    // Grouped by the exact name: two customers with the same name share a group, and names that
    // differ only in case do not. Capitals have lower codes, so "Z" comes before "a".
    for (int row : rows) byName[invoices[std::size_t(row)].customer.name].push_back(row);
    std::vector<OrderGroup> groups;
    groups.reserve(byName.size());
    for (auto& [name, members] : byName) {
        sortNewestFirst(invoices, members);
        groups.push_back(OrderGroup{name, std::move(members)});
    }
    return groups;
}

std::vector<OrderGroup> OrderListFilter::sessionGroups(const std::vector<Invoice>& invoices,
                                                      const std::vector<int>& rows)
{
    std::map<QString, std::vector<int>> bySession;
    for (int row : rows) {
        const auto& session = invoices[std::size_t(row)].posSessionId;
        // Documents without a session are gathered under one reserved key, which is singled out
        // again below.
        bySession[session ? *session : QString::fromLatin1(kNoSession)].push_back(row);
    }
    std::vector<OrderGroup> groups;
    std::optional<OrderGroup> none;
    for (auto& [key, members] : bySession) {
        sortNewestFirst(invoices, members);
        // Set aside so that it takes no part in the sort by date and can be added last, however
        // new its documents are.
        if (key == QLatin1String(kNoSession)) none = OrderGroup{key, std::move(members)};
        else groups.push_back(OrderGroup{key, std::move(members)});
    }
    std::stable_sort(groups.begin(), groups.end(), [&invoices](const OrderGroup& a, const OrderGroup& b) {
        // Compares the sessions by their newest document. front() needs each group to be
        // non-empty, which holds because a key is created only together with its first row, and
        // already sorted, which the loop above did.
        return invoices[std::size_t(b.rows.front())].date < invoices[std::size_t(a.rows.front())].date;
    });
    if (none) groups.push_back(std::move(*none));
    return groups;
}

std::vector<CurrencyTotal> OrderListFilter::totalsByCurrency(const std::vector<Invoice>& invoices,
                                                            const std::vector<int>& rows)
{
    CurrencyTotal usd{QStringLiteral("USD")};
    CurrencyTotal lbp{QStringLiteral("LBP")};
    // Tell a currency that occurs from one that does not, which a total of 0 could not: a group
    // with only a cancelled USD document still gets a USD total of 0. With no rows the result is
    // empty.
    bool anyUsd = false;
    bool anyLbp = false;
    for (int row : rows) {
        const Invoice& invoice = invoices[std::size_t(row)];
        // A cancelled document stays listed in its group but adds nothing to what it took.
        const double amount = isCancelledOrderText(invoice.rawOrderType) ? 0.0 : invoice.total;
        if (invoice.historicalMainCurrency == QLatin1String("USD")) {
            usd.total += amount;
            anyUsd = true;
        } else {
            lbp.total += amount;
            anyLbp = true;
        }
    }
    std::vector<CurrencyTotal> totals;
    if (anyUsd) totals.push_back(usd);
    if (anyLbp) totals.push_back(lbp);
    return totals;
}

QString OrderListFilter::sessionTitle(const std::vector<Invoice>& invoices, const OrderGroup& group)
{
    if (group.rows.empty()) return {};
    // Documents are newest first, so the earliest is the last.
    const QDateTime& date = invoices[std::size_t(group.rows.back())].date;
    // The title is thus the time of the session's first document, without padding for day and
    // month: 5 March 2025 at 09:07 gives "5/3/2025 09:07".
    return date.toString(QStringLiteral("d/M/yyyy HH:mm"));
}

void OrderPaging::loadMore(int matches)
{
    if (!canLoadMore(matches)) return;
    // Never shows more than there are matches: with 50 displayed, a step of 50 and 70 matches, the
    // result is 70.
    displayed_ = std::clamp(displayed_ + step_, 0, matches);
}

}  // namespace orvo
