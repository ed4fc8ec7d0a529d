// Every figure of the reports screen, read from the signed-in user's business
// file. Each call takes that user's file at the moment it is made, runs on a
// worker thread with its own connection (nothing is read on the UI thread)
// and answers through a future; a page takes the answer through
// `answerTo`, which drops it once the page is gone.
// Nothing is cached: the queries choose and sum in SQL what they can, so each
// run (a refresh too) reads afresh; a drill-down may group the documents its
// report was made of. A failed read answers an error, never an
// empty report.
#pragma once

#include "app/features/reports/services/purchase_metrics.h"
#include "app/features/reports/services/sales_metrics.h"
#include "app/features/reports/services/sales_report.h"
#include "app/features/reports/services/sales_report_filters.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFuture>
#include <QPointer>
#include <QString>

#include <memory>

#include <optional>
#include <vector>

namespace orvo {

// A report answer: the value, or the message of what failed.
template <typename T>
struct ReportOutcome {
    std::optional<T> value;
    QString error;

    [[nodiscard]] bool ok() const { return value.has_value(); }
};

// Calls `receive` with the answer on the application's thread while
// `context` still exists, always in a later turn of the event loop: a future
// already finished would otherwise answer inside the asking call. (A future's
// own continuation with a context object must not outlive that object in this
// Qt version.)
template <typename T, typename Receive>
void answerTo(QFuture<ReportOutcome<T>> future, QObject* context, Receive receive)
{
    future.then(QCoreApplication::instance(),
                [guard = QPointer<QObject>(context), receive = std::move(receive)](ReportOutcome<T> outcome) mutable {
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [guard, receive, outcome = std::move(outcome)]() mutable {
                            if (guard) receive(std::move(outcome));
                        },
                        Qt::QueuedConnection);
                });
}

class SalesReportService {
public:
    SalesReportService() = delete;

    [[nodiscard]] static QFuture<ReportOutcome<BasicMetrics>> getBasicMetrics(const SalesReportFilters& filters);
    // The grouped report of `filters.groupBy`, the metrics with the expenses
    // of the range, the top products and customers and the trend; "No Data"
    // and zeros when no document is taken.
    [[nodiscard]] static QFuture<ReportOutcome<AllReportData>> getAllReportData(const SalesReportFilters& filters);
    [[nodiscard]] static QFuture<ReportOutcome<PurchaseReportData>> getPurchaseReportData(
        const SalesReportFilters& filters);
    // The date of the earliest document of any kind; none without documents.
    [[nodiscard]] static QFuture<ReportOutcome<std::optional<QDateTime>>> getEarliestOrderDate();
    // The sub-groups by `secondary` of the group `primaryValue` of `primary`,
    // inside the outer levels' `parentFilters`.
    [[nodiscard]] static QFuture<ReportOutcome<std::vector<NestedBreakdownItem>>> getNestedBreakdown(
        const SalesReportFilters& filters, ReportGroupBy primary, const QString& primaryValue,
        ReportGroupBy secondary, const std::vector<ParentFilter>& parentFilters = {});
    // The same over the documents a report was made of (read afresh when null).
    [[nodiscard]] static QFuture<ReportOutcome<std::vector<NestedBreakdownItem>>> getNestedBreakdown(
        std::shared_ptr<const std::vector<ReportDocument>> documents, const SalesReportFilters& filters,
        ReportGroupBy primary, const QString& primaryValue, ReportGroupBy secondary,
        const std::vector<ParentFilter>& parentFilters = {});
};

}  // namespace orvo
