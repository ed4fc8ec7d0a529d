// Gives a label its size, weight and colour through its font and palette: a
// style sheet of its own would be parsed and applied per widget, which is
// slow on screens built at start. Stateless.
#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace orvo {

class TextLook {
public:
    static void apply(QLabel* label, int pixelSize, QFont::Weight weight, const QColor& color);
    // The background of a plain widget, without a style sheet.
    static void fill(QWidget* widget, const QColor& color);
    // A text box just tall enough for `lines` lines of its text under the
    // style it is drawn with (the style sheet's font, border and padding).
    static void fitLines(QPlainTextEdit* edit, int lines);
    // A one-line label at least as tall as its own glyphs under its style:
    // its line is the Latin font's height, and the Arabic fallback's dots and
    // marks stand taller and were cut.
    static void keepGlyphsWhole(QLabel* label);
};

}  // namespace orvo
