#include "app/features/kitchen_display/pages/kitchen_order_list_view.h"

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
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    longPress_.setSingleShot(true);
    longPress_.setInterval(kLongPressMs);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        if (!pressed_.isValid() || dragRow_ >= 0) return;
        longPressed_ = true;
        emit cardLongPressed(idAt(pressed_.row()));
    });
}

qint64 KitchenOrderListView::idAt(int row) const { return model()->index(row, 0).data(Qt::UserRole).toLongLong(); }

int KitchenOrderListView::pullLength(const QPoint& pos) const
{
    return pulling_ ? std::max(0, pos.y() - pressPos_.y()) : 0;
}

int KitchenOrderListView::dropIndexAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return model()->rowCount();
    const QRect rect = visualRect(index);
    const bool after = layoutDirection() == Qt::RightToLeft ? point.x() < rect.center().x()
                                                            : point.x() > rect.center().x();
    return index.row() + (after ? 1 : 0);
}

void KitchenOrderListView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    pressed_ = indexAt(pos);
    pressPos_ = pos;
    longPressed_ = false;
    pulled_ = 0;
    pulling_ = event->button() == Qt::LeftButton && verticalScrollBar()->value() == verticalScrollBar()->minimum();
    pressedHit_ = pressed_.isValid() ? delegate_->hitTest(pressed_, visualRect(pressed_), pos, layoutDirection())
                                     : Hit::none;
    if (event->button() != Qt::LeftButton || !pressed_.isValid()) return;
    if (pressedHit_ == Hit::handle) {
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
        dragRow_ = -1;
        dropIndex_ = -1;
        viewport()->unsetCursor();
        viewport()->update();
        if (to != from && to != from + 1) emit reorderRequested(from, to);
        return;
    }
    const bool pulled = pullLength(pos) >= kPullDistance;
    pulling_ = false;
    if (pulled_ > 0) viewport()->update();
    pulled_ = 0;
    if (pulled) {
        emit refreshRequested();
        return;
    }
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
    QListView::keyPressEvent(event);
}

void KitchenOrderListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (pulled_ > 0) {
        // How far the pull has gone: a bar across the top that is full when letting go reloads.
        QPainter painter(viewport());
        const int full = viewport()->width();
        const int shown = full * std::min(pulled_, kPullDistance) / kPullDistance;
        painter.fillRect(QStyle::visualRect(layoutDirection(), viewport()->rect(), QRect(0, 0, shown, 3)),
                         AppTheme::current().scheme.primary);
    }
    if (dragRow_ < 0 || dropIndex_ < 0) return;
    // Where the dragged card will land: a bar at the leading edge of the card it goes before.
    const int rows = model()->rowCount();
    const bool atEnd = dropIndex_ >= rows;
    const QRect target = visualRect(model()->index(atEnd ? rows - 1 : dropIndex_, 0));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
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
