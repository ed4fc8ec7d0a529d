#include "app/features/hr/pages/payslip_details_dialog.h"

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
    setWindowTitle(employeeName + QStringLiteral(" - Payslip"));
    const auto money = [&currency](double amount) { return payAmountText(currency, amount); };
    rows_ = {{QStringLiteral("Pay Period"), payslip.periodText()},
             {QStringLiteral("Pay Date"), Payslip::dateText(payslip.payDate)},
             {QStringLiteral("Gross Pay"), money(payslip.grossPay)},
             {QStringLiteral("Taxes"), money(payslip.totalTaxes)},
             {QStringLiteral("Deductions"), money(payslip.totalDeductions)},
             {QStringLiteral("Net Pay"), money(payslip.netPay)}};
    if (payslip.vendorName) rows_.emplace_back(QStringLiteral("Vendor"), *payslip.vendorName);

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
        if (caption == QLatin1String("Net Pay")) valueLabel->setStyleSheet(QStringLiteral("font-weight:600;"));
        form->addRow(captionLabel, valueLabel);
    }
    root->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);
    setMinimumWidth(380);
}

}  // namespace orvo

#include "moc_payslip_details_dialog.cpp"
