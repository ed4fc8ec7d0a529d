// One payslip of an employee ("payslips"), as the payroll vendor sent it
// through the sync: the period, the pay date and the figures. Read only: the
// program never writes payslips. A value; any thread.
#pragma once

#include "app/data/tables/people_time_tables.h"

#include <QString>

#include <optional>

namespace orvo {

struct Payslip {
    QString id;
    std::optional<qint64> remoteId;
    QString employeeId;
    sql::DateTime payPeriodStart;
    sql::DateTime payPeriodEnd;
    sql::DateTime payDate;
    double grossPay = 0;
    double netPay = 0;
    double totalTaxes = 0;
    double totalDeductions = 0;
    std::optional<QString> pdfUrl;
    std::optional<QString> vendorName;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;

    [[nodiscard]] static Payslip fromData(const db::Payslip& row);
    // "Jan 01, 2026 - Jan 31, 2026".
    [[nodiscard]] QString periodText() const;
    // "MMM dd, yyyy", English whatever the locale.
    [[nodiscard]] static QString dateText(const sql::DateTime& value);
};

}  // namespace orvo
