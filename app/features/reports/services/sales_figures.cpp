/*
 * Computes the key figures, top lists and purchase summary of documents already chosen, each
 * method in one pass over them. Amounts are in US dollars and carry the document's sign, so
 * returns lower the sums while still counting as documents. The top lists gather rows in a vector,
 * with a hash from key to position, and end in topByAmount, which sorts and cuts them. Anything
 * that needs all rows, such as the number of vendors, has to be read before that cut.
 */
#include "app/features/reports/services/sales_figures.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace orvo {

namespace {

// Largest first by `amount`, cut to the top list's size.
template <typename T, typename Amount>
std::vector<T> topByAmount(std::vector<T> items, Amount amount)
{
    // Not a stable sort: rows of equal amount may come out in either order.
    std::sort(items.begin(), items.end(), [&](const T& a, const T& b) { return amount(a) > amount(b); });
    // Checked first because resize would also lengthen a short list, with blank rows.
    if (items.size() > SalesFigures::kTopListSize) items.resize(SalesFigures::kTopListSize);
    return items;
}

// A whole of zero or less gives 0: it avoids dividing by zero, and a loss of 50 on revenue of -100
// would otherwise read as a margin of +50%.
double percentOf(double part, double whole)
{
    return whole > 0 ? part / whole * 100.0 : 0.0;
}

}  // namespace

// Returns count as orders here, so they lower the average twice over: sales of 100 and 60 with a
// return of 40 make 120 over 3, an average of 40.
BasicMetrics SalesFigures::basicMetrics(const std::vector<ReportDocument>& documents)
{
    BasicMetrics m;
    for (const auto& d : documents) m.totalRevenue += d.signedNetUsd();
    m.totalOrders = static_cast<double>(documents.size());
    m.averageOrderValue = documents.empty() ? 0.0 : m.totalRevenue / m.totalOrders;
    return m;
}

// The expenses are passed in as a US dollar sum and come off after the gross profit. Revenue 300,
// cost 180 and expenses 60 give a gross profit of 120 (40%) and a net profit of 60 (20%).
SalesMetrics SalesFigures::salesMetrics(const std::vector<ReportDocument>& documents, double expensesUsd)
{
    SalesMetrics m;
    QSet<QString> customers;
    QSet<QString> products;
    for (const auto& d : documents) {
        // Sales tax is owed, not earned: revenue and profit are before it.
        m.totalRevenue += d.signedNetUsd();
        m.taxCollected += d.signedTaxUsd();
        // Documents without a customer id add to the revenue but not to the number of customers;
        // the empty id would count as one more.
        if (!d.customerId.isEmpty()) customers.insert(d.customerId);
        for (const auto& line : d.lines) {
            m.totalCost += d.signedLineCostUsd(line);
            m.itemsSold += line.quantity * static_cast<qint64>(d.sign());
            // Products are told apart by name, and a product that was just returned counts too.
            products.insert(line.productName);
        }
    }
    m.totalOrders = static_cast<qint64>(documents.size());
    m.uniqueCustomers = customers.size();
    m.uniqueProducts = products.size();
    m.totalExpenses = expensesUsd;
    m.grossProfit = m.totalRevenue - m.totalCost;
    m.netProfit = m.grossProfit - m.totalExpenses;
    m.grossProfitMargin = percentOf(m.grossProfit, m.totalRevenue);
    m.netProfitMargin = percentOf(m.netProfit, m.totalRevenue);
    m.averageOrderValue = m.totalOrders > 0 ? m.totalRevenue / static_cast<double>(m.totalOrders) : 0.0;
    // Returns can bring the units to zero or below, where a price per item means nothing; it is 0
    // then.
    m.averageItemPrice = m.itemsSold >= 1 ? m.totalRevenue / static_cast<double>(m.itemsSold) : 0.0;
    return m;
}

// Rows are keyed by product name, so lines with the same name add up in one row whatever their
// product id.
std::vector<SalesDetail> SalesFigures::topSellingProducts(const std::vector<ReportDocument>& documents)
{
    QHash<QString, std::size_t> byName;
    std::vector<SalesDetail> products;
    for (const auto& d : documents) {
        for (const auto& line : d.lines) {
            const double amount = d.signedLineUsd(line);
            const auto found = byName.constFind(line.productName);
            if (found == byName.cend()) {
                SalesDetail p;
                p.productName = line.productName;
                p.category = line.category;
                p.quantitySold = d.signedQuantity(line);  // a returned unit is no unit sold
                p.totalRevenue = amount;
                // Price and cost both in US dollars: the stored cost is, the price is brought there.
                const double unitPrice = d.toUsd(line.price);
                p.averagePrice = unitPrice;
                p.orderCount = 1;
                p.cost = line.unitCostUsd;
                // The guard keeps a free item from dividing by zero. A price of 10 and a cost of 6
                // give a margin of 40%.
                if (unitPrice > 0) p.profitMargin = (unitPrice - line.unitCostUsd) / unitPrice * 100.0;
                // Stored before the push, while the size still equals the new row's position.
                byName.insert(line.productName, products.size());
                products.push_back(std::move(p));
                continue;
            }
            SalesDetail& p = products[*found];
            p.quantitySold += d.signedQuantity(line);
            p.totalRevenue += amount;
            p.orderCount += 1;
            // A sale of 2 and a return of 2 leave quantity 0, hence the check before dividing.
            p.averagePrice = p.quantitySold != 0 ? p.totalRevenue / static_cast<double>(p.quantitySold) : 0.0;
        }
    }
    return topByAmount(std::move(products), [](const SalesDetail& p) { return p.totalRevenue; });
}

