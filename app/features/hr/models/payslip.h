// One payslip of an employee ("payslips"), as the payroll vendor sent it
// through the sync: the period, the pay date and the figures. Read only: the
// program never writes payslips. A value; any thread.
#pragma once

#include "app/data/tables/people_time_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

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

    [[nodiscard]] static Payslip fromData(const db::Payslip& row) { return hr_fields::fromRow<Payslip>(row); }
    // "Jan 01, 2026 - Jan 31, 2026".
    [[nodiscard]] QString periodText() const;
    // "MMM dd, yyyy", English whatever the locale.
    [[nodiscard]] static QString dateText(const sql::DateTime& value);

    // Its own columns as stored, by the same name on the record and the row
    // (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.employeeId, b.employeeId);
        f(a.payPeriodStart, b.payPeriodStart);
        f(a.payPeriodEnd, b.payPeriodEnd);
        f(a.payDate, b.payDate);
        f(a.grossPay, b.grossPay);
        f(a.netPay, b.netPay);
        f(a.totalTaxes, b.totalTaxes);
        f(a.totalDeductions, b.totalDeductions);
        f(a.pdfUrl, b.pdfUrl);
        f(a.vendorName, b.vendorName);
    }
};

}  // namespace orvo
