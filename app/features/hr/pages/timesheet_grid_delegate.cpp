/*
 * Paints a cell by one of three routes: column 0 as a badge and name, a plain centred cell from
 * the text cache, and the rest through QStyledItemDelegate. paint picks the route and can still
 * fall back once the text proves too wide. sizeHint asks for room for the badge, while painting
 * sizes the badge from the row's real height. The cache is mutable because the const paint adds to
 * it.
 */
#include "app/features/hr/pages/timesheet_grid_delegate.h"

#include <QApplication>
#include <QPainter>

namespace orvo {

void TimesheetGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() == 0) return paintEmployee(painter, option, index);
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    // The cached route draws neither selection nor focus and only centres, so those states and any
    // other alignment go to the standard delegate.
    if ((option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) ||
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
        // Nothing has been drawn yet; restoring first gives the standard delegate the painter with
        // its former font.
        painter->restore();
        return QStyledItemDelegate::paint(painter, option, index);
    }
    const QVariant background = index.data(Qt::BackgroundRole);
    // Fills the whole cell, not textRect, so the side margins take the colour too.
    if (background.isValid()) painter->fillRect(option.rect, qvariant_cast<QBrush>(background));
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                               : QPalette::Inactive;
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // A foreground from the model wins over the palette, whatever the cell's state; the palette
    // group matters only without one.
    painter->setPen(foreground.isValid() ? qvariant_cast<QBrush>(foreground).color()
                                         : option.palette.color(group, QPalette::Text));
    TextLayoutCache::draw(painter, textRect, text.text, Qt::AlignHCenter);
    painter->restore();
}

QSize TimesheetGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A 60 by 20 text asks for 96 by 36: badge plus 8 each way.
    return index.column() == 0 ? QSize(size.width() + kBadge + 8, std::max(size.height(), kBadge + 8)) : size;
}

void TimesheetGridDelegate::paintEmployee(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    // With the text cleared, the style paints the cell's panel without a name under the one drawn
    // below.
    panel.text.clear();
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect cell = option.rect.adjusted(8, 0, -8, 0);
    const int size = badgeSizeFor(option.rect.height());
    // QRect::right() is the last pixel inside, hence the + 1: a cell from 8 to 191 puts a 28 badge
    // at 164 to 191.
    const QRect badge(rtl ? cell.right() - size + 1 : cell.left(), cell.center().y() - size / 2 + 1, size, size);
    const QPalette& palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette.color(QPalette::Highlight));
    painter->drawEllipse(badge);
    QFont small = option.font;
    // A 28 badge gets 11 pixel letters; a 12 badge would get 4 and is held at 9.
    small.setPixelSize(std::max(9, size * 2 / 5));
    small.setWeight(QFont::DemiBold);
    painter->setFont(small);
    painter->setPen(palette.color(QPalette::HighlightedText));
    painter->drawText(badge, Qt::AlignCenter, index.data(Qt::UserRole).toString());
    // Both directions leave 8 pixels between badge and name. Left to right, a badge from 8 to 35
    // in a cell ending at 191 gives a name from 44, 148 wide.
    const QRect nameRect = rtl ? QRect(cell.left(), cell.top(), badge.left() - 8 - cell.left(), cell.height())
                               : QRect(badge.right() + 9, cell.top(), cell.right() - badge.right() - 8, cell.height());
    painter->setFont(option.font);
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QString name = QFontMetrics(option.font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                             nameRect.width());
    painter->drawText(nameRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), name);
    painter->restore();
}

}  // namespace orvo

#include "moc_timesheet_grid_delegate.cpp"
