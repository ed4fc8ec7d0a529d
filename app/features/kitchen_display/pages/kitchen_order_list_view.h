// The cards in rows that wrap to the board's width. A card is dragged by its
// handle and dropped between others; a tap, a long press and the card's
// buttons are reported as signals with the order id. UI thread; owned by the page.
#pragma once

#include "app/features/kitchen_display/pages/kitchen_order_card_delegate.h"

#include <QListView>
#include <QTimer>

namespace orvo {

class KitchenOrderListView : public QListView {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    explicit KitchenOrderListView(QWidget* parent = nullptr);

    // Where a card dropped at `point` goes, as an index into the list before the move.
    [[nodiscard]] int dropIndexAt(const QPoint& point) const;

signals:
    void cardTapped(qint64 orderId);
    void cardLongPressed(qint64 orderId);
    void actionRequested(qint64 orderId, const QString& status);
    void reorderRequested(int oldIndex, int newIndex);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] qint64 idAt(int row) const;

    KitchenOrderCardDelegate* delegate_;
    QTimer longPress_;
    QPersistentModelIndex pressed_;
    KitchenOrderCardDelegate::Hit pressedHit_ = KitchenOrderCardDelegate::Hit::none;
    QPoint pressPos_;
    bool longPressed_ = false;
    int dragRow_ = -1;
    int dropIndex_ = -1;
};

}  // namespace orvo
