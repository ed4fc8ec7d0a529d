/*
 * Maps values to pixels and back for a two-handle slider. A press picks the nearer handle and runs
 * the move code at once, so a click alone moves it; each move snaps the pointer to a step, stops
 * at the other handle, repaints and emits valuesChanged.
 */
#include "app/features/inventory/pages/range_slider.h"

#include "app/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {
// Room for the value labels over the end handles.
constexpr double kMargin = 34;
}

// At least one step, so valueAt never divides by zero. The minimum must not exceed the maximum, as
// std::clamp requires in setValues.
RangeSlider::RangeSlider(double minimum, double maximum, int steps, QWidget* parent)
    : QWidget(parent), min_(minimum), max_(maximum), steps_(std::max(1, steps)), low_(minimum), high_(maximum)
{
    setMinimumHeight(56);
}

void RangeSlider::setValues(double low, double high)
{
    // A range typed upside down shows ordered; the fields keep what was typed.
    low_ = std::clamp(std::min(low, high), min_, max_);
    high_ = std::clamp(std::max(low, high), min_, max_);
    // Repaints without emitting valuesChanged, so a listener may call setValues without a loop.
    update();
}

double RangeSlider::xOf(double value) const
{
    const double span = max_ - min_;
    const double t = span > 0 ? (value - min_) / span : 0.0;
    return kMargin + t * (width() - 2 * kMargin);
}

// Inverse of xOf, rounded to the nearest step. With a width of 320 the track is 252 pixels: x =
// 160 gives t = 0.5, which over 0 to 100 in 20 steps is step 10, value 50.
double RangeSlider::valueAt(double x) const
{
    const double t = std::clamp((x - kMargin) / std::max(1.0, width() - 2 * kMargin), 0.0, 1.0);
    const double step = std::round(t * steps_);
    return min_ + (max_ - min_) * step / steps_;
}

void RangeSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = AppTheme::current();
    const double y = height() - 18;
    p.setPen(Qt::NoPen);
    p.setBrush(theme.colors.border);
    p.drawRoundedRect(QRectF(kMargin, y - 2, width() - 2 * kMargin, 4), 2, 2);
    p.setBrush(theme.scheme.primary);
    p.drawRoundedRect(QRectF(xOf(low_), y - 2, xOf(high_) - xOf(low_), 4), 2, 2);
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    for (const double v : {low_, high_}) {
        p.setPen(Qt::NoPen);
        p.setBrush(theme.scheme.primary);
        p.drawEllipse(QPointF(xOf(v), y), 9, 9);
        if (labeller_) {
            p.setPen(theme.scheme.onSurface);
            p.drawText(QRectF(xOf(v) - 50, 0, 100, 20), Qt::AlignCenter, labeller_(v));
        }
    }
}

void RangeSlider::mousePressEvent(QMouseEvent* event)
{
    const double x = event->position().x();
    dragging_ = std::abs(x - xOf(low_)) <= std::abs(x - xOf(high_)) ? 0 : 1;
    // Handles at the same place tie on distance, and the low one cannot pass the high one. The
    // side of the press decides instead, so a pair resting together can be pulled apart either
    // way.
    if (low_ == high_) dragging_ = x > xOf(high_) ? 1 : 0;
    mouseMoveEvent(event);
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
    const double v = valueAt(event->position().x());
    if (dragging_ == 0) low_ = std::min(v, high_);
    else high_ = std::max(v, low_);
    update();
    emit valuesChanged(low_, high_);
}

}  // namespace orvo

#include "moc_range_slider.cpp"
