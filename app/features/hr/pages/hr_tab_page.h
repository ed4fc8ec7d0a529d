// Base of every page the people-management shell shows under a tab. The shell
// makes a new one when the tab, the refresh counter or the shown employee
// changes, and otherwise hands it new values. Pages ask for a refresh or to
// open an employee by signal. UI thread; owned by the shell.
#pragma once

#include "app/features/hr/models/employee.h"
#include "app/features/hr/pages/hr_page_values.h"

#include <QWidget>

namespace orvo {

class HrTabPage : public QWidget {
    Q_OBJECT
public:
    explicit HrTabPage(QWidget* parent = nullptr) : QWidget(parent) {}

    // The shell's values narrowed to what this page takes.
    virtual void setValues(const HrPageValues& values) { values_ = values; }
    [[nodiscard]] const HrPageValues& values() const { return values_; }

signals:
    void refreshRequested();
    void viewEmployeeRequested(const orvo::Employee& employee);
    // A message for the shell's snackbar.
    void messageRequested(const QString& text);

private:
    HrPageValues values_;
};

}  // namespace orvo
