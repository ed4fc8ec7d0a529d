#include "app/features/expenses/widgets/expenses_list_view.h"

#include "app/features/expenses/models/expenses_proxy.h"
#include "app/features/expenses/widgets/expense_card_delegate.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace orvo {

ExpensesListView::ExpensesListView(ExpensesProxy* proxy, QWidget* parent)
    : OrdersListView(parent), proxy_(proxy), delegate_(new ExpenseCardDelegate(proxy, this))
{
    setModel(proxy);
    setItemDelegate(delegate_);
}

void ExpensesListView::verticalScrollbarValueChanged(int value)
{
    // The proxy offers no fetchMore, so the view never pages by itself when its
    // last row shows; only a scroll near the end does.
    if (paging_ || value < verticalScrollBar()->maximum() - kLoadMoreThreshold) return;
    if (proxy_->visibleCount() >= int(proxy_->currentList().size())) return;
    paging_ = true;
    QTimer::singleShot(kStepDelayMs, this, [this] {
        paging_ = false;
        proxy_->loadMore();
    });
}

int ExpensesListView::pinnedRow() const
{
    if (proxy_->grouping() == ExpenseGroupingType::none) return -1;
    const QModelIndex top = indexAt(QPoint(4, 1));
    if (!top.isValid()) return -1;
    const int header = proxy_->headerRowOf(top.row());
    if (header < 0) return -1;
    // A header already at the top edge needs no copy.
    return visualRect(proxy_->index(header)).top() >= 0 ? -1 : header;
}

void ExpensesListView::paintEvent(QPaintEvent* event)
{
    OrdersListView::paintEvent(event);
    const int header = pinnedRow();
    if (header < 0) return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, viewport()->width(), ExpenseCardDelegate::kHeaderHeight);
    // The next group's header pushes the pinned one up instead of overlapping it.
    const int next = header + 1 + [&] {
        int n = 0;
        while (header + 1 + n < proxy_->rowCount() && proxy_->rowAt(header + 1 + n).kind != ExpensesProxy::Kind::header)
            ++n;
        return n;
    }();
    if (next < proxy_->rowCount()) {
        const int nextTop = visualRect(proxy_->index(next)).top();
        if (nextTop < option.rect.height()) option.rect.moveTop(nextTop - option.rect.height());
    }
    delegate_->paintGroupHeader(&painter, option, header);
}

void ExpensesListView::mouseReleaseEvent(QMouseEvent* event)
{
    const int header = pinnedRow();
    if (header >= 0 && event->position().y() < ExpenseCardDelegate::kHeaderHeight) {
        if (const auto* group = proxy_->groupAt(header)) emit delegate_->headerTapped(group->title);
        return;
    }
    OrdersListView::mouseReleaseEvent(event);
}

}  // namespace orvo

#include "moc_expenses_list_view.cpp"
