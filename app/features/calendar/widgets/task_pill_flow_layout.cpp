/*
 * Wraps items into rows at their size hints. `arrange` does the work both for measuring, through
 * `heightForWidth`, and for placing, through `setGeometry`, so the height asked for matches the
 * rows drawn.
 */
#include "app/features/calendar/widgets/task_pill_flow_layout.h"

#include <QStyle>
#include <QWidget>

namespace orvo {

TaskPillFlowLayout::TaskPillFlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and QLayout doesn't delete them for a subclass.
TaskPillFlowLayout::~TaskPillFlowLayout()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void TaskPillFlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* TaskPillFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* TaskPillFlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int TaskPillFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

// Wide enough for the widest single item, since the others can wrap below it.
QSize TaskPillFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void TaskPillFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int TaskPillFlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool mirrored = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : items_) {
        const QSize hint = item->sizeHint();
        // QRect's `right()` is x + width - 1, hence the + 1. In a width of 100 with gap 6, a 60
        // wide item puts the next at 66: 34 still fits, 35 wraps. The first test keeps an
        // oversized item from leaving an empty row above it.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + gap_;
            rowHeight = 0;
        }
        if (apply) {
            const QRect place(QPoint(x, y), hint);
            item->setGeometry(mirrored ? QStyle::visualRect(Qt::RightToLeft, area, place) : place);
        }
        x += hint.width() + gap_;
        rowHeight = qMax(rowHeight, hint.height());
    }
    // `y` already includes the top margin, so without items this gives the two vertical margins.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace orvo
