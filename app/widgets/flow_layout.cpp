/*
 * Lays items out in rows, starting a new row when the next item does not fit. One routine,
 * arrange(), serves both the height query and the real placement, so the two cannot disagree. The
 * `asks` mode decides whether the layout requests room for a single line or just for its widest
 * item.
 */
#include "app/widgets/flow_layout.h"

#include <QStyle>
#include <QWidget>

namespace orvo {

FlowLayout::FlowLayout(QWidget* parent, int gap, Asks asks) : QLayout(parent), gap_(gap), asks_(asks)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and the base class does not delete them.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // Qt walks a layout by raising the index until it gets null, so an index out of range is an
    // ordinary question here.
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// A trial run that moves nothing; the height of 0 passed in does not matter, as arrange() never
// reads it.
int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::sizeHint() const
{
    if (asks_ == Asks::widestItem) return minimumSize();
    // One line when there is room for it; never narrower than the widest item.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        const QSize hint = item->sizeHint();
        width += (width > 0 ? gap_ : 0) + hint.width();
        height = qMax(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(asks_ == Asks::oneLine ? item->minimumSize().expandedTo(item->sizeHint()) : item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool mirrored = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : items_) {
        const QSize hint = item->sizeHint();
        // The first item of a row never wraps, so one wider than the area gets a row of its own.
        // QRect::right() is one less than the true edge: in an area 100 wide from 0, an item of 40
        // at x = 60 ends at 100 and still fits.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + gap_;
            rowHeight = 0;
        }
        if (apply) {
            const QRect place(QPoint(x, y), hint);
            // Rows are computed left to right and only mirrored here: in an area 100 wide, an item
            // of 30 at x = 0 lands at x = 70.
            item->setGeometry(mirrored ? QStyle::visualRect(Qt::RightToLeft, area, place) : place);
        }
        x += hint.width() + gap_;
        rowHeight = qMax(rowHeight, hint.height());
    }
    // The top margin is already within y, so only the bottom one is added. Without items the
    // result is the two margins alone.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace orvo
