// Adds or edits a job of the catalogue: code, title, family, description and
// the two comma-separated lists. Closes with true after a save;
// successMessage() then says which. UI thread; shown modally.
#pragma once

#include "app/features/hr/models/job.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace orvo {

class JobDialog : public HrFormDialog {
    Q_OBJECT
public:
    JobDialog(HrServiceContext context, std::optional<Job> job, QWidget* parent = nullptr);

    // A list input as stored: blank gives none, else the trimmed non-empty pieces.
    [[nodiscard]] static std::optional<QStringList> listOf(const QString& text);

private:
    QString saveJob();

    HrServiceContext context_;
    std::optional<Job> job_;
    QLineEdit* code_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* family_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QPlainTextEdit* skills_ = nullptr;
    QPlainTextEdit* progression_ = nullptr;
};

}  // namespace orvo
