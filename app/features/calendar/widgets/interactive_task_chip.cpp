/*
 * Paints one calendar item and turns pointer and key input into a tap, a move drag or a length
 * change. A press records where it began; the moves after it, or the long-press timer, decide
 * between handleResizeStart and startMoveDrag, and the release ends a resize or counts as a tap.
 * The flags pressed_, longPressed_, resizing_ and dragging_ carry that decision from handler to
 * handler, and the last two also steer the painting. Grip, gesture mode, colour and font size are
 * asked from TaskChipStyle anew, so they follow the chip's present size and item.
 */
#include "app/features/calendar/widgets/interactive_task_chip.h"

#include "app/features/calendar/models/task_chip_style.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Shared by the chip's outline and the floating copy of a drag, so both have the same corners.
constexpr double kRadius = 6.0;

// Clamped because callers pass sums such as 0.45 + 0.55 * pulse, which rounding could push past 1.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

}  // namespace

InteractiveTaskChip::InteractiveTaskChip(TaskChipConfig config, TaskChipCallbacks callbacks, QWidget* parent)
    : InteractiveTaskChip(std::move(config), std::move(callbacks), false, parent)
{
}

InteractiveTaskChip::InteractiveTaskChip(TaskChipConfig config, TaskChipCallbacks callbacks, bool compact,
                                         QWidget* parent)
    : QWidget(parent), config_(std::move(config)), callbacks_(std::move(callbacks)), compact_(compact)
{
    setObjectName(QStringLiteral("taskChip"));
    // Tab reaches the items after their slots; the keys could open none before.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(config_.task.title);
    // Moves arrive without a pressed button too, which updateCursor needs to show the grip's
    // cursor on mere hovering.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    tempDuration_ = config_.durationMinutes;
    pulseAnimation_ = new QVariantAnimation(this);
    // 800 ms each way, back and forth without end.
    pulseAnimation_->setDuration(1600);
    pulseAnimation_->setStartValue(0.0);
    pulseAnimation_->setKeyValueAt(0.5, 1.0);
    pulseAnimation_->setEndValue(0.0);
    pulseAnimation_->setEasingCurve(QEasingCurve::InOutSine);
    pulseAnimation_->setLoopCount(-1);
    // The animation only stores its value and asks for a repaint; paintEvent turns pulse_ into
    // border and fill.
    connect(pulseAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        pulse_ = v.toDouble();
        update();
    });
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    // Fires 400 ms after a press that neither moved far enough to stop the timer nor was released.
    // longPressed_ is set before the drag starts, so that this press can no longer count as a tap.
    connect(longPress_, &QTimer::timeout, this, [this] {
        if (!pressed_ || resizing_) return;
        longPressed_ = true;
        startMoveDrag(pressPos_);
    });
    // False stands for "not highlighted before", so a chip created highlighted starts pulsing at
    // once.
    updatePulse(false);
}

// Defined here, where QLabel is a complete type: the header only declares it, and the unique_ptr
// needs the full type to delete the tooltip.
InteractiveTaskChip::~InteractiveTaskChip() = default;

void InteractiveTaskChip::setConfig(TaskChipConfig config)
{
    // Read before config_ is overwritten, as both old values are compared with the new ones below.
    const bool wasHighlighted = config_.isHighlighted;
    const int oldDuration = config_.durationMinutes;
    config_ = std::move(config);
    setAccessibleName(config_.task.title);
    // During a resize tempDuration_ is the length under the pointer; taking the new one would make
    // the running resize jump.
    if (config_.durationMinutes != oldDuration && !resizing_) tempDuration_ = config_.durationMinutes;
    updatePulse(wasHighlighted);
    update();
}

// A pulse that already runs is left alone, so a rebuild with the same highlight does not throw it
// back to its start. Losing the highlight also resets pulse_, since stop() leaves the last value
// standing.
void InteractiveTaskChip::updatePulse(bool wasHighlighted)
{
    if (config_.isHighlighted && (!wasHighlighted || pulseAnimation_->state() != QAbstractAnimation::Running)) {
        pulseAnimation_->start();
    } else if (!config_.isHighlighted) {
        pulseAnimation_->stop();
        pulse_ = 0;
    }
}