// Ranks by the documents' signed totals, not by the net amounts that the revenue figures use. A
// customer's name is taken from the first document met.
std::vector<CustomerSalesSummary> SalesFigures::topCustomers(const std::vector<ReportDocument>& documents)
{
    // Keeps the latest date as plain seconds while the documents are compared; it becomes a
    // QDateTime once per customer, at the end.
    struct Running {
        CustomerSalesSummary summary;
        qint64 lastSecs = 0;
    };
    QHash<QString, std::size_t> byId;
    std::vector<Running> customers;
    for (const auto& d : documents) {
        // Without this, all documents lacking an id would merge into one customer with an empty
        // id.
        if (d.customerId.isEmpty()) continue;
        const double total = d.signedTotalUsd();
        const auto found = byId.constFind(d.customerId);
        if (found == byId.cend()) {
            Running r;
            r.summary.customer.id = d.customerId;
            r.summary.customer.name = d.customerName;
            r.summary.totalSpent = total;
            r.summary.orderCount = 1;
            r.summary.averageOrderValue = total;
            r.lastSecs = d.dateSecs;
            byId.insert(d.customerId, customers.size());
            customers.push_back(std::move(r));
            continue;
        }
        Running& r = customers[*found];
        r.summary.totalSpent += total;
        r.summary.orderCount += 1;
        r.summary.averageOrderValue = r.summary.totalSpent / static_cast<double>(r.summary.orderCount);
        // Compared rather than overwritten, so the result does not depend on the documents' order.
        if (d.dateSecs > r.lastSecs) r.lastSecs = d.dateSecs;
    }
    std::vector<CustomerSalesSummary> result;
    result.reserve(customers.size());
    for (auto& r : customers) {
        r.summary.lastOrderDate = QDateTime::fromSecsSinceEpoch(r.lastSecs);
        result.push_back(std::move(r.summary));
    }
    return topByAmount(std::move(result), [](const CustomerSalesSummary& c) { return c.totalSpent; });
}

// One pass fills the metrics, the vendor rows and the product rows together, so all three rest on
// the same signed amounts.
PurchaseReportData SalesFigures::purchaseReport(const std::vector<ReportDocument>& orders)
{
    PurchaseReportData data;
    PurchaseMetrics& m = data.metrics;
    QHash<QString, std::size_t> vendorIndex;
    QHash<QString, std::size_t> productIndex;
    std::vector<VendorPurchaseSummary> vendors;
    std::vector<ProductPurchaseSummary> products;
    for (const auto& order : orders) {
        // Returns to vendors and their credit notes take off what was bought
        // and paid, as returns to us take off the sales.
        const double total = order.signedTotalUsd();
        // The paid sum needs the same sign as the total for total - paid to hold: an order of 500
        // with 200 paid leaves 300, and a fully settled return of 100 gives -100 less -100, which
        // is 0.
        const double paid = order.paidUsd() * order.sign();
        qint64 items = 0;
        for (const auto& line : order.lines) {
            items += order.signedQuantity(line);
            // A line of no catalogue product (typed in by hand) is told apart
            // by its name: all such lines are not one product.
            const QString key = line.productId.isEmpty() ? QStringLiteral("name:") + line.productName : line.productId;
            auto found = productIndex.constFind(key);
            if (found == productIndex.cend()) {
                found = productIndex.insert(key, products.size());
                products.emplace_back();
            }
            // Taken after the possible emplace_back, which may move the rows.
            ProductPurchaseSummary& p = products[*found];
            p.productName = line.productName;  // the latest line names it
            p.category = line.category;
            p.totalQuantity += order.signedQuantity(line);
            p.totalCost += order.signedLineUsd(line);
            p.averageUnitCost = p.totalQuantity != 0 ? p.totalCost / static_cast<double>(p.totalQuantity) : 0.0;
        }
        m.totalPurchases += total;
        m.totalOrders += 1;
        m.totalItems += items;
        m.unpaidAmount += total - paid;
        m.paidAmount += paid;
        if (order.customerId.isEmpty()) continue;  // counts in the metrics, in no vendor row
        auto found = vendorIndex.constFind(order.customerId);
        if (found == vendorIndex.cend()) {
            found = vendorIndex.insert(order.customerId, vendors.size());
            vendors.emplace_back();
        }
        VendorPurchaseSummary& v = vendors[*found];
        v.vendorName = order.customerName;
        v.totalAmount += total;
        v.orderCount += 1;
        v.totalItems += items;
        v.unpaidAmount += total - paid;
        // Needs no check for zero, as the count was raised just above.
        v.averageOrderValue = v.totalAmount / static_cast<double>(v.orderCount);
    }
    m.averageOrderValue = m.totalOrders > 0 ? m.totalPurchases / static_cast<double>(m.totalOrders) : 0.0;
    // Both counts are read before the lists below are moved from and cut to the top size;
    // afterwards they would be wrong.
    m.uniqueVendors = static_cast<qint64>(vendors.size());
    m.uniqueProducts = static_cast<qint64>(products.size());
    data.topVendors = topByAmount(std::move(vendors), [](const VendorPurchaseSummary& v) { return v.totalAmount; });
    data.topProducts =
        topByAmount(std::move(products), [](const ProductPurchaseSummary& p) { return p.totalCost; });
    return data;
}

}  // namespace orvo
