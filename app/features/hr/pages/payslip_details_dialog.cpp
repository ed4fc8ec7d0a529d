#include "app/features/hr/pages/payslip_details_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/services/money/currency_service.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

QString payAmountText(const QString& code, double amount)
{
    return CurrencyService::formatInOwnCurrency(code.isEmpty() ? QStringLiteral("USD") : code, amount);
}

PayslipDetailsDialog::PayslipDetailsDialog(const Payslip& payslip, const QString& employeeName,
                                           const QString& currency, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("payslipDetailsDialog"));
    const HrPageWords words;
    setWindowTitle(employeeName + words(" - Payslip", " - قسيمة الراتب"));
    const auto money = [&currency](double amount) { return payAmountText(currency, amount); };
    const auto day = [&words](const sql::DateTime& value) {
        return words.day(value.toQDateTime().date(), QStringLiteral("MMM dd, yyyy"));
    };
    rows_ = {{words("Pay Period", "فترة الدفع"), day(payslip.payPeriodStart) + QStringLiteral(" - ") + day(payslip.payPeriodEnd)},
             {words("Pay Date", "تاريخ الدفع"), day(payslip.payDate)},
             {words("Gross Pay", "إجمالي الراتب"), money(payslip.grossPay)},
             {words("Taxes", "الضرائب"), money(payslip.totalTaxes)},
             {words("Deductions", "الاستقطاعات"), money(payslip.totalDeductions)},
             {words("Net Pay", "صافي الراتب"), money(payslip.netPay)}};
    if (payslip.vendorName) rows_.emplace_back(words("Vendor", "المزود"), *payslip.vendorName);
    const QString netCaption = rows_[5].first;

    auto* root = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:600;"));
    root->addWidget(title);
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(32);
    for (const auto& [caption, value] : rows_) {
        auto* captionLabel = new QLabel(caption, this);
        captionLabel->setStyleSheet(QStringLiteral("color:#6B7280;"));
        auto* valueLabel = new QLabel(value, this);
        valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (caption == netCaption) valueLabel->setStyleSheet(QStringLiteral("font-weight:600;"));
        form->addRow(captionLabel, valueLabel);
    }
    root->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(words("Close", "إغلاق"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);
    setMinimumWidth(380);
}

}  // namespace orvo

#include "moc_payslip_details_dialog.cpp"
