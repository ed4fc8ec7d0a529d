// Painting a cart line of the till: the standard row (thumbnail, title,
// quantity and prices, step buttons) and the slim one.
#include "app/features/pos/widgets/cart_line_row.h"

#include "app/features/pos/widgets/cart_line_row_parts.h"
#include "app/widgets/till_icons.h"
#include "app/l10n/bidi_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/card_frame_cache.h"
#include "app/widgets/material_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// The rows' translucent placeholder and quantity chips, drawn once per look
// for every row of the till (UI thread).
CardFrameCache& cartRowFrames()
{
    // Built on the first call rather than at program start, and kept until the program ends. The
    // picture placeholder and both step buttons draw through this one cache.
    static CardFrameCache frames;
    return frames;
}

}  // namespace

// Positions are logical: x counts from the row's start edge and is mirrored for right-to-left
// where a rectangle is made. In a row 300 wide the buttons take 34, so the text ends at 300 - 34 -
// 6 = 260; with the texts starting at 78 the title gets 182.
void CartLineRow::paintStandard(QPainter& p, const QRect& r)
{
    const bool compact = isCompact(width());
    const bool tiny = isTiny(width());
    // A tiny row has no thumbnail, and the hover remove mark goes with it because paintThumbnail
    // draws both. Its texts start at 14 and gain the width of the missing step buttons.
    const int x = tiny ? 14 : paintThumbnail(p, r);
    const int buttons = tiny ? 0 : (compact ? 30 : 34);
    const int textRight = r.width() - buttons - 6;  // logical right end of the text
    const int titleBottom = paintTitle(p, r, x, textRight - x);
    paintPriceRow(p, r, x, titleBottom + 4, textRight);
    if (!tiny) paintStepButtons(p);
}

// The product picture (or its initial) and, on hover, the remove mark; returns
// the logical x where the texts start.
int CartLineRow::paintThumbnail(QPainter& p, const QRect& r)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool compact = isCompact(width());
    const QPalette& pal = palette();
    const int side = compact ? 50 : 60;
    // Mirrored by hand: in a row 300 wide with a side of 60, the left edge is 6, or 300 - 6 - 60 =
    // 234 when right-to-left.
    const QRect img(rtl ? r.width() - 6 - side : 6, r.center().y() - side / 2, side, side);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(img), 10, 10);
    if (!image_.isNull()) {
        p.save();
        p.setClipPath(clip);
        // Scaled to cover the square, then cropped around its middle. A 200 x 100 picture becomes
        // 120 x 60, and the blit takes the 60 pixels starting at (120 - 60) / 2 = 30.
        const QPixmap scaled = image_.scaled(img.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap(img, scaled, QRect((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side));
        p.restore();
    } else {
        // Blitted: Qt hands a translucent antialiased fill of this size to its thread pool and waits.
        cartRowFrames().paint(&p, QRectF(img), 10, cart_row::withAlpha(pal.color(QPalette::Highlight), 0.12), Qt::transparent);
        // This font stays on the painter after the call. paintTitle starts from it but sets its
        // own size and weight, so the 18 pixels do not leak into the title.
        QFont f = p.font();
        f.setPixelSize(18);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(pal.color(QPalette::Highlight));
        // left(1) on an empty name gives an empty string, so the placeholder is then drawn without
        // a letter.
        p.drawText(img, Qt::AlignCenter, line_->product.name.left(1).toUpper());
    }
    // Drawn after the picture so it lies on top, and only from a width of 280 up. Its place comes
    // from partRect, so moving the mark means changing it there.
    if (hovered_ && !compact) {
        const QRect rm = partRect(Part::remove);
        QPainterPath circle;
        circle.addEllipse(QRectF(rm));
        p.fillPath(circle, cart_row::withAlpha(cart_row::kRowError, 0.85));
        p.drawPixmap(rm.center() - QPoint(8, 8), MaterialIcons::pixmap(till_icon::close, Qt::white, 16, devicePixelRatioF()));
    }
    // Must match the geometry above: 6 + 60 + 12 = 78 normally, 6 + 50 + 6 = 62 when compact.
    return 6 + side + (compact ? 6 : 12);
}

// The title with the options in small italics; returns the title's bottom.
int CartLineRow::paintTitle(QPainter& p, const QRect& r, int x, int textWidth)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool tiny = isTiny(width());
    const QPalette& pal = palette();
    QFont title = p.font();
    title.setPixelSize(tiny ? 12 : (isCompact(width()) ? 13 : 15));
    title.setWeight(QFont::DemiBold);
    p.setFont(title);
    const QString name = line_->packageProductId ? line_->displayName() : line_->product.name;
    const QFontMetrics tm(title);
    const QString options = titleOptions();
    // The name has first claim on the width; the options get what it leaves.
    QString shownName = tm.elidedText(name, Qt::ElideRight, textWidth);
    const int titleTop = r.top() + (tiny ? 6 : 8);
    const int titleHeight = tm.height();
    p.setPen(pal.color(QPalette::WindowText));
    const int nameWidth = tm.horizontalAdvance(shownName);
    // Each run in its own direction: on an Arabic row a Latin name's brackets and signs stay where typed.
    p.drawText(cart_row::placeRun(rtl, r.width(), x, nameWidth + 1, titleTop, titleHeight), Qt::AlignVCenter,
               textInLine(shownName, rtl));
    // A name that fills the width leaves no room, and the options are dropped. This branch also
    // leaves a small italic font on the painter, which paintPriceRow has to undo.
    if (!options.isEmpty() && nameWidth < textWidth) {
        QFont small = title;
        small.setPixelSize(title.pixelSize() - 3);
        small.setItalic(true);
        small.setWeight(QFont::Normal);
        p.setFont(small);
        const QFontMetrics sm(small);
        const QString shown = sm.elidedText(options, Qt::ElideRight, textWidth - nameWidth);
        // An unavailable product is marked by the colour of its options text; the name keeps its
        // usual ink.
        p.setPen(line_->productUnavailable ? cart_row::kRowError.darker(115) : pal.color(QPalette::Highlight));
        p.drawText(cart_row::placeRun(rtl, r.width(), x + nameWidth, sm.horizontalAdvance(shown) + 1, titleTop, titleHeight),
                   Qt::AlignVCenter, textInLine(shown, rtl));
    }
    // Measured with the title font even when smaller options were drawn, so the price row sits at
    // the same height with or without them.
    return titleTop + titleHeight;
}

