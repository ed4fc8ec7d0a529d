#include "app/features/restaurant/pages/floor_plan_edit_canvas.h"

#include "app/features/restaurant/pages/table_tile_painter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace orvo {

namespace {

std::vector<db::RestaurantTable> rowsFrom(const std::vector<PlanTable>& tables)
{
    std::vector<db::RestaurantTable> rows;
    for (const PlanTable& t : tables) rows.push_back(t.table);
    return rows;
}

QString seatsCaption(qint64 capacity) { return QString::number(capacity) + QLatin1Char('p'); }

}  // namespace

FloorPlanEditCanvas::FloorPlanEditCanvas(std::vector<PlanTable> tables, QWidget* parent)
    : QWidget(parent), tables_(std::move(tables))
{
    setObjectName(QStringLiteral("editCanvas"));
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 120);
    settle_.setSingleShot(true);
    settle_.setInterval(kZoomSettleMs);
    connect(&settle_, &QTimer::timeout, this, &FloorPlanEditCanvas::settleZoom);
}

double FloorPlanEditCanvas::zoom() const { return std::max(std::abs(view_.m11()), std::abs(view_.m22())); }

void FloorPlanEditCanvas::setView(double zoom, QPointF pan)
{
    applyView(FloorPlanGeometry::boundedView(zoom, pan, canvasSize_, size()));
}

void FloorPlanEditCanvas::applyView(const QTransform& view)
{
    view_ = view;
    // The tiles' own drawing follows the zoom only once it moved by more than
    // 0.01, and not during a zoom gesture: each step would redraw every tile.
    if (!settle_.isActive() && std::abs(zoom() - lastScale_) > 0.01) lastScale_ = zoom();
    // A pan alone keeps the layer: the next paint scrolls it (scrollLayer).
    update();
}

QRectF FloorPlanEditCanvas::tileRect(int index) const
{
    return view_.mapRect(FloorPlanGeometry::tableRect(tables_.at(std::size_t(index)).table));
}

void FloorPlanEditCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    canvasSize_ = FloorPlanGeometry::editCanvasSize(rowsFrom(tables_), size());
    applyView(FloorPlanGeometry::boundedView(zoom(), QPointF(view_.dx(), view_.dy()), canvasSize_, size()));
}

void FloorPlanEditCanvas::paintTile(QPainter& painter, const PlanTable& table, const QRectF& rect) const
{
    TableTilePainter::paint(painter, rect, TableTilePainter::statusColor(table.status), table.name,
                            seatsCaption(table.table.capacity), TableTilePainter::editCanvas());
}

const QPixmap& FloorPlanEditCanvas::tileImage(int index)
{
    // Tiles are drawn once per zoom of the last redraw; pans and drags reuse them.
    if (tileImageScale_ != lastScale_ || tileImages_.size() != tables_.size()) {
        tileImages_.assign(tables_.size(), QPixmap());
        tileImageScale_ = lastScale_;
    }
    QPixmap& image = tileImages_[std::size_t(index)];
    if (image.isNull()) {
        const PlanTable& table = tables_[std::size_t(index)];
        const QSizeF tile = FloorPlanGeometry::tableSize(table.table.capacity);
        const qreal ratio = devicePixelRatioF();
        image = QPixmap((tile * lastScale_ * ratio).toSize() + QSize(1, 1));
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(lastScale_, lastScale_);
        paintTile(painter, table, QRectF(QPointF(0, 0), tile));
    }
    return image;
}

