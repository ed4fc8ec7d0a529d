// The Overview's sales distribution: one card per report entry, the first
// fifty and then fifty more at a time. Kept while its report is on show; more
// entries join at the end without the cards on show being made again. A child
// of the Overview tab; UI thread.
#pragma once

#include "app/features/reports/services/sales_report.h"

#include <QWidget>

#include <vector>

class QPushButton;
class QVBoxLayout;

namespace orvo {

class SalesReportPage;

class ReportDistribution : public QWidget {
    Q_OBJECT
public:
    explicit ReportDistribution(SalesReportPage& page, QWidget* parent = nullptr);

    // Shows the first `limit` entries (fewer when the report has fewer).
    void showUpTo(int limit);
    [[nodiscard]] int shown() const { return static_cast<int>(cards_.size()); }

private:
    void buildEntries();
    [[nodiscard]] QWidget* entryCard(const SalesDataPoint& point, double share);
    void updateMore();

    SalesReportPage& page_;
    std::vector<SalesDataPoint> points_;
    double largest_ = 0.0;
    QVBoxLayout* column_ = nullptr;
    QWidget* moreRow_ = nullptr;
    QPushButton* more_ = nullptr;
    std::vector<QWidget*> cards_;
    // Cards join in boxes of one step each, filled before they show, so a
    // step lays out once and the boxes above keep their layout.
    struct Batch {
        QWidget* box = nullptr;
        QVBoxLayout* layout = nullptr;
        int count = 0;
    };
    std::vector<Batch> batches_;
};

}  // namespace orvo