// Second row: quantity badge, prices, note.
void CartLineRow::paintPriceRow(QPainter& p, const QRect& r, int x, int rowTop, int textRight)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool tiny = isTiny(width());
    const QPalette& pal = palette();
    QFont small = p.font();
    // The font may still be the italic one of the options, so the slant is cleared explicitly;
    // size and weight are set as well.
    small.setItalic(false);
    small.setPixelSize(tiny ? 11 : 12);
    small.setWeight(QFont::DemiBold);
    p.setFont(small);
    const QFontMetrics sm(small);
    const int rowHeight = sm.height() + 2;
    const QString qty = QString::number(line_->quantity);
    const int badgeW = sm.horizontalAdvance(qty) + 12;
    const QRect badgeRect = cart_row::placeRun(rtl, r.width(), x, badgeW, rowTop, rowHeight);
    QPainterPath badge;
    badge.addRoundedRect(QRectF(badgeRect), 6, 6);
    p.fillPath(badge, pal.color(QPalette::AlternateBase).darker(108));
    p.setPen(pal.color(QPalette::WindowText));
    p.drawText(badgeRect, Qt::AlignCenter, qty);
    int cx = x + badgeW + 6;
    QFont priceFont = small;
    priceFont.setWeight(QFont::Normal);
    p.setFont(priceFont);
    const QRect row(0, rowTop, r.width(), rowHeight);
    // Cleared on each pass, before the price is drawn, so a line that has lost its discount does
    // not keep the place of its old chip. paintDiscountedPrice fills it again.
    chipRect_ = {};
    // A null or zero discount counts as none. A tiny row has no room for struck price and chip, so
    // it takes the plain path even when discounted.
    const bool discounted = line_->discountPercent && *line_->discountPercent > 0 && !tiny;
    cx = discounted ? paintDiscountedPrice(p, row, cx) : paintPlainPrice(p, row, cx);
    // More than 20 pixels must be left. With textRight at 260, a price ending at 239 still gives
    // the note 260 - 239 - 6 = 15 pixels; one ending at 240 gives it none. The cap of 100 holds on
    // wide rows.
    if (line_->notes && !line_->notes->isEmpty() && cx < textRight - 20) {
        // Set again because the price painters leave their own font behind: bold, or the 10 pixel
        // italic of the cost remark.
        p.setFont(priceFont);
        const QFontMetrics nm(priceFont);
        const QString note = nm.elidedText(QString::fromUtf8("• ") + *line_->notes, Qt::ElideRight,
                                           std::min(100, textRight - cx - 6));
        cart_row::drawRun(p, cx + 6, rowTop, rowHeight, note, pal.color(QPalette::Highlight), rtl, r.width());
    }
}

