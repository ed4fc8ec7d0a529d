// Paints the week grid's day and total cells: the background, and the text
// laid out once per font and kept, since the grid shows the same few texts
// (hours, "-", totals) in every row and shaping each again cost most of a
// frame. A selected or focused cell, the employee column and a text that
// does not fit are painted as the standard delegate paints them; editing
// is the standard delegate's. UI thread; owned by the timesheets page.
#pragma once

#include "app/widgets/text_layout_cache.h"

#include <QStyledItemDelegate>

namespace orvo {

class TimesheetGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    mutable TextLayoutCache texts_;
};

}  // namespace orvo
