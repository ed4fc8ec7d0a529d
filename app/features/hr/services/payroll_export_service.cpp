#include "app/features/hr/services/payroll_export_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"

#include <QUuid>

namespace orvo {

std::vector<PayrollExport> PayrollExportService::getAllExports() const
{
    try {
        std::vector<PayrollExport> out;
        context_.database().payrollExports().forEach(
            QStringLiteral("WHERE deleted_at IS NULL ORDER BY pay_period_start DESC"), {},
            [&out](const db::PayrollExport& row) { out.push_back(PayrollExport::fromData(row)); });
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting all payroll exports"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

PayrollExport PayrollExportService::createExport(const QString& employeeId, const sql::DateTime& periodStart,
                                                 const sql::DateTime& periodEnd, const QString& vendorName,
                                                 const QString& exportFormat)
{
    try {
        PayrollExport made;
        made.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        made.employeeId = employeeId;
        made.payPeriodStart = periodStart;
        made.payPeriodEnd = periodEnd;
        made.vendorName = vendorName;
        made.exportFormat = exportFormat;
        const sql::DateTime now = context_.now();
        context_.database().payrollExports().insert(made.toCompanion(now));
        made.createdAt = now;
        made.updatedAt = now;
        AppLogger::i(QStringLiteral("Successfully created payroll export with ID: ") + made.id);
        context_.syncAfterWrite();
        return made;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating payroll export"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool PayrollExportService::updateExportStatus(const QString& id, const sql::DateTime& confirmedAt)
{
    try {
        // exported_at is the remote side's record of the hand-over: never cleared here.
        const int changed = context_.database().connection().execute(
            "UPDATE payroll_exports SET status = 'confirmed', confirmed_at = ?, error_message = NULL, "
            "updated_at = ?, is_pushed = 0 WHERE id = ?",
            {confirmedAt, context_.now(), id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Updated payroll export ") + id + QStringLiteral(" status to confirmed"));
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating payroll export status"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool PayrollExportService::deleteExport(const QString& id)
{
    try {
        const sql::DateTime now = context_.now();
        const int changed = context_.database().connection().execute(
            "UPDATE payroll_exports SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?", {now, now, id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Deleted payroll export ") + id);
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error deleting payroll export ") + id, HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
