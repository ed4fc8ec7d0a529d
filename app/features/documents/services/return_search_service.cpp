/*
 * Builds the list of documents a return can be made against and narrows it by a typed query.
 * loadCandidates loads the invoices, drops those that cannot be returned, sorts the rest and then
 * works out a status for each from a single map of returned quantities. filter works on such a
 * list in memory and reads nothing from the database.
 */
#include "app/features/documents/services/return_search_service.h"

#include "app/data/data_service.h"
#include "app/features/documents/services/return_service.h"
#include "app/utils/search_text.h"

#include <algorithm>

namespace orvo {

ReturnCandidates ReturnSearchService::loadCandidates(AppDatabase& db)
{
    const DataService data(db);
    std::vector<Invoice> all = data.documentReader().loadInvoices(data.products().loadProducts());
    ReturnCandidates out;
    out.invoices.reserve(all.size());
    for (Invoice& invoice : all) {
        // The id test matters further down too, where the status loop dereferences each id without
        // checking again.
        if (invoice.deletedAt || !invoice.id || !ReturnService::offersReturn(invoice)) continue;
        // The till refunds customers: a purchase goes back to its vendor from Purchases.
        if (invoice.orderType == OrderType::purchaseOrder) continue;
        out.invoices.push_back(std::move(invoice));
    }
    // A stable sort keeps documents of the same date in the order they were loaded.
    std::stable_sort(out.invoices.begin(), out.invoices.end(),
                     [](const Invoice& a, const Invoice& b) { return a.date > b.date; });
    const ReturnService::ReturnedByOriginal returned = ReturnService::returnedQuantitiesByOriginal(db);
    out.statuses.reserve(static_cast<qsizetype>(out.invoices.size()));
    for (const Invoice& invoice : out.invoices) {
        // A document missing from the map has had no returns, so an empty map stands in and its
        // full quantities count as returnable.
        const auto it = returned.constFind(*invoice.id);
        const QHash<QString, qint64> none;
        out.statuses.insert(*invoice.id,
                            returnStatusOf(invoice, ReturnService::returnableFrom(invoice, it == returned.cend() ? none : *it)));
    }
    return out;
}

std::vector<const Invoice*> ReturnSearchService::filter(const std::vector<Invoice>& invoices, const QString& query)
{
    std::vector<const Invoice*> kept;
    kept.reserve(invoices.size());
    // Numbers are stored in Western digits: an Arabic keyboard's digits read as them.
    QString q = query;
    for (QChar& c : q)
        if (const QChar digit = latinDigit(c); !digit.isNull()) c = digit;
    for (const Invoice& invoice : invoices) {
        // The id must equal the query while the other fields may contain it: "12" matches id 12
        // but not id 123, unless the number, customer name or type label contains it.
        if (q.isEmpty() || searchTextContains(invoice.number(), q) || QString::number(invoice.id.value_or(0)) == q ||
            searchTextContains(invoice.customer.name, q) || searchTextContains(orderTypeLabel(invoice.orderType), q))
            kept.push_back(&invoice);
    }
    return kept;
}

}  // namespace orvo
