// Gives a label its size, weight and colour through its font and palette: a
// style sheet of its own would be parsed and applied per widget, which is
// slow on screens built at start. A colour that is one of the current
// theme's roles is remembered as that role, so a later theme gives the label
// (or the fill) that role's colour again (followTheme). UI thread.
#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace orvo {

struct ThemeData;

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
    // The text and fill colours `widget` took from a theme role through
    // apply() and fill(), taken again from `theme` (ThemeChange calls it).
    static void followTheme(QWidget* widget, const ThemeData& theme);
    // A widget's own style sheet made under `from`, its colours of `from`'s
    // roles given as the same roles of `to` (text colours by the text
    // roles, backgrounds and borders by the fill roles; a colour's alpha
    // kept). Colours that are no role of `from` stay as written.
    // The text role `color` is in `theme` (the first that has it), and that
    // role's colour in another theme: for icons drawn in a theme's colour.
    [[nodiscard]] static int inkRoleOf(const QColor& color, const ThemeData& theme);
    [[nodiscard]] static QColor inkOf(int role, const ThemeData& theme);
    [[nodiscard]] static QString followThemeInSheet(const QString& sheet, const ThemeData& from, const ThemeData& to);
};

}  // namespace orvo
