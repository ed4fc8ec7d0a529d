// One hand-over of an employee's payroll for a period to an outside vendor
// ("payroll_exports"): created here as "pending", exported and possibly
// failed on the remote side, confirmed here. A value; any thread.
#pragma once

#include "app/data/tables/people_time_tables.h"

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

    [[nodiscard]] static PayrollExport fromData(const db::PayrollExport& row);
    // Every column; a missing creation or change time is `now`.
    [[nodiscard]] db::PayrollExportsCompanion toCompanion(const sql::DateTime& now) const;
    // "Confirmed", "Exported", "Error"; anything else "Pending".
    [[nodiscard]] static QString statusLabel(const QString& status);
};

}  // namespace orvo
