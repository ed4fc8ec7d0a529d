// The reports screen's full load on 200,000 document lines over 40,000
// documents of every kind, in USD and LBP: a year grouped monthly with the
// purchase report beside it, then one nested breakdown of the documents read,
// through the report service as the report page asks them;
// against the physical limit of the same figures: one read of the year's rows
// (documents with their lines) summed in one pass in plain C++. While the
// service works, a UI-thread heartbeat records the longest gap between its
// ticks ("ui_stall_ms").
#include "app/data/app_database.h"
#include "app/features/reports/services/sales_report_service.h"
#include "bench/bare_sqlite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace orvo;

namespace {

// Five lines for each of 40,000 documents give the 200,000 invoice_lines rows. The choices in
// fill() are remainders of the document number, so the data is the same on each run.
constexpr int kDocuments = 40000;
constexpr int kLinesPerDocument = 5;
constexpr int kProducts = 2000;
constexpr int kCustomers = 2000;
// The document number modulo ten picks the kind and its parity picks the currency, so each kind
// occurs in one currency only: even positions such as purchaseOrder are in LBP, odd ones such as
// salesOrder in USD. Adding or removing an entry changes that pairing, and the modulo in fill()
// has to follow the array's length.
constexpr const char* kKinds[] = {"posOrder",    "salesOrder",     "purchaseOrder", "quotation",
                                  "subscriptionOrder", "deliveryOrder", "salesReturn", "purchaseReturn",
                                  "creditNote",  "stockAdjustment"};
// The report filter used below accepts the first two states, so the third of the documents marked
// unpaid is stored but stays out of the figures.
constexpr const char* kStates[] = {"paid", "partiallyPaid", "unpaid"};

qint64 secsOf(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0)).toSecsSinceEpoch();
}

