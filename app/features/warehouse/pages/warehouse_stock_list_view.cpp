/*
 * Shows the stock rows as a scrolling list and turns mouse releases into signals. Painting and hit
 * testing both go through delegate_, so a button is tested by the same class that draws it.
 * pinnedHeaderRow() ties the two together: paintEvent() draws that header over the rows, and
 * mouseReleaseEvent() asks for it before looking at the rows underneath. Without a delegate or a
 * WarehouseStockListModel, the pinned header and the tap signals drop out and plain QListView
 * behaviour remains.
 */
#include "app/features/warehouse/pages/warehouse_stock_list_view.h"

#include "app/features/warehouse/models/warehouse_stock_list_model.h"
#include "app/features/warehouse/pages/warehouse_stock_card_delegate.h"
#include "app/l10n/app_localizations.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace orvo {

namespace {

bool arabicTip() { return AppLocalizations::of().localeName() == QLatin1String("ar"); }

}  // namespace

WarehouseStockListView::WarehouseStockListView(QWidget* parent) : QListView(parent)
{
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    // Headers are 52 pixels high and cards 80, so one row's height cannot stand for the others.
    setUniformItemSizes(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // Rows are laid out 300 at a time with a return to the event loop between batches, so a long
    // list does not hold up the window.
    setLayoutMode(QListView::Batched);
    setBatchSize(300);
    verticalScrollBar()->setSingleStep(24);
}

// Keeps the typed pointer because paintGroupHeader() and hitTest() are not part of Qt's delegate
// interface. The view does not take ownership of the delegate.
void WarehouseStockListView::setCardDelegate(WarehouseStockCardDelegate* delegate)
{
    delegate_ = delegate;
    setItemDelegate(delegate);
}

void WarehouseStockListView::verticalScrollbarValueChanged(int value)
{
    QListView::verticalScrollbarValueChanged(value);
    // Sent on each change inside the zone, not once: with a maximum of 1000, at 800, 824, 848 and
    // so on. The receiver has to ignore repeats.
    if (value >= verticalScrollBar()->maximum() - kLoadMoreThreshold) emit nearEnd();
}

int WarehouseStockListView::pinnedHeaderRow() const
{
    const auto* list = qobject_cast<const WarehouseStockListModel*>(model());
    if (!list || !list->isGrouped()) return -1;
    // Probes just below the top edge for the row showing there, then goes to the header of that
    // row's group.
    const QModelIndex top = indexAt(QPoint(4, 1));
    if (!top.isValid()) return -1;
    const int header = list->headerRowOf(top.row());
    if (header < 0) return -1;
    // A header whose top is at 0 is still whole and draws itself; at -1 it has begun to slide out,
    // so it is pinned.
    return visualRect(list->index(header, 0)).top() >= 0 ? -1 : header;
}

void WarehouseStockListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    const int header = pinnedHeaderRow();
    if (header < 0 || !delegate_) return;
    const auto* list = qobject_cast<const WarehouseStockListModel*>(model());
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, viewport()->width(), WarehouseStockCardDelegate::kHeaderHeight);
    // The rows are already painted here, so the strip is filled first or they would show through
    // the header.
    painter.fillRect(option.rect, palette().color(QPalette::Window));
    delegate_->paintGroupHeader(&painter, option, list->rowAt(header).group);
}

void WarehouseStockListView::mouseReleaseEvent(QMouseEvent* event)
{
    const auto* list = qobject_cast<const WarehouseStockListModel*>(model());
    if (!list || !delegate_ || event->button() != Qt::LeftButton) return QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    int row = -1;
    QRect rect;
    // The pinned header covers the rows below it, so it takes the release first; otherwise a tap
    // on it could press a hidden card's button.
    const int pinned = pinnedHeaderRow();
    if (pinned >= 0 && at.y() < WarehouseStockCardDelegate::kHeaderHeight) {
        row = pinned;
        rect = QRect(0, 0, viewport()->width(), WarehouseStockCardDelegate::kHeaderHeight);
    } else {
        const QModelIndex index = indexAt(at);
        if (index.isValid()) {
            row = index.row();
            rect = visualRect(index);
        }
    }
    // A hit returns without calling the base class. With no row under the point, row is -1 and
    // rect is null; the cases index the model by row, so they rely on hitTest() answering none
    // there.
    switch (delegate_->hitTest(rect, at, row, layoutDirection())) {
    case WarehouseStockCardDelegate::Hit::header:
        emit groupHeaderTapped(list->groups()[static_cast<size_t>(list->rowAt(row).group)].key);
        return;
    case WarehouseStockCardDelegate::Hit::adjustStock: emit adjustStockTapped(list->rowAt(row).product); return;
    case WarehouseStockCardDelegate::Hit::quickTransfer: emit quickTransferTapped(list->rowAt(row).product); return;
    case WarehouseStockCardDelegate::Hit::none: break;
    }
    QListView::mouseReleaseEvent(event);
}

bool WarehouseStockListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && delegate_) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const auto hit = delegate_->hitTest(visualRect(index), help->pos(), index.row(), layoutDirection());
            if (hit == WarehouseStockCardDelegate::Hit::adjustStock) {
                QToolTip::showText(help->globalPos(), arabicTip() ? QStringLiteral("تعديل المخزون") : QStringLiteral("Adjust Stock"), this);
                return true;
            }
            if (hit == WarehouseStockCardDelegate::Hit::quickTransfer) {
                QToolTip::showText(help->globalPos(), arabicTip() ? QStringLiteral("نقل سريع") : QStringLiteral("Quick Transfer"), this);
                return true;
            }
        }
        // Away from the buttons a tip still on screen is taken down, and true ends the event here.
        QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

}  // namespace orvo

#include "moc_warehouse_stock_list_view.cpp"
