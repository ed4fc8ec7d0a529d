// The tables glyph of the till's button and the restaurant's empty state:
// two rows of two cells in a square, the top cell
// on the reading direction's end side a circle, the other three rounded
// squares. Stateless; UI thread (it paints a pixmap).
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace orvo {

class TablesGridIcon {
public:
    // Inside a square of `size`, centred: cells of 0.38 x size, gaps of
    // 0.08 x size, squares rounded by a quarter of a cell; all in `color`.
    [[nodiscard]] static QPixmap pixmap(int size, const QColor& color, Qt::LayoutDirection direction,
                                        qreal devicePixelRatio = 1.0);
    [[nodiscard]] static QIcon icon(int size, const QColor& color, Qt::LayoutDirection direction);
};

}  // namespace orvo
