// The card of a line the edited document no longer has, struck through.
#include "app/features/pos/widgets/cart_line_row.h"

#include "app/features/pos/widgets/cart_line_row_parts.h"
#include "app/widgets/till_icons.h"
#include "app/l10n/bidi_text.h"
#include "app/widgets/material_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace orvo {

// Takes the snapshot over by value, so the card reads nothing from the sidebar's inputs later.
// There is no setter: CartSidebar::refreshLines retires the old cards and builds new ones on each
// pass.
CartRemovedLineCard::CartRemovedLineCard(OriginalCartItem snapshot, bool arabic, QWidget* parent)
    : QWidget(parent), snapshot_(std::move(snapshot)), arabic_(arabic)
{
    setObjectName(QStringLiteral("cartRemovedLineCard"));
    // With a fixed vertical policy the layout takes the height from sizeHint, which asks
    // CartLineRow so that a card stands as tall as a line of the same width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CartRemovedLineCard::sizeHint() const
{
    return {280, CartLineRow::lineHeight(width())};
}

void CartRemovedLineCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side: the 1 px border is centred on the path and would otherwise be
    // cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const int radius = CartLineRow::isCompact(width()) ? 12 : 16;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, cart_row::withAlpha(cart_row::kRowError, 0.08));
    p.setPen(QPen(cart_row::withAlpha(cart_row::kRowError, 0.4), 1));
    p.drawPath(path);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int iconX = rtl ? width() - 12 - 18 : 12;
    p.drawPixmap(QPoint(iconX, height() / 2 - 9), MaterialIcons::pixmap(till_icon::removeCircle, cart_row::kRowError, 18, devicePixelRatioF()));
    // Mirrored by hand. At a width of 280, left to right puts the icon at 12 and the text from 38
    // to 268; right to left puts the text from 12 to 242 and the icon at 250.
    const QRect text = rtl ? QRect(12, 0, width() - 12 - 18 - 20, height()) : QRect(12 + 18 + 8, 0, width() - 12 - 18 - 20, height());
    QFont f = p.font();
    f.setPixelSize(13);
    f.setWeight(QFont::Medium);
    f.setStrikeOut(true);
    p.setFont(f);
    p.setPen(cart_row::kRowError);
    const Qt::Alignment side = rtl ? Qt::AlignRight : Qt::AlignLeft;
    // The two texts meet just below the middle: at a height of 56 the name sits on y = 30 and the
    // quantity line hangs from there.
    p.drawText(text.adjusted(0, 0, 0, -height() / 2 + 2), side | Qt::AlignBottom,
               textInLine(QFontMetrics(f).elidedText(snapshot_.productName, Qt::ElideRight, text.width()), rtl));
    f.setStrikeOut(false);
    f.setItalic(true);
    f.setWeight(QFont::Normal);
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(cart_row::withAlpha(cart_row::kRowError, 0.7));
    const QString was = arabic_ ? QString::fromUtf8("تمت الإزالة (الكمية السابقة: %1)").arg(snapshot_.quantity)
                                : QStringLiteral("Removed (was qty: %1)").arg(snapshot_.quantity);
    p.drawText(text.adjusted(0, height() / 2 + 2, 0, 0), side | Qt::AlignTop, was);
}

}  // namespace orvo
