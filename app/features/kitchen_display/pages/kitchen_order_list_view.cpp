/*
 * Turns mouse and key events on the cards into signals and draws the feedback for pulling and
 * dragging over them. A press records the card, the point and the kind of gesture it may become;
 * moves update that state, and the release decides between a drop, a reload, a button and a tap. A
 * timer reports a long press while the button is still down. The view does not change the orders
 * itself: it emits requests, and the ring on the current card is carried across the model's
 * resets.
 */
#include "app/features/kitchen_display/pages/kitchen_order_list_view.h"

#include "app/features/kitchen_display/pages/kitchen_orders_model.h"
#include "app/theme/app_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace orvo {

using Hit = KitchenOrderCardDelegate::Hit;

KitchenOrderListView::KitchenOrderListView(QWidget* parent) : QListView(parent), delegate_(new KitchenOrderCardDelegate(this))
{
    setItemDelegate(delegate_);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setSpacing(8);
    // Selected orders are kept by the model. The view's current index serves as the keyboard's
    // ring alone.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    longPress_.setSingleShot(true);
    longPress_.setInterval(kLongPressMs);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        // The persistent index turns invalid if the board resets during the press, and then
        // nothing is reported.
        if (!pressed_.isValid() || dragRow_ >= 0) return;
        // Set before the signal, so that the release ending this press is not taken for a tap as
        // well.
        longPressed_ = true;
        emit cardLongPressed(idAt(pressed_.row()));
    });
}

void KitchenOrderListView::setModel(QAbstractItemModel* model)
{
    // Has to run before the connections below. The base class clears the current index on
    // modelReset, and slots run in the order they were connected, so the handler here can set the
    // ring again afterwards.
    QListView::setModel(model);
    if (!model) return;
    // The board reloads every few seconds: the ring stays on its order (or
    // its place, when that order left the board) rather than vanishing.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = currentIndex();
        ringedRow_ = current.isValid() ? current.row() : -1;
        ringedId_ = current.isValid() ? idAt(current.row()) : 0;
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        const int rows = this->model()->rowCount();
        if (ringedRow_ < 0 || rows == 0) return;
        // With the ring on row 4 and three rows left, it falls back to row 2 unless its order is
        // found elsewhere by id.
        int row = std::min(ringedRow_, rows - 1);
        for (int r = 0; r < rows; ++r) {
            if (idAt(r) == ringedId_) row = r;
        }
        setCurrentIndex(this->model()->index(row, 0));
    });
}

qint64 KitchenOrderListView::idAt(int row) const { return model()->index(row, 0).data(Qt::UserRole).toLongLong(); }

int KitchenOrderListView::pullLength(const QPoint& pos) const
{
    // Zero when no pull is under way and when the pointer is above the point pressed.
    return pulling_ ? std::max(0, pos.y() - pressPos_.y()) : 0;
}

int KitchenOrderListView::dropIndexAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    // A point on no card counts as the end of the list. With five cards that gives 5, while the
    // trailing half of row 2 gives 3.
    if (!index.isValid()) return model()->rowCount();
    const QRect rect = visualRect(index);
    const bool after = layoutDirection() == Qt::RightToLeft ? point.x() < rect.center().x()
                                                            : point.x() > rect.center().x();
    return index.row() + (after ? 1 : 0);
}

void KitchenOrderListView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The base handler is not called, so pressing a card does not move the keyboard's ring to it.
    pressed_ = indexAt(pos);
    pressPos_ = pos;
    longPressed_ = false;
    pulled_ = 0;
    // Worked out before the return for presses on no card, so the board can also be pulled by its
    // empty area.
    pulling_ = event->button() == Qt::LeftButton && verticalScrollBar()->value() == verticalScrollBar()->minimum();
    pressedHit_ = pressed_.isValid() ? delegate_->hitTest(pressed_, visualRect(pressed_), pos, layoutDirection())
                                     : Hit::none;
    if (event->button() != Qt::LeftButton || !pressed_.isValid()) return;
    if (pressedHit_ == Hit::handle) {
        // A drag by the handle must not count as a pull too. The drop index stays at -1 until the
        // first move, so no landing bar shows yet.
        pulling_ = false;
        dragRow_ = pressed_.row();
        dropIndex_ = -1;
        viewport()->setCursor(Qt::ClosedHandCursor);
    } else if (pressedHit_ == Hit::card) {
        longPress_.start();
    }
}

void KitchenOrderListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (dragRow_ >= 0) {
        dropIndex_ = dropIndexAt(pos);
        // Small tremors do not cancel a long press: a move of (8, 4) sums to 12 and is let
        // through, (8, 5) cancels it.
        viewport()->update();
    } else if ((pos - pressPos_).manhattanLength() > 12) {
        longPress_.stop();
    }
    if (pulling_ && pullLength(pos) != pulled_) {
        pulled_ = pullLength(pos);
        viewport()->update();
    }
}

