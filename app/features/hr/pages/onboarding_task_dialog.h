// Adds an onboarding task: the employee (active ones), the checklist (active
// ones), title, category, due day (optional, picked from a calendar from today
// on, with a clear button) and description. Closes with true after a save.
// UI thread; shown modally.
#pragma once

#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_day_box.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <QDate>

#include <functional>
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
    // The due day's box: "Select date" until a day is picked, then the day.
    [[nodiscard]] QLineEdit* dueField() const { return due_; }
    [[nodiscard]] std::optional<QDate> dueDay() const { return dueBox_->day(); }
    // Asks for a day from `first` on, starting at `initial`; none when
    // dismissed. A calendar dialog unless a test sets another.
    void setPickDay(HrDayBox::PickDay pick) { dueBox_->setPickDay(std::move(pick)); }
    // What a click on the box does: picks a day; dismissing keeps the old one.
    void selectDueDate() { dueBox_->select(); }
    void clearDueDate() { dueBox_->clear(); }
    [[nodiscard]] QPlainTextEdit* descriptionField() const { return description_; }

private:
    QString saveTask();

    HrServiceContext context_;
    HrChoiceField* employee_ = nullptr;
    HrChoiceField* checklist_ = nullptr;
    QLineEdit* title_ = nullptr;
    HrChoiceField* category_ = nullptr;
    QLineEdit* due_ = nullptr;
    HrDayBox* dueBox_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
};

}  // namespace orvo
