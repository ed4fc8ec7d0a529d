// Adds or edits an accrual rule: leave type, schedule, rate, frequency, the
// days it is in force, custom conditions and the active flag. An edited
// rule keeps its stored leave type and dates until others are picked.
// Closes with true after a save. UI thread; shown modally.
#pragma once

#include "app/features/hr/models/accrual_rule.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace orvo {

class AccrualRuleDialog : public HrFormDialog {
    Q_OBJECT
public:
    AccrualRuleDialog(HrServiceContext context, std::optional<AccrualRule> rule, QWidget* parent = nullptr);

    [[nodiscard]] HrChoiceField* leaveTypeField() const { return leaveType_; }
    [[nodiscard]] HrChoiceField* accrualTypeField() const { return accrualType_; }
    [[nodiscard]] QLineEdit* rateField() const { return rate_; }
    [[nodiscard]] QLineEdit* frequencyField() const { return frequency_; }
    [[nodiscard]] QDateEdit* effectiveField() const { return effective_; }
    [[nodiscard]] QDateEdit* endField() const { return end_; }
    [[nodiscard]] QCheckBox* activeField() const { return active_; }
    [[nodiscard]] std::optional<sql::DateTime> endDate() const { return endValue_; }
    void clearEndDate();

private:
    void buildFields();
    void fill();
    void pickEffective(const QDate& day);
    void pickEnd(const QDate& day);
    void showEnd();
    QString saveRule();

    HrServiceContext context_;
    std::optional<AccrualRule> rule_;
    sql::DateTime effectiveValue_;
    std::optional<sql::DateTime> endValue_;
    bool showingEnd_ = false;
    HrChoiceField* leaveType_ = nullptr;
    HrChoiceField* accrualType_ = nullptr;
    QLineEdit* rate_ = nullptr;
    QLineEdit* frequency_ = nullptr;
    QDateEdit* effective_ = nullptr;
    QDateEdit* end_ = nullptr;
    QPlainTextEdit* conditions_ = nullptr;
    QCheckBox* active_ = nullptr;
};

}  // namespace orvo
