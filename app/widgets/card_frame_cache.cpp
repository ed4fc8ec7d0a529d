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

CardFrameCache::Frame CardFrameCache::draw(const QRectF& shape, const QRect& outer, qreal radius, const QColor& fill,
                                           const QColor& border, qreal penWidth, qreal dpr)
{
    // Columns past the rounded corners and the pen are all alike: with a whole
    // pixel ratio, a frame that narrow keeps both ends and one column.
    const QPointF offset = shape.topLeft() - QPointF(outer.topLeft());
    const int end = int(std::ceil(offset.x() + radius + penWidth)) + 1;
    const bool sliced = dpr == std::floor(dpr) && outer.width() > 2 * end + 1;
    const int width = sliced ? 2 * end + 1 : outer.width();
    QPixmap frame(QSize(int(std::ceil(width * dpr)), int(std::ceil(outer.height() * dpr))));
    frame.setDevicePixelRatio(dpr);
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(offset, QSizeF(shape.width() - (outer.width() - width), shape.height())), radius, radius);
    p.fillPath(path, fill);
    p.setPen(QPen(border, penWidth));
    p.drawPath(path);
    p.end();
    if (!sliced) return {frame, {}, {}, {}};
    auto part = [&](int from, int columns) {
        QPixmap piece = frame.copy(QRect(int(from * dpr), 0, int(columns * dpr), frame.height()));
        piece.setDevicePixelRatio(dpr);
        return piece;
    };
    return {{}, part(0, end), part(end, 1), part(end + 1, end)};
}

void CardFrameCache::paint(QPainter* painter, const QRectF& shape, qreal radius, const QColor& fill,
                           const QColor& border, qreal penWidth)
{
    const int spill = int(std::ceil(penWidth / 2));
    const QRect outer = shape.toAlignedRect().adjusted(-spill, -spill, spill, spill);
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
        if (frames_.size() >= kMaxFrames) frames_.clear();
        it = frames_.insert(key, draw(shape, outer, radius, fill, border, penWidth, dpr));
    }
    if (!it->whole.isNull()) {
        painter->drawPixmap(outer.topLeft(), it->whole);
        return;
    }
    const int end = int(std::lround(it->start.width() / dpr));
    painter->drawPixmap(outer.topLeft(), it->start);
    painter->drawTiledPixmap(QRect(outer.left() + end, outer.top(), outer.width() - 2 * end, outer.height()), it->middle);
    painter->drawPixmap(QPoint(outer.right() + 1 - end, outer.top()), it->end);
}

}  // namespace orvo
