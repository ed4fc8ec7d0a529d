// The reports screen's full load on 200,000 document lines over 40,000
// documents of every kind, in USD and LBP: a year grouped monthly, then the
// purchase report and one nested breakdown, through the report service; the
// same aggregations as hand-written SQLite queries for comparison. While the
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
#include <memory>

using namespace orvo;

namespace {

constexpr int kDocuments = 40000;
constexpr int kLinesPerDocument = 5;
constexpr int kProducts = 2000;
constexpr int kCustomers = 2000;
constexpr const char* kKinds[] = {"posOrder",    "salesOrder",     "purchaseOrder", "quotation",
                                  "subscriptionOrder", "deliveryOrder", "salesReturn", "purchaseReturn",
                                  "creditNote",  "stockAdjustment"};
constexpr const char* kStates[] = {"paid", "partiallyPaid", "unpaid"};

qint64 secsOf(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0)).toSecsSinceEpoch();
}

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
    sqlite3_stmt* line = bench::prepare(
        db, "INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes, line_total,"
            " cost, historical_main_currency, historical_exchange_rate) VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6, 3, ?7, ?8)");
    const qint64 yearStart = secsOf(2025, 1, 1);
    for (int d = 1; d <= kDocuments; ++d) {
        const bool lbp = d % 2 == 0;
        const double factor = lbp ? 89500.0 : 1.0;
        const QByteArray customer = "c" + QByteArray::number(d % kCustomers);
        double total = 0;
        for (int l = 0; l < kLinesPerDocument; ++l) {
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
        sqlite3_bind_int64(document, 1, d);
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
    for (sqlite3_stmt* st : {product, contact, document, line}) sqlite3_finalize(st);
    bench::exec(db, "COMMIT");
}

// The signed-in user's file, made once for all benchmarks.
struct ReportFile {
    QTemporaryDir dir;
    QString path;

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
    static ReportFile& get()
    {
        static ReportFile file;
        return file;
    }
};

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
    Heartbeat()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.restart());
        });
    }
    template <typename T>
    T await(QFuture<ReportOutcome<T>> future)
    {
        clock_.start();
        timer_.start();
        while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        timer_.stop();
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

void BM_ReportServiceYearMonthly(benchmark::State& state)
{
    ReportFile::get();
    Heartbeat heartbeat;
    for (auto _ : state) {
        const auto all = heartbeat.await(SalesReportService::getAllReportData(year2025()));
        const auto purchases = heartbeat.await(SalesReportService::getPurchaseReportData(year2025()));
        const auto items = heartbeat.await(SalesReportService::getNestedBreakdown(
            year2025(), ReportGroupBy::date, QStringLiteral("2025-06"), ReportGroupBy::product));
        benchmark::DoNotOptimize(all.metrics.totalRevenue + purchases.metrics.totalPurchases + double(items.size()));
    }
    state.counters["ui_stall_ms"] = double(heartbeat.longestMs());
}

// The same figures with the aggregation left to SQLite.
constexpr const char* kKind = "replace(replace(i.order_type, '_CANCELLED', ''), '_CONFIRMED', '')";
constexpr const char* kSalesWhere =
    " FROM invoices i JOIN contacts c ON c.id = i.customer_id WHERE i.deleted_at IS NULL AND i.date BETWEEN ?1 AND ?2"
    " AND instr(i.order_type, '_CANCELLED') = 0 AND i.payment_status IN ('paid', 'partiallyPaid') AND ";

std::string sales(const std::string& select, const std::string& tail = {})
{
    return select + kSalesWhere + kKind +
           " NOT IN ('quotation', 'purchaseOrder', 'purchaseReturn', 'stockAdjustment')" + tail;
}
std::string purchases(const std::string& select, const std::string& tail = {})
{
    return select + kSalesWhere + kKind + " = 'purchaseOrder'" + tail;
}

const std::string kSign = std::string("(CASE WHEN ") + kKind + " IN ('salesReturn', 'creditNote') THEN -1 ELSE 1 END)";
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

std::vector<std::string> bareQueries()
{
    const std::string lineFrom = "FROM invoices i JOIN contacts c ON c.id = i.customer_id" + kLines;
    auto salesLines = [&](const std::string& select, const std::string& tail = {}) {
        std::string q = sales(select, tail);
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

void BM_BareSqliteSameAggregations(benchmark::State& state)
{
    const QByteArray path = ReportFile::get().path.toUtf8();
    const auto queries = bareQueries();
    const SalesReportFilters f = year2025();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(path.constData(), &db);
        double sink = 0;
        for (const auto& sql : queries) {
            sqlite3_stmt* st = bench::prepare(db, sql.c_str());
            sqlite3_bind_int64(st, 1, *f.firstSecond());
            sqlite3_bind_int64(st, 2, *f.lastSecond());
            while (sqlite3_step(st) == SQLITE_ROW) sink += sqlite3_column_double(st, 1);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        benchmark::DoNotOptimize(sink);
    }
}

// One run each lasts about a second, so the figures are the median of five:
// a single run's ratio swung by a third on a shared machine.
BENCHMARK(BM_ReportServiceYearMonthly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareSqliteSameAggregations)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AppDatabase::closeDatabase();
    return 0;
}
