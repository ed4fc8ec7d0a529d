// The reports screen's date picker: a year with arrows, twelve month cells
// and a day calendar of the shown month. Opened window-modal; the answer goes
// to a callback only on OK. UI thread; deletes itself when closed.
#pragma once

#include "app/features/reports/widgets/report_date_range.h"

#include <QDialog>

#include <functional>

class QCalendarWidget;
class QGridLayout;
class QLabel;

namespace orvo {

class MonthGridDatePicker : public QDialog {
    Q_OBJECT
public:
    MonthGridDatePicker(const QDateTime& initial, QWidget* parent);

    static MonthGridDatePicker* pick(QWidget* parent, const QDateTime& initial,
                                     std::function<void(QDateTime)> onChosen);

    [[nodiscard]] const MonthGridSelection& selection() const { return selection_; }
    void changeMonth(int month);
    void changeYear(int step);

private:
    void sync();

    MonthGridSelection selection_;
    QLabel* year_ = nullptr;
    QGridLayout* months_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    bool syncing_ = false;
};

}  // namespace orvo
