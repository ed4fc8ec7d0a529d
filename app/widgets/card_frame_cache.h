// Rounded card frames (fill and a one-pixel outline) drawn once per size,
// colours and pixel ratio, then copied: stroking an antialiased rounded
// outline cost more than everything else on a painted card, every frame.
// UI thread; owned by a delegate.
#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace orvo {

class CardFrameCache {
public:
    // Paints `shape` as `painter->fillPath` and `drawPath` of the rounded
    // rectangle would, with a pen of `border` `penWidth` pixels wide.
    void paint(QPainter* painter, const QRectF& shape, qreal radius, const QColor& fill, const QColor& border,
               qreal penWidth = 1);

private:
    QHash<QString, QPixmap> frames_;
};

}  // namespace orvo
