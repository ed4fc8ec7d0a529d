// Adds an onboarding task: the employee (active ones), the checklist (active
// ones), title, category, due day ("yyyy-MM-dd", optional) and description.
// Closes with true after a save. UI thread; shown modally.
#pragma once

#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace orvo {

class OnboardingTaskDialog : public HrFormDialog {
    Q_OBJECT
public:
    explicit OnboardingTaskDialog(HrServiceContext context, QWidget* parent = nullptr);
    // As the shell's add button opens every add dialog: nothing to edit.
    OnboardingTaskDialog(HrServiceContext context, std::nullopt_t, QWidget* parent = nullptr)
        : OnboardingTaskDialog(std::move(context), parent)
    {
    }

    [[nodiscard]] HrChoiceField* employeeField() const { return employee_; }
    [[nodiscard]] HrChoiceField* checklistField() const { return checklist_; }
    [[nodiscard]] QLineEdit* titleField() const { return title_; }
    [[nodiscard]] HrChoiceField* categoryField() const { return category_; }
    [[nodiscard]] QLineEdit* dueField() const { return due_; }
    [[nodiscard]] QPlainTextEdit* descriptionField() const { return description_; }

private:
    QString saveTask();

    HrServiceContext context_;
    HrChoiceField* employee_ = nullptr;
    HrChoiceField* checklist_ = nullptr;
    QLineEdit* title_ = nullptr;
    HrChoiceField* category_ = nullptr;
    QLineEdit* due_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
};

}  // namespace orvo