// The struck base price, the discount chip and the price after it, drawn in
// `row` from logical x `cx` in the current price font; returns the x after them.
int CartLineRow::paintDiscountedPrice(QPainter& p, const QRect& row, int cx)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool purchase = look_.orderType == OrderType::purchaseOrder;
    // A purchase discounts the cost, other orders the line's base price. The same figure is the
    // starting point for the purchase price after discount further down.
    const double base = purchase ? CartSidebarRules::purchaseCost(*line_, look_.money) : line_->basePrice(look_.money);
    const QFont priceFont = p.font();
    cx = cart_row::drawRun(p, cx, row.top(), row.height(), amount(base), purchase ? cart_row::kRowWarning : pricingColor(), rtl, row.width(),
                 true) + 4;
    const QString chip = discountChipText();
    // The 22 extra pixels hold 4 before the text and 16 for the close mark, with 2 to spare so the
    // text is not squeezed.
    const int chipW = QFontMetrics(priceFont).horizontalAdvance(chip) + 22;
    const QRect chipRect = cart_row::placeRun(rtl, row.width(), cx, chipW, row.top(), row.height());
    QPainterPath chipPath;
    chipPath.addRoundedRect(QRectF(chipRect), 6, 6);
    p.fillPath(chipPath, cart_row::withAlpha(cart_row::kRowError, 0.12));
    p.setPen(cart_row::kRowError);
    // "-10%" reads the same in both directions; the close mark sits at the chip's end.
    p.save();
    // On a right-to-left painter AlignLeft would mean the right edge, and the text would leave the
    // side kept free for it. The save and restore around this keep the later runs unaffected.
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(rtl ? chipRect.adjusted(16, 0, -4, 0) : chipRect.adjusted(4, 0, -16, 0),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextForceLeftToRight, chip);
    p.restore();
    p.drawPixmap(QPoint(rtl ? chipRect.left() + 3 : chipRect.right() - 15, chipRect.center().y() - 6),
                 MaterialIcons::pixmap(till_icon::close, cart_row::kRowError, 12, devicePixelRatioF()));
    // Stored already mirrored, in the coordinates it was painted in, so it needs no further
    // conversion for direction.
    chipRect_ = chipRect;
    cx += chipW + 4;
    QFont bold = priceFont;
    bold.setWeight(QFont::Bold);
    p.setFont(bold);
    // On a purchase the discount is worked out here: a cost of 50 at 20 percent gives 50 * (1 -
    // 0.2) = 40. Elsewhere unitPrice() supplies the amount after the discount.
    const double after = purchase ? base * (1.0 - *line_->discountPercent / 100.0) : line_->unitPrice(look_.money);
    return cart_row::drawRun(p, cx, row.top(), row.height(), amount(after), cart_row::kRowSuccess, rtl, row.width());
}

// The undiscounted price (with "current cost" on a purchase at the product's
// cost), drawn like paintDiscountedPrice; returns the x after it.
int CartLineRow::paintPlainPrice(QPainter& p, const QRect& row, int cx)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor pricing = pricingColor();
    const QFont priceFont = p.font();
    if (isTiny(width())) {
        QFont bold = priceFont;
        bold.setWeight(QFont::Bold);
        bold.setPixelSize(11);
        p.setFont(bold);
        return cart_row::drawRun(p, cx, row.top(), row.height(),
                       CurrencyService::formatMainCurrency(line_->unitPrice(look_.money)), pricing, rtl, row.width());
    }
    const bool purchase = look_.orderType == OrderType::purchaseOrder;
    const double shown = purchase ? CartSidebarRules::purchaseCost(*line_, look_.money) : line_->unitPrice(look_.money);
    cx = cart_row::drawRun(p, cx, row.top(), row.height(), amount(shown), purchase ? cart_row::kRowWarning : pricing, rtl, row.width());
    // The remark appears when the line's cost is still the product's own, and is left out on
    // compact rows to save width.
    if (purchase && !isCompact(width()) && !CartSidebarRules::differsFromProductCost(*line_, look_.money)) {
        QFont note = priceFont;
        note.setItalic(true);
        note.setPixelSize(10);
        p.setFont(note);
        cx = cart_row::drawRun(p, cx + 4, row.top(), row.height(), QStringLiteral("current cost"), palette().color(QPalette::Mid),
                     rtl, row.width());
    }
    return cx;
}

