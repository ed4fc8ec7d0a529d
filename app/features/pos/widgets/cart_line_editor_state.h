// What the cart line editor does with keys, apart from its drawing: the
// active field (quantity, price or discount), the three typed texts, when the
// next digit starts a new entry, the filter of too-quick repeats, and which
// value goes to the line. Every accepted key is applied to the line at once
// through the sidebar's callbacks; a later redraw brings the line's values
// back through sync(). UI thread; owned by the editor widget.
#pragma once

#include "app/features/pos/models/cart_item.h"
#include "app/models/money_settings.h"
#include "app/models/order_type.h"

#include <QString>

#include <functional>
#include <optional>

namespace orvo {

// The line-level callbacks and values the editor works with.
struct CartLineEditorContext {
    OrderType orderType = OrderType::posOrder;
    std::optional<double> orderDiscountPercent;
    std::function<void(const CartLine&, int)> onChangeItemQuantity;
    std::function<void(const CartLine&, double)> onChangeItemPrice;
    std::function<void(const CartLine&, std::optional<double>)> onChangeItemDiscount;
    MoneySettings money = MoneySettings::current();
};

class CartLineEditorState {
public:
    enum class Mode { quantity, price, discount };
    // More than any till line holds; a scanned code read as a quantity is refused.
    static constexpr int kMaxQuantity = 99'999;
    // A second press of the same key sooner than this is a bounce, not a press.
    static constexpr qint64 kRepeatWindowMs = 150;

    CartLineEditorState(CartLine line, CartLineEditorContext context);

    // A key-down from the keyboard (Qt key code, its time stamp in ms). True
    // when the editor used it. The caller has already left keys for text fields alone.
    [[nodiscard]] bool handleKey(int key, qint64 timestampMs, bool autoRepeat);
    // Whether handleKey would use this key, asked before a shortcut could take it.
    [[nodiscard]] bool takesKey(int key) const;
    // One numpad key: "0".."9", ".", "+/-", "backspace".
    void pressKey(const QString& key);
    void setMode(Mode mode);
    // After a redraw: the fields follow what the line now holds.
    void sync(CartLineEditorContext context);

    [[nodiscard]] const CartLine& line() const { return line_; }
    [[nodiscard]] Mode mode() const { return mode_; }
    [[nodiscard]] bool discountLocked() const;
    [[nodiscard]] QString field(Mode mode) const;
    [[nodiscard]] bool replacesOnNextKey() const { return replace_; }
    // Why the last key was refused ("Quantity cannot be more than 99,999"); empty when it was not.
    [[nodiscard]] const QString& notice() const { return notice_; }

    // Shortest exact decimal with at least one decimal place: 12 -> "12.0".
    [[nodiscard]] static QString decimalText(double value);
    // "12." reads as 12; anything unreadable as 0.
    [[nodiscard]] static double readDecimal(const QString& text);
    [[nodiscard]] static qint64 readWhole(const QString& text);

private:
    [[nodiscard]] QString& fieldRef();
    [[nodiscard]] double currentPrice() const;
    // Whether the field's next text would make the line's amount more than a stored total holds.
    [[nodiscard]] bool lineAmountPastBound(const QString& next) const;
    void apply();

    CartLine line_;
    CartLineEditorContext context_;
    Mode mode_ = Mode::quantity;
    QString quantity_;
    QString price_;
    QString discount_;
    bool replace_ = true;
    std::optional<std::pair<int, qint64>> lastKeyDown_;  // key, time stamp
    QString notice_;
};

}  // namespace orvo
