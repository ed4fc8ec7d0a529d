#include "app/features/hr/models/payroll_export.h"

namespace orvo {

PayrollExport PayrollExport::fromData(const db::PayrollExport& row)
{
    PayrollExport e;
    e.id = row.id;
    e.remoteId = row.remoteId;
    e.employeeId = row.employeeId;
    e.payPeriodStart = row.payPeriodStart;
    e.payPeriodEnd = row.payPeriodEnd;
    e.vendorName = row.vendorName;
    e.exportFormat = row.exportFormat;
    e.status = row.status;
    e.exportData = row.exportData;
    e.exportFileUrl = row.exportFileUrl;
    e.errorMessage = row.errorMessage;
    e.exportedAt = row.exportedAt;
    e.confirmedAt = row.confirmedAt;
    e.createdAt = row.createdAt;
    e.updatedAt = row.updatedAt;
    e.deletedAt = row.deletedAt;
    e.isPushed = row.isPushed;
    return e;
}

db::PayrollExportsCompanion PayrollExport::toCompanion(const sql::DateTime& now) const
{
    auto c = db::PayrollExportsCompanion::insert(id, employeeId, payPeriodStart, payPeriodEnd, vendorName, exportFormat);
    c.remoteId = remoteId;
    c.status = status;
    c.exportData = exportData;
    c.exportFileUrl = exportFileUrl;
    c.errorMessage = errorMessage;
    c.exportedAt = exportedAt;
    c.confirmedAt = confirmedAt;
    c.createdAt = createdAt.value_or(now);
    c.updatedAt = updatedAt.value_or(now);
    c.deletedAt = deletedAt;
    c.isPushed = isPushed;
    return c;
}

QString PayrollExport::statusLabel(const QString& status)
{
    if (status == QLatin1String("confirmed")) return QStringLiteral("Confirmed");
    if (status == QLatin1String("exported")) return QStringLiteral("Exported");
    if (status == QLatin1String("error")) return QStringLiteral("Error");
    return QStringLiteral("Pending");
}

}  // namespace orvo
