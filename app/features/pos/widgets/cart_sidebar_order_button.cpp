/*
 * Paints one custom widget as two click areas, quick order and place order, and calls the matching
 * callback. The parent pushes everything through setState, which stores the flags and texts and
 * schedules a repaint; nothing is computed from the cart here. Painting, hover and clicks all take
 * their areas from quickRect and placeRect, so what is drawn and what reacts stay in step. Both of
 * those depend on showsQuickSegment, which hides the quick area when the button is disabled or too
 * narrow.
 */
#include "app/features/pos/widgets/cart_sidebar_order_button.h"

#include "app/widgets/till_icons.h"
#include "app/features/pos/widgets/till_keys_help.h"
#include "app/widgets/till_text.h"
#include "app/widgets/material_icons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvo {

// Mouse tracking delivers moves without a pressed button, which the hover tint needs. Tab is the
// only way to give it focus, so a click leaves the focus where it was.
CartSidebarOrderButton::CartSidebarOrderButton(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartOrderButton"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

void CartSidebarOrderButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Other keys go to the base class, which ignores them, so they travel on to the parent.
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) return QWidget::keyPressEvent(event);
    // Accepted even while ordering is unavailable, so the key does not reach the parent and
    // trigger something there.
    event->accept();
    // Auto-repeat is skipped so that a held key places one order, not a series.
    if (enabled_ && !event->isAutoRepeat() && onPlace) onPlace();
}

// The enabled flag is the widget's own, not QWidget's: a button that may not place an order still
// gets mouse and key events, and each handler checks enabled_ itself.
void CartSidebarOrderButton::setState(bool enabled, bool compact, bool showTotals, const CartTotalsText& text)
{
    enabled_ = enabled;
    compact_ = compact;
    showTotals_ = showTotals;
    text_ = text;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFixedHeight(compact ? 40 : 48);
    setAccessibleName(enabled ? tillText("Place order", "تنفيذ الطلب")
                              : tillText("Place order (unavailable)", "تنفيذ الطلب (غير متاح)"));
    setToolTip(TillKeysHelp::hint(tillText("Checkout", "الدفع"), QStringLiteral("F12")));
    update();
}

QSize CartSidebarOrderButton::sizeHint() const
{
    return {160, compact_ ? 40 : 48};
}

bool CartSidebarOrderButton::showsQuickSegment() const
{
    // The place segment keeps at least 15 pixels: at height 48 the limit is width 64, which leaves
    // 64 - 49 = 15.
    return enabled_ && width() >= height() + 16;
}

// A square as wide as the button is high, on the left, or on the right in a right-to-left layout;
// empty when the segment is hidden, so contains() fails for every point.
QRect CartSidebarOrderButton::quickRect() const
{
    if (!showsQuickSegment()) return {};
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    return rtl ? QRect(width() - height(), 0, height(), height()) : QRect(0, 0, height(), height());
}

QRect CartSidebarOrderButton::placeRect() const
{
    if (!showsQuickSegment()) return rect();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The extra pixel is the divider's column and belongs to neither segment. At 300 by 48, left
    // to right, quick covers x 0 to 47, the divider 48 and place 49 to 299.
    const int quick = height() + 1;
    return rtl ? QRect(0, 0, width() - quick, height()) : QRect(quick, 0, width() - quick, height());
}

void CartSidebarOrderButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    QPainterPath outline;
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    QColor content = pal.color(QPalette::HighlightedText);
    if (enabled_) {
        p.fillPath(outline, pal.color(QPalette::Highlight));
        const bool dark = pal.color(QPalette::Window).lightness() < 128;
        const QColor layer = dark ? QColor(0, 0, 0, 38) : QColor(255, 255, 255, 38);
        p.save();
        // Without the clip the rectangular hover tint would spill over the rounded corners.
        p.setClipPath(outline);
        if (hovered_ == 1) p.fillRect(quickRect(), layer);
        if (hovered_ == 2) p.fillRect(placeRect(), layer);
        p.restore();
    } else {
        content = pal.color(QPalette::Highlight);
        content.setAlphaF(0.5);
        p.setPen(QPen(content, 1));
        p.drawPath(outline);
    }
    const qreal dpr = devicePixelRatioF();
    if (showsQuickSegment()) {
        const QRect q = quickRect();
        // QRect::center() rounds down for an even size, hence the added pixel: at height 48 it
        // gives 23, and 23 - 11 + 1 = 13 leaves 13 pixels on both sides of the 22-pixel icon.
        p.drawPixmap(q.center() - QPoint(11, 11) + QPoint(1, 1), MaterialIcons::pixmap(till_icon::bolt, content, 22, dpr));
        QColor divider = content;
        divider.setAlphaF(0.35);
        const int x = layoutDirection() == Qt::RightToLeft ? q.left() - 1 : q.right() + 1;
        p.fillRect(QRect(x, 8, 1, height() - 16), divider);
    }
    const QRect place = placeRect().adjusted(12, 0, -12, 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect check = rtl ? QRect(place.left(), place.center().y() - 11, 22, 22)
                            : QRect(place.right() - 22, place.center().y() - 11, 22, 22);
    // Without totals the check mark moves to the middle of the whole segment and no text is drawn.
    if (compact_ || !showTotals_) {
        p.drawPixmap(placeRect().center() - QPoint(11, 11), MaterialIcons::pixmap(till_icon::check, content, 22, dpr));
        return;
    }
    p.drawPixmap(check.topLeft(), MaterialIcons::pixmap(till_icon::check, content, 22, dpr));
    // Keeps the text off the check mark: 22 pixels of icon and a gap of 6.
    const QRect textBox = rtl ? place.adjusted(28, 0, 0, 0) : place.adjusted(0, 0, -28, 0);
    const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
    QFont big = font();
    big.setWeight(QFont::Bold);
    const bool second = text_.hasSecondLine();
    big.setPixelSize(second ? 15 : 17);
    QString first = text_.grandTotal;
    if (!text_.secondaryTotal.isEmpty()) first += QString::fromUtf8(" • ") + text_.secondaryTotal;
    p.setPen(content);
    p.setFont(big);
    const QFontMetrics bm(big);
    if (!second) {
        p.drawText(textBox, start | Qt::AlignVCenter, bm.elidedText(first, Qt::ElideRight, textBox.width()));
        return;
    }
    QFont small = font();
    small.setPixelSize(11);
    const QFontMetrics sm(small);
    // Centres the two lines as one block: with heights of 18 and 12 it starts 15 pixels above the
    // middle.
    const int top = textBox.center().y() - (bm.height() + sm.height()) / 2;
    p.drawText(QRect(textBox.left(), top, textBox.width(), bm.height()), start | Qt::AlignVCenter,
               bm.elidedText(first, Qt::ElideRight, textBox.width()));
    QString line2 = text_.discount;
    // The separator appears only when a discount stands before the tax.
    if (!text_.tax.isEmpty()) line2 += (line2.isEmpty() ? QString() : QString::fromUtf8(" • ")) + text_.tax;
    p.setFont(small);
    p.drawText(QRect(textBox.left(), top + bm.height(), textBox.width(), sm.height()), start | Qt::AlignVCenter,
               sm.elidedText(line2, Qt::ElideRight, textBox.width()));
}

void CartSidebarOrderButton::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Uses the codes that paintEvent tests; the divider column gives 0. Repainting only on a
    // change avoids a redraw for every mouse move.
    const int now = !enabled_ ? 0 : quickRect().contains(pos) ? 1 : placeRect().contains(pos) ? 2 : 0;
    if (now != hovered_) {
        hovered_ = now;
        update();
    }
}

void CartSidebarOrderButton::leaveEvent(QEvent*)
{
    hovered_ = 0;
    update();
}

// The segment under the pointer at release decides the action; a release on the divider or outside
// does nothing.
void CartSidebarOrderButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!enabled_ || event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    if (quickRect().contains(pos)) {
        if (onQuick) onQuick();
    } else if (placeRect().contains(pos)) {
        if (onPlace) onPlace();
    }
}

}  // namespace orvo

#include "moc_cart_sidebar_order_button.cpp"
