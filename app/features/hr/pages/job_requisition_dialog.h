// Creates a job requisition, or edits one: the position (fixed once made,
// listed first when it is no longer vacant), the hiring manager and the
// notes. An edit stores the manager and notes, nothing else. Closes with
// true after a save. UI thread; shown modally.
#pragma once

#include "app/features/hr/models/recruiting_records.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QPlainTextEdit;

namespace orvo {

class JobRequisitionDialog : public HrFormDialog {
    Q_OBJECT
public:
    JobRequisitionDialog(HrServiceContext context, std::optional<JobRequisition> requisition,
                         QWidget* parent = nullptr);

    [[nodiscard]] HrChoiceField* positionField() const { return position_; }
    [[nodiscard]] HrChoiceField* managerField() const { return manager_; }
    // Editing only: the status and the moves the machine allows from it.
    [[nodiscard]] HrChoiceField* statusField() const { return status_; }
    [[nodiscard]] QPlainTextEdit* notesField() const { return notes_; }

private:
    QString saveRequisition();

    HrServiceContext context_;
    std::optional<JobRequisition> requisition_;
    HrChoiceField* position_ = nullptr;
    HrChoiceField* manager_ = nullptr;
    HrChoiceField* status_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
};

}  // namespace orvo
