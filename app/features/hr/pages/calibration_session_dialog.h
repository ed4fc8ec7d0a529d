// Adds or edits a calibration session: name, review cycle, status, date and
// description. An edit carries participants, rules, outcomes and the
// creation time unchanged; a cycle or status the lists do not hold, and a
// date outside the picker's range, stay until another is chosen. Closes with
// true after a save. UI thread; shown modally.
#pragma once

#include "app/features/hr/models/calibration_session.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace orvo {

class CalibrationSessionDialog : public HrFormDialog {
    Q_OBJECT
public:
    CalibrationSessionDialog(HrServiceContext context, std::optional<CalibrationSession> session,
                             QWidget* parent = nullptr);

    [[nodiscard]] sql::DateTime sessionDateValue() const { return dateValue_; }

private:
    QString saveSession();

    HrServiceContext context_;
    std::optional<CalibrationSession> session_;
    sql::DateTime dateValue_;
    QLineEdit* name_ = nullptr;
    HrChoiceField* cycle_ = nullptr;
    HrChoiceField* status_ = nullptr;
    QDateEdit* date_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
};

}  // namespace orvo
