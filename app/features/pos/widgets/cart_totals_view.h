// The totals block drawn above the cart panel's action row when the order
// button is too narrow to carry them: the discount, the tax when shown, the
// grand total in the main currency and, when the rate is not 1, in the
// secondary one. Also the text those figures take inside the order button.
// UI thread; owned by the cart sidebar.
#pragma once

#include "app/features/pos/widgets/cart_sidebar_rules.h"

#include <QWidget>

namespace orvo {

// The figures as the panel writes them.
struct CartTotalsText {
    QString grandTotal;      // main currency, " • " and the secondary amount when the rate is not 1
    QString secondaryTotal;  // empty when the rate is exactly 1
    QString discount;        // "-$1.20 Discount"; empty without a discount
    QString tax;             // "$0.90 Tax"; empty when hidden or zero

    [[nodiscard]] static CartTotalsText of(const CartSidebarFigures& figures, const MoneySettings& money, bool arabic);
    // Room the totals need inside the order button.
    [[nodiscard]] bool hasSecondLine() const { return !discount.isEmpty() || !tax.isEmpty(); }
};

class CartTotalsView : public QWidget {
    Q_OBJECT
public:
    explicit CartTotalsView(QWidget* parent = nullptr);
    void setFigures(const CartTotalsText& text);
    [[nodiscard]] const CartTotalsText& text() const { return text_; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CartTotalsText text_;
};

}  // namespace orvo
