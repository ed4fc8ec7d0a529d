/*
 * Paints a two-line list row straight from item data: a coloured dot, a title with an optional
 * badge, a smaller line below and an amount at the far end. The view asks sizeHint for the height,
 * then calls paint with a rectangle of that size, so the offsets in the two belong together. Left
 * and right are worked out by hand for right-to-left rows. The delegate keeps no state of its own;
 * what differs between rows arrives through the roles.
 */
#include "app/features/documents/widgets/invoice_search_row_delegate.h"

#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace orvo {
namespace {

// The font at a fraction of its size, whether it is sized in points or
// (as the theme's fonts are) in pixels.
QFont scaledFont(const QFont& font, double factor)
{
    // A QFont reports -1 for the unit it is not sized in, so the positive one tells which setter
    // to use.
    QFont scaled = font;
    if (font.pointSizeF() > 0) {
        scaled.setPointSizeF(font.pointSizeF() * factor);
    } else if (font.pixelSize() > 0) {
        // At least one pixel, as Qt rejects a pixel size of zero. A 20 px font at 0.9 gives 18.
        scaled.setPixelSize(std::max(1, qRound(font.pixelSize() * factor)));
    }
    return scaled;
}

}  // namespace


// The height depends on the font alone, so it is the same for each row and the list can use
// uniform item sizes. With a 16 px line it is 16 * 2 + 24 = 56; paint uses 8 + 16 + 4 + 16 + 8 =
// 52 of that.
QSize InvoiceSearchRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), option.fontMetrics.height() * 2 + 24};
}

void InvoiceSearchRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const AppColors& colors = appColors();
    // The view hands the same painter to one row after another, so pen, brush, font and render
    // hint are put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect.adjusted(8, 0, -8, 0);
    if (option.state & QStyle::State_MouseOver) painter->fillRect(option.rect, colors.surfaceContainer);
    painter->setPen(colors.divider);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());

    const bool rtl = option.direction == Qt::RightToLeft;
    // The dot is 8 px wide and sits at the reading start: the left edge, or the right edge on a
    // right-to-left row.
    const int dotX = rtl ? r.right() - 8 : r.left();
    painter->setPen(Qt::NoPen);
    // A row without a colour reads as 0, which is fully transparent, so no dot shows.
    painter->setBrush(QColor::fromRgba(index.data(colorRole).toUInt()));
    painter->drawEllipse(QRect(dotX, r.center().y() - 4, 8, 8));

    QFont titleFont = option.font;
    titleFont.setWeight(QFont::Medium);
    QFont amountFont = option.font;
    amountFont.setWeight(QFont::DemiBold);
    const QFont smallFont = scaledFont(option.font, 0.9);

    const QString amount = index.data(amountRole).toString();
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount) + 8;
    // Keeps 20 px at the reading start for the dot and its gap, and the amount's measured width
    // plus 8 at the other end, so the two text lines stay clear of both.
    QRect text = r.adjusted(rtl ? amountWidth : 20, 8, rtl ? -20 : -amountWidth, -8);
    const int lineHeight = option.fontMetrics.height();
    const QPalette& pal = option.palette;

    painter->setFont(titleFont);
    painter->setPen(pal.color(QPalette::Text));
    const QString title = index.data(titleRole).toString();
    // Absolute: the painter already mirrors a plain left or right on the Arabic row.
    const Qt::Alignment side = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    QRect titleRect(text.left(), text.top(), text.width(), lineHeight);
    painter->drawText(titleRect, side, title);

    const QString badge = index.data(badgeRole).toString();
    if (!badge.isEmpty()) {
        // By the status, not the words: the Arabic badge has its own.
        const bool full = index.data(fullyReturnedRole).toBool();
        // Scaled twice, so the badge is about 0.81 of the row's font: 20 px becomes 18, then 16.
        const QFont badgeFont = scaledFont(smallFont, 0.9);
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
        const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(badge) + 12;
        // The badge follows the title by 8 px in reading direction. On a right-to-left row its own
        // width is subtracted too, because x is the left edge.
        const int x = rtl ? titleRect.right() - titleWidth - 8 - badgeWidth : titleRect.left() + titleWidth + 8;
        const QRect badgeRect(x, titleRect.top() + 1, badgeWidth, lineHeight - 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(full ? colors.successBackground : colors.warningBackground);
        painter->drawRoundedRect(badgeRect, 4, 4);
        painter->setFont(badgeFont);
        const QColor fill = full ? colors.successBackground : colors.warningBackground;
        const QColor behind = option.palette.color(QPalette::Base);
        // The text tone is chosen against the fill as it looks over the list's base colour, not
        // against the fill alone.
        painter->setPen(readableTone(full ? colors.success : colors.warningDark, toneOver(fill, behind)));
        painter->drawText(badgeRect, Qt::AlignCenter, badge);
    }

    painter->setFont(smallFont);
    painter->setPen(colors.textSecondary);
    painter->drawText(QRect(text.left(), text.top() + lineHeight + 4, text.width(), lineHeight), side,
                      index.data(subtitleRole).toString());

    painter->setFont(amountFont);
    painter->setPen(pal.color(QPalette::Text));
    painter->drawText(r, (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter, amount);
    painter->restore();
}

}  // namespace orvo

#include "moc_invoice_search_row_delegate.cpp"
