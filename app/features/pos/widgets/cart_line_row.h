// One line of the cart panel, drawn by itself so a cart of a hundred lines
// repaints quickly: the product's picture or initials, name and options,
// quantity badge, price (struck through with its discount chip when
// discounted), note, the + and - buttons, the remove button on hover, and the
// swipe that removes the line. Its only children are the + and -, as stops of
// the keyboard that paint nothing. Also the card of a line removed from
// the document being edited. UI thread; owned by the cart panel's list.
#pragma once

#include "app/features/pos/models/cart_item.h"
#include "app/features/pos/models/original_cart_item.h"
#include "app/features/pos/widgets/cart_sidebar_rules.h"
#include "app/models/order_type.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace orvo {

// What one line row draws and where its taps go.
struct CartLineRowLook {
    OrderType orderType = OrderType::posOrder;
    CartItemEditState editState = CartItemEditState::original;
    bool editingDocument = false;
    bool expanded = false;
    bool slim = false;
    bool arabic = false;
    MoneySettings money;
};

struct CartLineRowActions {
    std::function<void()> onToggle;      // a tap on the line
    std::function<void()> onNote;        // a long press
    std::function<void()> onPlus;
    std::function<void()> onMinus;
    std::function<void()> onRemove;      // hover button or a finished swipe
    std::function<void()> onClearDiscount;
};

class CartLineRow : public QWidget {
    Q_OBJECT
public:
    explicit CartLineRow(QWidget* parent = nullptr);

    void setLine(CartLine line, CartLineRowLook look, CartLineRowActions actions);
    [[nodiscard]] const CartLine& line() const { return line_; }

    // Width classes of the list: compact below 280, tiny below 250.
    [[nodiscard]] static bool isCompact(int width) { return width < 280; }
    [[nodiscard]] static bool isTiny(int width) { return width < 250; }
    [[nodiscard]] static int lineHeight(int width);
    // The places a tap can land, for drawing and for tests.
    enum class Part { body, plus, minus, remove, discountChip };
    [[nodiscard]] QRect partRect(Part part) const;
    [[nodiscard]] QString priceText() const;
    // The line discount as its chip reads it ("-12.5%"); empty without one.
    [[nodiscard]] QString discountChipText() const;
    // The row's ground (translucent where tinted), the same as painted over
    // the panel, and the tone of its unit price on it.
    [[nodiscard]] QColor tint() const;
    [[nodiscard]] QColor shownTint() const;
    [[nodiscard]] QColor pricingColor() const;

    // The + and - as the keys and assistive tools reach them.
    [[nodiscard]] QAbstractButton* plusButton() const { return plus_; }
    [[nodiscard]] QAbstractButton* minusButton() const { return minus_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void buildSteps();
    // The + and - over their painted places, named for the line's product.
    void placeSteps();
    void paintRow(QPainter& p);
    void paintStandard(QPainter& p, const QRect& r);
    int paintThumbnail(QPainter& p, const QRect& r);
    int paintTitle(QPainter& p, const QRect& r, int x, int textWidth);
    void paintPriceRow(QPainter& p, const QRect& r, int x, int rowTop, int textRight);
    int paintDiscountedPrice(QPainter& p, const QRect& row, int cx);
    int paintPlainPrice(QPainter& p, const QRect& row, int cx);
    void paintStepButtons(QPainter& p);
    void paintSlim(QPainter& p, const QRect& r);
    [[nodiscard]] QString titleOptions() const;
    [[nodiscard]] QString amount(double value) const;

    CartLine line_;
    CartLineRowLook look_;
    QAbstractButton* plus_ = nullptr;
    QAbstractButton* minus_ = nullptr;
    // What the row last painted: a redraw of the cart repaints only the rows that changed.
    std::optional<CartItem> painted_;
    CartLineRowActions actions_;
    bool hovered_ = false;
    QPoint pressAt_;
    bool pressed_ = false;
    bool longPressed_ = false;
    double swipe_ = 0.0;  // 0..1 toward the start edge
    QTimer longPress_;
    QPixmap image_;
    // The row at rest as last drawn: scrolling and redraws of the cart blit it
    // instead of shaping its texts again. Dropped when the row changes.
    QPixmap drawn_;
    QRect chipRect_;  // where the discount chip was drawn
};

// A product the edited document had and the cart no longer has.
class CartRemovedLineCard : public QWidget {
    Q_OBJECT
public:
    CartRemovedLineCard(OriginalCartItem snapshot, bool arabic, QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] const OriginalCartItem& snapshot() const { return snapshot_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OriginalCartItem snapshot_;
    bool arabic_;
};

}  // namespace orvo
