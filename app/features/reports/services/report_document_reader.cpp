#include "app/features/reports/services/report_document_reader.h"

#include "app/data/app_database.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvo {

namespace {

// Documents of a customer that still exists, as every document list of the
// program shows them, and without a deletion mark.
constexpr const char* kDocumentSource = " FROM invoices i JOIN contacts c ON c.id = i.customer_id";
constexpr const char* kLiveDocument = " i.deleted_at IS NULL";

// The kind of a stored order-type text, its marks removed (parseStoredOrderType).
constexpr const char* kStoredKind = "replace(replace(i.order_type, '_CANCELLED', ''), '_CONFIRMED', '')";

// The conditions after WHERE that choose a report's documents. The payment
// state takes a unary plus: its index holds two values for most documents,
// and a look-up through it costs more than reading the range by date.
std::string selectionWhere(bool sales, const SalesReportFilters& filters)
{
    std::string where = kLiveDocument;
    where += " AND i.date BETWEEN ?1 AND ?2";
    where += std::string(" AND ") + kStoredKind;
    where += sales ? " NOT IN ('quotation', 'purchaseOrder', 'purchaseReturn', 'stockAdjustment')"
                   : " = 'purchaseOrder'";
    if (sales && !filters.includeCancelledOrders) where += " AND instr(i.order_type, '_CANCELLED') = 0";
    // An unknown payment state reads as unpaid.
    if (!filters.includeUnpaidOrders) where += " AND +i.payment_status IN ('paid', 'partiallyPaid')";
    return where;
}

void bindRange(sql::Statement& st, const SalesReportFilters& filters)
{
    // Open ends as the widest seconds, so the date index still serves.
    st.bind(1, filters.firstSecond().value_or(std::numeric_limits<qint64>::min()));
    st.bind(2, filters.lastSecond().value_or(std::numeric_limits<qint64>::max()));
}

// Values made once per distinct stored text: the rows of a report repeat few
// names, kinds and states, and each conversion would allocate.
template <typename T>
class ByText {
public:
    template <typename Make>
    const T& get(QByteArrayView utf8, Make make)
    {
        const std::string_view key(utf8.data(), std::size_t(utf8.size()));
        auto it = values_.find(key);
        if (it == values_.end()) it = values_.emplace(std::string(key), make(utf8)).first;
        return it->second;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, T, Hash, std::equal_to<>> values_;
};

QString textOf(QByteArrayView utf8)
{
    return QString::fromUtf8(utf8);
}

class SharedTexts : public ByText<QString> {
public:
    const QString& of(const sql::Statement& st, int column) { return get(st.columnUtf8(column), textOf); }
    std::optional<QString> optional(const sql::Statement& st, int column)
    {
        if (st.isNull(column)) return std::nullopt;
        return of(st, column);
    }
};

// A catalogue product a line names, as the report reads it.
struct LineProduct {
    bool found = false;
    std::optional<QString> name;
    std::optional<QString> category;
    double cost = 0.0;
};

bool byId(const ReportDocument& a, const ReportDocument& b)
{
    return a.id < b.id;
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
    // In the plan's order (by date through its index); put in id order below,
    // which costs less than SQLite's sort of the whole rows.
    auto st = db_.connection().prepare(
        "SELECT i.id, i.date, CAST(julianday(i.date, 'unixepoch', 'localtime') + 0.5 AS INTEGER), c.id, c.name,"
        " i.order_type, i.payment_status, i.payment_method, i.total, i.amount_paid,"
        " i.historical_main_currency, i.historical_exchange_rate, COALESCE(i.tax, 0), i.order_number" +
        std::string(kDocumentSource) + " WHERE" + where);
    bindRange(*st, filters);
    SharedTexts texts;
    ByText<OrderType> kinds;
    ByText<PaymentStatus> states;
    std::vector<ReportDocument> documents;
    while (st->step()) {
        ReportDocument d;
        d.id = st->columnInt64(0);
        d.dateSecs = st->columnInt64(1);
        d.day = QDate::fromJulianDay(st->columnInt64(2));
        d.customerId = texts.of(*st, 3);
        d.customerName = texts.of(*st, 4);
        d.kind = kinds.get(st->columnUtf8(5), [](QByteArrayView t) { return parseStoredOrderType(textOf(t)); });
        d.paymentStatus = states.get(st->columnUtf8(6), [](QByteArrayView t) { return parsePaymentStatus(textOf(t)); });
        d.paymentMethod = texts.optional(*st, 7);
        d.total = st->columnDouble(8);
        d.amountPaid = st->columnDouble(9);
        d.currency = texts.of(*st, 10);
        d.rate = st->columnDouble(11);
        d.tax = st->columnDouble(12);
        if (!st->isNull(13)) d.orderNumber = textOf(st->columnUtf8(13));
        documents.push_back(std::move(d));
    }
    if (!std::is_sorted(documents.begin(), documents.end(), byId)) std::sort(documents.begin(), documents.end(), byId);
    if (withLines && !readLines(where, filters, documents, false)) {
        for (auto& d : documents) d.lines.clear();
        (void)readLines(where, filters, documents, true);
    }
    return documents;
}

bool ReportDocumentReader::readLines(const std::string& where, const SalesReportFilters& filters,
                                     std::vector<ReportDocument>& documents, bool ordered) const
{
    // Without a sort the lines come grouped by document in id order, as the
    // plan walks the document index; should a plan ever give them otherwise,
    // they are read again sorted (returns false).
    auto st = db_.connection().prepare(
        "SELECT l.invoice_id, l.id, l.product_id, l.product_name, l.quantity, l.price, COALESCE(l.discount_percent, 0),"
        " l.taxes, l.historical_tax_included, l.cost"
        " FROM invoice_lines l JOIN invoices i ON i.id = l.invoice_id JOIN contacts c ON c.id = i.customer_id"
        " WHERE l.deleted_at IS NULL AND" +
        where + (ordered ? " ORDER BY l.invoice_id, l.id" : ""));
    bindRange(*st, filters);
    // Name, category and cost as the document reads give them: the line's
    // own, else the catalogue product's (costs are US dollars either way);
    // each product is looked up once.
    auto product = db_.connection().prepare(
        "SELECT name, category_name, cost FROM products WHERE id = ?1 AND deleted_at IS NULL");
    SharedTexts texts;
    ByText<LineProduct> products;
    const auto lookUp = [&](QByteArrayView id) {
        LineProduct p;
        product->reset();
        product->bind(1, QString::fromUtf8(id));
        if (!product->step()) return p;
        p.found = true;
        p.name = texts.optional(*product, 0);
        p.category = texts.optional(*product, 1);
        p.cost = product->columnDouble(2);
        return p;
    };
    static const QString kUnknownProduct = QStringLiteral("Unknown Product");
    std::vector<qint64> lastLine(documents.size(), std::numeric_limits<qint64>::min());
    std::size_t at = 0;
    // Stepped even without documents: a file that cannot give lines fails the read.
    while (st->step() && !documents.empty()) {
        const qint64 invoiceId = st->columnInt64(0);
        if (documents[at].id != invoiceId) {
            const auto found = std::lower_bound(documents.begin(), documents.end(), invoiceId,
                                                [](const ReportDocument& d, qint64 id) { return d.id < id; });
            if (found == documents.end() || found->id != invoiceId) continue;
            at = std::size_t(found - documents.begin());
        }
        const qint64 lineId = st->columnInt64(1);
        if (lineId < lastLine[at]) return false;
        lastLine[at] = lineId;
        const bool hasProduct = !st->isNull(2);
        static const LineProduct kNone;
        const LineProduct& p = hasProduct ? products.get(st->columnUtf8(2), lookUp) : kNone;
        ReportLine line;
        line.productId = hasProduct ? texts.of(*st, 2) : QString();
        line.productName = !st->isNull(3) ? texts.of(*st, 3) : p.name.value_or(kUnknownProduct);
        line.category = p.category;
        line.quantity = st->columnInt64(4);
        line.price = st->columnDouble(5);
        line.discountPercent = st->columnDouble(6);
        line.taxes = st->columnDouble(7);
        line.taxIncluded = st->columnInt64(8) != 0;
        const double ownCost = st->columnDouble(9);
        line.unitCostUsd = ownCost > 0 ? ownCost : p.cost;
        documents[at].lines.push_back(std::move(line));
    }
    return true;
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
    // Every live document: one pass over the table beats a walk of the kind index.
    auto st = db_.connection().prepare(std::string("SELECT i.order_type, i.payment_status, COUNT(*)") +
                                       " FROM invoices i NOT INDEXED JOIN contacts c ON c.id = i.customer_id"
                                       " WHERE" + kLiveDocument + " GROUP BY i.order_type, i.payment_status");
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
