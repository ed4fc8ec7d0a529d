// Paints the week grid's day and total cells: the background, and the text
// laid out once per font and kept, since the grid shows the same few texts
// (hours, "-", totals) in every row and shaping each again cost most of a
// frame. The employee cell is a round badge of the initials (the model's
// user role) before the name, elided. A selected or focused day cell and a
// text that does not fit are painted as the standard delegate paints them;
// editing is the standard delegate's. UI thread; owned by the timesheets page.
#pragma once

#include "app/widgets/text_layout_cache.h"

#include <QStyledItemDelegate>

#include <algorithm>

namespace orvo {

class TimesheetGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kBadge = 28;
    // The badge's diameter in a row of `rowHeight`: 28, less in a lower row.
    [[nodiscard]] static int badgeSizeFor(int rowHeight) { return std::max(12, std::min(kBadge, rowHeight - 6)); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintEmployee(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    mutable TextLayoutCache texts_;
};

}  // namespace orvo
