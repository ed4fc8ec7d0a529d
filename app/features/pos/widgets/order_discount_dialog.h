// The order discount dialog of the till, opened from the cart panel's
// discount action and from the checkout dialog: the cashier types a
// percentage, or the final amount the customer will pay and the dialog turns
// it into a percentage of the total the discount applies to. The answer is a
// percentage (0 removes the discount) or nothing when the dialog was
// cancelled, so "remove" and "cancel" never read alike. UI thread.
#pragma once

#include "app/features/pos/models/cart_session.h"
#include "app/models/money_settings.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace orvo {

struct OrderDiscountInputs {
    // The tax-inclusive total the order discount will apply to (main
    // currency): what the customer pays without an order discount.
    double currentTotal = 0.0;
    std::optional<double> currentDiscountPercent;
    double currentDiscountAmount = 0.0;
    bool hasProductDiscounts = false;
};

class OrderDiscountDialog : public QDialog {
    Q_OBJECT
public:
    explicit OrderDiscountDialog(OrderDiscountInputs inputs, QWidget* parent = nullptr);

    // The total the cashier's final amount is measured against: the
    // document's own tax-inclusive total of `tab` without an order discount,
    // and without line discounts when applying the order discount clears
    // them (the cart panel does; the checkout keeps them).
    [[nodiscard]] static double discountBase(const CartSession& tab, const MoneySettings& money,
                                             bool withoutLineDiscounts);
    // A decimal number with a point, surrounding blanks allowed; nothing for
    // anything else, infinities and not-a-number included.
    [[nodiscard]] static std::optional<double> readNumber(const QString& text);
    // 10 -> "10.0", 12.5 -> "12.5": the shortest text keeping one decimal.
    [[nodiscard]] static QString percentText(double percent);

    // Set once the dialog closed with Apply or Remove; nothing when cancelled.
    [[nodiscard]] std::optional<double> result() const { return result_; }

    [[nodiscard]] bool isPercentageMode() const { return percentageMode_; }
    void setPercentageMode(bool on);
    [[nodiscard]] std::optional<double> workingPercent() const { return workingPercent_; }
    [[nodiscard]] QString errorText() const { return errorText_; }
    void apply();

private:
    void buildHeader();
    void buildModeSwitch();
    void buildFields();
    void buildNotes();
    void buildActions();
    void onPercentageChanged(const QString& text);
    void onFinalAmountChanged(const QString& text);
    void refresh();
    void finishWith(double percent);

    OrderDiscountInputs inputs_;
    bool percentageMode_ = true;
    std::optional<double> workingPercent_;
    QString errorText_;
    std::optional<double> result_;

    QPushButton* percentTab_ = nullptr;
    QPushButton* amountTab_ = nullptr;
    QStackedWidget* fields_ = nullptr;
    QLineEdit* percentEdit_ = nullptr;
    QLineEdit* amountEdit_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QWidget* summary_ = nullptr;
    QLabel* summaryPercent_ = nullptr;
    QLabel* summaryAmount_ = nullptr;
};

// Opens the dialog over `context` without blocking; `onResult` gets the
// percentage or nothing, once, while `context` still exists. The dialog
// deletes itself when closed.
OrderDiscountDialog* showOrderDiscountDialog(QWidget* context, OrderDiscountInputs inputs,
                                             std::function<void(std::optional<double>)> onResult);

}  // namespace orvo