// Writes 2,000 products, 2,000 contacts, 200,000 lines and 40,000 documents through four
// statements prepared once and rebound for each row. That relies on bench::step leaving a
// statement ready for new bindings. The single transaction spares SQLite a commit for every
// insert.
void fill(sqlite3* db)
{
    bench::exec(db, "BEGIN");
    sqlite3_stmt* product = bench::prepare(db, "INSERT INTO products (id, name, price, cost, category_name)"
                                               " VALUES (?1, ?2, 10, 4, ?3)");
    for (int p = 0; p < kProducts; ++p) {
        const QByteArray id = "p" + QByteArray::number(p);
        const QByteArray name = "Product " + QByteArray::number(p);
        const QByteArray category = "Category " + QByteArray::number(p % 25);
        sqlite3_bind_text(product, 1, id.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(product, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(product, 3, category.constData(), -1, SQLITE_TRANSIENT);
        bench::step(product);
    }
    sqlite3_stmt* contact = bench::prepare(db, "INSERT INTO contacts (id, name) VALUES (?1, ?2)");
    for (int c = 0; c < kCustomers; ++c) {
        const QByteArray id = "c" + QByteArray::number(c);
        const QByteArray name = "Customer " + QByteArray::number(c);
        sqlite3_bind_text(contact, 1, id.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(contact, 2, name.constData(), -1, SQLITE_TRANSIENT);
        bench::step(contact);
    }
    sqlite3_stmt* document = bench::prepare(
        db, "INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, order_type, payment_status,"
            " payment_method, amount_paid, historical_main_currency, historical_exchange_rate)"
            " VALUES (?1, ?2, ?3, ?4, 0, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    // The columns not named here, among them discount_percent, historical_tax_included and
    // deleted_at, are left to the schema's defaults, and the queries below read all three.
    sqlite3_stmt* line = bench::prepare(
        db, "INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes, line_total,"
            " cost, historical_main_currency, historical_exchange_rate) VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6, 3, ?7, ?8)");
    const qint64 yearStart = secsOf(2025, 1, 1);
    // Customer numbers repeat every 2,000 documents, which is a multiple of ten, so a customer has
    // 20 documents of one kind. Customer c2, for instance, has nothing but purchase orders.
    for (int d = 1; d <= kDocuments; ++d) {
        const bool lbp = d % 2 == 0;
        const double factor = lbp ? 89500.0 : 1.0;
        const QByteArray customer = "c" + QByteArray::number(d % kCustomers);
        double total = 0;
        for (int l = 0; l < kLinesPerDocument; ++l) {
            // Document 1 takes products 7, 20, 33, 46 and 59 at prices 12, 5, 18, 11 and 24, in
            // quantities 2, 3, 4, 1 and 2. Its total is 24 + 15 + 72 + 11 + 48 = 170 USD. An even
            // document has its prices multiplied by 89,500.
            const int p = (d * 7 + l * 13) % kProducts;
            const QByteArray id = "p" + QByteArray::number(p);
            const QByteArray name = "Product " + QByteArray::number(p);
            const int quantity = 1 + (d + l) % 4;
            const double price = (5.0 + p % 20) * factor;
            total += price * quantity;
            sqlite3_bind_int64(line, 1, d);
            sqlite3_bind_text(line, 2, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 3, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(line, 4, quantity);
            sqlite3_bind_double(line, 5, price);
            sqlite3_bind_double(line, 6, price * quantity);
            sqlite3_bind_text(line, 7, lbp ? "LBP" : "USD", -1, SQLITE_STATIC);
            sqlite3_bind_double(line, 8, 89500);
            bench::step(line);
        }
        // The document row follows its lines because its total is known only after the loop.
        // Binding d as the explicit id lets the lines name their document before it exists.
        sqlite3_bind_int64(document, 1, d);
        // Document 40,000 lies 31,440,000 seconds after the start of the year, about 21:20 on 30
        // December, so every row stays within 2025. More documents would need a smaller step.
        sqlite3_bind_int64(document, 2, yearStart + qint64(d) * 786);  // spread over the year
        sqlite3_bind_text(document, 3, customer.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(document, 4, total);
        sqlite3_bind_text(document, 5, kKinds[d % 10], -1, SQLITE_STATIC);
        sqlite3_bind_text(document, 6, kStates[d % 3], -1, SQLITE_STATIC);
        sqlite3_bind_text(document, 7, d % 4 == 0 ? "Card" : "Cash", -1, SQLITE_STATIC);
        sqlite3_bind_double(document, 8, d % 3 == 0 ? 0 : (d % 3 == 1 ? total : total / 2));
        sqlite3_bind_text(document, 9, lbp ? "LBP" : "USD", -1, SQLITE_STATIC);
        sqlite3_bind_double(document, 10, 89500);
        bench::step(document);
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so they
    // have to end here, before ReportFile closes it.
    for (sqlite3_stmt* st : {product, contact, document, line}) sqlite3_finalize(st);
    bench::exec(db, "COMMIT");
}

// The signed-in user's file, made once for all benchmarks.
struct ReportFile {
    QTemporaryDir dir;
    QString path;

    // The environment variable is set before the first AppDatabase call, so that a data folder
    // taken from it lies in the temporary directory. The SELECT goes through the app's own
    // connection first, because fill() expects the tables to exist when the plain SQLite
    // connection opens the same path.
    ReportFile()
    {
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        AppDatabase::reinitializeForUser(QStringLiteral("bench"));
        path = AppDatabase::pathFor(QStringLiteral("bench"));
        AppDatabase::getInstance().connection().exec("SELECT 1");  // created at version 174
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        fill(db);
        sqlite3_close(db);
    }
    // The file is built on the first call, and both benchmarks make that call ahead of their timed
    // loop, so filling is not measured. Being static, it outlives main(), and its temporary
    // directory is removed only at program exit.
    static ReportFile& get()
    {
        static ReportFile file;
        return file;
    }
};

// Both sides of the comparison take their date range from here, so they cover the same documents.
// The last one dates from 30 December, so even the midnight that starts 31 December lies after
// every row.
SalesReportFilters year2025()
{
    SalesReportFilters f;
    f.startDate = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    f.endDate = QDateTime(QDate(2025, 12, 31), QTime(0, 0));
    f.period = ReportPeriod::monthly;
    return f;
}

// Runs the UI thread's event loop until `future` ends, noting the longest
// gap between two heartbeat ticks.
class Heartbeat {
public:
    // The timeout handler captures this, so the object has to stay where it was built while the
    // timer lives. restart() returns the milliseconds since the previous tick and starts the next
    // gap in the same call.
    Heartbeat()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.restart());
        });
    }
    // The 2 ms timer also drives the wait: WaitForMoreEvents sleeps until an event arrives, and
    // each tick wakes the loop to look at the future again. Only time spent inside this call
    // counts towards the gap, not the call that created the future. A failed outcome is thrown as
    // a runtime_error, which nothing in this program catches.
    template <typename T>
    T await(QFuture<ReportOutcome<T>> future)
    {
        clock_.start();
        timer_.start();
        while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        timer_.stop();
        // Covers the stretch after the last tick, which would otherwise be lost if the thread was
        // held up just before the future finished. The maximum is kept across calls, so one
        // Heartbeat reports the worst gap of all its waits.
        longest_ = std::max(longest_, clock_.elapsed());
        auto outcome = future.result();
        if (!outcome.ok()) throw std::runtime_error(outcome.error.toStdString());
        return std::move(*outcome.value);
    }
    [[nodiscard]] qint64 longestMs() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// Both reads are requested before either is awaited, so they can overlap, while the breakdown has
// to wait because it takes the documents of the first. The counter is the longest gap over all
// iterations, not an average.
void BM_ReportServiceYearMonthly(benchmark::State& state)
{
    ReportFile::get();
    Heartbeat heartbeat;
    for (auto _ : state) {
        // As the report page asks: the sales and purchase reads together, then
        // a breakdown over the documents the sales read brought.
        auto salesAsked = SalesReportService::getAllReportData(year2025());
        auto purchasesAsked = SalesReportService::getPurchaseReportData(year2025());
        const auto all = heartbeat.await(std::move(salesAsked));
        const auto purchases = heartbeat.await(std::move(purchasesAsked));
        const auto items = heartbeat.await(SalesReportService::getNestedBreakdown(
            all.documents, year2025(), ReportGroupBy::date, QStringLiteral("2025-06"), ReportGroupBy::product));
        benchmark::DoNotOptimize(all.metrics.totalRevenue + purchases.metrics.totalPurchases + double(items.size()));
    }
    state.counters["ui_stall_ms"] = double(heartbeat.longestMs());
}

// The same figures as eleven SQLite aggregations, each its own read: what the
// one pass below is checked against.
constexpr const char* kKind = "replace(replace(i.order_type, '_CANCELLED', ''), '_CONFIRMED', '')";
// The text ends in AND, so a condition has to follow it; sales() and purchases() both append one
// on the order kind. Despite its name it serves both. The inner join on contacts drops documents
// whose customer is not found.
constexpr const char* kSalesWhere =
    " FROM invoices i JOIN contacts c ON c.id = i.customer_id WHERE i.deleted_at IS NULL AND i.date BETWEEN ?1 AND ?2"
    " AND instr(i.order_type, '_CANCELLED') = 0 AND i.payment_status IN ('paid', 'partiallyPaid') AND ";

// The tail lands behind the WHERE conditions, so it can hold a further AND as well as GROUP BY,
// ORDER BY and LIMIT.
std::string sales(const std::string& select, const std::string& tail = {})
{
    return select + kSalesWhere + kKind +
           " NOT IN ('quotation', 'purchaseOrder', 'purchaseReturn', 'stockAdjustment')" + tail;
}
std::string purchases(const std::string& select, const std::string& tail = {})
{
    return select + kSalesWhere + kKind + " = 'purchaseOrder'" + tail;
}

// Strings at namespace scope are initialised in the order they are written, so kSign has to stay
// above kTotal and kLine, which are built from it.
const std::string kSign = std::string("(CASE WHEN ") + kKind + " IN ('salesReturn', 'creditNote') THEN -1 ELSE 1 END)";
// Builds the SQL that turns an amount into USD at the document's own rate: 895,000 LBP at 89,500
// becomes 10. A missing, zero or negative rate gives 0 instead of a division by it. The amount is
// pasted in front of the division, so a sum has to come in parentheses, as in kLine.
std::string usd(const char* amount)
{
    return std::string("(CASE WHEN i.historical_main_currency = 'USD' THEN ") + amount +
           " WHEN i.historical_exchange_rate > 0 THEN " + amount + " / i.historical_exchange_rate ELSE 0 END)";
}
const std::string kTotal = usd("i.total") + " * " + kSign;
const std::string kLine =
    usd("(l.price * l.quantity * (1 - COALESCE(l.discount_percent, 0) / 100.0) + "
        "CASE WHEN l.historical_tax_included THEN 0 ELSE l.taxes END)") + " * " + kSign;
const std::string kLines = " JOIN invoice_lines l ON l.invoice_id = i.id AND l.deleted_at IS NULL";

// onePassAgreesWithQueries picks queries 0, 1, 6 and 7 by position, so a new entry belongs at the
// end, or those indexes have to move with it.
std::vector<std::string> bareQueries()
{
    const std::string lineFrom = "FROM invoices i JOIN contacts c ON c.id = i.customer_id" + kLines;
    auto salesLines = [&](const std::string& select, const std::string& tail = {}) {
        std::string q = sales(select, tail);
        // Swaps the FROM clause for the one that also joins the lines. The searched text has to
        // match the opening of kSalesWhere character for character; if it is not found, replace()
        // throws std::out_of_range.
        q.replace(q.find(" FROM invoices i JOIN contacts c ON c.id = i.customer_id"),
                  std::string(" FROM invoices i JOIN contacts c ON c.id = i.customer_id").size(), " " + lineFrom);
        return q;
    };
    auto purchaseLines = [&](const std::string& select, const std::string& tail = {}) {
        std::string q = purchases(select, tail);
        q.replace(q.find(" FROM invoices i JOIN contacts c ON c.id = i.customer_id"),
                  std::string(" FROM invoices i JOIN contacts c ON c.id = i.customer_id").size(), " " + lineFrom);
        return q;
    };
    return {
        sales("SELECT TOTAL(" + kTotal + "), COUNT(*), COUNT(DISTINCT c.id)"),
        salesLines("SELECT TOTAL(l.cost * l.quantity * " + kSign + "), TOTAL(l.quantity * " + kSign +
                   "), COUNT(DISTINCT l.product_name)"),
        sales("SELECT strftime('%Y-%m', i.date, 'unixepoch', 'localtime') k, TOTAL(" + kTotal + "), COUNT(*)",
              " GROUP BY k ORDER BY k"),
        salesLines("SELECT l.product_name, TOTAL(l.quantity), TOTAL(" + kLine + ") v, COUNT(*)",
                   " GROUP BY l.product_name ORDER BY v DESC LIMIT 10"),
        sales("SELECT c.id, TOTAL(" + kTotal + ") v, COUNT(*), MAX(i.date)", " GROUP BY c.id ORDER BY v DESC LIMIT 10"),
        "SELECT TOTAL(amount) FROM expenses WHERE deleted_at IS NULL AND expense_date_time BETWEEN ?1 AND ?2",
        purchases("SELECT TOTAL(" + usd("i.total") + "), COUNT(*), TOTAL(" + usd("i.amount_paid") +
                  "), COUNT(DISTINCT c.id)"),
        purchaseLines("SELECT TOTAL(l.quantity), COUNT(DISTINCT l.product_id)"),
        purchases("SELECT c.id, TOTAL(" + usd("i.total") + ") v, COUNT(*)", " GROUP BY c.id ORDER BY v DESC LIMIT 10"),
        purchaseLines("SELECT l.product_id, TOTAL(l.quantity), TOTAL(" + kLine + ") v",
                      " GROUP BY l.product_id ORDER BY v DESC LIMIT 10"),
        salesLines("SELECT l.product_name, TOTAL(" + kLine + ") v, TOTAL(l.quantity), COUNT(DISTINCT i.id)",
                   " AND strftime('%Y-%m', i.date, 'unixepoch', 'localtime') = '2025-06'"
                   " GROUP BY l.product_name ORDER BY v DESC"),
    };
}

// The figures of the eleven aggregations above, from one read of the rows:
// every document of the year that counts (not cancelled, paid or partly
// paid, its customer known) with its live lines, summed as they come.
struct OnePassFigures {
    // The entries of months and monthDocuments belong together by index, in ascending month order.
    // The sales figures are net of returns and credit notes, which enter with a minus sign.
    double salesTotal = 0, salesCost = 0, salesUnits = 0;
    int salesDocuments = 0, salesCustomers = 0, salesProducts = 0;
    double purchaseTotal = 0, purchasePaid = 0, purchaseUnits = 0;
    int purchaseDocuments = 0, purchaseSuppliers = 0, purchaseProducts = 0;
    double expenses = 0;
    std::vector<std::pair<int, double>> months;  // yyyymm, total (and counts below)
    std::vector<int> monthDocuments;
    std::vector<std::pair<std::string, double>> topProducts, topCustomers, topSuppliers, topPurchased, juneItems;
};

// onePass reads these columns by number, so a change in their order has to be made there too. The
// left join keeps documents without live lines, and column 8 tells them apart. The deleted_at test
// for lines belongs in the ON clause: in WHERE it would drop a document whose lines are all
// deleted, along with its total.
constexpr const char* kOnePass =
    "SELECT i.id, i.date, i.customer_id, i.order_type, i.total, i.amount_paid, i.historical_main_currency = 'USD',"
    " i.historical_exchange_rate, l.invoice_id IS NOT NULL, l.product_id, l.product_name, l.quantity, l.price,"
    " COALESCE(l.discount_percent, 0), l.taxes, l.historical_tax_included, l.cost"
    " FROM invoices i JOIN contacts c ON c.id = i.customer_id"
    " LEFT JOIN invoice_lines l ON l.invoice_id = i.id AND l.deleted_at IS NULL"
    " WHERE i.deleted_at IS NULL AND i.date BETWEEN ?1 AND ?2 AND instr(i.order_type, '_CANCELLED') = 0"
    " AND i.payment_status IN ('paid', 'partiallyPaid')";

// The text is fetched before its byte count, so the count is that of the UTF-8 form. The view
// points into SQLite's memory and ends with the next step or finalize, so whatever must outlive
// the row has to be copied. NULL becomes an empty view.
std::string_view columnText(sqlite3_stmt* st, int i)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(st, i))) : std::string_view();
}

// Works for maps whose values have a member called value. With fewer than ten entries the cut
// falls at the end and all are returned, sorted; an empty map gives an empty list. Entries of
// equal value come in no fixed order.
template <typename Map>
std::vector<std::pair<std::string, double>> topTen(const Map& map)
{
    std::vector<std::pair<std::string, double>> out;
    out.reserve(map.size());
    for (const auto& [key, value] : map) out.emplace_back(key, value.value);
    const auto cut = out.begin() + std::ptrdiff_t(std::min<std::size_t>(10, out.size()));
    std::partial_sort(out.begin(), cut, out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    out.erase(cut, out.end());
    return out;
}

// Each row may carry a new document, a line, or both: document totals are added once per id, line
// figures on every row that has a line. Hash maps gather the groups that the queries form with
// GROUP BY, and the sorted lists are made after the last row.
OnePassFigures onePass(sqlite3* db, qint64 first, qint64 last)
{
    struct Sum {
        double value = 0, units = 0;
        int count = 0;
        qint64 latest = 0;
    };
    // The ids are kept as a set because the matching query counts distinct documents, and one
    // document may list the same product on several lines.
    struct JuneItem {
        double value = 0, units = 0;
        std::unordered_set<std::string> documents;
    };
    OnePassFigures f;
    std::unordered_set<std::string> seen, salesCustomers, salesProducts, purchaseSuppliers, purchaseProducts;
    std::unordered_map<int, std::pair<double, int>> months;
    std::unordered_map<std::string, Sum> products, customers, suppliers, purchased;
    std::unordered_map<std::string, JuneItem> june;
    std::string previous;  // the rows of one document come one after the other
    sqlite3_stmt* st = bench::prepare(db, kOnePass);
    sqlite3_bind_int64(st, 1, first);
    sqlite3_bind_int64(st, 2, last);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string_view kind = columnText(st, 3);
        // Cuts the kind at the marker, so salesOrder_CONFIRMED counts as salesOrder. Cancelled
        // kinds were already turned away by the query.
        if (const auto at = kind.find("_CONFIRMED"); at != std::string_view::npos) kind = kind.substr(0, at);
        const bool purchase = kind == "purchaseOrder";
        if (!purchase && (kind == "quotation" || kind == "purchaseReturn" || kind == "stockAdjustment")) continue;
        const double sign = kind == "salesReturn" || kind == "creditNote" ? -1.0 : 1.0;
        const bool inUsd = sqlite3_column_int(st, 6) != 0;
        const double rate = sqlite3_column_double(st, 7);
        // The same conversion as the SQL from the function usd(). A NULL currency or rate reads as
        // 0 here, which leads to the same branches as in the CASE expression.
        const auto usd = [&](double amount) { return inUsd ? amount : rate > 0 ? amount / rate : 0.0; };
        const std::string_view idText = columnText(st, 0);
        const bool sameDocument = idText == previous;
        if (!sameDocument) previous.assign(idText);
        const std::string& id = previous;
        const std::string customer(columnText(st, 2));
        const qint64 date = sqlite3_column_int64(st, 1);
        const time_t seconds = time_t(date);
        std::tm local{};
        localtime_r(&seconds, &local);
        // tm_year counts from 1900 and tm_mon from 0, so June 2025 gives (125 + 1900) * 100 + 5 +
        // 1 = 202506. Local time is needed because the queries group by strftime with 'localtime';
        // in UTC, documents near midnight at a month's end could change month.
        const int month = (local.tm_year + 1900) * 100 + local.tm_mon + 1;
        // Comparing with the previous id spares the set lookup for the further lines of a
        // document. The set still keeps a total from being added twice should the rows of one
        // document arrive apart.
        if (!sameDocument && seen.insert(id).second) {
            if (purchase) {
                const double total = usd(sqlite3_column_double(st, 4));
                f.purchaseTotal += total;
                f.purchasePaid += usd(sqlite3_column_double(st, 5));
                ++f.purchaseDocuments;
                purchaseSuppliers.insert(customer);
                Sum& s = suppliers[customer];
                s.value += total;
                ++s.count;
            } else {
                const double total = usd(sqlite3_column_double(st, 4)) * sign;
                f.salesTotal += total;
                ++f.salesDocuments;
                salesCustomers.insert(customer);
                auto& m = months[month];
                m.first += total;
                ++m.second;
                Sum& c = customers[customer];
                c.value += total;
                ++c.count;
                c.latest = std::max(c.latest, date);
            }
        }
        // This has to stay below the document block, otherwise a document without lines would lose
        // its total and its place in the counts.
        if (sqlite3_column_int(st, 8) == 0) continue;  // a document without lines
        const double quantity = sqlite3_column_double(st, 11);
        // Price 10, quantity 3, 10 percent discount and taxes of 2 give 27 + 2 = 29, or 27 when
        // the price already includes tax.
        const double gross = sqlite3_column_double(st, 12) * quantity * (1 - sqlite3_column_double(st, 13) / 100.0) +
                             (sqlite3_column_int(st, 15) != 0 ? 0.0 : sqlite3_column_double(st, 14));
        const double value = usd(gross) * sign;
        if (purchase) {
            const std::string product(columnText(st, 9));
            f.purchaseUnits += quantity;
            purchaseProducts.insert(product);
            Sum& p = purchased[product];
            p.value += value;
            p.units += quantity;
        } else {
            const std::string name(columnText(st, 10));
            // Cost is summed as stored, without conversion to USD, just as in the second query;
            // the fixture stores 3 on LBP lines too.
            f.salesCost += sqlite3_column_double(st, 16) * quantity * sign;
            f.salesUnits += quantity * sign;
            salesProducts.insert(name);
            Sum& p = products[name];
            p.value += value;
            // Units per product are added without the sign, as in the query for the top products,
            // whereas salesUnits subtracts returns. A return of 2 units at 10 therefore puts -20
            // in value but +2 in units.
            p.units += quantity;
            ++p.count;
            if (month == 202506) {
                JuneItem& item = june[name];
                item.value += value;
                item.units += quantity;
                item.documents.insert(id);
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_stmt* expenses = bench::prepare(
        db, "SELECT TOTAL(amount) FROM expenses WHERE deleted_at IS NULL AND expense_date_time BETWEEN ?1 AND ?2");
    sqlite3_bind_int64(expenses, 1, first);
    sqlite3_bind_int64(expenses, 2, last);
    // TOTAL yields 0.0 rather than NULL when no row matches, which is the case for this fixture
    // since fill() adds no expenses.
    if (sqlite3_step(expenses) == SQLITE_ROW) f.expenses = sqlite3_column_double(expenses, 0);
    sqlite3_finalize(expenses);
    f.salesCustomers = int(salesCustomers.size());
    f.salesProducts = int(salesProducts.size());
    f.purchaseSuppliers = int(purchaseSuppliers.size());
    f.purchaseProducts = int(purchaseProducts.size());
    std::vector<int> keys;
    for (const auto& [key, _] : months) keys.push_back(key);
    // The hash map has no order, so the keys are sorted to give the months as ORDER BY k does.
    std::sort(keys.begin(), keys.end());
    for (int key : keys) {
        f.months.emplace_back(key, months[key].first);
        f.monthDocuments.push_back(months[key].second);
    }
    f.topProducts = topTen(products);
    f.topCustomers = topTen(customers);
    f.topSuppliers = topTen(suppliers);
    f.topPurchased = topTen(purchased);
    for (const auto& [name, item] : june) f.juneItems.emplace_back(name, item.value);
    // The June list is sorted in full and not cut to ten, because its query has no LIMIT either.
    std::sort(f.juneItems.begin(), f.juneItems.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return f;
}

// The first of the eleven aggregations as a query, to check the pass by.
std::vector<double> firstRowOf(sqlite3* db, const std::string& sql, qint64 first, qint64 last)
{
    sqlite3_stmt* st = bench::prepare(db, sql.c_str());
    sqlite3_bind_int64(st, 1, first);
    sqlite3_bind_int64(st, 2, last);
    std::vector<double> row;
    if (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(st); ++i) row.push_back(sqlite3_column_double(st, i));
    sqlite3_finalize(st);
    return row;
}

// The two sides add the same doubles in different orders, so their sums may differ in the last
// digits. The tolerance is one millionth of the larger figure, but at least 1e-6: around 1,000,000
// a difference of 1 passes.
bool near(double a, double b)
{
    return std::abs(a - b) <= 1e-6 * std::max({1.0, std::abs(a), std::abs(b)});
}

// The pass against the queries' figures once, before the clock runs: the
// bare side must compute what the service does.
bool onePassAgreesWithQueries(sqlite3* db, qint64 first, qint64 last)
{
    const auto queries = bareQueries();
    const OnePassFigures f = onePass(db, first, last);
    const auto sales = firstRowOf(db, queries[0], first, last);
    const auto lines = firstRowOf(db, queries[1], first, last);
    const auto bought = firstRowOf(db, queries[6], first, last);
    const auto boughtLines = firstRowOf(db, queries[7], first, last);
    // The sizes are tested first, so an empty row from a query that returned nothing ends the
    // check before it is indexed. Months and June items are tested only for being there, which
    // relies on the fixture reaching all twelve months; the top lists are not compared.
    return sales.size() == 3 && lines.size() == 3 && bought.size() == 4 && boughtLines.size() == 2 &&
           near(f.salesTotal, sales[0]) && f.salesDocuments == int(sales[1]) && f.salesCustomers == int(sales[2]) &&
           near(f.salesCost, lines[0]) && near(f.salesUnits, lines[1]) && f.salesProducts == int(lines[2]) &&
           near(f.purchaseTotal, bought[0]) && f.purchaseDocuments == int(bought[1]) &&
           near(f.purchasePaid, bought[2]) && f.purchaseSuppliers == int(bought[3]) &&
           near(f.purchaseUnits, boughtLines[0]) && f.purchaseProducts == int(boughtLines[1]) && f.months.size() == 12 &&
           !f.juneItems.empty();
}

// The check runs on a connection of its own, closed before the timed loop. Each iteration opens
// the file anew, so opening, preparing and filling SQLite's page cache are part of the measured
// time.
void BM_BareSqliteOnePass(benchmark::State& state)
{
    const QByteArray path = ReportFile::get().path.toUtf8();
    const SalesReportFilters f = year2025();
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.constData(), &db);
        const bool agrees = onePassAgreesWithQueries(db, *f.firstSecond(), *f.lastSecond());
        sqlite3_close(db);
        if (!agrees) {
            state.SkipWithError("the one pass does not give the aggregations' figures");
            return;
        }
    }
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(path.constData(), &db);
        const OnePassFigures figures = onePass(db, *f.firstSecond(), *f.lastSecond());
        sqlite3_close(db);
        benchmark::DoNotOptimize(figures.salesTotal + figures.purchaseTotal + double(figures.juneItems.size()));
    }
}

// One run each lasts about a second, so the figures are the median of five:
// a single run's ratio swung by a third on a shared machine.
BENCHMARK(BM_ReportServiceYearMonthly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// Unit, clock and repetitions match the service's benchmark so that the two medians can be
// compared directly. Wall time is needed because the service's caller mostly waits, which CPU time
// of that thread would not show.
BENCHMARK(BM_BareSqliteOnePass)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

// Written out because Heartbeat needs a QCoreApplication for its timer and event loop before any
// benchmark runs. The database is closed before main() returns, ahead of the removal of the
// directory that holds its file.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AppDatabase::closeDatabase();
    return 0;
}
