/*
 * Answers the reports screen by reading the user's file on pool threads and handing the documents
 * to SalesFigures and ReportGrouping, which compute the figures. Calls that need the file go
 * through runOnWorker, which opens it on the calling thread, runs the work on the pool and turns
 * standard exceptions into an outcome with an error. Sales documents come through
 * selectSalesDocuments, which also logs what was taken. A drill-down either reads a range narrowed
 * by its path or groups the documents of an earlier report without opening the file.
 */
#include "app/features/reports/services/sales_report_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/expenses/services/expense_dao.h"
#include "app/features/reports/services/report_document_reader.h"
#include "app/features/reports/services/report_grouping.h"
#include "app/features/reports/services/sales_figures.h"
#include "base/workers/worker_pool.h"

#include <QElapsedTimer>
#include <QTime>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <memory>

namespace orvo {

namespace {

// Leaves the value empty, so ok() is false and the caller finds the text in `error`. Logging here
// means both ways of failing in runOnWorker leave a trace.
template <typename T>
ReportOutcome<T> failed(const QString& message, const QString& error)
{
    AppLogger::e(message, error);
    return ReportOutcome<T>{std::nullopt, error};
}

// Opens the caller's user file now (so a later sign-in changes nothing for
// this run) and runs `work` over it on a pool thread.
template <typename T, typename Work>
QFuture<ReportOutcome<T>> runOnWorker(const QString& failureMessage, Work work)
{
    std::shared_ptr<AppDatabase> db;
    try {
        db = AppDatabase::openForWorker();
    } catch (const std::exception& error) {
        // A file that cannot be opened still answers through a future, one already finished, so
        // callers have a single way of handling failure.
        return QtFuture::makeReadyFuture(failed<T>(failureMessage, QString::fromUtf8(error.what())));
    }
    // The lambda owns what it needs, because this function may have returned before it runs; it is
    // mutable so that it can let go of `db`.
    return QtConcurrent::run(orvo::workerPool(), [db, failureMessage, work]() mutable {
        ReportOutcome<T> outcome;
        try {
            outcome.value = work(*db);
        } catch (const std::exception& error) {
            outcome = failed<T>(failureMessage, QString::fromUtf8(error.what()));
        }
        db.reset();  // the connection closes on the thread that used it
        return outcome;
    });
}

QString dateText(const std::optional<QDateTime>& date)
{
    return date ? date->toString(Qt::ISODateWithMs) : QStringLiteral("null");
}

// QMap walks its keys in ascending order, so equal counts give equal text: keys named a and b
// holding 3 and 1 give "{a: 3, b: 1}", and an empty map gives "{}".
template <typename Key, typename NameOf>
QString countsText(const QMap<Key, qint64>& counts, NameOf nameOf)
{
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        parts << QStringLiteral("%1: %2").arg(nameOf(it.key())).arg(it.value());
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// The block every selection writes to standard output (read by people
// diagnosing a report from the console); the same at debug level in the log.
void reportSelection(const StoredDocumentCounts& stored, const SalesReportFilters& filters,
                     const std::vector<ReportDocument>& taken)
{
    const QString kinds = countsText(stored.byKind, orderTypeName);
    const QString states = countsText(stored.byPaymentStatus, paymentStatusName);
    const QString unpaid = filters.includeUnpaidOrders ? QStringLiteral("true") : QStringLiteral("false");
    double sum = 0.0;
    for (const auto& d : taken) sum += d.total;  // as stored: a rough check, not a figure
    AppLogger::d(QStringLiteral("Sales Report: Loaded %1 invoices").arg(stored.total));
    AppLogger::d(QStringLiteral("Sales Report: Order type breakdown: ") + kinds);
    AppLogger::d(QStringLiteral("Sales Report: Payment status breakdown: ") + states);
    AppLogger::d(QStringLiteral("Sales Report: Filter - includeUnpaidOrders: %1, startDate: %2, endDate: %3")
                     .arg(unpaid, dateText(filters.startDate), dateText(filters.endDate)));
    AppLogger::d(QStringLiteral("Sales Report: Filtered to %1 invoices").arg(taken.size()));
    QStringList block{QStringLiteral("=== SALES REPORT DEBUG ==="),
                      QStringLiteral("Total invoices loaded: %1").arg(stored.total),
                      QStringLiteral("Order type breakdown: ") + kinds,
                      QStringLiteral("Payment status breakdown: ") + states,
                      QStringLiteral("Filter - includeUnpaidOrders: ") + unpaid,
                      QStringLiteral("Filter - startDate: ") + dateText(filters.startDate),
                      QStringLiteral("Filter - endDate: ") + dateText(filters.endDate),
                      QStringLiteral("Filtered invoices count: %1").arg(taken.size())};
    // An empty selection gets a line of its own instead of a sum of 0, which documents that cancel
    // each other out could also give.
    if (taken.empty()) {
        block << QStringLiteral("No invoices passed the filter!");
    } else {
        AppLogger::d(QStringLiteral("Sales Report: Total sum of filtered invoices: %1").arg(sum));
        block << QStringLiteral("Total sum of filtered invoices: %1").arg(sum);
    }
    block << QStringLiteral("=== END SALES REPORT DEBUG ===");
    // One write, so blocks of concurrent runs do not interleave.
    const QByteArray text = (block.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    // Pushes the block out at once; standard output sent to a pipe or a file may otherwise hold it
    // back in its buffer.
    std::fflush(stdout);
}

// Reads the documents the filters take and reports the selection. `withLines` is handed to the
// reader; false suits figures that use none of a document's lines.
std::vector<ReportDocument> selectSalesDocuments(AppDatabase& db, const SalesReportFilters& filters,
                                                 bool withLines = true)
{
    try {
        // The file's counts for the diagnostic block walk every document: read
        // on a connection of their own beside the report's read, they no
        // longer add that walk to the report's wait.
        QFuture<StoredDocumentCounts> stored = QtConcurrent::run(orvo::workerPool(), [path = db.connection().path()] {
            // Works from a copied path and a connection of its own, so it depends on neither `db`
            // nor this function's frame and may finish after a failed read below has thrown.
            const auto own = AppDatabase::open(path);
            auto counts = ReportDocumentReader(*own).storedCounts();
            own->connection().close();  // on the thread that used it
            return counts;
        });
        const ReportDocumentReader reader(db);
        AppLogger::d(QStringLiteral("Sales Report: Loading invoices from database..."));
        auto taken = reader.salesDocuments(filters, withLines);
        // Waits here for the counts, which were started first so that the two reads can overlap.
        // An exception from the counting comes out of result() and fails the report as well.
        reportSelection(stored.result(), filters, taken);
        return taken;
    } catch (const std::exception& error) {
        // Passed on: a failed read must not look like an empty range.
        AppLogger::e(QStringLiteral("Error loading invoices for report"), error);
        throw;
    }
}

// The range's expenses; a file whose expenses cannot be read gives the sales
// figures without them rather than no report at all.
double expensesOf(AppDatabase& db, const SalesReportFilters& filters)
{
    try {
        return ExpenseDao(db).totalAmountUsd(filters.firstSecond(), filters.lastSecond());
    } catch (const std::exception& error) {
        // This entry is the one trace of the failure: the metrics are then computed with expenses
        // of 0 and the outcome is still ok().
        AppLogger::e(QStringLiteral("Error loading expenses for metrics"), error);
        return 0.0;
    }
}

AllReportData allReportData(AppDatabase& db, const SalesReportFilters& filters)
{
    QElapsedTimer clock;
    clock.start();
    AppLogger::d(QStringLiteral("Sales Report: Loading data..."));
    // Shared and const: the figures and later drill-downs use one vector, and `data.documents`
    // keeps it alive after this function returns.
    auto taken = std::make_shared<const std::vector<ReportDocument>>(selectSalesDocuments(db, filters));
    const auto& documents = *taken;
    AppLogger::d(QStringLiteral("Sales Report: Loaded %1 invoices in %2ms total").arg(documents.size()).arg(clock.elapsed()));
    AllReportData data;
    data.documents = taken;
    // Read before the empty check because both ways out need it.
    const double expenses = expensesOf(db, filters);
    if (documents.empty()) {
        // A range of expenses and no sales is a loss, not a row of zeros:
        // the profitability tab said "Total Expenses $0.00" beside them.
        data.metrics = SalesFigures::salesMetrics(documents, expenses);
        // The report stays at noData() and the lists stay empty, but `documents` points to an
        // empty vector rather than being null, so a drill-down over it groups nothing instead of
        // reading the file again.
        return data;
    }
    AppLogger::d(QStringLiteral("Sales Report: Processing %1 invoices...").arg(documents.size()));
    data.report = ReportGrouping::groupedReport(documents, filters);
    data.metrics = SalesFigures::salesMetrics(documents, expenses);
    data.topProducts = SalesFigures::topSellingProducts(documents);
    data.topCustomers = SalesFigures::topCustomers(documents);
    // The trend is grouped by date over the filters' period, whichever grouping the main report
    // uses.
    data.trends = ReportGrouping::dateReport(documents, filters.period).dataPoints;
    // The clock is not restarted after loading, so this time includes the read.
    AppLogger::d(QStringLiteral("Sales Report: Processing complete in %1ms").arg(clock.elapsed()));
    AppLogger::d(QStringLiteral("Sales Report: Processing complete"));
    return data;
}

// The filters' range cut to the days the path's date labels stand for: a
// drill-down read afresh need not read the rest of the report's range.
SalesReportFilters narrowedTo(const SalesReportFilters& filters, const std::vector<ParentFilter>& path)
{
    // Works as an intersection, so a bound can move inwards but not outwards. With a range of 10
    // March to 20 April and a label standing for 1 to 31 March, the start stays at 10 March and
    // the end becomes 31 March.
    SalesReportFilters narrowed = filters;
    for (const auto& condition : path) {
        if (condition.groupBy != ReportGroupBy::date) continue;
        const auto days = ReportGrouping::daysOf(condition.value, filters.period);
        // A label that gives no days leaves the range as it is: the read may then take more than
        // needed, but nestedBreakdown still gets the whole path.
        if (!days) continue;
        const QDateTime first(days->first, QTime(0, 0));
        if (!narrowed.startDate || *narrowed.startDate < first) narrowed.startDate = first;
        // Midnight is enough for the new end, since an end date stands for its whole local day.
        if (!narrowed.endDate || narrowed.endDate->toLocalTime().date() > days->second)
            narrowed.endDate = QDateTime(days->second, QTime(0, 0));
    }
    return narrowed;
}

// Unlike the sales run, this reads no expenses and writes no selection block; only the two times
// and the count are logged.
PurchaseReportData purchaseReportData(AppDatabase& db, const SalesReportFilters& filters)
{
    QElapsedTimer clock;
    clock.start();
    AppLogger::d(QStringLiteral("Purchase Report: Loading data..."));
    const auto orders = ReportDocumentReader(db).purchaseOrders(filters);
    AppLogger::d(
        QStringLiteral("Purchase Report: Loaded %1 purchase orders in %2ms").arg(orders.size()).arg(clock.elapsed()));
    auto data = SalesFigures::purchaseReport(orders);
    AppLogger::d(QStringLiteral("Purchase Report: Completed in %1ms").arg(clock.elapsed()));
    return data;
}

}  // namespace

QFuture<ReportOutcome<BasicMetrics>> SalesReportService::getBasicMetrics(const SalesReportFilters& filters)
{
    return runOnWorker<BasicMetrics>(QStringLiteral("Error loading basic metrics"), [filters](AppDatabase& db) {
        // The documents are asked for without their lines, so basicMetrics has to manage with
        // document fields; a figure built on lines would need the flag turned on.
        return SalesFigures::basicMetrics(selectSalesDocuments(db, filters, false));
    });
}

QFuture<ReportOutcome<AllReportData>> SalesReportService::getAllReportData(const SalesReportFilters& filters)
{
    return runOnWorker<AllReportData>(QStringLiteral("Sales Report Error"),
                                      [filters](AppDatabase& db) { return allReportData(db, filters); });
}

QFuture<ReportOutcome<PurchaseReportData>> SalesReportService::getPurchaseReportData(const SalesReportFilters& filters)
{
    return runOnWorker<PurchaseReportData>(QStringLiteral("Error loading purchase report data"),
                                           [filters](AppDatabase& db) { return purchaseReportData(db, filters); });
}

QFuture<ReportOutcome<std::optional<QDateTime>>> SalesReportService::getEarliestOrderDate()
{
    return runOnWorker<std::optional<QDateTime>>(
        QStringLiteral("Error getting earliest order date"), [](AppDatabase& db) -> std::optional<QDateTime> {
            const auto secs = ReportDocumentReader(db).earliestDocumentSecs();
            // Two optionals tell two cases apart: a file without documents answers ok() with an
            // empty date, while a failed read answers with no value at all.
            if (!secs) return std::nullopt;
            return QDateTime::fromSecsSinceEpoch(*secs);
        });
}

QFuture<ReportOutcome<std::vector<NestedBreakdownItem>>> SalesReportService::getNestedBreakdown(
    const SalesReportFilters& filters, ReportGroupBy primary, const QString& primaryValue, ReportGroupBy secondary,
    const std::vector<ParentFilter>& parentFilters)
{
    // The path runs from the outer levels to the group being opened, so `primary` goes last.
    std::vector<ParentFilter> path = parentFilters;
    path.push_back(ParentFilter{primary, primaryValue});
    return runOnWorker<std::vector<NestedBreakdownItem>>(
        QStringLiteral("Error getting nested breakdown"), [filters, path, secondary](AppDatabase& db) {
            // The narrowed range serves the read alone; the grouping gets the caller's own
            // filters.
            return ReportGrouping::nestedBreakdown(selectSalesDocuments(db, narrowedTo(filters, path)), filters, path,
                                                   secondary);
        });
}

QFuture<ReportOutcome<std::vector<NestedBreakdownItem>>> SalesReportService::getNestedBreakdown(
    std::shared_ptr<const std::vector<ReportDocument>> documents, const SalesReportFilters& filters,
    ReportGroupBy primary, const QString& primaryValue, ReportGroupBy secondary,
    const std::vector<ParentFilter>& parentFilters)
{
    if (!documents) return getNestedBreakdown(filters, primary, primaryValue, secondary, parentFilters);
    std::vector<ParentFilter> path = parentFilters;
    path.push_back(ParentFilter{primary, primaryValue});
    // No file is needed here, so this goes round runOnWorker and has to catch exceptions itself.
    // The captured pointer keeps the documents alive even if the screen lets go of its report
    // meanwhile.
    return QtConcurrent::run(orvo::workerPool(), [documents = std::move(documents), filters, path = std::move(path), secondary] {
        ReportOutcome<std::vector<NestedBreakdownItem>> outcome;
        try {
            outcome.value = ReportGrouping::nestedBreakdown(*documents, filters, path, secondary);
        } catch (const std::exception& error) {
            outcome = failed<std::vector<NestedBreakdownItem>>(QStringLiteral("Error getting nested breakdown"),
                                                               QString::fromUtf8(error.what()));
        }
        return outcome;
    });
}

}  // namespace orvo
