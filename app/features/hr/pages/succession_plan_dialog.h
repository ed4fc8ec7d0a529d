// Adds or edits a succession plan: position, candidate, status, readiness
// level and score, target date, development plan and notes. Stored values the
// lists do not hold stay chosen until another is picked; a score is set only
// when one is chosen. Closes with true after a save. UI thread; shown modally.
#pragma once

#include "app/features/hr/models/succession_plan.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QCheckBox;
class QDateEdit;
class QPlainTextEdit;

namespace orvo {

class SuccessionPlanDialog : public HrFormDialog {
    Q_OBJECT
public:
    SuccessionPlanDialog(HrServiceContext context, std::optional<SuccessionPlan> plan, QWidget* parent = nullptr);

    [[nodiscard]] QDateEdit* targetDateField() const { return date_; }
    [[nodiscard]] HrChoiceField* scoreField() const { return score_; }

private:
    QString savePlan();

    HrServiceContext context_;
    std::optional<SuccessionPlan> plan_;
    sql::DateTime dateValue_;
    HrChoiceField* position_ = nullptr;
    HrChoiceField* candidate_ = nullptr;
    HrChoiceField* status_ = nullptr;
    HrChoiceField* level_ = nullptr;
    HrChoiceField* score_ = nullptr;
    QCheckBox* hasDate_ = nullptr;
    QDateEdit* date_ = nullptr;
    QPlainTextEdit* development_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
};

// "Position " and the id when neither the job's title nor a code names it.
[[nodiscard]] QString successionPositionName(const QString& positionId, const std::optional<QString>& jobTitle,
                                             const std::optional<QString>& positionCode);

}  // namespace orvo
