/*
 * Lists, creates, confirms and soft-deletes payroll exports. Listing filters the rows by the
 * signed-in user's rights after the query, so the period order holds. Creation builds the record
 * in memory, inserts it and returns that same object without reading it back. Confirmation and
 * deletion hand the id to hr_records, which does the write.
 */
#include "app/features/hr/services/payroll_export_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"
#include "app/features/hr/services/people_record_rights.h"
#include "base/sqlite/connection.h"

#include <QUuid>

#include <algorithm>

namespace orvo {

std::vector<PayrollExport> PayrollExportService::getAllExports() const
{
    auto exports = hr_records::read<PayrollExport>(context_.database().payrollExports(),
                                                   QStringLiteral("WHERE deleted_at IS NULL ORDER BY pay_period_start DESC"),
                                                   {}, QStringLiteral("all payroll exports"));
    // Pay is read by the employee, her manager and people-management rights only.
    if (exports.empty()) return exports;
    // One rights object judges the whole list, so the reporting lines are read once and not per
    // export.
    const PeopleRecordRights rights(context_);
    std::erase_if(exports, [&rights](const PayrollExport& e) { return !rights.maySeePrivate(e.employeeId); });
    return exports;
}

PayrollExport PayrollExportService::createExport(const QString& employeeId, const sql::DateTime& periodStart,
                                                 const sql::DateTime& periodEnd, const QString& vendorName,
                                                 const QString& exportFormat)
{
    try {
        PayrollExport made;
        // The id is made here because the inserted row, the log line and the returned record all
        // need the same one.
        made.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        made.employeeId = employeeId;
        made.payPeriodStart = periodStart;
        made.payPeriodEnd = periodEnd;
        made.vendorName = vendorName;
        made.exportFormat = exportFormat;
        // A single clock reading serves the row and the returned record, so their times agree.
        const sql::DateTime now = context_.now();
        // No status is assigned above, so the row takes the one a fresh PayrollExport starts with.
        context_.database().payrollExports().insert(made.toCompanion(now));
        made.createdAt = now;
        made.updatedAt = now;
        AppLogger::i(QStringLiteral("Successfully created payroll export with ID: ") + made.id);
        return made;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating payroll export"), HrServiceContext::safeErrorText(error));
        // Rethrows the same exception, so the caller learns that no record is being returned.
        throw;
    }
}

bool PayrollExportService::updateExportStatus(const QString& id, const sql::DateTime& confirmedAt)
{
    // exported_at is the remote side's record of the hand-over: never cleared here.
    return hr_records::set(context_, context_.database().payrollExports(), id,
                           QStringLiteral("status = 'confirmed', confirmed_at = ?, error_message = NULL"), {confirmedAt},
                           QStringLiteral("Confirmed payroll export"));
}

bool PayrollExportService::deleteExport(const QString& id)
{
    return hr_records::softDelete(context_, context_.database().payrollExports(), id,
                                  QStringLiteral("payroll export"));
}

}  // namespace orvo