void FloorPlanEditCanvas::paintLayerArea(QPainter& painter, const QRectF& area)
{
    const QColor base = palette().color(QPalette::Base);
    painter.fillRect(area, base);
    // 30 % of Mid over the base, mixed here and opaque: a translucent line is
    // blended pixel row by pixel row (through Qt's thread pool for a long
    // vertical one), which cost most of a full redraw.
    const QColor mid = palette().color(QPalette::Mid);
    const auto mix = [](float from, float to) { return from + (to - from) * 0.3f; };
    const QColor grid = QColor::fromRgbF(mix(base.redF(), mid.redF()), mix(base.greenF(), mid.greenF()),
                                         mix(base.blueF(), mid.blueF()));
    painter.setPen(QPen(grid, 0));
    // Mapped here, drawn as hairlines: a stroked line under a scaled pen costs far more.
    std::vector<QLineF> lines = FloorPlanGeometry::gridLines(canvasSize_);
    std::size_t kept = 0;
    for (const QLineF& line : lines) {
        const QLineF mapped = view_.map(line);
        const QRectF span = QRectF(mapped.p1(), mapped.p2()).normalized().adjusted(-1, -1, 1, 1);
        if (span.intersects(area)) lines[kept++] = mapped;
    }
    painter.drawLines(lines.data(), int(kept));
    for (int i = 0; i < int(tables_.size()); ++i) {
        const QRectF target = tileRect(i);
        if (!area.intersects(target)) continue;
        // The table being dragged stays behind, faded.
        painter.setOpacity(dragging_ && i == pressed_ ? 0.3 : 1.0);
        const QPixmap& image = tileImage(i);
        if (settle_.isActive()) {
            // Mid-gesture: the last redraw's image stretched to the new zoom, unsmoothed.
            const QSizeF drawn = QSizeF(image.deviceIndependentSize()) * (zoom() / lastScale_);
            painter.drawPixmap(QRectF(target.topLeft(), drawn), image, QRectF(image.rect()));
        } else {
            // Drawn at the zoom of the last redraw, within 0.01 of the view's: no rescaling.
            painter.drawPixmap(target.topLeft(), image);
        }
    }
    painter.setOpacity(1.0);
}

bool FloorPlanEditCanvas::scrollLayer()
{
    // Only a pan by whole device pixels at the same zoom moves the old drawing
    // unchanged; anything else is drawn anew.
    if (!layerValid_ || layer_.size() != size() * devicePixelRatioF()) return false;
    if (layerView_.m11() != view_.m11() || layerView_.m22() != view_.m22() || layerScale_ != lastScale_) {
        return false;
    }
    const qreal ratio = devicePixelRatioF();
    const QPointF shift = (QPointF(view_.dx(), view_.dy()) - QPointF(layerView_.dx(), layerView_.dy())) * ratio;
    const QPoint whole = shift.toPoint();
    if (std::abs(shift.x() - whole.x()) > 1e-9 || std::abs(shift.y() - whole.y()) > 1e-9) return false;
    if (std::abs(whole.x()) >= layer_.width() || std::abs(whole.y()) >= layer_.height()) return false;
    if (whole.isNull()) return true;
    layer_.scroll(whole.x(), whole.y(), layer_.rect());
    layerView_ = view_;
    // The strips the scroll uncovered, in widget pixels.
    const QSizeF area = QSizeF(size());
    const QPointF moved = QPointF(whole) / ratio;
    QPainter painter(&layer_);
    if (moved.x() != 0) {
        const QRectF strip = moved.x() > 0 ? QRectF(0, 0, moved.x(), area.height())
                                           : QRectF(area.width() + moved.x(), 0, -moved.x(), area.height());
        painter.setClipRect(strip);
        paintLayerArea(painter, strip);
    }
    if (moved.y() != 0) {
        const QRectF strip = moved.y() > 0 ? QRectF(0, 0, area.width(), moved.y())
                                           : QRectF(0, area.height() + moved.y(), area.width(), -moved.y());
        painter.setClipRect(strip);
        paintLayerArea(painter, strip);
    }
    return true;
}

void FloorPlanEditCanvas::renderStaticLayer()
{
    const qreal ratio = devicePixelRatioF();
    // Kept between redraws: a fresh buffer per pan step costs more than the drawing.
    if (layer_.size() != size() * ratio) {
        layer_ = QPixmap(size() * ratio);
        layer_.setDevicePixelRatio(ratio);
    }
    QPainter painter(&layer_);
    paintLayerArea(painter, QRectF(QPointF(0, 0), QSizeF(size())));
    layerView_ = view_;
    layerScale_ = lastScale_;
    layerValid_ = true;
}

QPointF FloorPlanEditCanvas::imageTopLeft() const { return pointer_ - grabOffset_ * lastScale_; }

