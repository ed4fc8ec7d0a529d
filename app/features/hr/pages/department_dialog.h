// Adds or edits an organisational unit: name, type, parent (never the unit
// itself nor a unit below it), manager and description. A stored parent or
// manager the pickers no longer list stays chosen. Closes with true after a
// save; successMessage() then says which. UI thread; shown modally.
#pragma once

#include "app/features/hr/models/organizational_unit.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace orvo {

class DepartmentDialog : public HrFormDialog {
    Q_OBJECT
public:
    DepartmentDialog(HrServiceContext context, std::optional<OrganizationalUnit> unit, QWidget* parent = nullptr);

    [[nodiscard]] HrChoiceField* typeField() const { return type_; }
    [[nodiscard]] HrChoiceField* parentField() const { return parent_; }
    [[nodiscard]] HrChoiceField* managerField() const { return manager_; }

private:
    void loadData();
    QString saveDepartment();

    HrServiceContext context_;
    std::optional<OrganizationalUnit> unit_;
    QLineEdit* name_ = nullptr;
    HrChoiceField* type_ = nullptr;
    HrChoiceField* parent_ = nullptr;
    HrChoiceField* manager_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
};

}  // namespace orvo
