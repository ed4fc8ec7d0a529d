#include "app/features/restaurant/pages/fitted_tables_view.h"

#include "app/features/restaurant/pages/table_tile_painter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace orvo {

namespace {

std::vector<db::RestaurantTable> rowsOf(const std::vector<PlanTable>& tables)
{
    std::vector<db::RestaurantTable> rows;
    rows.reserve(tables.size());
    for (const PlanTable& t : tables) rows.push_back(t.table);
    return rows;
}

}  // namespace

FittedTablesView::FittedTablesView(Fit fit, std::vector<PlanTable> tables, QWidget* parent)
    : QWidget(parent), fit_(fit), tables_(std::move(tables)), box_(FloorPlanGeometry::boundingBox(rowsOf(tables_)))
{
    setObjectName(fit == Fit::plan ? QStringLiteral("fittedPlan") : QStringLiteral("sectionDrawing"));
    // The plan is a drawing of the room: right-to-left texts do not mirror it.
    setLayoutDirection(Qt::LeftToRight);
    setMouseTracking(false);
}

QScrollArea* FittedTablesView::inScrollArea(std::vector<PlanTable> tables, FittedTablesView** view, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("planScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(false);
    area->setAlignment(Qt::AlignCenter);
    auto* fitted = new FittedTablesView(Fit::plan, std::move(tables));
    area->setWidget(fitted);
    area->viewport()->installEventFilter(fitted);
    fitted->fitPlan(area->viewport()->size());
    if (view) *view = fitted;
    return area;
}

bool FittedTablesView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) fitPlan(static_cast<QWidget*>(watched)->size());
    return QWidget::eventFilter(watched, event);
}

void FittedTablesView::fitPlan(QSizeF view)
{
    if (!box_) {
        placement_ = {};
        wanted_ = view.toSize();
        resize(wanted_);
        update();
        return;
    }
    const double s = FloorPlanGeometry::fitCanvas(*box_, view).scale;
    // At the smallest scale a wide room still overflows: the widget takes the
    // whole drawing plus its margins and the scroll area reaches every table.
    const QSizeF needed(std::max(view.width(), box_->width() * s + 48), std::max(view.height(), box_->height() * s + 48));
    placement_.scale = s;
    placement_.dx = (needed.width() - box_->width() * s) / 2 - box_->left() * s;
    placement_.dy = (needed.height() - box_->height() * s) / 2 - box_->top() * s;
    placement_.height = needed.height();
    wanted_ = QSize(int(std::ceil(needed.width())), int(std::ceil(needed.height())));
    resize(wanted_);
    // Opened on the middle of the room, as the fitted plan centres it.
    if (auto* area = qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr)) {
        for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
            bar->setValue((bar->maximum() + bar->minimum()) / 2);
        }
    }
    update();
}

void FittedTablesView::fitPanel(double width, std::optional<double> height)
{
    if (!box_) {
        placement_ = {};
        wanted_ = QSize(int(width), 50);
    } else {
        placement_ = FloorPlanGeometry::fitSectionPanel(*box_, width, height);
        wanted_ = QSize(int(width), int(std::ceil(placement_.height)));
    }
    setMinimumHeight(wanted_.height());
    updateGeometry();
    update();
}

QSize FittedTablesView::sizeHint() const { return wanted_.isValid() ? wanted_ : QSize(200, 120); }

QRectF FittedTablesView::tileRect(int index) const
{
    return placement_.map(FloorPlanGeometry::tableRect(tables_.at(std::size_t(index)).table));
}

void FittedTablesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (tables_.empty()) {
        painter.setPen(TableTilePainter::kSecondaryText);
        painter.drawText(rect(), Qt::AlignCenter,
                         fit_ == Fit::plan ? QStringLiteral("No tables") : QStringLiteral("—"));
        return;
    }
    const double s = placement_.scale;
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        const PlanTable& t = tables_[i];
        const TileStyle style = fit_ == Fit::plan ? TableTilePainter::fittedPlan(s)
                                                  : TableTilePainter::sectionPanel(s, t.openTabs);
        TableTilePainter::paint(painter, tileRect(int(i)), TableTilePainter::statusColor(t.status), t.name,
                                QString::number(t.table.capacity) + QLatin1Char('p'), style);
    }
}

int FittedTablesView::tileAt(QPointF point) const
{
    // Later tables are drawn over earlier ones: the topmost takes the tap.
    for (int i = int(tables_.size()) - 1; i >= 0; --i) {
        if (tileRect(i).contains(point)) return i;
    }
    return -1;
}

void FittedTablesView::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton ? tileAt(event->position()) : -1;
    if (pressed_ < 0) QWidget::mousePressEvent(event);
}

void FittedTablesView::mouseReleaseEvent(QMouseEvent* event)
{
    const int released = tileAt(event->position());
    const int pressed = std::exchange(pressed_, -1);
    if (pressed >= 0 && pressed == released) emit tableTapped(tables_[std::size_t(pressed)].table);
}

}  // namespace orvo

#include "moc_fitted_tables_view.cpp"
