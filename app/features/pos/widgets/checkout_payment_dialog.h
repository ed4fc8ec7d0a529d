// The checkout's payment step: the total, one choice per payment method of
// the business (with "Pay Later" for an order that may stay unpaid), the
// cash handed over and the change due for cash, and "Partial Payment",
// which takes a part now through the partial payment dialog. Its answer is
// what the document stores (CheckoutPaymentRules). UI thread; shown by the
// checkout, deletes itself when closed.
#pragma once

#include "app/features/pos/services/checkout_payment.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QButtonGroup;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orvo {

class CheckoutPaymentDialog : public QDialog {
    Q_OBJECT
public:
    // `methods` as offered (PaymentMethodDialog::offeredMethods).
    CheckoutPaymentDialog(double total, QStringList methods, QWidget* parent = nullptr);

    [[nodiscard]] const QStringList& methods() const { return methods_; }
    [[nodiscard]] double total() const { return total_; }
    [[nodiscard]] QString selectedMethod() const;
    void selectMethod(const QString& method);
    void setTendered(const QString& text);
    // The answer once confirmed, else none.
    [[nodiscard]] const std::optional<CheckoutPayment>& payment() const { return payment_; }
    // Confirms the current choice; false (and the reason shown) when refused.
    bool confirm();
    // Takes `amount` by `method` now and the rest later; false when refused.
    bool confirmPartial(double amount, const QString& method);
    // The number the checkout showed: the partial payment's title names it.
    void setOrderNumber(const QString& number) { orderNumber_ = number; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMethods(QWidget* box);
    void update();
    void openPartialPayment();
    bool settle(const CheckoutPaymentAnswer& answer);

    double total_ = 0.0;
    QStringList methods_;
    QButtonGroup* group_ = nullptr;
    QWidget* cashRow_ = nullptr;
    QLineEdit* tendered_ = nullptr;
    QLabel* change_ = nullptr;
    QLabel* refusal_ = nullptr;
    QPushButton* confirm_ = nullptr;
    std::optional<CheckoutPayment> payment_;
    QString orderNumber_;
};

// Opens the payment step over `parent` without blocking; `onResult` gets the
// answer, or none when the cashier backs out, once, while `parent` exists.
CheckoutPaymentDialog* showCheckoutPaymentDialog(QWidget* parent, double total, const QStringList& methods,
                                                 std::function<void(std::optional<CheckoutPayment>)> onResult);

}  // namespace orvo
