// One payslip's figures: period, pay date, gross pay, taxes, deductions, net
// pay and, when known, the vendor. Read only, one Close button. UI thread;
// shown modally.
#pragma once

#include "app/features/hr/models/payslip.h"

#include <QDialog>

namespace orvo {

// An amount of pay in `code` ("USD" when empty): "$1,234.50", "50,000,000 LBP".
[[nodiscard]] QString payAmountText(const QString& code, double amount);

class PayslipDetailsDialog : public QDialog {
    Q_OBJECT
public:
    PayslipDetailsDialog(const Payslip& payslip, const QString& employeeName, const QString& currency,
                         QWidget* parent = nullptr);

    // Caption and value of each row, top to bottom.
    [[nodiscard]] std::vector<std::pair<QString, QString>> rows() const { return rows_; }

private:
    std::vector<std::pair<QString, QString>> rows_;
};

}  // namespace orvo
