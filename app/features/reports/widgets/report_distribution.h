// The Overview's sales distribution: one card per report entry, the first
// fifty and then fifty more at a time. Kept while its report is on show; more
// entries join at the end, ten per turn of the event loop, without the cards
// on show being made again. A child of the Overview tab; UI thread.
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

    static constexpr int kChunk = 10;

    // Shows the first `limit` entries (fewer when the report has fewer); the
    // first ten join at once, the others in the next turns.
    void showUpTo(int limit);
    [[nodiscard]] int shown() const { return static_cast<int>(cards_.size()); }
    // Entries are still joining.
    [[nodiscard]] bool growing() const { return shown() < target_; }

private:
    void buildEntries();
    void growChunk();
    [[nodiscard]] QWidget* entryCard(const SalesDataPoint& point, double share);
    void updateMore();

    SalesReportPage& page_;
    std::vector<SalesDataPoint> points_;
    double largest_ = 0.0;
    QVBoxLayout* column_ = nullptr;
    QWidget* moreRow_ = nullptr;
    QPushButton* more_ = nullptr;
    std::vector<QWidget*> cards_;
    int target_ = 0;
    bool pending_ = false;
    // Cards join in boxes of one chunk each, filled before they show, so a
    // step lays out once and the boxes above keep their layout.
    struct Batch {
        QWidget* box = nullptr;
        QVBoxLayout* layout = nullptr;
        int count = 0;
    };
    std::vector<Batch> batches_;
};

}  // namespace orvo