bool InteractiveTaskChip::isPulsing() const
{
    return pulseAnimation_->state() == QAbstractAnimation::Running;
}

// Takes the current time on each call, so the colour can differ from one repaint to the next with
// the item unchanged.
QColor InteractiveTaskChip::chipColor() const
{
    return TaskChipStyle::taskColor(config_.task, QDateTime::currentDateTime(), AppTheme::current().scheme.secondary);
}

double InteractiveTaskChip::titleFontSize() const
{
    return compact_ ? TaskChipStyle::compactFontSize(height(), width()) : TaskChipStyle::fontSize(height(), width());
}

bool InteractiveTaskChip::showsGripBar() const
{
    return TaskChipStyle::showsGripBar(config_.task, compact_, config_.endsInView, width());
}

bool InteractiveTaskChip::usesGestureMode() const
{
    return TaskChipStyle::usesGestureMode(config_.task, compact_, config_.endsInView, width());
}

// A full-height strip at the trailing edge, thus at the left in a right-to-left layout: 24 px
// wide, or 18 px on the compact chip. Painting and hit testing both use it, so what is seen is
// what can be grabbed.
QRect InteractiveTaskChip::gripRect() const
{
    if (!showsGripBar()) return {};
    const int w = compact_ ? 18 : 24;
    return isRightToLeft() ? QRect(0, 0, w, height()) : QRect(width() - w, 0, w, height());
}

QString InteractiveTaskChip::tooltipText() const
{
    return tooltip_ && tooltip_->isVisible() ? tooltip_->text() : QString();
}

std::unique_ptr<TaskDragMimeData> InteractiveTaskChip::makeDragData() const
{
    return std::make_unique<TaskDragMimeData>(TaskDragData{config_.task});
}

// Start, update and end belong together in this order. The length at the start is kept, because
// updates are reckoned from it and the end compares with it.
void InteractiveTaskChip::handleResizeStart(double globalY)
{
    resizing_ = true;
    resizeStartY_ = globalY;
    resizeStartDuration_ = tempDuration_ = config_.durationMinutes;
    showDurationTooltip(tempDuration_);
    update();
}

void InteractiveTaskChip::handleResizeUpdate(double globalY)
{
    if (!resizing_) return;
    // Reckoned from the whole travel since the start, not from the last move, so rounding does not
    // add up over many small moves.
    const int minutes = TaskChipStyle::resizedDuration(resizeStartDuration_, globalY - resizeStartY_);
    // Pointer moves that leave the length as it was cause no repaint and no callback.
    if (minutes == tempDuration_) return;
    tempDuration_ = minutes;
    showDurationTooltip(minutes);
    update();
    if (callbacks_.onResizeUpdate) callbacks_.onResizeUpdate(minutes);
}

// Without a resize running this just hides the tooltip and repaints. A resize that came back to
// its first length reports nothing.
void InteractiveTaskChip::handleResizeEnd()
{
    hideTooltip();
    const bool changed = resizing_ && tempDuration_ != resizeStartDuration_;
    // The state is cleared before the callback, so a setConfig made from inside it is no longer
    // held back by resizing_. The chip itself does not keep the new length: displayDuration falls
    // back to config_ until a new config brings it.
    const int minutes = tempDuration_;
    resizing_ = false;
    update();
    if (changed && callbacks_.onResizeEnd) callbacks_.onResizeEnd(minutes);
}

void InteractiveTaskChip::showDurationTooltip(int minutes)
{
    if (!tooltip_) {
        // A window of its own without a parent, so the canvas does not clip it; the unique_ptr
        // therefore has to own it. It is made on first use and then reused, with the theme colours
        // of that moment.
        tooltip_ = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        tooltip_->setObjectName(QStringLiteral("chipDurationTooltip"));
        const auto& tip = AppTheme::current().components.tooltip;
        tooltip_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 4px 8px; "
                                               "font-size: 12px; font-weight: 600; }")
                                    .arg(tip.background.name(QColor::HexArgb), tip.text.name(QColor::HexArgb)));
    }
    tooltip_->setText(TaskChipStyle::formatDuration(minutes));
    tooltip_->adjustSize();
    // Starts 30 px left of the chip's middle and 4 px below its bottom edge, in screen coordinates
    // because the label is a window.
    tooltip_->move(mapToGlobal(QPoint(width() / 2 - 30, height() + 4)));
    tooltip_->show();
}

