#include "app/features/hr/models/payslip.h"

#include <QLocale>

namespace orvo {

Payslip Payslip::fromData(const db::Payslip& row)
{
    Payslip p;
    p.id = row.id;
    p.remoteId = row.remoteId;
    p.employeeId = row.employeeId;
    p.payPeriodStart = row.payPeriodStart;
    p.payPeriodEnd = row.payPeriodEnd;
    p.payDate = row.payDate;
    p.grossPay = row.grossPay;
    p.netPay = row.netPay;
    p.totalTaxes = row.totalTaxes;
    p.totalDeductions = row.totalDeductions;
    p.pdfUrl = row.pdfUrl;
    p.vendorName = row.vendorName;
    p.updatedAt = row.updatedAt;
    p.deletedAt = row.deletedAt;
    return p;
}

QString Payslip::dateText(const sql::DateTime& value)
{
    return QLocale(QLocale::English).toString(value.toQDateTime().date(), QStringLiteral("MMM dd, yyyy"));
}

QString Payslip::periodText() const { return dateText(payPeriodStart) + QStringLiteral(" - ") + dateText(payPeriodEnd); }

}  // namespace orvo
