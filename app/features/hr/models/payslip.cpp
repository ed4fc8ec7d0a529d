/*
 * Formats payslip dates and pay periods for display; both ends of a period go through dateText, so
 * they share one format.
 */
#include "app/features/hr/models/payslip.h"

#include <QLocale>

namespace orvo {

QString Payslip::dateText(const sql::DateTime& value)
{
    return QLocale(QLocale::English).toString(value.toQDateTime().date(), QStringLiteral("MMM dd, yyyy"));
}

QString Payslip::periodText() const { return dateText(payPeriodStart) + QStringLiteral(" - ") + dateText(payPeriodEnd); }

}  // namespace orvo
