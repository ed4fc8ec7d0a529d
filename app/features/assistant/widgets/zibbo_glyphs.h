// The assistant's icons: ligature names of the Material Icons face, set in
// that face at a pixel size. UI thread.
#pragma once

#include <QAbstractButton>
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

// A button of a glyph and a label that its subclass paints, highlighted
// under the pointer (it is told of hovering).
class ZibboGlyphButton : public QAbstractButton {
public:
    ZibboGlyphButton(QString glyph, const QString& label, QWidget* parent);

protected:
    [[nodiscard]] const QString& glyph() const { return glyph_; }

private:
    QString glyph_;
};

}  // namespace orvo