void InteractiveTaskChip::hideTooltip()
{
    if (tooltip_) tooltip_->hide();
}

// Runs the whole drag: it returns after the drop or the cancel. grabOffset is where the press hit
// the chip, in chip coordinates.
void InteractiveTaskChip::startMoveDrag(const QPoint& grabOffset)
{
    longPress_->stop();
    // The drag takes over the mouse, so the release may never reach this widget; a press left
    // standing would let a later move start a second drag.
    pressed_ = false;
    auto payload = makeDragData();
    auto* drag = new QDrag(this);
    // The floating copy: the chip colour, 40..120 high, the grab offset kept.
    const QColor colour = chipColor();
    const QSize size(std::max(width(), 1), std::clamp(height(), 40, 120));
    QPixmap feedback(size);
    feedback.fill(Qt::transparent);
    {
        QPainter p(&feedback);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(QPointF(0, 0), size), kRadius, kRadius);
        p.setPen(Qt::white);
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        // Room for two lines: the text box below is width - 8 wide, so a 200 px chip elides at 2 *
        // 192 = 384 px.
        const QString title = p.fontMetrics().elidedText(config_.task.title, Qt::ElideRight, size.width() * 2 - 16);
        p.drawText(QRectF(4, 2, size.width() - 8, size.height() - 4), Qt::AlignCenter | Qt::TextWordWrap, title);
    }
    drag->setPixmap(feedback);
    // The copy can be smaller than the chip, so the grab point is held inside it: a 300 px high
    // chip gripped at y = 250 gets a 120 px copy and the hot spot at y = 119.
    drag->setHotSpot(QPoint(std::clamp(grabOffset.x(), 0, size.width() - 1), std::clamp(grabOffset.y(), 0, size.height() - 1)));
    // QDrag takes ownership of the payload, hence the release().
    drag->setMimeData(payload.release());
    // Set before exec(), which keeps handling events, so the grey placeholder is painted while the
    // drag runs.
    dragging_ = true;
    update();
    if (callbacks_.onDragStarted) callbacks_.onDragStarted(TaskDragData{config_.task});
    // A drop may make the view rebuild and delete this chip while exec() still runs. The guarded
    // pointer tells, and then no member may be touched and onDragEnd is not called.
    QPointer<InteractiveTaskChip> self(this);
    drag->exec(Qt::MoveAction);
    if (!self) return;
    dragging_ = false;
    update();
    // Called after a drop and after a cancelled drag alike, as the result of exec() is not looked
    // at.
    if (callbacks_.onDragEnd) callbacks_.onDragEnd();
}

void InteractiveTaskChip::mousePressEvent(QMouseEvent* event)
{
    // The base class ignores the event, which lets the parent have the other buttons.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    longPressed_ = false;
    pressPos_ = event->position().toPoint();
    pressGlobalY_ = event->globalPosition().y();
    // Attendance items can be tapped but neither stretched nor moved. pressed_ is already set,
    // which the tap needs on release.
    if (TaskChipStyle::isAttendance(config_.task)) return;
    // The grip goes before the long press, so holding it still does not turn into a move drag.
    if (showsGripBar() && gripRect().contains(pressPos_)) {
        handleResizeStart(pressGlobalY_);
        return;
    }
    if (usesGestureMode()) longPress_->start();
}

