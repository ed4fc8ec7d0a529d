/*
 * Sets text and fill colours on widgets and lets them follow a change of theme. When a colour is
 * applied, its place in a table of theme roles is stored on the widget, and followTheme later
 * reads the new theme's colour for that same place. Style sheets carry no such record, so
 * followThemeInSheet matches their written colours against the old theme and rewrites them. The
 * remaining functions derive widget heights from the font really in use.
 */
#include "app/widgets/text_look.h"

#include "app/theme/app_theme.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>

namespace orvo {

namespace {

using Role = QColor (*)(const ThemeData&);

// A colour is taken for the first role that has it: in the ocean-blue theme
// the page's text and the primary are one colour, and its text is meant.
const Role kInkRoles[] = {
    [](const ThemeData& t) { return t.scheme.onSurface; },     [](const ThemeData& t) { return t.scheme.onBackground; },
    [](const ThemeData& t) { return t.colors.textSecondary; }, [](const ThemeData& t) { return t.colors.textHint; },
    [](const ThemeData& t) { return t.colors.textStrong; },    [](const ThemeData& t) { return t.scheme.onPrimary; },
    [](const ThemeData& t) { return t.scheme.primary; },       [](const ThemeData& t) { return t.scheme.secondary; },
    [](const ThemeData& t) { return t.scheme.tertiary; },      [](const ThemeData& t) { return t.scheme.error; },
    [](const ThemeData& t) { return t.colors.warningDark; },   [](const ThemeData& t) { return t.colors.info; },
};
// The order matters: the first match wins, and the index is what widgets store. If a theme gives
// the card and the page one colour, a fill in it counts as the card's.
const Role kFillRoles[] = {
    [](const ThemeData& t) { return t.cardColor; },              [](const ThemeData& t) { return t.pageBackground; },
    [](const ThemeData& t) { return t.scheme.surface; },         [](const ThemeData& t) { return t.colors.surfaceVariant; },
    [](const ThemeData& t) { return t.colors.surfaceContainer; }, [](const ThemeData& t) { return t.colors.divider; },
    [](const ThemeData& t) { return t.colors.border; },          [](const ThemeData& t) { return t.scheme.primary; },
};

// Dynamic properties that hold an index into the matching table; unset means the colour belongs to
// no role.
constexpr char kInkRole[] = "orvoThemeInkRole";
constexpr char kFillRole[] = "orvoThemeFillRole";

// Looks the colour up in the current theme, so it must have been taken from that theme to be
// found.
template <size_t N>
void remember(QWidget* widget, const char* property, const Role (&roles)[N], const QColor& color)
{
    const ThemeData& theme = AppTheme::current();
    for (size_t i = 0; i < N; ++i)
        if (roles[i](theme) == color) {
            widget->setProperty(property, int(i));
            return;
        }
    // Clears the role of an earlier colour; otherwise the next theme change would replace this one
    // with it.
    widget->setProperty(property, QVariant());
}

// Finds the role by the colour without its alpha, then gives the new colour the written alpha: a
// role's colour at half opacity becomes the new theme's colour at half opacity. Empty when no role
// matches.
template <size_t N>
std::optional<QColor> sameRole(const QColor& color, const Role (&roles)[N], const ThemeData& from, const ThemeData& to)
{
    QColor opaque = color;
    opaque.setAlpha(255);
    for (size_t i = 0; i < N; ++i)
        if (roles[i](from).rgba() == opaque.rgba()) {
            QColor taken = roles[i](to);
            taken.setAlpha(color.alpha());
            return taken;
        }
    return std::nullopt;
}

// Uses the stored index instead of matching colours again, so a widget keeps its role even after a
// theme in which two roles look alike. A missing or out-of-range index leaves the palette
// untouched.
template <size_t N>
void retake(QWidget* widget, const char* property, const Role (&roles)[N], QPalette::ColorRole role, const ThemeData& theme)
{
    const QVariant index = widget->property(property);
    if (!index.isValid() || index.toInt() < 0 || size_t(index.toInt()) >= N) return;
    QPalette palette = widget->palette();
    palette.setColor(role, roles[index.toInt()](theme));
    widget->setPalette(palette);
}

}  // namespace

void TextLook::apply(QLabel* label, int pixelSize, QFont::Weight weight, const QColor& color)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    remember(label, kInkRole, kInkRoles, color);
}

void TextLook::fill(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // A plain child widget does not paint its Window colour unless this is on.
    widget->setAutoFillBackground(true);
    remember(widget, kFillRole, kFillRoles, color);
}

// Gives the first matching role, alpha included, or -1. With inkOf it carries a colour across
// themes: take the role in the old theme, then ask for that role in the new one.
int TextLook::inkRoleOf(const QColor& color, const ThemeData& theme)
{
    for (size_t i = 0; i < std::size(kInkRoles); ++i)
        if (kInkRoles[i](theme).rgba() == color.rgba()) return int(i);
    return -1;
}

// An unknown role, such as the -1 from inkRoleOf, gives an invalid QColor.
QColor TextLook::inkOf(int role, const ThemeData& theme)
{
    return role >= 0 && size_t(role) < std::size(kInkRoles) ? kInkRoles[role](theme) : QColor();
}

