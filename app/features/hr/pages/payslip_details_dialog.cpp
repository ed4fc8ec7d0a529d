#include "app/features/hr/pages/payslip_details_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/muted_ink.h"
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
    // On an Arabic dialog the sentence reads from the right, the name first:
    // a Latin name opening it made it a left-to-right line at the far side.
    const bool rtl = !words.english;
    auto* title = new QLabel(sentenceStart(rtl) + textInLine(employeeName, rtl) + words(" - Payslip", " - قسيمة الراتب"), this);
    title->setObjectName(QStringLiteral("payslipTitle"));
    // The name and the vendor come from outside: shown as typed, never as markup.
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:600;"));
    root->addWidget(title);
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(32);
    for (const auto& [caption, value] : rows_) {
        auto* captionLabel = new QLabel(caption, this);
        captionLabel->setObjectName(QStringLiteral("payslipCaption"));
        // The theme's muted colour: a fixed grey stood at about 2.8:1 on the dark theme.
        captionLabel->setStyleSheet(QStringLiteral("color:%1;").arg(mutedInk()));
        auto* valueLabel = new QLabel(value, this);
        valueLabel->setObjectName(QStringLiteral("payslipValue"));
        valueLabel->setTextFormat(Qt::PlainText);
        // Every value at the row's end: aligned by its own text an Arabic date
        // went to one side and an amount to the other.
        valueLabel->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight));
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
