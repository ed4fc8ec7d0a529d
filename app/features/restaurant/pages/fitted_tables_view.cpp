/*
 * Draws and hit-tests a group of tables through one placement, a scale and an offset from room to
 * widget coordinates. fitPlan or fitPanel sets it; painting, taps and arrow keys then all read it
 * through tileRect, so a tile is hit exactly where it is drawn. Mouse and keyboard end in the same
 * tableTapped signal.
 */
#include "app/features/restaurant/pages/fitted_tables_view.h"

#include "app/features/restaurant/pages/table_tile_painter.h"

#include "app/theme/app_theme.h"

#include <QEvent>
#include <QKeyEvent>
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

// box_ is computed from tables_ after the move, which works because the class declares tables_
// first. Swapping the two members would measure an empty list.
FittedTablesView::FittedTablesView(Fit fit, std::vector<PlanTable> tables, QWidget* parent)
    : QWidget(parent), fit_(fit), tables_(std::move(tables)), box_(FloorPlanGeometry::boundingBox(rowsOf(tables_)))
{
    setObjectName(fit == Fit::plan ? QStringLiteral("fittedPlan") : QStringLiteral("sectionDrawing"));
    // The plan is a drawing of the room: right-to-left texts do not mirror it.
    setLayoutDirection(Qt::LeftToRight);
    setMouseTracking(false);
    // Without tables there is nothing to ring, so the view stays out of the Tab order.
    if (!tables_.empty()) setFocusPolicy(Qt::StrongFocus);
}

QScrollArea* FittedTablesView::inScrollArea(std::vector<PlanTable> tables, FittedTablesView** view, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("planScroll"));
    area->setFrameShape(QFrame::NoFrame);
    // The view sets its own size in fitPlan, so the area must not resize it.
    area->setWidgetResizable(false);
    area->setAlignment(Qt::AlignCenter);
    auto* fitted = new FittedTablesView(Fit::plan, std::move(tables));
    area->setWidget(fitted);
    // The view watches the viewport and fits itself again on each resize; the fit below covers the
    // time until the first one.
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

// Centres the drawing in the larger of the view and the scaled room plus 48. At scale 0.5, a room
// of 1000 x 400 whose left edge is at 100, in a view of 800 x 600, needs only 548 x 248, so the
// widget stays 800 x 600. dx is then (800 - 500) / 2 - 50 = 100, which puts the room's left edge
// at 150 and leaves 150 on the right.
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
    // Resized before the bars are centred, since their ranges follow from this size.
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
    // The height follows from the width, so it is also made the minimum to keep a layout from
    // cutting off the panel.
    setMinimumHeight(wanted_.height());
    updateGeometry();
    update();
}

// Before the first fit wanted_ is invalid, and a fixed size stands in.
QSize FittedTablesView::sizeHint() const { return wanted_.isValid() ? wanted_ : QSize(200, 120); }

// The index has to be valid: at() throws otherwise.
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
    if (hasFocus() && current_ >= 0) {
        // The keyboard's ring, outside the tile so the status colour stays whole.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppTheme::current().scheme.primary, 2.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(tileRect(current_).adjusted(-4, -4, 4, 4), 10, 10);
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
    // Remembers the table under a left press, -1 for anything else; a press that hits no table
    // goes on to the base class.
    pressed_ = event->button() == Qt::LeftButton ? tileAt(event->position()) : -1;
    if (pressed_ < 0) QWidget::mousePressEvent(event);
}

void FittedTablesView::mouseReleaseEvent(QMouseEvent* event)
{
    const int released = tileAt(event->position());
    // Cleared on every release, so a press gives at most one tap. Letting go over another table,
    // or beside them, cancels it.
    const int pressed = std::exchange(pressed_, -1);
    if (pressed >= 0 && pressed == released) emit tableTapped(tables_[std::size_t(pressed)].table);
}

void FittedTablesView::setCurrent(int index)
{
    // Takes the -1 that neighbour returns when nothing lies that way, so the ring then stays put.
    if (index < 0 || index == current_) return;
    current_ = index;
    if (auto* area = qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr)) {
        const QRect tile = tileRect(index).toAlignedRect();
        // The margins are half the tile plus 8, so the whole tile and the ring around it come into
        // view.
        area->ensureVisible(tile.center().x(), tile.center().y(), tile.width() / 2 + 8, tile.height() / 2 + 8);
    }
    update();
}

// dx and dy form a unit step along one axis, and current_ has to be valid. Each centre is split
// into its distance along that step and across it.
int FittedTablesView::neighbour(int dx, int dy) const
{
    const QPointF from = tileRect(current_).center();
    int best = -1;
    double bestCost = 0;
    for (int i = 0; i < int(tables_.size()); ++i) {
        if (i == current_) continue;
        const QPointF d = tileRect(i).center() - from;
        const double along = d.x() * dx + d.y() * dy;
        const double across = std::abs(d.x() * dy) + std::abs(d.y() * dx);
        // Only what lies that way, within 45 degrees: a table beside this one
        // drawn a little lower is not "down".
        if (along <= 0.5 || across > along) continue;
        // Straight ahead first: a table off to the side counts as twice as far.
        const double cost = along + 2 * across;
        if (best < 0 || cost < bestCost) {
            best = i;
            bestCost = cost;
        }
    }
    return best;
}

void FittedTablesView::keyPressEvent(QKeyEvent* event)
{
    if (tables_.empty()) return QWidget::keyPressEvent(event);
    // The keys below need a table to start from; the first one serves when none is ringed.
    if (current_ < 0) current_ = 0;
    switch (event->key()) {
    case Qt::Key_Left: setCurrent(neighbour(-1, 0)); break;
    case Qt::Key_Right: setCurrent(neighbour(1, 0)); break;
    case Qt::Key_Up: setCurrent(neighbour(0, -1)); break;
    case Qt::Key_Down: setCurrent(neighbour(0, 1)); break;
    case Qt::Key_Home: setCurrent(0); break;
    case Qt::Key_End: setCurrent(int(tables_.size()) - 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: emit tableTapped(tables_[std::size_t(current_)].table); break;
    default: return QWidget::keyPressEvent(event);
    }
    update();
}

void FittedTablesView::focusInEvent(QFocusEvent* event)
{
    // Only the first focus picks a table; later ones find the ring where it was left.
    if (current_ < 0 && !tables_.empty()) setCurrent(0);
    QWidget::focusInEvent(event);
    update();
}

void FittedTablesView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Only the ring's drawing goes: current_ is kept for the next focus.
    update();
}

}  // namespace orvo

#include "moc_fitted_tables_view.cpp"