// The round plus and minus buttons at the line's end.
void CartLineRow::paintStepButtons(QPainter& p)
{
    const QPalette& pal = palette();
    const int icon = isCompact(width()) ? 16 : 18;
    const QRect plus = partRect(Part::plus);
    const QRect minus = partRect(Part::minus);
    cartRowFrames().paint(&p, QRectF(plus), plus.width() / 2.0, cart_row::withAlpha(pal.color(QPalette::Highlight), 0.12), Qt::transparent);
    // QRect::center() rounds down on even sizes, which the extra pixel makes up for. In a button
    // 34 wide the centre is 16, so an 18 pixel icon starts at 16 - 9 + 1 = 8 and leaves 8 on both
    // sides.
    p.drawPixmap(plus.center() - QPoint(icon / 2, icon / 2) + QPoint(1, 1),
                 MaterialIcons::pixmap(till_icon::add, pal.color(QPalette::Highlight), icon, devicePixelRatioF()));
    cartRowFrames().paint(&p, QRectF(minus), minus.width() / 2.0, cart_row::withAlpha(pal.color(QPalette::Mid), 0.18), Qt::transparent);
    // The glyph's tone is chosen against the disc's tint laid over shownTint(), since the disc is
    // translucent and the row's ground shows through it.
    p.drawPixmap(minus.center() - QPoint(icon / 2, icon / 2) + QPoint(1, 1),
                 MaterialIcons::pixmap(till_icon::remove,
                                       readableTone(pal.color(QPalette::Mid).darker(150), toneOver(cart_row::withAlpha(pal.color(QPalette::Mid), 0.18), shownTint()), 3.0),
                                       icon, devicePixelRatioF()));
}

// Columns are laid from the end inwards, `right` being the logical x still free. With 300 inside:
// total at 228, unit price at 160, quantity at 120, and the title gets 108, or 93 with a note
// mark. Each column is fixed in width, so figures line up from row to row.
void CartLineRow::paintSlim(QPainter& p, const QRect& r)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QPalette& pal = palette();
    const QRect inner = r.adjusted(10, 8, -10, -8);
    // At 260 the title still keeps 260 - 80 - 60 - 40 - 12 = 68 pixels, or 53 with a note mark;
    // below that the total gives way.
    const bool showTotal = inner.width() >= 260;
    int right = inner.width();
    QFont f = p.font();
    f.setPixelSize(13);
    f.setWeight(QFont::Bold);
    // Turns a logical x and width into a rectangle of the inner area, mirrored for right-to-left.
    const auto box = [&](int lx, int w) {
        return rtl ? QRect(inner.left() + inner.width() - lx - w, inner.top(), w, inner.height())
                   : QRect(inner.left() + lx, inner.top(), w, inner.height());
    };
    const QColor pricing = pricingColor();
    if (showTotal) {
        p.setFont(f);
        p.setPen(pricing);
        right -= 72;
        p.drawText(box(right, 72), Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight),
                   CurrencyService::formatMainCurrency(line_->lineTotal(look_.money)));
        right -= 8;
    }
    f.setWeight(QFont::Normal);
    p.setFont(f);
    right -= 60;
    p.drawText(box(right, 60), Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight),
               CurrencyService::formatMainCurrency(line_->unitPrice(look_.money)));
    right -= 8 + 32;
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(pal.color(QPalette::WindowText));
    p.drawText(box(right, 32), Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight), QString::number(line_->quantity));
    right -= 12;
    const bool note = line_->notes && !line_->notes->isEmpty();
    if (note) {
        right -= 15;
        p.drawPixmap(box(right, 13).center() - QPoint(6, 6),
                     MaterialIcons::pixmap(till_icon::notes, pal.color(QPalette::Highlight), 13, devicePixelRatioF()));
    }
    QString text = line_->packageProductId ? line_->displayName() : line_->product.name;
    // Name and options are one wrapped text, elided at twice the column's width so that it fills
    // about two lines: a column of 93 elides at 186.
    p.drawText(box(0, right), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
               textInLine(QFontMetrics(f).elidedText(text + titleOptions(), Qt::ElideRight, right * 2), rtl));
}

}  // namespace orvo
