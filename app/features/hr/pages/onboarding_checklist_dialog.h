// Adds or edits an onboarding checklist: name, role or job family,
// description and whether it is offered for new tasks. An edit keeps the
// checklist's id and creation time. Closes with true after a save. UI
// thread; shown modally.
#pragma once

#include "app/features/hr/models/onboarding_records.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace orvo {

class OnboardingChecklistDialog : public HrFormDialog {
    Q_OBJECT
public:
    OnboardingChecklistDialog(HrServiceContext context, std::optional<OnboardingChecklist> checklist,
                              QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* nameField() const { return name_; }
    [[nodiscard]] QLineEdit* roleField() const { return role_; }
    [[nodiscard]] QPlainTextEdit* descriptionField() const { return description_; }
    [[nodiscard]] QCheckBox* activeField() const { return active_; }
    // The grey line under the switch.
    [[nodiscard]] QString activeSubtitle() const;

private:
    QString saveChecklist();

    HrServiceContext context_;
    std::optional<OnboardingChecklist> checklist_;
    QLineEdit* name_ = nullptr;
    QLineEdit* role_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QCheckBox* active_ = nullptr;
    QLabel* activeLine_ = nullptr;
};

}  // namespace orvo
