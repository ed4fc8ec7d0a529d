#include "app/features/reports/services/report_document_reader.h"

#include "app/data/app_database.h"

#include <limits>
#include <string>

namespace orvo {

namespace {

// Documents of a customer that still exists, as every document list of the
// program shows them, and without a deletion mark.
constexpr const char* kDocumentSource = " FROM invoices i JOIN contacts c ON c.id = i.customer_id";
constexpr const char* kLiveDocument = " i.deleted_at IS NULL";

// The kind of a stored order-type text, its marks removed (parseStoredOrderType).
constexpr const char* kStoredKind = "replace(replace(i.order_type, '_CANCELLED', ''), '_CONFIRMED', '')";

// The conditions after WHERE that choose a report's documents.
std::string selectionWhere(bool sales, const SalesReportFilters& filters)
{
    std::string where = kLiveDocument;
    where += " AND i.date BETWEEN ?1 AND ?2";
    where += std::string(" AND ") + kStoredKind;
    where += sales ? " NOT IN ('quotation', 'purchaseOrder', 'purchaseReturn', 'stockAdjustment')"
                   : " = 'purchaseOrder'";
    if (sales && !filters.includeCancelledOrders) where += " AND instr(i.order_type, '_CANCELLED') = 0";
    // An unknown payment state reads as unpaid.
    if (!filters.includeUnpaidOrders) where += " AND i.payment_status IN ('paid', 'partiallyPaid')";
    return where;
}

void bindRange(sql::Statement& st, const SalesReportFilters& filters)
{
    // Open ends as the widest seconds, so the date index still serves.
    st.bind(1, filters.firstSecond().value_or(std::numeric_limits<qint64>::min()));
    st.bind(2, filters.lastSecond().value_or(std::numeric_limits<qint64>::max()));
}

std::optional<QString> optionalText(const sql::Statement& st, int column)
{
    if (st.isNull(column)) return std::nullopt;
    return st.columnText(column);
}

}  // namespace

std::vector<ReportDocument> ReportDocumentReader::salesDocuments(const SalesReportFilters& filters,
                                                                 bool withLines) const
{
    return read(Selection::sales, filters, withLines);
}

std::vector<ReportDocument> ReportDocumentReader::purchaseOrders(const SalesReportFilters& filters) const
{
    return read(Selection::purchases, filters, true);
}

std::vector<ReportDocument> ReportDocumentReader::read(Selection selection, const SalesReportFilters& filters,
                                                       bool withLines) const
{
    const std::string where = selectionWhere(selection == Selection::sales, filters);
    auto st = db_.connection().prepare(
        "SELECT i.id, i.date, CAST(julianday(i.date, 'unixepoch', 'localtime') + 0.5 AS INTEGER), c.id, c.name,"
        " i.order_type, i.payment_status, i.payment_method, i.total, i.amount_paid,"
        " i.historical_main_currency, i.historical_exchange_rate, COALESCE(i.tax, 0)" +
        std::string(kDocumentSource) + " WHERE" + where + " ORDER BY i.id");
    bindRange(*st, filters);
    std::vector<ReportDocument> documents;
    while (st->step()) {
        ReportDocument d;
        d.id = st->columnInt64(0);
        d.dateSecs = st->columnInt64(1);
        d.day = QDate::fromJulianDay(st->columnInt64(2));
        d.customerId = st->columnText(3);
        d.customerName = st->columnText(4);
        d.kind = parseStoredOrderType(st->columnText(5));
        d.paymentStatus = parsePaymentStatus(st->columnText(6));
        d.paymentMethod = optionalText(*st, 7);
        d.total = st->columnDouble(8);
        d.amountPaid = st->columnDouble(9);
        d.currency = st->columnText(10);
        d.rate = st->columnDouble(11);
        d.tax = st->columnDouble(12);
        documents.push_back(std::move(d));
    }
    if (withLines) readLines(where, filters, documents);
    return documents;
}

void ReportDocumentReader::readLines(const std::string& where, const SalesReportFilters& filters,
                                     std::vector<ReportDocument>& documents) const
{
    // Name and cost as the document reads give them: the line's own, else
    // the catalogue product's (costs are US dollars either way).
    auto st = db_.connection().prepare(
        "SELECT l.invoice_id, COALESCE(l.product_id, ''), COALESCE(l.product_name, p.name, 'Unknown Product'),"
        " p.category_name, l.quantity, l.price, COALESCE(l.discount_percent, 0), l.taxes,"
        " l.historical_tax_included, CASE WHEN l.cost > 0 THEN l.cost ELSE COALESCE(p.cost, 0) END"
        " FROM invoice_lines l JOIN invoices i ON i.id = l.invoice_id JOIN contacts c ON c.id = i.customer_id"
        " LEFT JOIN products p ON p.id = l.product_id AND p.deleted_at IS NULL"
        " WHERE l.deleted_at IS NULL AND" +
        where + " ORDER BY l.invoice_id, l.id");
    bindRange(*st, filters);
    std::size_t next = 0;
    while (st->step()) {
        const qint64 invoiceId = st->columnInt64(0);
        while (next < documents.size() && documents[next].id < invoiceId) ++next;
        if (next == documents.size()) break;
        if (documents[next].id != invoiceId) continue;
        ReportLine line;
        line.productId = st->columnText(1);
        line.productName = st->columnText(2);
        line.category = optionalText(*st, 3);
        line.quantity = st->columnInt64(4);
        line.price = st->columnDouble(5);
        line.discountPercent = st->columnDouble(6);
        line.taxes = st->columnDouble(7);
        line.taxIncluded = st->columnInt64(8) != 0;
        line.unitCostUsd = st->columnDouble(9);
        documents[next].lines.push_back(std::move(line));
    }
}

std::optional<qint64> ReportDocumentReader::earliestDocumentSecs() const
{
    auto st = db_.connection().prepare(std::string("SELECT MIN(i.date)") + kDocumentSource +
                                       " WHERE" + kLiveDocument);
    if (!st->step() || st->isNull(0)) return std::nullopt;
    return st->columnInt64(0);
}

StoredDocumentCounts ReportDocumentReader::storedCounts() const
{
    auto st = db_.connection().prepare(std::string("SELECT i.order_type, i.payment_status, COUNT(*)") +
                                       kDocumentSource + " WHERE" + kLiveDocument +
                                       " GROUP BY i.order_type, i.payment_status");
    StoredDocumentCounts counts;
    while (st->step()) {
        const qint64 n = st->columnInt64(2);
        counts.total += n;
        counts.byKind[parseStoredOrderType(st->columnText(0))] += n;
        counts.byPaymentStatus[parsePaymentStatus(st->columnText(1))] += n;
    }
    return counts;
}

}  // namespace orvo
