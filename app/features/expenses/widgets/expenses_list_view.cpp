/*
 * Turns scrolling, painting, taps and keys on the list into calls on the proxy and signals of the
 * delegate. The view changes no expense itself: taps on the pinned header, keys and menu entries
 * are emitted through the delegate's signals, so a listener connects in one place. pinnedRow() is
 * worked out anew from the scroll position for both painting and taps, so the two follow the same
 * rule.
 */
#include "app/features/expenses/widgets/expenses_list_view.h"

#include "app/features/expenses/models/expenses_proxy.h"
#include "app/features/expenses/widgets/expense_card_delegate.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace orvo {

// The delegate is made a child of the view because setItemDelegate() takes no ownership. The proxy
// is kept as a plain pointer and must outlive the view's use of it.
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
    // Every row is already shown, so there is no step to schedule.
    if (proxy_->visibleCount() >= int(proxy_->currentList().size())) return;
    // Holds off further steps while one is waiting, however many scroll changes arrive. It is
    // cleared before loadMore(), so a scroll change caused by the new rows can start the next
    // step. With the view as context, the timer does nothing once the view is gone.
    paging_ = true;
    QTimer::singleShot(kStepDelayMs, this, [this] {
        paging_ = false;
        proxy_->loadMore();
    });
}

// Looks up the row just under the top edge and asks the proxy for its header. A header whose top
// is at -10 is pinned, one at 0 is not. An ungrouped list, no row at that point or a row without a
// header gives -1.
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
    // The rows are painted first so that the pinned header covers them.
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
        // Were the header 40 pixels high and the next one at 25, the pinned one would move to -15
        // and end exactly where the next begins.
        if (nextTop < option.rect.height()) option.rect.moveTop(nextTop - option.rect.height());
    }
    delegate_->paintGroupHeader(&painter, option, header);
}

void ExpensesListView::mouseReleaseEvent(QMouseEvent* event)
{
    const int header = pinnedRow();
    if (header >= 0 && event->position().y() < ExpenseCardDelegate::kHeaderHeight) {
        if (const auto* group = proxy_->groupAt(header)) emit delegate_->headerTapped(group->title);
        // Returns without the base handler, so the release does not also reach the card lying
        // under the pinned header.
        return;
    }
    OrdersListView::mouseReleaseEvent(event);
}

void ExpensesListView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Enter on the number pad carries the keypad modifier, which would otherwise fail the tests
    // for no modifier.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int row = currentIndex().row();
    if (row < 0 || row >= proxy_->rowCount()) {
        OrdersListView::keyPressEvent(event);
        return;
    }
    const bool press = (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && mods == Qt::NoModifier;
    if (proxy_->rowAt(row).kind == ExpensesProxy::Kind::header) {
        if (press) {
            emit delegate_->headerTapped(proxy_->groupAt(row)->title);
            return event->accept();
        }
        OrdersListView::keyPressEvent(event);
        return;
    }
    const Expense* e = proxy_->expenseAt(row);
    if (!e) {
        OrdersListView::keyPressEvent(event);
        return;
    }
    // A copy, since a listener to the signals below may change the list and leave the pointer to
    // the expense dangling.
    const QString id = e->id;
    const bool deleted = proxy_->showDeleted();
    if (press) {
        emit delegate_->cardTapped(id);
    } else if (key == Qt::Key_F2 && mods == Qt::NoModifier && !deleted) {
        emit delegate_->actionPressed(id, ExpenseCardAction::edit);
    } else if (key == Qt::Key_Delete && mods == Qt::NoModifier && !deleted) {
        emit delegate_->actionPressed(id, ExpenseCardAction::remove);
    } else if (key == Qt::Key_Menu || (key == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
        showActionsMenu(id, row);
    } else {
        OrdersListView::keyPressEvent(event);
        return;
    }
    // Reached only when a key was handled; accepting it keeps it from travelling on to the parent
    // widget.
    event->accept();
}

void ExpensesListView::showActionsMenu(const QString& id, int row)
{
    const bool english = proxy_->arrangement().english;
    const auto t = [english](const char* en, const char* ar) { return QString::fromUtf8(english ? en : ar); };
    // popup() returns at once, so the menu lives on the heap, deletes itself when closed, and its
    // actions hold their own copy of the id.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("expenseActions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [&](const QString& text, ExpenseCardAction action, const QKeySequence& keys) {
        QAction* item = menu->addAction(text);
        item->setShortcut(keys);  // shown beside the name; the list's own keys run it
        connect(item, &QAction::triggered, delegate_, [this, id, action] { emit delegate_->actionPressed(id, action); });
    };
    if (proxy_->showDeleted()) {
        add(t("Restore", "استعادة"), ExpenseCardAction::restore, {});
    } else {
        add(t("Edit", "تعديل"), ExpenseCardAction::edit, QKeySequence(Qt::Key_F2));
        add(t("Delete", "حذف"), ExpenseCardAction::remove, QKeySequence(Qt::Key_Delete));
    }
    const QRect card = visualRect(proxy_->index(row));
    // Opens 24 pixels in from the card's leading edge, at mid-height, in the screen coordinates
    // popup() expects.
    menu->popup(viewport()->mapToGlobal(QPoint(layoutDirection() == Qt::RightToLeft ? card.right() - 24 : card.left() + 24,
                                               card.center().y())));
}

}  // namespace orvo

#include "moc_expenses_list_view.cpp"
