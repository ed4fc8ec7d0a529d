// Which documents a document list shows and in what order: the type tab,
// the search text, the payment and delivery filters and the sort, applied
// once per change to the caller's list; the customer and session groups
// over the result; and the paging of long lists. Pure functions over plain
// values, usable on any thread.
#pragma once

#include "app/models/delivery_order.h"
#include "app/models/invoice.h"
#include "app/models/order_type.h"
#include "app/models/payment_status.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct OrderListQuery {
    std::optional<OrderType> orderType;  // none is the tab "All"
    QString searchQuery;
    std::optional<PaymentStatus> paymentStatus;
    std::optional<DeliveryStatus> deliveryStatus;  // applied on the delivery tab only
    QString sortBy = QStringLiteral("date");      // "date", "customer", "total" or "id"
    bool sortAscending = false;
    // Every kind passes whatever the tab, purchases too (a contact's statement).
    bool everyKind = false;
    // The tab "All" keeps every kind, purchases too (one contact's documents:
    // a vendor's are purchases); the other tabs test as usual.
    bool allTabEveryKind = false;

    bool operator==(const OrderListQuery&) const = default;
};

// A group of documents under one key, as positions in the caller's list.
struct OrderGroup {
    QString key;
    std::vector<int> rows;
};

// The sum of one currency's documents; any code other than "USD" counts as LBP.
struct CurrencyTotal {
    QString currency;
    double total = 0.0;
};

class OrderListFilter {
public:
    static constexpr char kNoSession[] = "no_session";

    // Whether the document belongs under the tab; cancelled and confirmed
    // documents stay in their kind's tab and in "All".
    [[nodiscard]] static bool passesTab(const Invoice& invoice, std::optional<OrderType> tab);
    // Name, number or phone holding the text, letter case ignored.
    [[nodiscard]] static bool matchesSearch(const Invoice& invoice, const QString& query);
    // Positions in `invoices` of the documents shown, in display order.
    // Documents marked deleted are never shown. Equal keys keep list order.
    [[nodiscard]] static std::vector<int> apply(const std::vector<Invoice>& invoices, const OrderListQuery& query);
    // The same, sorting by customer on ranks made once by customerRanks()
    // (ignored when they are not of these invoices' length).
    [[nodiscard]] static std::vector<int> apply(const std::vector<Invoice>& invoices, const OrderListQuery& query,
                                                const std::vector<int>& customerRanks);
    // Each document's place in customer-name order (by character code);
    // equal names share a rank.
    [[nodiscard]] static std::vector<int> customerRanks(const std::vector<Invoice>& invoices);

    // Groups by customer name (compared by character code); each group newest first.
    [[nodiscard]] static std::vector<OrderGroup> customerGroups(const std::vector<Invoice>& invoices,
                                                                const std::vector<int>& rows);
    // Groups by cash session, newest group first and documents without one last.
    [[nodiscard]] static std::vector<OrderGroup> sessionGroups(const std::vector<Invoice>& invoices,
                                                               const std::vector<int>& rows);
    // "USD" first then "LBP", each only when some document is in it;
    // cancelled documents add nothing.
    [[nodiscard]] static std::vector<CurrencyTotal> totalsByCurrency(const std::vector<Invoice>& invoices,
                                                                     const std::vector<int>& rows);
    // The date and time of a session group's earliest document ("5/3/2025 09:07").
    [[nodiscard]] static QString sessionTitle(const std::vector<Invoice>& invoices, const OrderGroup& group);
};

// How many of a long list are shown: 100 at first, 50 more per step, unless
// the list asks for other steps.
class OrderPaging {
public:
    static constexpr int kFirstPage = 100;
    static constexpr int kStep = 50;

    OrderPaging() = default;
    OrderPaging(int firstPage, int step) : firstPage_(firstPage), step_(step), displayed_(firstPage) {}

    [[nodiscard]] int firstPage() const { return firstPage_; }
    [[nodiscard]] int step() const { return step_; }
    [[nodiscard]] int displayed() const { return displayed_; }
    [[nodiscard]] int shown(int matches) const { return std::min(displayed_, matches); }
    [[nodiscard]] bool canLoadMore(int matches) const { return displayed_ < matches; }
    void loadMore(int matches);
    void reset() { displayed_ = firstPage_; }

private:
    int firstPage_ = kFirstPage;
    int step_ = kStep;
    int displayed_ = kFirstPage;
};

}  // namespace orvo
