// Adds or edits a career path: from- and to-job, type, timeframe,
// requirements and description. A stored job the catalogue no longer lists
// stays chosen until another is picked; the creation time is kept on edit.
// Closes with true after a save. UI thread; shown modally.
#pragma once

#include "app/features/hr/models/career_path.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace orvo {

class CareerPathDialog : public HrFormDialog {
    Q_OBJECT
public:
    CareerPathDialog(HrServiceContext context, std::optional<CareerPath> path, QWidget* parent = nullptr);

    [[nodiscard]] HrChoiceField* fromJobField() const { return fromJob_; }
    [[nodiscard]] HrChoiceField* toJobField() const { return toJob_; }

private:
    QString savePath();

    HrServiceContext context_;
    std::optional<CareerPath> path_;
    HrChoiceField* fromJob_ = nullptr;
    HrChoiceField* toJob_ = nullptr;
    HrChoiceField* type_ = nullptr;
    QLineEdit* timeframe_ = nullptr;
    QPlainTextEdit* requirements_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
};

}  // namespace orvo
