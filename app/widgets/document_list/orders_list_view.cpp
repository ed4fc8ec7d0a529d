/*
 * Shows the order cards and adds three things to the plain list: delayed loading near the bottom,
 * a group header pinned to the top edge, and keyboard control. Scrolling starts a load step, which
 * asks the model for more rows after a short delay. Painting and mouse release both ask
 * pinnedHeaderRow() for the header, so what is drawn and what reacts to a click agree. Taps and
 * holds leave through the card delegate's signals, so setCardDelegate() has to be called before
 * keys or the pinned header do anything.
 */
#include "app/widgets/document_list/orders_list_view.h"

#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/widgets/document_list/order_card_delegate.h"
#include "app/theme/app_theme.h"
#include "app/widgets/focus_ring.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QPainter>

namespace orvo {

OrdersListView::OrdersListView(QWidget* parent) : QListView(parent)
{
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setUniformItemSizes(false);
    setSpacing(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // A grouped list lays out every match: in batches, so the first screen
    // paints without waiting for the rest.
    setLayoutMode(QListView::Batched);
    setBatchSize(300);
    viewport()->setAttribute(Qt::WA_Hover);
    verticalScrollBar()->setSingleStep(24);
}

void OrdersListView::verticalScrollbarValueChanged(int value)
{
    // The base version, which would fetch at once at the very bottom, is not called, so loading
    // goes through the delayed step.
    if (value >= verticalScrollBar()->maximum() - kLoadMoreThreshold) loadMoreIfNeeded();
}

void OrdersListView::loadMoreIfNeeded()
{
    // Scrolling calls this many times in a row; the flag lets one step wait at a time.
    if (loadingMore_ || !model() || !model()->canFetchMore({})) return;
    loadingMore_ = true;
    emit loadingMoreChanged(true);
    // The view may be gone when the step runs: the timer is its child.
    QTimer::singleShot(loadMoreDelayMs_, this, [this] {
        // Asked again because the model may have changed or run out during the delay. The flag
        // falls only after the fetch, so scroll changes during it cannot start another step.
        if (model() && model()->canFetchMore({})) model()->fetchMore({});
        loadingMore_ = false;
        emit loadingMoreChanged(false);
    });
}

void OrdersListView::setCardDelegate(OrderCardDelegate* delegate)
{
    // Kept under its own type as well, for its signals and paintGroupHeader().
    delegate_ = delegate;
    setItemDelegate(delegate);
}

int OrdersListView::pinnedHeaderRow() const
{
    const auto* proxy = qobject_cast<const OrdersProxyModel*>(model());
    if (!proxy || proxy->grouping() == OrderGrouping::none) return -1;
    // Probes one pixel below the top edge for the row there, then looks up the header that row
    // belongs to. A header whose top is at -10 is pinned; one at 0 is not.
    const QModelIndex top = indexAt(QPoint(4, 1));
    if (!top.isValid()) return -1;
    const int header = proxy->headerRowOf(top.row());
    if (header < 0) return -1;
    // A header already at the top edge needs no copy.
    return visualRect(proxy->index(header, 0)).top() >= 0 ? -1 : header;
}

void OrdersListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (hasFocus() && currentIndex().isValid() && visualRect(currentIndex()).intersects(event->rect())) {
        QPainter mark(viewport());
        const ThemeData& theme = AppTheme::current();
        FocusRing::paintCurrentItem(mark, visualRect(currentIndex()), {theme.cardColor, theme.pageBackground, theme.scheme.primary});
    }
    const int header = pinnedHeaderRow();
    if (header < 0 || !delegate_) return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Painted last and on an opaque fill, so it covers the cards and any focus mark scrolling
    // beneath it.
    option.rect = QRect(0, 0, viewport()->width(), OrderCardDelegate::kHeaderHeight);
    painter.fillRect(option.rect, palette().color(QPalette::Window));
    delegate_->paintGroupHeader(&painter, option, model()->index(header, 0));
}

void OrdersListView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter on the number pad carries the keypad modifier, which must not stop it from counting as
    // a plain press.
    const bool press = (enter || key == Qt::Key_Space) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool hold = key == Qt::Key_Menu || (enter && event->modifiers() == Qt::ShiftModifier);
    const auto* proxy = qobject_cast<const OrdersProxyModel*>(model());
    const int row = currentIndex().row();
    if ((press || hold) && delegate_ && proxy && row >= 0) {
        event->accept();
        // A row without an invoice is taken as a group header. A hold on a header is accepted but
        // does nothing.
        if (const OrderGroup* group = proxy->invoiceAt(row) ? nullptr : proxy->groupAt(row)) {
            if (press) emit delegate_->groupHeaderTapped(group->key);
        } else if (press) {
            emit delegate_->cardTapped(row);
        } else {
            emit delegate_->cardLongPressed(row);
        }
        return;
    }
    QListView::keyPressEvent(event);
}

void OrdersListView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // The keys start on the first card in sight; a click chooses its own.
    if (event->reason() != Qt::MouseFocusReason && !currentIndex().isValid() && model() && model()->rowCount() > 0) {
        const QModelIndex seen = indexAt(QPoint(4, 4));
        setCurrentIndex(seen.isValid() ? seen : model()->index(0, 0));
    }
}

void OrdersListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The focus mark is drawn in paintEvent(), so both the row left and the row entered need a
    // repaint.
    QListView::currentChanged(current, previous);
    if (previous.isValid()) viewport()->update(visualRect(previous));
    if (current.isValid()) viewport()->update(visualRect(current));
}

void OrdersListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // A top-to-bottom list lays out again only when its height changes.
    const int before = event->oldSize().width();
    const int after = event->size().width();
    const int wide = OrderCardDelegate::kAlwaysOneRow;
    // Widths that stay at or above the limit skip the new layout; crossing it, or any change below
    // it, asks for one.
    if (before != after && (before < wide || after < wide)) scheduleDelayedItemsLayout();
}

void OrdersListView::mouseReleaseEvent(QMouseEvent* event)
{
    const int header = pinnedHeaderRow();
    // The release stops here so that the card hidden under the pinned header does not receive it.
    // A header row of 0 or more also means the model is an OrdersProxyModel, so the cast below
    // cannot give null.
    if (header >= 0 && delegate_ && event->position().y() < OrderCardDelegate::kHeaderHeight) {
        const auto* proxy = qobject_cast<const OrdersProxyModel*>(model());
        if (const OrderGroup* group = proxy->groupAt(header)) emit delegate_->groupHeaderTapped(group->key);
        return;
    }
    QListView::mouseReleaseEvent(event);
}

}  // namespace orvo

#include "moc_orders_list_view.cpp"
