// The report service's own reads of the business file: the documents a
// report takes, chosen in SQL (range, kinds, switches, no deletion marks),
// in the slim form of ReportDocument. Used on the thread of the database
// object it is given; throws on a failed read.
#pragma once

#include "app/features/reports/services/report_document.h"
#include "app/features/reports/services/sales_report_filters.h"

#include <QMap>

#include <optional>
#include <string>
#include <vector>

namespace orvo {

class AppDatabase;

// What the file holds, for the diagnostic block: documents per kind and per
// payment state, with no filter but the deletion mark.
struct StoredDocumentCounts {
    qint64 total = 0;
    QMap<OrderType, qint64> byKind;
    QMap<PaymentStatus, qint64> byPaymentStatus;
};

class ReportDocumentReader {
public:
    explicit ReportDocumentReader(AppDatabase& db) : db_(db) {}

    // The documents of the sales reports, in id order: every kind but
    // quotations, purchase orders, purchase returns, credit notes on purchases
    // and stock adjustments, within the range, cancelled ones only when the
    // filters include them, unpaid ones only when they include those (a return
    // follows the document it was made against).
    [[nodiscard]] std::vector<ReportDocument> salesDocuments(const SalesReportFilters& filters,
                                                             bool withLines = true) const;
    // The documents of the purchase report: purchase orders, the returns to
    // vendors and the vendors' credit notes on them, by the same rules.
    [[nodiscard]] std::vector<ReportDocument> purchaseOrders(const SalesReportFilters& filters) const;
    // Unix seconds of the earliest document of any kind; none without one.
    [[nodiscard]] std::optional<qint64> earliestDocumentSecs() const;
    [[nodiscard]] StoredDocumentCounts storedCounts() const;

private:
    enum class Selection { sales, purchases };
    [[nodiscard]] std::vector<ReportDocument> read(Selection selection, const SalesReportFilters& filters,
                                                   bool withLines) const;

    AppDatabase& db_;
};

}  // namespace orvo
