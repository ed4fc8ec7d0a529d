/*
 * Draws the grip and turns left-button movement into an offset that is told through `onOffset`.
 * The mouse handlers measure steps and speed and pass them to `dragStart`, `dragUpdate` and
 * `dragEnd`. A release either calls `onDismiss` or starts the spring, whose values go through the
 * same `setOffset` as the drag.
 */
#include "app/features/calendar/widgets/task_panel_handle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace orvo {

TaskPanelHandle::TaskPanelHandle(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panelHandle"));
    setFixedHeight(20);
    setCursor(Qt::SizeVerCursor);
    spring_ = new QVariantAnimation(this);
    spring_->setDuration(200);
    spring_->setEasingCurve(QEasingCurve::OutCubic);
    connect(spring_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setOffset(v.toReal()); });
}

void TaskPanelHandle::setOffset(qreal offset)
{
    offset_ = offset;
    if (onOffset) onOffset(offset_);
}

void TaskPanelHandle::dragStart()
{
    // A press during the spring back takes over from the offset reached, so the animation can't
    // overwrite the drag.
    spring_->stop();
    dragging_ = true;
}

void TaskPanelHandle::dragUpdate(qreal dy)
{
    if (dy <= 0 && offset_ <= 0) return;
    // Clamped at rest: from offset 10, a step of -30 gives 0.
    setOffset(qMax<qreal>(0, offset_ + dy));
}

void TaskPanelHandle::dragEnd(qreal velocity)
{
    dragging_ = false;
    // Both limits are exclusive: a slow release at exactly 150 springs back, while one at offset
    // 20 and speed 600 dismisses.
    if (offset_ > kDismissDistance || velocity > kDismissSpeed) {
        if (onDismiss) onDismiss();
        return;
    }
    spring_->setStartValue(offset_);
    spring_->setEndValue(0.0);
    spring_->start();
}

void TaskPanelHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFFBDBDBD));
    p.drawRoundedRect(QRectF((width() - 40) / 2.0, 8, 40, 4), 2, 2);
}

void TaskPanelHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    lastY_ = event->globalPosition().y();
    lastTime_ = event->timestamp();
    velocity_ = 0;
    dragStart();
}

void TaskPanelHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) return;
    // Global, because a local position would shift as the handle moves with its panel.
    const qreal y = event->globalPosition().y();
    const qreal dy = y - lastY_;
    // The speed of the latest movement; events in the same millisecond count as one.
    if (event->timestamp() > lastTime_) velocity_ = dy * 1000.0 / qreal(event->timestamp() - lastTime_);
    lastY_ = y;
    lastTime_ = event->timestamp();
    dragUpdate(dy);
}

void TaskPanelHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    dragEnd(velocity_);
}

}  // namespace orvo
