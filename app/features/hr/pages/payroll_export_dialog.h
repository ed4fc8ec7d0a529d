// Creates a payroll export: the active employee, the pay period (start up to
// today; a start past the end moves the end 14 calendar days after it; the
// end up to 30 days after today), the vendor and the file format. Closes
// with true after a save. UI thread; shown modally.
#pragma once

#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QDateEdit;

namespace orvo {

class PayrollExportDialog : public HrFormDialog {
    Q_OBJECT
public:
    // Only creates; the shell's add action hands no record.
    PayrollExportDialog(HrServiceContext context, std::nullopt_t, QWidget* parent = nullptr);

    [[nodiscard]] HrChoiceField* employeeField() const { return employee_; }
    [[nodiscard]] HrChoiceField* vendorField() const { return vendor_; }
    [[nodiscard]] HrChoiceField* formatField() const { return format_; }
    [[nodiscard]] QDateEdit* startField() const { return start_; }
    [[nodiscard]] QDateEdit* endField() const { return end_; }
    [[nodiscard]] sql::DateTime periodStart() const { return startValue_; }
    [[nodiscard]] sql::DateTime periodEnd() const { return endValue_; }

private:
    void pickStart(const QDate& day);
    void pickEnd(const QDate& day);
    void showPeriod();
    QString saveExport();

    HrServiceContext context_;
    sql::DateTime startValue_;
    sql::DateTime endValue_;
    bool showing_ = false;
    HrChoiceField* employee_ = nullptr;
    HrChoiceField* vendor_ = nullptr;
    HrChoiceField* format_ = nullptr;
    QDateEdit* start_ = nullptr;
    QDateEdit* end_ = nullptr;
};

}  // namespace orvo