void KitchenOrderListView::mouseReleaseEvent(QMouseEvent* event)
{
    longPress_.stop();
    const QPoint pos = event->position().toPoint();
    if (dragRow_ >= 0) {
        const int from = dragRow_;
        const int to = dropIndexAt(pos);
        // The drag's state is cleared before the signal, since a slot may change the model or
        // repaint the view.
        dragRow_ = -1;
        dropIndex_ = -1;
        viewport()->unsetCursor();
        viewport()->update();
        // Indexes count the list before the move, so dropping row 2 at 2 or 3 leaves it in place,
        // while 5 puts it after row 4.
        if (to != from && to != from + 1) emit reorderRequested(from, to);
        return;
    }
    // Read before pulling_ is cleared, because pullLength gives 0 without it. Pressed at y 10 and
    // let go at 95, the pull is 85 and reloads.
    const bool pulled = pullLength(pos) >= kPullDistance;
    pulling_ = false;
    if (pulled_ > 0) viewport()->update();
    pulled_ = 0;
    if (pulled) {
        emit refreshRequested();
        return;
    }
    // A tap has to end on the card it began on. A long press already reported, or a reset that
    // made the index invalid, ends here too.
    if (longPressed_ || !pressed_.isValid() || indexAt(pos) != pressed_) return;
    const qint64 id = idAt(pressed_.row());
    switch (delegate_->hitTest(pressed_, visualRect(pressed_), pos, layoutDirection())) {
    case Hit::preparing: emit actionRequested(id, QStringLiteral("preparing")); break;
    case Hit::ready: emit actionRequested(id, QStringLiteral("ready")); break;
    case Hit::complete: emit actionRequested(id, QStringLiteral("completed")); break;
    case Hit::card:
    case Hit::checkBox: emit cardTapped(id); break;
    default: break;
    }
}

void KitchenOrderListView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Refresh)) {
        emit refreshRequested();
        return;
    }
    const QModelIndex current = currentIndex();
    // Without a ringed card the remaining keys keep the list's usual behaviour.
    if (!current.isValid()) return QListView::keyPressEvent(event);
    const qint64 id = idAt(current.row());
    const auto& orders = *static_cast<const KitchenOrdersModel*>(model());
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The card's next step, its button nearest the reading end; in selection mode a tap.
        if (orders.multiSelect()) emit cardTapped(id);
        else emit actionRequested(id, KitchenOrderCardDelegate::nextStatus(orders.orderAt(current.row()).status));
        return;
    case Qt::Key_Space:
        // As a tap in selection mode, as a long press outside it.
        if (orders.multiSelect()) emit cardTapped(id);
        else emit cardLongPressed(id);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (control) {
            // The card moves one place back or on, as a drag by its handle would.
            const bool onwards = (event->key() == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
            const int from = current.row();
            // A drop index again counts the list before the move: from row 2, one place on is 4
            // and one place back is 1. At either end the index leaves the range and nothing is
            // sent, though the key is still consumed.
            const int to = onwards ? from + 2 : from - 1;
            if (to >= 0 && to <= model()->rowCount() && to != from && to != from + 1) {
                emit reorderRequested(from, to);
                // The ring goes along with the moved card, to row 3 or 1 in that example.
                setCurrentIndex(model()->index(onwards ? from + 1 : from - 1, 0));
            }
            return;
        }
        break;
    default: break;
    }
    QListView::keyPressEvent(event);
}

void KitchenOrderListView::focusInEvent(QFocusEvent* event)
{
    // The keyboard starts on the first card, ringed.
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0) setCurrentIndex(model()->index(0, 0));
    QListView::focusInEvent(event);
}

void KitchenOrderListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (pulled_ > 0) {
        // How far the pull has gone: a bar across the top that is full when letting go reloads.
        QPainter painter(viewport());
        // This painter ends with its block, before the drag's painter opens: a widget can have one
        // active painter at a time. Multiplying before dividing keeps the integer arithmetic exact
        // enough, so 40 of 80 on 1200 px gives 600.
        const int full = viewport()->width();
        const int shown = full * std::min(pulled_, kPullDistance) / kPullDistance;
        painter.fillRect(QStyle::visualRect(layoutDirection(), viewport()->rect(), QRect(0, 0, shown, 3)),
                         AppTheme::current().scheme.primary);
    }
    if (dragRow_ < 0 || dropIndex_ < 0) return;
    // Where the dragged card will land: a bar at the leading edge of the card it goes before.
    const int rows = model()->rowCount();
    // There is no card to stand before at the end, so the bar goes to the trailing edge of the
    // last one.
    const bool atEnd = dropIndex_ >= rows;
    const QRect target = visualRect(model()->index(atEnd ? rows - 1 : dropIndex_, 0));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Left to right the bar is left of the target, or right of it at the end; right to left swaps
    // the two, which the comparison covers in all four cases.
    const int x = (atEnd != rtl) ? target.right() + 4 : target.left() - 4;
    QPainter painter(viewport());
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::current().scheme.primary);
    painter.drawRoundedRect(QRect(x - 2, target.top(), 4, target.height()), 2, 2);
    // The dragged card is lifted: a soft shadow round it.
    const QRect dragged = visualRect(model()->index(dragRow_, 0));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 8));
    painter.drawRoundedRect(dragged.adjusted(-2, -2, 2, 2), 12, 12);
}

}  // namespace orvo
