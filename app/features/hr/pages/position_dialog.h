// Adds or edits a position: code, job, department, status, FTE, budget owner
// and, while filled, the employee in it. Stored choices the pickers no
// longer list stay chosen; an FTE must be a number above 0 and at most 1; the employee is
// kept only for a filled position. Closes with true after a save. UI thread;
// shown modally.
#pragma once

#include "app/features/hr/models/position.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QLineEdit;

namespace orvo {

class PositionDialog : public HrFormDialog {
    Q_OBJECT
public:
    PositionDialog(HrServiceContext context, std::optional<Position> position, QWidget* parent = nullptr);

    [[nodiscard]] HrChoiceField* field(const QString& name) const { return findChild<HrChoiceField*>(name); }
    // The FTE text as a number above 0; none otherwise.
    [[nodiscard]] static std::optional<double> fteOf(const QString& text);

private:
    void loadData();
    void showStatus();
    QString savePosition();

    HrServiceContext context_;
    std::optional<Position> position_;
    QLineEdit* code_ = nullptr;
    QLineEdit* fte_ = nullptr;
    HrChoiceField* job_ = nullptr;
    HrChoiceField* department_ = nullptr;
    HrChoiceField* status_ = nullptr;
    HrChoiceField* owner_ = nullptr;
    HrChoiceField* employee_ = nullptr;
};

}  // namespace orvo
