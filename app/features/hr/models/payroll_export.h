// One hand-over of an employee's payroll for a period to an outside vendor
// ("payroll_exports"): created here as "pending", exported and possibly
// failed on the remote side, confirmed here. A value; any thread.
#pragma once

#include "app/data/tables/people_time_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

#include <QString>

#include <optional>

namespace orvo {

struct PayrollExport {
    QString id;
    std::optional<qint64> remoteId;
    QString employeeId;
    sql::DateTime payPeriodStart;
    sql::DateTime payPeriodEnd;
    QString vendorName;
    QString exportFormat;
    QString status = QStringLiteral("pending");
    std::optional<QString> exportData;
    std::optional<QString> exportFileUrl;
    std::optional<QString> errorMessage;
    std::optional<sql::DateTime> exportedAt;
    std::optional<sql::DateTime> confirmedAt;
    std::optional<sql::DateTime> createdAt;
    std::optional<sql::DateTime> updatedAt;
    std::optional<sql::DateTime> deletedAt;
    bool isPushed = false;

    [[nodiscard]] static PayrollExport fromData(const db::PayrollExport& row)
    {
        return hr_fields::fromRow<PayrollExport>(row);
    }
    // Every column; a missing creation or change time is `now`.
    [[nodiscard]] db::PayrollExportsCompanion toCompanion(const sql::DateTime& now) const
    {
        return hr_fields::toCompanion<db::PayrollExportsCompanion>(*this, now);
    }
    // "Confirmed", "Exported", "Error"; anything else "Pending".
    [[nodiscard]] static QString statusLabel(const QString& status);

    // Its own columns kept as stored, by the same name on the record, the row
    // and the companion (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.employeeId, b.employeeId);
        f(a.payPeriodStart, b.payPeriodStart);
        f(a.payPeriodEnd, b.payPeriodEnd);
        f(a.vendorName, b.vendorName);
        f(a.exportFormat, b.exportFormat);
        f(a.status, b.status);
        f(a.exportData, b.exportData);
        f(a.exportFileUrl, b.exportFileUrl);
        f(a.errorMessage, b.errorMessage);
        f(a.exportedAt, b.exportedAt);
        f(a.confirmedAt, b.confirmedAt);
    }
};

}  // namespace orvo