QString TextLook::followThemeInSheet(const QString& sheet, const ThemeData& from, const ThemeData& to)
{
    // One declaration at a time: "property: value" up to ";" or "}".
    static const QRegularExpression declaration(QStringLiteral("([A-Za-z-]+)\\s*:\\s*([^;{}]*)"));
    // Only colours of six or eight digits are found; names, rgb() and three-digit forms stay as
    // written.
    static const QRegularExpression hex(QStringLiteral("#(?:[0-9A-Fa-f]{8}|[0-9A-Fa-f]{6})\\b"));
    // A rule's block is told by how many blocks closed before it. The
    // on-primary text colour (white in the light themes) is taken as such only
    // in a block filled with the primary: elsewhere white text stands on a
    // colour of its own (a status badge) and stays as written.
    const auto blockAt = [&sheet](qsizetype at) { return sheet.left(at).count(QLatin1Char('}')); };
    // Collected in a pass of its own, because a block may name its text colour before its
    // background. In "A{...}B{...}" the declarations of A have no "}" before them and count as
    // block 0, those of B as block 1.
    QSet<qsizetype> onPrimaryBlocks;
    const QRgb primary = from.scheme.primary.rgb();
    for (auto it = declaration.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!match.captured(1).toLower().startsWith(QLatin1String("background"))) continue;
        for (auto h = hex.globalMatch(match.captured(2)); h.hasNext();)
            if (QColor::fromString(h.next().captured()).rgb() == primary) onPrimaryBlocks.insert(blockAt(match.capturedStart()));
    }
    QString out;
    qsizetype last = 0;
    // A selector such as "QPushButton:hover" matches the pattern too, but holds no colour and is
    // copied unchanged.
    for (auto it = declaration.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString property = match.captured(1).toLower();
        const bool ink = property == QLatin1String("color") || property == QLatin1String("selection-color");
        const bool onPrimaryFill = onPrimaryBlocks.contains(blockAt(match.capturedStart()));
        QString value = match.captured(2);
        QString mapped;
        qsizetype at = 0;
        for (auto h = hex.globalMatch(value); h.hasNext();) {
            const QRegularExpressionMatch colour = h.next();
            const QColor written = QColor::fromString(colour.captured());
            // Text and fills have separate tables, since one colour can stand for different roles
            // in each. Whatever is not a text colour, borders included, is looked up among the
            // fills.
            std::optional<QColor> taken = ink ? sameRole(written, kInkRoles, from, to) : sameRole(written, kFillRoles, from, to);
            if (ink && !onPrimaryFill && written.rgb() == from.scheme.onPrimary.rgb() &&
                sameRole(written, kInkRoles, from, from) == from.scheme.onPrimary)
                taken.reset();
            mapped += value.mid(at, colour.capturedStart() - at);
            // Opaque colours are written as #RRGGBB and others as #AARRGGBB; a colour without a
            // role keeps its exact spelling.
            mapped += taken ? (taken->alpha() == 255 ? taken->name() : taken->name(QColor::HexArgb)) : colour.captured();
            at = colour.capturedEnd();
        }
        mapped += value.mid(at);
        // Copies the text since the last value, then the new value. In "color: #112233; margin:
        // 2px" the first round copies "color: " and ends at 14, so the next one starts with ";
        // margin: ".
        out += sheet.mid(last, match.capturedStart(2) - last) + mapped;
        last = match.capturedEnd(2);
    }
    out += sheet.mid(last);
    return out;
}

// A widget that neither apply nor fill marked with a role is left as it is.
void TextLook::followTheme(QWidget* widget, const ThemeData& theme)
{
    retake(widget, kInkRole, kInkRoles, QPalette::WindowText, theme);
    retake(widget, kFillRole, kFillRoles, QPalette::Window, theme);
}

void TextLook::fitLines(QPlainTextEdit* edit, int lines)
{
    // Polished first: the program's style sheet sets a larger font and a
    // padding that the default metrics know nothing of.
    edit->ensurePolished();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = QRect(0, 0, 200, 200);
    option.lineWidth = edit->lineWidth();
    option.frameShape = edit->frameShape();
    // Only the difference to the probe rectangle counts: 188 left of 200 means 12 for frame and
    // padding.
    const QRect inside = edit->style()->subElementRect(QStyle::SE_ShapedFrameContents, &option, edit);
    const int frame = option.rect.height() - (inside.isValid() ? inside.height() : option.rect.height());
    const int margin = int(2 * edit->document()->documentMargin());
    // Three lines of 20 with a document margin of 4 and a frame of 12 give 60 + 8 + 12 + 2 = 82.
    edit->setFixedHeight(lines * edit->fontMetrics().lineSpacing() + margin + frame + 2);
}

// Some glyphs reach beyond the font's own height, so the larger measure wins: 18 for the font and
// 23 for the text give 25. It measures the present text and font, so call it again when either
// changes.
void TextLook::keepGlyphsWhole(QLabel* label)
{
    label->ensurePolished();
    const QFontMetrics metrics(label->font());
    label->setMinimumHeight(std::max(metrics.height(), metrics.tightBoundingRect(label->text()).height()) + 2);
}

}  // namespace orvo
