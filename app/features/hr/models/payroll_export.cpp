/*
 * Turns a payroll export's stored status into display text; "pending" has no entry because the
 * fallback already covers it.
 */
#include "app/features/hr/models/payroll_export.h"

#include "app/features/hr/models/hr_labels.h"

namespace orvo {

QString PayrollExport::statusLabel(const QString& status)
{
    return hr_labels::labelOf(status, {{"confirmed", "Confirmed"}, {"exported", "Exported"}, {"error", "Error"}},
                              QStringLiteral("Pending"));
}

}  // namespace orvo
