// Asks for leave: the employee (fixed when opened from an employee's page;
// else the signed-in employee, and only those she may file for),
// the leave type (a new one can be added on the spot), the first and last
// day, a half day at either end, and the reason; the days asked for are
// shown as they change. Stores a pending request for the Leave page's
// approval. Closes with true after a save. UI thread; shown modally.
#pragma once

#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;

namespace orvo {

class LeaveRequestDialog : public HrFormDialog {
    Q_OBJECT
public:
    LeaveRequestDialog(HrServiceContext context, std::optional<QString> employeeId, QWidget* parent = nullptr);

    // The days the dialog would ask for now, as shown.
    [[nodiscard]] double shownDays() const;
    [[nodiscard]] HrChoiceField* employeeField() const { return employee_; }
    [[nodiscard]] HrChoiceField* leaveTypeField() const { return leaveType_; }
    [[nodiscard]] QDateEdit* startField() const { return start_; }
    [[nodiscard]] QDateEdit* endField() const { return end_; }
    // A new leave type through its own small form; selected when saved.
    void addLeaveType();

private:
    void reloadLeaveTypes(const std::optional<QString>& select);
    void updateDays();
    QString saveRequest();

    HrServiceContext context_;
    HrChoiceField* employee_ = nullptr;
    HrChoiceField* leaveType_ = nullptr;
    QDateEdit* start_ = nullptr;
    QDateEdit* end_ = nullptr;
    QCheckBox* halfStart_ = nullptr;
    QCheckBox* halfEnd_ = nullptr;
    QLabel* days_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
};

}  // namespace orvo