void InteractiveTaskChip::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A running resize takes the moves first, wherever the pointer is, so leaving the grip or the
    // chip does not break it off.
    if (resizing_) {
        handleResizeUpdate(event->globalPosition().y());
        return;
    }
    updateCursor(pos);
    if (!pressed_ || TaskChipStyle::isAttendance(config_.task)) return;
    const QPoint travel = pos - pressPos_;
    // Small jitter during a click stays a click. The distance is the sum of both axes: 3 px across
    // and 9 px down count as 12.
    if (travel.manhattanLength() < QApplication::startDragDistance()) return;
    if (usesGestureMode()) {
        // A vertical drag resizes a narrow chip; moving it takes the long press.
        longPress_->stop();
        // Starts from the height of the press, not the present one, so the travel spent on passing
        // the threshold counts towards the new length. A mostly horizontal move starts nothing and
        // has given up the long press.
        if (std::abs(travel.y()) >= std::abs(travel.x())) {
            handleResizeStart(pressGlobalY_);
            handleResizeUpdate(event->globalPosition().y());
        }
        return;
    }
    startMoveDrag(pressPos_);
}

void InteractiveTaskChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    longPress_->stop();
    const bool wasPressed = pressed_;
    pressed_ = false;
    // Ending a resize goes before the tap, so a mere click on the grip does not open the item.
    if (resizing_) {
        handleResizeEnd();
        return;
    }
    // Letting go outside the chip calls the tap off. The callback comes last, with no member used
    // after it.
    if (wasPressed && !longPressed_ && rect().contains(event->position().toPoint()) && callbacks_.onTap)
        callbacks_.onTap();
}

void InteractiveTaskChip::keyPressEvent(QKeyEvent* event)
{
    // The numeric pad's Enter carries the keypad modifier, so that one is masked out; with Ctrl,
    // Shift or Alt the key goes on to the base class.
    const bool opens = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (!opens || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !callbacks_.onTap)
        return QWidget::keyPressEvent(event);
    callbacks_.onTap();
}

