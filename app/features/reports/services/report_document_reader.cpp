#include "app/features/reports/services/report_document_reader.h"

#include "app/data/app_database.h"

#include <algorithm>
#include <functional>
#include <iterator>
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

// The conditions after WHERE that choose a report's documents.
// The document a return or credit note was made against is of this kind.
std::string originalIs(const char* condition)
{
    return std::string("EXISTS (SELECT 1 FROM invoices o WHERE o.id = i.original_invoice_id AND ") + condition + ")";
}

std::string selectionWhere(bool sales, const SalesReportFilters& filters)
{
    std::string where = kLiveDocument;
    where += " AND i.date BETWEEN ?1 AND ?2";
    // A cancelled purchase was never bought, as a cancelled sale was never sold.
    if (!filters.includeCancelledOrders) where += " AND instr(i.order_type, '_CANCELLED') = 0";
    const std::string onPurchase =
        originalIs("replace(replace(o.order_type, '_CANCELLED', ''), '_CONFIRMED', '') = 'purchaseOrder'");
    // An unknown payment state reads as unpaid.
    const std::string paid =
        filters.includeUnpaidOrders ? std::string("1") : std::string("i.payment_status IN ('paid', 'partiallyPaid')");
    // A return given back as credit (nothing refunded) is "unpaid", yet it
    // undoes its sale or purchase: it follows that document, and one made
    // against none is always taken.
    const std::string returned =
        filters.includeUnpaidOrders
            ? std::string("1")
            : "(" + paid + " OR i.original_invoice_id IS NULL OR " +
                  originalIs("o.payment_status IN ('paid', 'partiallyPaid')") + ")";
    // The kind is worked out once per document, in one CASE: each of its
    // replaces copies the text, and in a term of its own per kind they took
    // a third of the walk over the range.
    where += std::string(" AND CASE ") + kStoredKind;
    if (sales) {
        where += " WHEN 'quotation' THEN 0 WHEN 'purchaseOrder' THEN 0 WHEN 'purchaseReturn' THEN 0"
                 " WHEN 'stockAdjustment' THEN 0";
        // A vendor's credit note on a purchase, like a purchase return, is no
        // sale undone: both take off the purchases instead.
        where += " WHEN 'creditNote' THEN NOT " + onPurchase + " AND " + returned;
        where += " WHEN 'salesReturn' THEN " + returned;
        where += " ELSE " + paid + " END";
    } else {
        where += " WHEN 'purchaseOrder' THEN " + paid;
        where += " WHEN 'purchaseReturn' THEN " + returned;
        where += " WHEN 'creditNote' THEN " + onPurchase + " AND " + returned;
        where += " ELSE 0 END";
    }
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
    T& get(QByteArrayView utf8, Make make)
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
    QString id;  // the line's product id, made once per product
    bool found = false;
    std::optional<QString> name;
    std::optional<QString> category;
    double cost = 0.0;
    // The name the product's last line gave, in the statement's bytes and as
    // text: lines of one product mostly repeat it, and a match skips a look-up.
    std::string lineNameUtf8;
    QString lineName;
};

// A document line as the report reads it, from a statement's line columns
// starting at `first` (id, product id, name, quantity, price, discount,
// taxes, tax included, cost). Name, category and cost as the document reads
// give them: the line's own, else the catalogue product's (costs are US
// dollars either way); each product is looked up once.
class LineBuilder {
public:
    explicit LineBuilder(AppDatabase& db)
        : product_(db.connection().prepare(
              "SELECT name, category_name, cost FROM products WHERE id = ?1 AND deleted_at IS NULL"))
    {
    }

    ReportLine build(const sql::Statement& st, int first)
    {
        const bool hasProduct = !st.isNull(first + 1);
        static const LineProduct kNone;
        LineProduct* found =
            hasProduct ? &products_.get(st.columnUtf8(first + 1), [this](QByteArrayView id) { return lookUp(id); })
                       : nullptr;
        const LineProduct& p = found ? *found : kNone;
        static const QString kUnknownProduct = QStringLiteral("Unknown Product");
        ReportLine line;
        line.productId = p.id;
        if (st.isNull(first + 2)) {
            line.productName = p.name.value_or(kUnknownProduct);
        } else if (!found) {
            line.productName = texts_.of(st, first + 2);
        } else {
            const QByteArrayView name = st.columnUtf8(first + 2);
            if (std::string_view(name.data(), std::size_t(name.size())) != found->lineNameUtf8) {
                found->lineNameUtf8.assign(name.data(), std::size_t(name.size()));
                found->lineName = texts_.of(st, first + 2);
            }
            line.productName = found->lineName;
        }
        line.category = p.category;
        line.quantity = st.columnInt64(first + 3);
        line.price = st.columnDouble(first + 4);
        line.discountPercent = st.columnDouble(first + 5);
        line.taxes = st.columnDouble(first + 6);
        line.taxIncluded = st.columnInt64(first + 7) != 0;
        const double ownCost = st.columnDouble(first + 8);
        line.unitCostUsd = ownCost > 0 ? ownCost : p.cost;
        return line;
    }

private:
    LineProduct lookUp(QByteArrayView id)
    {
        LineProduct p;
        p.id = QString::fromUtf8(id);
        product_->reset();
        product_->bind(1, p.id);
        if (!product_->step()) return p;
        p.found = true;
        p.name = texts_.optional(*product_, 0);
        p.category = texts_.optional(*product_, 1);
        p.cost = product_->columnDouble(2);
        return p;
    }

