// The assistant's icons: ligature names of the Material Icons face, set in
// that face at a pixel size. UI thread.
#pragma once

#include <QFont>

class QColor;
class QPainter;
class QRect;

namespace orvo {

class ZibboGlyphs {
public:
    [[nodiscard]] static QFont font(int pixels);
    // `name` centred in `rect` in `color`.
    static void draw(QPainter& p, const QRect& rect, const QString& name, int pixels, const QColor& color);
};

}  // namespace orvo
