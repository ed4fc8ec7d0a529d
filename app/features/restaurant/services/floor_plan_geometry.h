// The measures of the floor plan, apart from any painting: a table's drawn
// size by capacity, the box around a section's tables, the fitted views (the
// section plan and the overview panels), the overview's columns, the edit
// canvas's size and where a dropped table lands. Pure functions.
#pragma once

#include "app/data/tables/restaurant_tables.h"

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <optional>
#include <vector>

namespace orvo {

// A fitted drawing: plan point (x, y) is drawn at (x * scale + dx, y * scale + dy).
struct FittedPlacement {
    double scale = 1;
    double dx = 0;
    double dy = 0;
    double height = 0;  // the drawing's own height (section panels only)

    [[nodiscard]] QRectF map(const QRectF& planRect) const
    {
        return {planRect.x() * scale + dx, planRect.y() * scale + dy, planRect.width() * scale,
                planRect.height() * scale};
    }
};

struct OverviewColumns {
    int count = 1;
    double width = 0;
};

class FloorPlanGeometry {
public:
    static constexpr int kGrid = 20;
    static constexpr double kMinZoom = 0.3;
    static constexpr double kMaxZoom = 2.0;
    static constexpr double kPanBeyondEdge = 100;
    // The farthest a table's corner may be placed on the plan: the edit
    // canvas (from 0) draws a grid line every 20 units up to its tables.
    static constexpr qint64 kMaxPosition = 10000;

    [[nodiscard]] static QSizeF tableSize(qint64 capacity);
    // The table's place and drawn size in plan units.
    [[nodiscard]] static QRectF tableRect(const db::RestaurantTable& table);
    // None for no tables.
    [[nodiscard]] static std::optional<QRectF> boundingBox(const std::vector<db::RestaurantTable>& tables);

    // The plan of one section in `view`: margin 48, scale 0.4 to 1.5, centred.
    [[nodiscard]] static FittedPlacement fitCanvas(const QRectF& box, QSizeF view);
    // A section panel's drawing `width` wide, at most `height` high (none:
    // unbounded): margin 32, scale 0.2 to 1.2, centred across, 16 from the top.
    [[nodiscard]] static FittedPlacement fitSectionPanel(const QRectF& box, double width,
                                                         std::optional<double> height);
    // Tile measures of the fitted plan at scale s.
    [[nodiscard]] static double dotDiameter(double s);
    [[nodiscard]] static double namePointSize(double s);
    [[nodiscard]] static double captionPointSize(double s);

    // The all-floors overview: a column per 200 px, at most one per section.
    [[nodiscard]] static OverviewColumns overviewColumns(double width, int sections);

    // The edit canvas: the largest of the tables' extent + 150, the viewport and 600;
    // a table stored beyond kMaxPosition (an older file, another device) does
    // not stretch it further.
    [[nodiscard]] static QSizeF editCanvasSize(const std::vector<db::RestaurantTable>& tables, QSizeF viewport);
    // Where a table whose drawn top-left corner is at `canvasPoint` is stored:
    // on the 20 grid (halves away from zero), kept whole on the canvas.
    [[nodiscard]] static QPoint snapDrop(QPointF canvasPoint, QSizeF tableSize, QSizeF canvasSize);
    // A point of the viewport in canvas units, through the view's zoom and pan.
    [[nodiscard]] static QPointF toCanvas(QPointF viewportPoint, const QTransform& view);
    // Zoom held within its range and pan within 100 px beyond each canvas edge.
    [[nodiscard]] static QTransform boundedView(double zoom, QPointF pan, QSizeF canvas, QSizeF viewport);

    // The edit grid: a line every 20 px across, then down, up to and
    // including the far edges.
    [[nodiscard]] static std::vector<QLineF> gridLines(QSizeF canvas);
    // The pointer under the chosen floor: apex at the middle of the top edge.
    [[nodiscard]] static QPolygonF pointerTriangle(QSizeF area);
};

}  // namespace orvo
