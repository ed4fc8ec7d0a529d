// Adds an entry to an employee's job history or edits one: employee, an
// optional job of the catalogue and department, title, grade, effective and
// optional end date. A stored or given id that the lists do not hold is kept
// as chosen, never swapped for the first entry. UI thread; opened modally by
// the employee page.
#pragma once

#include "app/features/hr/models/employee_job_history.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

namespace orvo {

class EmployeeJobHistoryDialog : public HrFormDialog {
    Q_OBJECT
public:
    EmployeeJobHistoryDialog(HrServiceContext context, std::optional<EmployeeJobHistory> record,
                             std::optional<QString> employeeId, QWidget* parent = nullptr);

    // The entry the form holds now, before the rules tidy it.
    [[nodiscard]] EmployeeJobHistory currentRecord() const;

private:
    void buildFields(const std::optional<QString>& employeeId);
    QString save();

    HrServiceContext context_;
    std::optional<EmployeeJobHistory> record_;
    sql::DateTime openedAt_;
};

}  // namespace orvo
