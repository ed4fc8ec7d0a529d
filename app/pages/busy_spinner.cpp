/*
 * Draws a three-quarter arc and turns it with a timer that showEvent() starts and hideEvent()
 * stops, so a hidden spinner asks for no repaints.
 */
#include "app/pages/busy_spinner.h"

#include "app/theme/app_theme.h"

#include <QPainter>

namespace orvo {

BusySpinner::BusySpinner(int size, QWidget* parent)
    : QWidget(parent), color_(AppTheme::current().scheme.primary)
{
    setFixedSize(size, size);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Eight degrees per 16 ms tick makes 45 ticks, or about 720 ms, for a full turn.
        angle_ = (angle_ + 8) % 360;
        update();
    });
}

void BusySpinner::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = qMax(2.0, width() / 8.0);
    painter.setPen(QPen(color_, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus makes the
    // arc turn clockwise.
    painter.drawArc(box, -angle_ * 16, 270 * 16);
}

void BusySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_.start();
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_.stop();
}

}  // namespace orvo

#include "moc_busy_spinner.cpp"