void InteractiveTaskChip::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void InteractiveTaskChip::leaveEvent(QEvent* event)
{
    hovered_ = false;
    // No move event follows once the pointer is gone, so the grip's highlight has to be dropped
    // here.
    gripHovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void InteractiveTaskChip::updateCursor(const QPoint& pos)
{
    const bool overGrip = showsGripBar() && gripRect().contains(pos);
    // Repaints when the pointer crosses the grip's edge, not on every move.
    if (overGrip != gripHovered_) {
        gripHovered_ = overGrip;
        update();
    }
    if (TaskChipStyle::isAttendance(config_.task))
        setCursor(Qt::PointingHandCursor);
    else if (overGrip)
        setCursor(Qt::SizeVerCursor);
    else
        setCursor(dragging_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

// Both edges use their own radius. With 0 the curve's end points fall together in the corner,
// which leaves it square.
QPainterPath InteractiveTaskChip::chipPath(const QRectF& r) const
{
    // Square where the item runs past an edge of the view.
    const double top = config_.startsInView ? kRadius : 0;
    const double bottom = config_.endsInView ? kRadius : 0;
    QPainterPath path;
    path.moveTo(r.left() + top, r.top());
    path.lineTo(r.right() - top, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + top);
    path.lineTo(r.right(), r.bottom() - bottom);
    path.quadTo(r.right(), r.bottom(), r.right() - bottom, r.bottom());
    path.lineTo(r.left() + bottom, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bottom);
    path.lineTo(r.left(), r.top() + top);
    path.quadTo(r.left(), r.top(), r.left() + top, r.top());
    path.closeSubpath();
    return path;
}

void InteractiveTaskChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the 1 px border lies on whole pixels and is not cut at the
    // widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = chipPath(r);
    const QColor colour = chipColor();
    if (dragging_) {
        // The placeholder left in the chip's place.
        p.fillPath(path, withAlpha(QColor(0xFF9E9E9E), 0.25));
        return;
    }
    const bool active = hovered_ || gripHovered_ || resizing_;
    // A part continued from before the view is fainter; hovering or resizing adds to either, so
    // 0.14 becomes 0.22 and 0.07 becomes 0.15.
    double tint = config_.startsInView ? 0.14 : 0.07;
    if (active) tint += 0.08;
    p.fillPath(path, AppTheme::current().cardColor);
    p.fillPath(path, withAlpha(colour, tint));
    p.setPen(QPen(withAlpha(colour, active ? 0.7 : 0.35), 1));
    p.drawPath(path);
    p.save();
    // The clip makes the colour stripe and the grip follow the round corners. It is lifted by
    // restore() before the highlight, whose wide border would otherwise be cut to half.
    p.setClipPath(path);
    // Stripe and text belong to the part where the item starts; a continued part shows neither.
    if (config_.startsInView) {
        const double x = isRightToLeft() ? r.right() - 3 : r.left();
        p.fillRect(QRectF(x, r.top(), 3, r.height()), colour);
    }
    // The grip is drawn on hover or resize, and the text gives up its width just then.
    const bool grip = showsGripBar() && !usesGestureMode() && (active || resizing_);
    QRectF content = r.adjusted(6, 3, -4, -2);
    if (grip) {
        const int w = gripRect().width();
        content = isRightToLeft() ? content.adjusted(w, 0, 0, 0) : content.adjusted(0, 0, -w, 0);
    }
    if (config_.startsInView) {
        if (compact_)
            paintCompactContent(p, content, colour);
        else
            paintContent(p, content, colour);
    }
    if (grip) paintGrip(p, colour);
    p.restore();
    if (config_.isHighlighted) {
        const QColor primary = AppTheme::current().scheme.primary;
        // At pulse 0 the border is 2 px at 45 % opacity, at 0.5 it is 2.75 px at 72.5 %, at 1 it
        // is 3.5 px and opaque.
        p.setPen(QPen(withAlpha(primary, 0.45 + 0.55 * pulse_), 2 + 1.5 * pulse_));
        p.setBrush(withAlpha(primary, 0.10 * pulse_));
        p.drawPath(chipPath(r.adjusted(1, 1, -1, -1)));
    }
}

// Lays out from the top: the length badge at the trailing side, the title in the width left beside
// it, then the assignees. The chip's full height, not the area's, decides which of them appear.
void InteractiveTaskChip::paintContent(QPainter& p, const QRectF& area, const QColor& colour) const
{
    const double h = height();
    const double s = titleFontSize();
    // Secondary text is 85 % of the title's size within 8 to 11: a title of 12 gives 10.2, drawn
    // at 10 px.
    const double s2 = std::clamp(0.85 * s, 8.0, 11.0);
    const bool done = config_.task.isCancelled || config_.task.isCompleted;
    const QColor titleColour = done ? QColor(0xFF757575) : colour.darker(115);
    QFont title = font();
    title.setPixelSize(int(std::round(s)));
    title.setWeight(QFont::DemiBold);
    title.setStrikeOut(TaskChipStyle::titleStruck(config_.task));
    // The side is already chosen by layout direction; AlignAbsolute keeps Qt from mirroring it a
    // second time.
    const Qt::Alignment lead = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::AlignAbsolute;

    QRectF line = area;
    QString badge;
    // Uses displayDuration, so the badge follows a running resize.
    if (h > 30 && displayDuration() > 0) badge = TaskChipStyle::formatDuration(displayDuration());
    if (!badge.isEmpty()) {
        QFont b = font();
        b.setPixelSize(int(std::round(std::clamp(s2, 8.0, 10.0))));
        b.setWeight(QFont::DemiBold);
        p.setFont(b);
        // 4 px of padding on either side of the text; the title's line then loses this width and 4
        // px more.
        const double bw = p.fontMetrics().horizontalAdvance(badge) + 8;
        const QRectF badgeRect = isRightToLeft() ? QRectF(area.left(), area.top() + 1, bw, b.pixelSize() + 4)
                                                 : QRectF(area.right() - bw, area.top() + 1, bw, b.pixelSize() + 4);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(colour, 0.18));
        p.drawRoundedRect(badgeRect, 4, 4);
        p.setPen(colour.darker(120));
        p.drawText(badgeRect, Qt::AlignCenter, badge);
        line = isRightToLeft() ? line.adjusted(bw + 4, 0, 0, 0) : line.adjusted(0, 0, -bw - 4, 0);
    }
    const int maxLines = h > 60 ? 2 : 1;
    p.setPen(titleColour);
    if (const auto parts = TaskChipStyle::orderTitleParts(config_.task)) {
        // "A - B" of an order reads B, then A smaller and lighter; never struck.
        title.setStrikeOut(false);
        p.setFont(title);
        const QString first = p.fontMetrics().elidedText(parts->first, Qt::ElideRight, int(line.width()));
        p.drawText(line, lead, first);
        // Measured while the title font is still set, as the second part has to begin where the
        // first one ends plus two spaces.
        const double used = p.fontMetrics().horizontalAdvance(first) + p.fontMetrics().horizontalAdvance(QStringLiteral("  "));
        QFont small = font();
        small.setPixelSize(int(std::round(s2)));
        p.setFont(small);
        p.setPen(withAlpha(titleColour, 0.65));
        // Shifted down by half the size difference, 0.9 px for 12 and 10.2, to bring the smaller
        // text nearer to the title's middle.
        const QRectF rest = isRightToLeft() ? line.adjusted(0, (s - s2) / 2, -used, 0) : line.adjusted(used, (s - s2) / 2, 0, 0);
        // A first part that fills the line leaves a negative width, which counts as 0 here.
        p.drawText(rest, lead, p.fontMetrics().elidedText(parts->second, Qt::ElideRight, int(std::max(0.0, rest.width()))));
    } else {
        p.setFont(title);
        const QFontMetricsF fm(title);
        // High enough for as many lines as titleLines may return.
        const QRectF box(line.left(), line.top(), line.width(), fm.lineSpacing() * maxLines);
        TaskChipStyle::drawTitleLines(p, box, isRightToLeft(),
                                      TaskChipStyle::titleLines(config_.task.title, title, line.width(), maxLines),
                                      fm.lineSpacing());
    }
    const bool plainTask = config_.task.category != QStringLiteral("order") && !TaskChipStyle::isAttendance(config_.task);
    if (plainTask && !config_.task.assignedContacts.empty() && h > 50) {
        // Text and icon share this size. Heights of 50 or less never get here, so 10 px serves
        // those up to 60.
        const int size = h >= 100 ? 14 : h >= 80 ? 12 : h >= 60 ? 11 : 10;
        QFont f = font();
        f.setPixelSize(size);
        p.setFont(f);
        p.setPen(withAlpha(colour, 0.75));
        // Room for maxLines is kept even when the title needs fewer: two lines of size 12 put the
        // names 12 * 2 * 1.3 + 2 = 33.2 px below the top.
        const QRectF line2(area.left(), area.top() + s * maxLines * 1.3 + 2, area.width(), size + 4);
        const double iconX = isRightToLeft() ? line2.right() - size : line2.left();
        p.drawPixmap(QPointF(iconX, line2.top() + 1), MaterialIcons::pixmap(0xe7fd, withAlpha(colour, 0.75), size));
        const QRectF names = isRightToLeft() ? line2.adjusted(0, 0, -size - 3, 0) : line2.adjusted(size + 3, 0, 0, 0);
        p.drawText(names, lead, p.fontMetrics().elidedText(config_.task.assignedContactNames(),
                                                           Qt::ElideRight, int(names.width())));
    }
}

// The week view's tighter layout: no length badge, one title line and smaller text, with a bar at
// the leading edge for an item that has a priority.
void InteractiveTaskChip::paintCompactContent(QPainter& p, const QRectF& area, const QColor& colour) const
{
    const double h = height();
    const double s = titleFontSize();
    const double s2 = std::clamp(0.85 * s, 7.0, 9.0);
    QRectF line = area.adjusted(0, -1, 0, 0);
    if (config_.task.priority && h > 12) {
        // Cancelled outranks completed, and both outrank the priority's own colour.
        const QColor bar = config_.task.isCancelled   ? QColor(0xFFD32F2F)
                           : config_.task.isCompleted ? QColor(0xFF757575)
                                                      : QColor::fromRgba(config_.task.priorityColor());
        const double x = isRightToLeft() ? line.right() - 2 : line.left();
        // 2 px wide and at most 14 px high; the text moves 5 px away from the edge, which leaves a
        // 3 px gap.
        p.fillRect(QRectF(x, line.top() + 1, 2, std::min(line.height() - 2, 14.0)), bar);
        line = isRightToLeft() ? line.adjusted(0, 0, -5, 0) : line.adjusted(5, 0, 0, 0);
    }
    const bool done = config_.task.isCancelled || config_.task.isCompleted;
    QFont title = font();
    title.setPixelSize(int(std::round(s)));
    title.setWeight(QFont::DemiBold);
    title.setStrikeOut(TaskChipStyle::titleStruck(config_.task));
    p.setFont(title);
    p.setPen(done ? QColor(0xFF757575) : colour.darker(115));
    const Qt::Alignment lead = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::AlignAbsolute;
    if (const auto parts = TaskChipStyle::orderTitleParts(config_.task)) {
        // The order's number first, its kind after one space, smaller.
        const QString first = p.fontMetrics().elidedText(parts->first, Qt::ElideRight, int(line.width()));
        p.drawText(line, lead, first);
        // Taken before the smaller font is set, since the space and the first part are measured in
        // the title font.
        const double used = p.fontMetrics().horizontalAdvance(first + QLatin1Char(' '));
        QFont small = font();
        small.setPixelSize(int(std::round(s2)));
        p.setFont(small);
        const QRectF rest = isRightToLeft() ? line.adjusted(0, (s - s2) / 2, -used, 0) : line.adjusted(used, (s - s2) / 2, 0, 0);
        p.drawText(rest, lead, p.fontMetrics().elidedText(parts->second, Qt::ElideRight, int(std::max(0.0, rest.width()))));
        p.setFont(title);
    } else {
        TaskChipStyle::drawTitleLines(p, line, isRightToLeft(), TaskChipStyle::titleLines(config_.task.title, title, line.width(), 1),
                                      line.height());
    }
    const bool plainTask = config_.task.category != QStringLiteral("order") && !TaskChipStyle::isAttendance(config_.task);
    // Below 35 px there is no room for a second line. From there the names are 9 px, from 45 px on
    // 10 and from 60 px on 11.
    if (plainTask && !config_.task.assignedContacts.empty() && h >= 35) {
        QFont f = font();
        f.setPixelSize(h >= 60 ? 11 : h >= 45 ? 10 : 9);
        p.setFont(f);
        p.setPen(withAlpha(colour, 0.75));
        const int size = f.pixelSize();
        // Starts from line, not area, so the names stay clear of the priority bar.
        const QRectF line2 = line.adjusted(0, s + 3, 0, 0);
        const double iconX = isRightToLeft() ? line2.right() - size : line2.left();
        p.drawPixmap(QPointF(iconX, line2.top() + 1), MaterialIcons::pixmap(0xe7fd, withAlpha(colour, 0.75), size));
        p.drawText(isRightToLeft() ? line2.adjusted(0, 0, -size - 3, 0) : line2.adjusted(size + 3, 0, 0, 0), lead,
                   p.fontMetrics().elidedText(config_.task.assignedContactNames(), Qt::ElideRight,
                                              int(line.width())));
    }
}

void InteractiveTaskChip::paintGrip(QPainter& p, const QColor& colour) const
{
    const QRectF strip = gripRect();
    const bool strong = gripHovered_ || resizing_;
    p.fillRect(strip, withAlpha(colour, strong ? 0.28 : 0.14));
    const int dots = compact_ ? 2 : 3;
    const double radius = strong ? 2.0 : 1.5;
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(colour, strong ? 0.95 : 0.6));
    const double gap = 6;
    // Centres the row of dots 6 px apart: three lie at -6, 0 and +6 from the middle, the compact
    // chip's two at -3 and +3.
    const double y0 = strip.center().y() - gap * (dots - 1) / 2.0;
    for (int i = 0; i < dots; ++i) p.drawEllipse(QPointF(strip.center().x(), y0 + i * gap), radius, radius);
}

}  // namespace orvo
