/*
 * Paints a rounded card by drawing it into a transparent pixmap the first time a look is asked
 * for, then copying that pixmap on later calls. The look is spelled out as a text key, so equal
 * cards at different places share one frame.
 */
#include "app/widgets/card_frame_cache.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvo {

namespace {

// A window resized many times leaves frames of sizes no longer painted.
constexpr int kMaxFrames = 64;

}  // namespace

void CardFrameCache::paint(QPainter* painter, const QRectF& shape, qreal radius, const QColor& fill,
                           const QColor& border, qreal penWidth)
{
    // Half the pen lies outside the shape, so the frame grows to hold it: with a 1-pixel pen, a
    // shape from x 10.5 to 110.5 gets a frame from 9 to 112.
    const int spill = int(std::ceil(penWidth / 2));
    const QRect outer = shape.toAlignedRect().adjusted(-spill, -spill, spill, spill);
    // Keeps the fraction of the position, which changes the antialiased edges, while its whole
    // pixels drop out of the key.
    const QPointF offset = shape.topLeft() - QPointF(outer.topLeft());
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QString key = QStringLiteral("%1x%2+%3+%4/%5/%6/%7/%8/%9/%10")
                            .arg(shape.width())
                            .arg(shape.height())
                            .arg(offset.x())
                            .arg(offset.y())
                            .arg(radius)
                            .arg(fill.rgba())
                            .arg(border.rgba())
                            .arg(dpr)
                            .arg(outer.width())
                            .arg(penWidth);
    auto it = frames_.find(key);
    if (it == frames_.end()) {
        // At the limit the cache is emptied whole, and frames still in use are drawn again at
        // their next paint.
        if (frames_.size() >= kMaxFrames) frames_.clear();
        QPixmap frame(QSize(int(std::ceil(outer.width() * dpr)), int(std::ceil(outer.height() * dpr))));
        frame.setDevicePixelRatio(dpr);
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(offset, shape.size()), radius, radius);
        p.fillPath(path, fill);
        p.setPen(QPen(border, penWidth));
        p.drawPath(path);
        p.end();
        it = frames_.insert(key, frame);
    }
    painter->drawPixmap(outer.topLeft(), *it);
}

}  // namespace orvo
