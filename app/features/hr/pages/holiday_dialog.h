// Adds or edits a holiday: name, date, description, recurring and paid. A
// stored date outside the picker's range stays until another is picked.
// Closes with true after a save. UI thread; shown modally.
#pragma once

#include "app/features/hr/models/holiday.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace orvo {

class HolidayDialog : public HrFormDialog {
    Q_OBJECT
public:
    HolidayDialog(HrServiceContext context, std::optional<Holiday> holiday, QWidget* parent = nullptr);

    [[nodiscard]] QDateEdit* dateField() const { return date_; }

private:
    QString saveHoliday();

    HrServiceContext context_;
    std::optional<Holiday> holiday_;
    sql::DateTime dateValue_;  // the chosen date; the opened one until another is picked
    QLineEdit* name_ = nullptr;
    QDateEdit* date_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QCheckBox* recurring_ = nullptr;
    QCheckBox* paid_ = nullptr;
};

}  // namespace orvo
