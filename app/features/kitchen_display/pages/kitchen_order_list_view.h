// The cards in rows that wrap to the board's width. A card is dragged by its
// handle and dropped between others; a tap, a long press and the card's
// buttons are reported as signals with the order id; pulling the list down
// from its top asks for a reload. From the keyboard the arrows move a ring
// over the cards, Enter takes the ringed order its next step (a tap in
// selection mode), Space selects it as a long press (or a tap) does, and
// Ctrl with Left or Right moves it one place. UI thread; owned by the page.
#pragma once

#include "app/features/kitchen_display/pages/kitchen_order_card_delegate.h"

#include <QListView>
#include <QTimer>

namespace orvo {

class KitchenOrderListView : public QListView {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    // How far the board is pulled down from its top before letting go reloads it.
    static constexpr int kPullDistance = 80;

    explicit KitchenOrderListView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;

    // Where a card dropped at `point` goes, as an index into the list before the move.
    [[nodiscard]] int dropIndexAt(const QPoint& point) const;

signals:
    void cardTapped(qint64 orderId);
    void cardLongPressed(qint64 orderId);
    void actionRequested(qint64 orderId, const QString& status);
    void reorderRequested(int oldIndex, int newIndex);
    // Pulled down from the top and let go, or the refresh key.
    void refreshRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] qint64 idAt(int row) const;
    [[nodiscard]] int pullLength(const QPoint& pos) const;

    KitchenOrderCardDelegate* delegate_;
    QTimer longPress_;
    QPersistentModelIndex pressed_;
    KitchenOrderCardDelegate::Hit pressedHit_ = KitchenOrderCardDelegate::Hit::none;
    QPoint pressPos_;
    bool longPressed_ = false;
    bool pulling_ = false;  // a press that started with the list at its top
    int pulled_ = 0;
    int dragRow_ = -1;
    int dropIndex_ = -1;
    // The keyboard's card across a reload of the board.
    int ringedRow_ = -1;
    qint64 ringedId_ = 0;
};

}  // namespace orvo
