/*
 * Computes the floor plan's geometry without drawing anything or keeping state. Capacity gives a
 * table its size, position and size give its rectangle, and the rectangles feed the bounding box
 * that the two fit functions scale into a view. The editing side sizes a canvas around the same
 * rectangles, bounds its zoom and pan, maps viewport points back to the canvas and snaps drops to
 * the grid.
 */
#include "app/features/restaurant/services/floor_plan_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvo {

// The limits are inclusive: 4 seats give 100 by 100, 5 give 120 by 100. Zero or less falls into
// the smallest size, and 9 or more share the largest.
QSizeF FloorPlanGeometry::tableSize(qint64 capacity)
{
    if (capacity <= 2) return {80, 80};
    if (capacity <= 4) return {100, 100};
    if (capacity <= 6) return {120, 100};
    if (capacity <= 8) return {140, 100};
    return {160, 120};
}

QRectF FloorPlanGeometry::tableRect(const db::RestaurantTable& table)
{
    return {QPointF(double(table.positionX), double(table.positionY)), tableSize(table.capacity)};
}

std::optional<QRectF> FloorPlanGeometry::boundingBox(const std::vector<db::RestaurantTable>& tables)
{
    if (tables.empty()) return std::nullopt;
    QRectF box = tableRect(tables.front());
    for (const db::RestaurantTable& table : tables) box = box.united(tableRect(table));
    return box;
}

FittedPlacement FloorPlanGeometry::fitCanvas(const QRectF& box, QSizeF view)
{
    const double w = box.width();
    const double h = box.height();
    const double sx = w > 0 ? (view.width() - 48) / w : 1;
    const double sy = h > 0 ? (view.height() - 48) / h : 1;
    // The smaller ratio makes both sides fit with 24 to spare at each edge. A box 1000 by 400 in a
    // view 848 by 448 gives 0.8 and 1, so 0.8. At the lower limit of 0.4 a large box can still
    // overhang the view.
    const double s = std::clamp(std::min(sx, sy), 0.4, 1.5);
    FittedPlacement placement;
    placement.scale = s;
    // Subtracting the scaled left edge centres the box wherever it lies: with left at 100 in that
    // example, dx is 24 - 80 = -56, and the box starts at 24.
    placement.dx = (view.width() - w * s) / 2 - box.left() * s;
    placement.dy = (view.height() - h * s) / 2 - box.top() * s;
    placement.height = view.height();
    return placement;
}

FittedPlacement FloorPlanGeometry::fitSectionPanel(const QRectF& box, double width, std::optional<double> height)
{
    const double w = box.width();
    const double h = box.height();
    const double inf = std::numeric_limits<double>::infinity();
    const double sx = w > 0 ? (width - 32) / w : 1;
    // Without a height limit this ratio is infinite, so the width alone sets the scale.
    const double sy = h > 0 && height ? (*height - 32) / h : inf;
    const double s = std::clamp(w > 0 && h > 0 ? std::min(sx, sy) : sx, 0.2, 1.2);
    FittedPlacement placement;
    placement.scale = s;
    placement.dx = (width - w * s) / 2 - box.left() * s;
    placement.dy = 16 - box.top() * s;
    // A box 600 by 400 in a width of 332 with no height limit scales by 0.5 and needs 232. The
    // inner max keeps the clamp's bounds in order when the given height is below 50.
    placement.height = std::clamp(h * s + 32, 50.0, std::max(50.0, height.value_or(inf)));
    return placement;
}

double FloorPlanGeometry::dotDiameter(double s) { return std::clamp(12 * s, 8.0, 14.0); }
double FloorPlanGeometry::namePointSize(double s) { return std::clamp(12 * s, 9.0, 14.0); }
double FloorPlanGeometry::captionPointSize(double s) { return std::clamp(10 * s, 8.0, 12.0); }

OverviewColumns FloorPlanGeometry::overviewColumns(double width, int sections)
{
    // The inner max keeps the bounds valid with no sections. A width of 616 has room for 3
    // columns, of 192 each, but 2 sections get only 2, of 296 each.
    const int n = std::clamp(int(std::floor(width / 200)), 1, std::max(1, sections));
    return {n, n == 1 ? width - 16 : (width - 8.0 * (n - 1)) / n - 8};
}

QSizeF FloorPlanGeometry::editCanvasSize(const std::vector<db::RestaurantTable>& tables, QSizeF viewport)
{
    double right = 0;
    double bottom = 0;
    for (const db::RestaurantTable& table : tables) {
        const QRectF rect = tableRect(table);
        right = std::max(right, rect.right());
        bottom = std::max(bottom, rect.bottom());
    }
    // tableSize(9) is the largest table, so a stored position beyond the maximum cannot stretch
    // the canvas without limit.
    const double farthest = double(kMaxPosition) + tableSize(9).width();
    right = std::min(right, farthest);
    bottom = std::min(bottom, farthest);
    return {std::max({right + 150, viewport.width(), 600.0}), std::max({bottom + 150, viewport.height(), 600.0})};
}

QPoint FloorPlanGeometry::snapDrop(QPointF canvasPoint, QSizeF tableSize, QSizeF canvasSize)
{
    // std::round takes halves away from zero.
    const double x = std::round(canvasPoint.x() / kGrid) * kGrid;
    const double y = std::round(canvasPoint.y() / kGrid) * kGrid;
    // The clamp comes after snapping, so a drop at the far edge stays inside the canvas even if
    // that takes it off the grid. A table larger than the canvas lands at 0.
    const double maxX = std::trunc(canvasSize.width() - tableSize.width());
    const double maxY = std::trunc(canvasSize.height() - tableSize.height());
    return {int(std::clamp(x, 0.0, std::max(0.0, maxX))), int(std::clamp(y, 0.0, std::max(0.0, maxY)))};
}

QPointF FloorPlanGeometry::toCanvas(QPointF viewportPoint, const QTransform& view)
{
    // Qt answers the identity for a transform that cannot be inverted, and the point then comes
    // back unchanged.
    return view.inverted().map(viewportPoint);
}

QTransform FloorPlanGeometry::boundedView(double zoom, QPointF pan, QSizeF canvas, QSizeF viewport)
{
    const double z = std::clamp(zoom, kMinZoom, kMaxZoom);
    // Pan is where the canvas's origin sits in the viewport.
    const double minX = std::min(viewport.width() - canvas.width() * z - kPanBeyondEdge, kPanBeyondEdge);
    // The outer min keeps the lower bound from passing the upper one: when the zoomed canvas is
    // much smaller than the viewport both are equal, and the pan is fixed there.
    const double minY = std::min(viewport.height() - canvas.height() * z - kPanBeyondEdge, kPanBeyondEdge);
    const double x = std::clamp(pan.x(), minX, kPanBeyondEdge);
    const double y = std::clamp(pan.y(), minY, kPanBeyondEdge);
    return QTransform(z, 0, 0, z, x, y);
}

std::vector<QLineF> FloorPlanGeometry::gridLines(QSizeF canvas)
{
    std::vector<QLineF> lines;
    for (double x = 0; x <= canvas.width(); x += kGrid) lines.emplace_back(x, 0, x, canvas.height());
    for (double y = 0; y <= canvas.height(); y += kGrid) lines.emplace_back(0, y, canvas.width(), y);
    return lines;
}

QPolygonF FloorPlanGeometry::pointerTriangle(QSizeF area)
{
    // The tip is at the middle of the top edge, so the triangle points up.
    return QPolygonF({QPointF(area.width() / 2, 0), QPointF(area.width(), area.height()), QPointF(0, area.height())});
}

}  // namespace orvo
