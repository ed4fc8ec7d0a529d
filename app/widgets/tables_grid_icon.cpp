/*
 * Paints the four cells straight from proportions of the size, and builds the icon from a 1x and a
 * 2x painting so that dense screens need no upscaling.
 */
#include "app/widgets/tables_grid_icon.h"

#include <QPainter>

namespace orvo {

QPixmap TablesGridIcon::pixmap(int size, const QColor& color, Qt::LayoutDirection direction, qreal devicePixelRatio)
{
    QPixmap out(qRound(size * devicePixelRatio), qRound(size * devicePixelRatio));
    // Set before the painter opens, so drawing stays in logical units: size 24 at ratio 2 has 48
    // pixels, but its cells are measured against 24.
    out.setDevicePixelRatio(devicePixelRatio);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const qreal cell = 0.38 * size, gap = 0.08 * size;
    // At size 100 the grid is 38 + 8 + 38 = 84 wide, so it starts at 8.
    const qreal start = (size - (2 * cell + gap)) / 2;
    // The end side of the reading direction: right left to right, left right to left.
    const int circleColumn = direction == Qt::RightToLeft ? 0 : 1;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            const QRectF box(start + column * (cell + gap), start + row * (cell + gap), cell, cell);
            if (row == 0 && column == circleColumn)
                p.drawEllipse(box);
            else
                p.drawRoundedRect(box, cell / 4, cell / 4);
        }
    return out;
}

QIcon TablesGridIcon::icon(int size, const QColor& color, Qt::LayoutDirection direction)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) icon.addPixmap(pixmap(size, color, direction, ratio));
    return icon;
}

}  // namespace orvo
