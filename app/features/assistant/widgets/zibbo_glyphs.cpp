#include "app/features/assistant/widgets/zibbo_glyphs.h"

#include <QPainter>

namespace orvo {

QFont ZibboGlyphs::font(int pixels) {
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(pixels);
    return font;
}

void ZibboGlyphs::draw(QPainter& p, const QRect& rect, const QString& name, int pixels, const QColor& color) {
    p.setFont(font(pixels));
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, name);
}

}  // namespace orvo
