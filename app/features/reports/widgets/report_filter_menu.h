// The filter menu under the reports header: grouping and period, quick date
// ranges, last N days, the two date boxes with the month-grid picker, the
// options, reset and refresh. It only calls the page; the page refreshes it
// after every change, and it is made again when a value it shows changed. A child of the
// page, closed by the filter button; UI thread.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

class QVBoxLayout;
class QLayout;

namespace orvo {

class SalesReportPage;

class ReportFilterMenu : public QFrame {
    Q_OBJECT
public:
    explicit ReportFilterMenu(SalesReportPage& page);

    // Shown under `header`; a press anywhere else in the window closes it
    // (the header holds the button that opens and closes it).
    void showBelow(QWidget* header);
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] QWidget* buildTitle();
    [[nodiscard]] QLayout* buildGroupings();
    [[nodiscard]] QLayout* buildDateRange();
    [[nodiscard]] QLayout* buildOptions();
    [[nodiscard]] QWidget* buildLastNDays();
    [[nodiscard]] QWidget* dateBox(bool start);
    [[nodiscard]] QWidget* opener() const;
    void placeInTabChain();
    [[nodiscard]] bool escapeInPage(QObject* watched, QEvent* event) const;
    // Everything the menu shows, as one text: it is made again only when this changes.
    [[nodiscard]] QString shownValues() const;

    SalesReportPage& page_;
    QPointer<QWidget> header_;
    QWidget* body_ = nullptr;
    QVBoxLayout* root_ = nullptr;
    QString shownValues_;
};

}  // namespace orvo
