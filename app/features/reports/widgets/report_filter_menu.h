// The filter menu under the reports header: grouping and period, quick date
// ranges, last N days, the two date boxes with the month-grid picker, the
// options, reset and refresh. It only calls the page; the page rebuilds it
// after every change so it always shows the current values. A child of the
// page, closed by the filter button; UI thread.
#pragma once

#include <QFrame>

class QVBoxLayout;
class QLayout;

namespace orvo {

class SalesReportPage;

class ReportFilterMenu : public QFrame {
    Q_OBJECT
public:
    explicit ReportFilterMenu(SalesReportPage& page);

    void showBelow(QWidget* header);
    void refresh();

private:
    [[nodiscard]] QWidget* buildTitle();
    [[nodiscard]] QLayout* buildGroupings();
    [[nodiscard]] QLayout* buildDateRange();
    [[nodiscard]] QLayout* buildOptions();
    [[nodiscard]] QWidget* buildLastNDays();
    [[nodiscard]] QWidget* dateBox(bool start);

    SalesReportPage& page_;
    QWidget* body_ = nullptr;
    QVBoxLayout* root_ = nullptr;
};

}  // namespace orvo
