// The plan of one section in edit mode: a canvas with a 20 px grid on which
// each table is dragged to a new place, snapped to the grid and handed on to
// be saved; a tap on a table asks for its edit dialog. Zoom 0.3 to 2.0 and pan
// up to 100 px beyond each edge are its own transform (no graphics scene).
// Bindings: Ctrl + wheel and the touch pad's pinch zoom about the pointer; the
// wheel and the touch pad's two-finger scroll pan (Shift + wheel across); a
// drag with the left button on empty canvas, or with the middle button
// anywhere, pans. Positions are never mirrored for right-to-left texts.
// A fresh canvas starts at zoom 1 without pan. UI thread.
#pragma once

#include "app/features/restaurant/pages/fitted_tables_view.h"

#include <QPixmap>
#include <QTimer>
#include <QTransform>
#include <QWidget>

namespace orvo {

class FloorPlanEditCanvas : public QWidget {
    Q_OBJECT
public:
    explicit FloorPlanEditCanvas(std::vector<PlanTable> tables, QWidget* parent = nullptr);

    [[nodiscard]] double zoom() const;
    // The zoom of the last redraw of the tiles: the drag image's scale.
    [[nodiscard]] double lastScale() const { return lastScale_; }
    [[nodiscard]] const QTransform& view() const { return view_; }
    // Zoom and pan (where the canvas origin sits in this widget), kept in bounds.
    void setView(double zoom, QPointF pan);
    // One step of a zoom gesture about a widget point. While steps keep coming
    // the tiles drawn at the last redraw's zoom are scaled; once none came for
    // kZoomSettleMs they are drawn crisp at the new zoom and zoomSettled follows.
    void zoomAbout(QPointF anchor, double factor);
    [[nodiscard]] bool isZooming() const { return settle_.isActive(); }
    static constexpr int kZoomSettleMs = 150;
    [[nodiscard]] QSizeF canvasSize() const { return canvasSize_; }
    [[nodiscard]] bool isDragging() const { return dragging_; }
    // Where table `index` is drawn, in widget coordinates.
    [[nodiscard]] QRectF tileRect(int index) const;
    [[nodiscard]] const std::vector<PlanTable>& tables() const { return tables_; }

signals:
    void editRequested(const db::RestaurantTable& table);
    // A drop: where the table is to be stored, in plan units.
    void positionChosen(const QString& tableId, int x, int y);
    // The tiles were redrawn at the zoom a gesture settled on.
    void zoomSettled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void settleZoom();
    void applyView(const QTransform& view);
    void renderStaticLayer();
    [[nodiscard]] bool scrollLayer();
    void paintLayerArea(QPainter& painter, const QRectF& area);
    [[nodiscard]] const QPixmap& tileImage(int index);
    void paintTile(QPainter& painter, const PlanTable& table, const QRectF& rect) const;
    [[nodiscard]] int tileAt(QPointF widgetPoint) const;
    [[nodiscard]] QPointF imageTopLeft() const;
    void drop();

    std::vector<PlanTable> tables_;
    QSizeF canvasSize_;
    QTransform view_;
    double lastScale_ = 1;
    QPixmap layer_;
    QTransform layerView_;  // the view and tile zoom the layer was last drawn with
    double layerScale_ = 0;
    std::vector<QPixmap> tileImages_;
    double tileImageScale_ = 0;
    bool layerValid_ = false;
    int pressed_ = -1;
    QPointF pressPoint_;
    QPointF pointer_;
    QPointF grabOffset_;  // grab point from the tile's corner, canvas units
    bool dragging_ = false;
    bool panning_ = false;
    QPointF panStart_;
    QTransform panFrom_;
    QTimer settle_;
};

}  // namespace orvo