void FloorPlanEditCanvas::paintEvent(QPaintEvent*)
{
    if (!scrollLayer()) renderStaticLayer();
    QPainter painter(this);
    painter.drawPixmap(0, 0, layer_);
    if (!dragging_ || pressed_ < 0) return;
    // The drag image: the tile on a raised card, at the zoom of the last redraw.
    const PlanTable& table = tables_[std::size_t(pressed_)];
    const QRectF card(imageTopLeft(), FloorPlanGeometry::tableSize(table.table.capacity) * lastScale_);
    const double radius = 8 * lastScale_;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawRoundedRect(card.translated(2, 6 * lastScale_), radius, radius);
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(card, radius, radius);
    painter.setOpacity(0.85);
    painter.drawPixmap(card.topLeft(), tileImage(pressed_));
}

int FloorPlanEditCanvas::tileAt(QPointF widgetPoint) const
{
    for (int i = int(tables_.size()) - 1; i >= 0; --i) {
        if (tileRect(i).contains(widgetPoint)) return i;
    }
    return -1;
}

void FloorPlanEditCanvas::mousePressEvent(QMouseEvent* event)
{
    pointer_ = pressPoint_ = event->position();
    pressed_ = event->button() == Qt::LeftButton ? tileAt(pressPoint_) : -1;
    if (pressed_ >= 0) {
        const QPointF canvasPoint = FloorPlanGeometry::toCanvas(pressPoint_, view_);
        grabOffset_ = canvasPoint - FloorPlanGeometry::tableRect(tables_[std::size_t(pressed_)].table).topLeft();
        return;
    }
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
        panning_ = true;
        panStart_ = pressPoint_;
        panFrom_ = view_;
    }
}

void FloorPlanEditCanvas::mouseMoveEvent(QMouseEvent* event)
{
    pointer_ = event->position();
    if (panning_) {
        const QPointF moved = pointer_ - panStart_;
        setView(zoom(), QPointF(panFrom_.dx(), panFrom_.dy()) + moved);
        return;
    }
    if (pressed_ < 0) return;
    if (!dragging_ && (pointer_ - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        layerValid_ = false;
    }
    if (dragging_) update();
}

void FloorPlanEditCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    pointer_ = event->position();
    if (panning_) {
        panning_ = false;
        return;
    }
    if (pressed_ < 0) return;
    if (dragging_) {
        drop();
    } else if (tileAt(pointer_) == pressed_) {
        emit editRequested(tables_[std::size_t(pressed_)].table);
    }
    pressed_ = -1;
    dragging_ = false;
    layerValid_ = false;
    update();
}

void FloorPlanEditCanvas::drop()
{
    // Not laid out yet: nothing to map the drop through.
    if (canvasSize_.isEmpty() || size().isEmpty()) return;
    const PlanTable& table = tables_[std::size_t(pressed_)];
    // Released anywhere, even outside the canvas: the image's corner is
    // mapped back through the current zoom and pan.
    const QPointF corner = FloorPlanGeometry::toCanvas(imageTopLeft(), view_);
    const QPoint spot = FloorPlanGeometry::snapDrop(corner, FloorPlanGeometry::tableSize(table.table.capacity),
                                                    canvasSize_);
    emit positionChosen(table.table.id, spot.x(), spot.y());
}

void FloorPlanEditCanvas::zoomAbout(QPointF anchor, double factor)
{
    const double z = std::clamp(zoom() * factor, FloorPlanGeometry::kMinZoom, FloorPlanGeometry::kMaxZoom);
    const QPointF canvasPoint = FloorPlanGeometry::toCanvas(anchor, view_);
    settle_.start();
    setView(z, anchor - canvasPoint * z);
}

void FloorPlanEditCanvas::settleZoom()
{
    // The same rule as any other view change, so the result equals a canvas set there directly.
    if (std::abs(zoom() - lastScale_) > 0.01) lastScale_ = zoom();
    layerValid_ = false;
    update();
    emit zoomSettled();
}

void FloorPlanEditCanvas::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        zoomAbout(event->position(), std::pow(1.0015, event->angleDelta().y()));
    } else {
        QPointF step = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 2 : QPointF(event->pixelDelta());
        if (event->modifiers() & Qt::ShiftModifier) step = QPointF(step.y(), step.x());
        setView(zoom(), QPointF(view_.dx(), view_.dy()) + step);
    }
    event->accept();
}

bool FloorPlanEditCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomAbout(gesture->position(), 1 + gesture->value());
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace orvo

#include "moc_floor_plan_edit_canvas.cpp"
