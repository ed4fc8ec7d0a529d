/*
 * Paints a gradient square, a ring and a small dot, each measured as a fraction of `size`, so the
 * proportions hold at any size.
 */
#include "app/widgets/app_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace orvo {

QPixmap AppIcon::pixmap(int size, qreal devicePixelRatio)
{
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    // Set before the painter opens, so drawing is in logical units: size 32 at ratio 2 gives 64 x
    // 64 pixels, painted as 32 x 32.
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, size, size);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, QColor(0x03, 0xA9, 0xF4));
    fill.setColorAt(1, QColor(0x02, 0x77, 0xBD));
    QPainterPath square;
    square.addRoundedRect(box, size * 0.22, size * 0.22);
    p.fillPath(square, fill);
    QPen ring(Qt::white, size * 0.12);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    const qreal r = size * 0.24;
    p.drawEllipse(box.center(), r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(box.center().x() + r * 1.05, box.center().y() - r * 1.05), size * 0.07, size * 0.07);
    return pm;
}

}  // namespace orvo
