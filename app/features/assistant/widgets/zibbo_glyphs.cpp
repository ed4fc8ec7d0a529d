/*
 * Sets icon names in the icon font, for direct drawing and for buttons.
 */
#include "app/features/assistant/widgets/zibbo_glyphs.h"

#include <QPainter>

#include <utility>

namespace orvo {

QFont ZibboGlyphs::font(int pixels) {
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(pixels);
    return font;
}

// The painter keeps this font and pen afterwards, so a caller drawing more text sets its own.
void ZibboGlyphs::draw(QPainter& p, const QRect& rect, const QString& name, int pixels, const QColor& color) {
    p.setFont(font(pixels));
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, name);
}

ZibboGlyphButton::ZibboGlyphButton(QString glyph, const QString& label, QWidget* parent)
    : QAbstractButton(parent), glyph_(std::move(glyph)) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the button when the pointer enters or leaves.
    setAttribute(Qt::WA_Hover);
}

}  // namespace orvo
