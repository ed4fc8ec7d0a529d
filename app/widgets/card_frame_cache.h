// Rounded card frames (fill and a one-pixel outline) drawn once per size,
// colours and pixel ratio, then copied: stroking an antialiased rounded
// outline cost more than everything else on a painted card, every frame.
// A wide frame is kept as its two rounded ends and one column between them,
// repeated across: drawing and faulting in a pixmap the size of the card was
// most of a list's first paint. UI thread; owned by a delegate.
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
    struct Frame {
        QPixmap whole;              // or, when the frame is wide:
        QPixmap start, middle, end;  // the ends and the column repeated between them
    };
    [[nodiscard]] static Frame draw(const QRectF& shape, const QRect& outer, qreal radius, const QColor& fill,
                                    const QColor& border, qreal penWidth, qreal dpr);

    QHash<QString, Frame> frames_;
};

}  // namespace orvo
