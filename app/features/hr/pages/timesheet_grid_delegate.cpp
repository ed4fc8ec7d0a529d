#include "app/features/hr/pages/timesheet_grid_delegate.h"

#include <QApplication>
#include <QPainter>

namespace orvo {

void TimesheetGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    if (index.column() == 0 || (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) ||
        !alignment.isValid() || Qt::Alignment(alignment.toInt()) != Qt::AlignCenter)
        return QStyledItemDelegate::paint(painter, option, index);
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The standard item's text margins.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    painter->save();
    painter->setFont(option.font);
    const TextLayoutCache::Text& text = texts_.laidOut(painter, index.data(Qt::DisplayRole).toString());
    // Elided: as the standard delegate elides.
    if (text.advance > textRect.width()) {
        painter->restore();
        return QStyledItemDelegate::paint(painter, option, index);
    }
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.isValid()) painter->fillRect(option.rect, qvariant_cast<QBrush>(background));
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                               : QPalette::Inactive;
    const QVariant foreground = index.data(Qt::ForegroundRole);
    painter->setPen(foreground.isValid() ? qvariant_cast<QBrush>(foreground).color()
                                         : option.palette.color(group, QPalette::Text));
    TextLayoutCache::draw(painter, textRect, text.text, Qt::AlignHCenter);
    painter->restore();
}

}  // namespace orvo

#include "moc_timesheet_grid_delegate.cpp"
