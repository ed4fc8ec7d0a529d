#include "app/features/hr/models/payroll_export.h"

namespace orvo {

QString PayrollExport::statusLabel(const QString& status)
{
    if (status == QLatin1String("confirmed")) return QStringLiteral("Confirmed");
    if (status == QLatin1String("exported")) return QStringLiteral("Exported");
    if (status == QLatin1String("error")) return QStringLiteral("Error");
    return QStringLiteral("Pending");
}

}  // namespace orvo
