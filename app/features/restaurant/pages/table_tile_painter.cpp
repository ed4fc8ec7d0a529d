/*
 * Draws a tile as a tinted box, a centred column of dot, name, caption and optional grip, and last
 * a badge over the top right corner. The style builders just fill in measures; paint() does the
 * drawing from them, so a further kind of drawing needs its own TileStyle and not its own painting
 * code. The status arrives in paint() as a finished colour, apart from the lookup by status text.
 * Painter state is saved before the tile and restored after it, so tiles can follow each other on
 * one painter.
 */
#include "app/features/restaurant/pages/table_tile_painter.h"

#include "app/features/restaurant/services/floor_plan_geometry.h"
#include "app/theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace orvo {

namespace {

// The size is held at 1 point or more because Qt rejects a point size of zero or less; a plan
// shrunk until 10 * s gives 0.5 still gets a valid font.
QFont tileFont(double pointSize, int weight)
{
    QFont font;
    font.setPointSizeF(std::max(1.0, pointSize));
    font.setWeight(QFont::Weight(weight));
    return font;
}

void paintBadge(QPainter& painter, const QRectF& rect, int count, double s)
{
    QFont font = tileFont(10 * s, QFont::Bold);
    const QFontMetricsF metrics(font);
    const QString text = QString::number(count);
    const QSizeF size(metrics.horizontalAdvance(text) + 10 * s, metrics.height() + 4 * s);
    // The badge hangs 4 * s over the right and top edges: at s = 1, a badge 20 wide on a tile
    // ending at x = 100 runs from 84 to 104.
    const QRectF badge(rect.right() + 4 * s - size.width(), rect.top() - 4 * s, size.width(), size.height());
    painter.setPen(Qt::NoPen);
    // The shadow is the same shape one pixel lower, so it has to be drawn before the badge that
    // covers it.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(badge.translated(0, 1), 10 * s, 10 * s);
    painter.setBrush(QColor(0x7D, 0x52, 0x60));
    painter.drawRoundedRect(badge, 10 * s, 10 * s);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(badge, Qt::AlignCenter, text);
}

}  // namespace

QColor TableTilePainter::statusColor(const QString& status)
{
    if (status == QLatin1String("occupied")) return QColor(0xF4, 0x43, 0x36);
    if (status == QLatin1String("reserved")) return QColor(0xFF, 0xC1, 0x07);
    if (status == QLatin1String("billing")) return QColor(0x9C, 0x27, 0xB0);
    // Any other text, an empty one included, counts as free and gives green.
    return QColor(0x4C, 0xAF, 0x50);
}

TileStyle TableTilePainter::fittedPlan(double s)
{
    TileStyle style;
    style.radius = 8 * s;
    style.inset = 6 * s;
    style.dot = FloorPlanGeometry::dotDiameter(s);
    style.gap = 4 * s;
    style.namePt = FloorPlanGeometry::namePointSize(s);
    style.captionPt = FloorPlanGeometry::captionPointSize(s);
    return style;
}

TileStyle TableTilePainter::sectionPanel(double s, int openTabs)
{
    TileStyle style;
    style.radius = 8 * s;
    style.inset = 4 * s;
    style.dot = 10 * s;
    style.gap = 2 * s;
    style.namePt = 11 * s;
    style.captionPt = 9 * s;
    style.openTabs = openTabs;
    style.badgeScale = s;
    return style;
}

// Takes no scale: all measures stay at the TileStyle defaults.
TileStyle TableTilePainter::editCanvas()
{
    TileStyle style;
    style.frame = true;
    style.dragHandle = true;
    return style;
}

void TableTilePainter::paint(QPainter& painter, const QRectF& rect, const QColor& status, const QString& name,
                             const QString& caption, const TileStyle& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = status;
    fill.setAlphaF(0.15);
    if (style.frame) {
        QColor line = status;
        line.setAlphaF(0.5);
        painter.setPen(QPen(line, 2));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(fill);
    // A 2 pixel pen straddles its path, so the box is pulled in by 1 to keep the frame inside the
    // rectangle.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), style.radius, style.radius);

    const QRectF inner = rect.adjusted(style.inset, style.inset, -style.inset, -style.inset);
    const QFont nameFont = tileFont(style.namePt, QFont::DemiBold);
    const QFont captionFont = tileFont(style.captionPt, QFont::Normal);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF captionMetrics(captionFont);
    const double handle = style.dragHandle ? 14 : 0;
    // The height of all stacked parts, needed up front to centre them. With a 12 dot, gap 4, text
    // lines of 20 and 16 and the grip's 14 it is 66, so drawing starts 33 above the centre. A new
    // part must be added here as well as to the steps of y below.
    const double column = style.dot + style.gap + nameMetrics.height() + captionMetrics.height() + handle;
    double y = inner.center().y() - column / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(status);
    painter.drawEllipse(QRectF(inner.center().x() - style.dot / 2, y, style.dot, style.dot));
    y += style.dot + style.gap;
    painter.setFont(nameFont);
    // The tile is a light tint over the page, so its words take the theme's
    // text colours (a fixed near-black vanished on the dark theme).
    const ThemeData& theme = AppTheme::current();
    const QColor captionInk = theme.isDark() ? theme.colors.textSecondary : kSecondaryText;
    painter.setPen(theme.isDark() ? theme.scheme.onSurface : QColor(0x21, 0x21, 0x21));
    // A tile narrower than twice its inset would give a negative width, hence the floor of 0.
    const QString shown = nameMetrics.elidedText(name, Qt::ElideRight, std::max(0.0, inner.width()));
    painter.drawText(QRectF(inner.left(), y, inner.width(), nameMetrics.height()), Qt::AlignCenter, shown);
    y += nameMetrics.height();
    painter.setFont(captionFont);
    painter.setPen(captionInk);
    painter.drawText(QRectF(inner.left(), y, inner.width(), captionMetrics.height()), Qt::AlignCenter, caption);
    y += captionMetrics.height();
    if (style.dragHandle) {
        // Six dots: the grip that says the tile can be dragged.
        QColor grip = captionInk;
        grip.setAlphaF(0.7);
        painter.setPen(Qt::NoPen);
        painter.setBrush(grip);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 2; ++col) {
                // Rows sit 2.5, 7 and 11.5 below y; with the radius of 1.2 the last ends at 12.7,
                // inside the 14 reserved for the grip.
                painter.drawEllipse(QPointF(inner.center().x() - 2.5 + col * 5, y + 2.5 + row * 4.5), 1.2, 1.2);
            }
        }
    }
    if (style.openTabs >= 2) paintBadge(painter, rect, style.openTabs, style.badgeScale);
    painter.restore();
}

}  // namespace orvo
