// The split order button at the foot of the cart panel: a square quick-order
// segment with a lightning mark, then the place-order segment carrying the
// totals (or only a check mark when the row is narrow). Enabled exactly when
// the placing rule allows. UI thread; owned by the cart sidebar.
#pragma once

#include "app/features/pos/widgets/cart_totals_view.h"

#include <QWidget>

#include <functional>

namespace orvo {

class CartSidebarOrderButton : public QWidget {
    Q_OBJECT
public:
    explicit CartSidebarOrderButton(QWidget* parent = nullptr);

    void setState(bool enabled, bool compact, bool showTotals, const CartTotalsText& text);
    std::function<void()> onPlace;
    std::function<void()> onQuick;

    [[nodiscard]] const CartTotalsText& text() const { return text_; }
    [[nodiscard]] bool showsQuickSegment() const;
    [[nodiscard]] QRect quickRect() const;
    [[nodiscard]] QRect placeRect() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Reached by Tab: Enter or Space places the order, as a click on its main segment does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool enabled_ = false;
    bool compact_ = false;
    bool showTotals_ = true;
    CartTotalsText text_;
    int hovered_ = 0;  // 0 none, 1 quick, 2 place
};

}  // namespace orvo