    sql::StatementHandle product_;
    SharedTexts texts_;
    ByText<LineProduct> products_;
};

// The document columns every read selects, in the order DocumentBuilder takes them.
constexpr const char* kDocumentColumns =
    "i.id, i.date, CAST(julianday(i.date, 'unixepoch', 'localtime') + 0.5 AS INTEGER), c.id, c.name,"
    " i.order_type, i.payment_status, i.payment_method, i.total, i.amount_paid,"
    " i.historical_main_currency, i.historical_exchange_rate, COALESCE(i.tax, 0), i.order_number";
constexpr const char* kLineColumns =
    "l.id, l.product_id, l.product_name, l.quantity, l.price, COALESCE(l.discount_percent, 0),"
    " l.taxes, l.historical_tax_included, l.cost";

// Turns the document columns of a row into a document (without lines).
class DocumentBuilder {
public:
    ReportDocument build(const sql::Statement& st)
    {
        ReportDocument d;
        d.id = st.columnInt64(0);
        d.dateSecs = st.columnInt64(1);
        d.day = QDate::fromJulianDay(st.columnInt64(2));
        d.customerId = texts_.of(st, 3);
        d.customerName = texts_.of(st, 4);
        d.kind = kinds_.get(st.columnUtf8(5), [](QByteArrayView t) { return parseStoredOrderType(textOf(t)); });
        d.paymentStatus = states_.get(st.columnUtf8(6), [](QByteArrayView t) { return parsePaymentStatus(textOf(t)); });
        d.paymentMethod = texts_.optional(st, 7);
        d.total = st.columnDouble(8);
        d.amountPaid = st.columnDouble(9);
        d.currency = texts_.of(st, 10);
        d.rate = st.columnDouble(11);
        d.tax = st.columnDouble(12);
        if (!st.isNull(13)) d.orderNumber = textOf(st.columnUtf8(13));
        return d;
    }

private:
    SharedTexts texts_;
    ByText<OrderType> kinds_;
    ByText<PaymentStatus> states_;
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
    std::vector<ReportDocument> documents;
    // In the plan's order (by date through its index); put in id order below,
    // which costs less than SQLite's sort of the whole rows.
    auto st = db_.connection().prepare(std::string("SELECT ") + kDocumentColumns + kDocumentSource + " WHERE" + where);
    bindRange(*st, filters);
    DocumentBuilder build;
    // Each document's lines by its id, as it comes. Joined to the documents
    // in one statement, every line row read the wide document row again
    // (a step of any cursor drops the columns SQLite had decoded), which
    // cost more than a look-up per document.
    std::optional<sql::StatementHandle> lines;
    std::optional<LineBuilder> line;
    std::vector<ReportLine> scratch;  // one allocation per document, of its size
    if (withLines) {
        lines.emplace(db_.connection().prepare(std::string("SELECT ") + kLineColumns +
                                         " FROM invoice_lines l WHERE l.invoice_id = ?1 AND l.deleted_at IS NULL"
                                         " ORDER BY l.id"));
        line.emplace(db_);
    }
    while (st->step()) {
        ReportDocument& d = documents.emplace_back(build.build(*st));
        if (!withLines) continue;
        sql::Statement& own = **lines;
        own.reset();
        own.bind(1, d.id);
        while (own.step()) scratch.push_back(line->build(own, 0));
        d.lines.assign(std::make_move_iterator(scratch.begin()), std::make_move_iterator(scratch.end()));
        scratch.clear();
    }
    if (!std::is_sorted(documents.begin(), documents.end(), byId)) std::sort(documents.begin(), documents.end(), byId);
    return documents;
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
    // Every live document: one pass over the table beats a walk of the kind
    // index, and the few kinds and states are counted here as the rows come
    // (grouped in SQL, every row went through a sort first).
    auto st = db_.connection().prepare(std::string("SELECT i.order_type, i.payment_status") +
                                       " FROM invoices i NOT INDEXED JOIN contacts c ON c.id = i.customer_id"
                                       " WHERE" + kLiveDocument);
    ByText<OrderType> kinds;
    ByText<PaymentStatus> states;
    StoredDocumentCounts counts;
    while (st->step()) {
        ++counts.total;
        ++counts.byKind[kinds.get(st->columnUtf8(0), [](QByteArrayView t) { return parseStoredOrderType(textOf(t)); })];
        ++counts.byPaymentStatus[states.get(st->columnUtf8(1),
                                            [](QByteArrayView t) { return parsePaymentStatus(textOf(t)); })];
    }
    return counts;
}

}  // namespace orvo
