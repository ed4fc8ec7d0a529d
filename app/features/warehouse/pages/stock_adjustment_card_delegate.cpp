/*
 * Draws stock adjustment records as cards in a list view and tells the view how tall each one is.
 * sizeHint() counts the text lines a record needs, and paint() then draws the same lines from top
 * to bottom, so a line added to one must be added to the other. Both read the record straight from
 * the index's model, which must be the adjustment list model itself and not a proxy. Right to left
 * cards are placed by explicit coordinates for each side.
 */
#include "app/features/warehouse/pages/stock_adjustment_card_delegate.h"

#include "app/features/warehouse/models/stock_adjustment_list_model.h"
#include "app/l10n/calendar_locale.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <cstdlib>

namespace orvo {

namespace {

// Empty space under the card, inside the item: sizeHint() adds it and paint() takes it off again.
constexpr int kCardGap = 8;
constexpr char16_t kClock = 0xe8b5;
constexpr char16_t kWarehouse = 0xebb8;

// Text in the card's reading direction whatever the painter's: a painter right
// to left mirrors a right alignment, which put an Arabic card's words at the
// far end from its tile and icons.
void drawCardText(QPainter* painter, const QRect& box, Qt::Alignment align, const QString& text, bool rtl, bool wrap = false)
{
    // AlignAbsolute keeps left as left; without it the right to left text direction set next would
    // swap the two sides.
    QTextOption placed(align | Qt::AlignAbsolute);
    placed.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    placed.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    painter->drawText(QRectF(box), text, placed);
}

}  // namespace

QSize StockAdjustmentCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const StockAdjustmentListModel*>(index.model());
    const int line = option.fontMetrics.height() + 4;
    // Product name and date are present on every card; warehouse and notes add to them.
    int lines = 2;
    if (model) {
        const auto& r = model->recordAt(index.row());
        if (r.warehouseName) ++lines;
        // What the tile and margins leave for text: 12 before the tile, 48 for it, 12 after it and
        // 12 at the far edge make 84.
        const int textWidth = option.rect.width() - 84;
        if (r.notes && !r.notes->isEmpty()) lines += option.fontMetrics.horizontalAdvance(*r.notes) > textWidth ? 2 : 1;
    }
    // At least 72, which is the 48 px tile with 12 above and below. With 20 px lines, two lines
    // need 56 and get 72, while four need 96; the gap comes on top, giving 80 and 104.
    return {option.rect.width(), std::max(72, lines * line + 16) + kCardGap};
}

void StockAdjustmentCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const auto* model = qobject_cast<const StockAdjustmentListModel*>(index.model());
    if (!model) return;
    const auto& r = model->recordAt(index.row());
    const AppColors& c = appColors();
    // The view uses one painter for all items, so pen, brush and font changes must not leak into
    // the next card.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool rtl = option.direction == Qt::RightToLeft;
    QRect card = option.rect.adjusted(0, 0, 0, -kCardGap);
    QPainterPath path;
    // Half a pixel inwards, so the 1 px border falls on whole pixels and is not cut at the card's
    // edge.
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter->fillPath(path, QGuiApplication::palette().base());
    painter->setPen(QPen(c.border, 1));
    painter->drawPath(path);

    // A quantity of 0 is drawn as a decrease.
    const bool up = r.quantity > 0;
    const QColor tone = up ? c.success : c.error;
    QRect tile(rtl ? card.right() - 12 - 48 : card.left() + 12, card.top() + 12, 48, 48);
    QColor tint = tone;
    tint.setAlphaF(0.10);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawRoundedRect(tile, 8, 8);
    painter->drawPixmap(QRect(tile.center().x() - 9, tile.top() + 4, 18, 18),
                        MaterialIcons::pixmap(up ? 0xe145 : 0xe15b, tone, 18));
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(tone);
    // The sign is dropped because icon and colour already show the direction: -5 reads as 5 beside
    // the minus.
    painter->drawText(QRect(tile.left(), tile.top() + 22, tile.width(), 22), Qt::AlignCenter,
                      QString::number(std::llabs(r.quantity)));

    const int textLeft = rtl ? card.left() + 12 : tile.right() + 12;
    const int textRight = rtl ? tile.left() - 12 : card.right() - 12;
    // Must stay the same formula as in sizeHint(), or the text outgrows the height that was
    // reserved.
    const int lineH = option.fontMetrics.height() + 4;
    int y = card.top() + 10;
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    QFont semi = option.font;
    semi.setWeight(QFont::DemiBold);
    painter->setFont(semi);
    painter->setPen(option.palette.color(QPalette::Text));
    drawCardText(painter, QRect(textLeft, y, textRight - textLeft, lineH), align,
                 option.fontMetrics.elidedText(r.productName, Qt::ElideRight, textRight - textLeft), rtl);
    y += lineH;
    painter->setFont(option.font);
    // Draws one line with a small icon at its reading start and moves y on, so the order of calls
    // is the order on the card. The 20 px taken from the text are the 14 px icon and a gap of 6.
    auto iconLine = [&](char16_t icon, const QString& text) {
        const int iconX = rtl ? textRight - 14 : textLeft;
        painter->drawPixmap(QRect(iconX, y + (lineH - 14) / 2, 14, 14), MaterialIcons::pixmap(icon, c.textSecondary, 14));
        painter->setPen(c.textSecondary);
        const QRect area = rtl ? QRect(textLeft, y, textRight - textLeft - 20, lineH)
                               : QRect(textLeft + 20, y, textRight - textLeft - 20, lineH);
        drawCardText(painter, area, align, option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()), rtl);
        y += lineH;
    };
    // An Arabic card writes its day in Arabic ("2 يناير، 2027 22:11"), as the other cards.
    const bool english = AppLocalizations::of().localeName() != QLatin1String("ar");
    iconLine(kClock, english ? StockAdjustmentListModel::formatDate(r.date)
                             : cardMoment(false, r.date, QStringLiteral("MMM d, yyyy h:mm a")));
    if (r.warehouseName) iconLine(kWarehouse, *r.warehouseName);
    if (r.notes && !r.notes->isEmpty()) {
        QFont italic = option.font;
        italic.setItalic(true);
        painter->setFont(italic);
        painter->setPen(c.textSecondary);
        const QRect area(textLeft, y, textRight - textLeft, lineH * 2);
        QString notes = *r.notes;
        // A line break in the notes would start a new line and push text out of the two lines kept
        // for it.
        notes.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Cut to two lines' worth of text less 20 px, because word wrap leaves the first line
        // partly unused. An area 200 px wide allows 380 px of text.
        const QString shown = QFontMetrics(italic).elidedText(notes, Qt::ElideRight, area.width() * 2 - 20);
        drawCardText(painter, area, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop, shown, rtl, true);
    }
    painter->restore();
}

}  // namespace orvo
