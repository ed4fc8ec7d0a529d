// Files an application, or edits one's stage and notes: the requisition and
// candidate are fixed once filed (a requisition no longer open is listed
// first; a candidate no longer listed keeps an entry), cleared notes are
// stored empty. A new one says that candidates are employee records and
// offers the way to add someone from outside as one first. Closes with true
// after a save. UI thread; shown modally.
#pragma once

#include "app/features/hr/models/recruiting_records.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace orvo {

class ApplicationDialog : public HrFormDialog {
    Q_OBJECT
public:
    ApplicationDialog(HrServiceContext context, std::optional<Application> application, QWidget* parent = nullptr);

    [[nodiscard]] HrChoiceField* requisitionField() const { return requisition_; }
    [[nodiscard]] HrChoiceField* candidateField() const { return candidate_; }
    [[nodiscard]] HrChoiceField* stageField() const { return stage_; }
    [[nodiscard]] QPlainTextEdit* notesField() const { return notes_; }
    // A new application's "Add Employee…" closed the dialog to add the
    // candidate first (as an employee record; the owner opens Add Employee).
    [[nodiscard]] bool addEmployeeFirstRequested() const { return addEmployeeFirst_; }
    // The candidate chosen, the list read anew.
    void chooseCandidate(const QString& employeeId);

private:
    QString saveApplication();
    void addCandidateWay();

    HrServiceContext context_;
    std::optional<Application> application_;
    HrChoiceField* requisition_ = nullptr;
    HrChoiceField* candidate_ = nullptr;
    HrChoiceField* stage_ = nullptr;
    QLineEdit* resume_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    bool addEmployeeFirst_ = false;
};

}  // namespace orvo
