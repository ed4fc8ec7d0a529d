/*
 * Draws the band as a horizontal gradient, strongest in the middle and clear at both ends, clipped
 * to the area.
 */
#include "app/features/settings/widgets/wave_highlight_painter.h"

#include <QLinearGradient>
#include <QPainter>

namespace orvo {

double WaveHighlightPainter::bandLeft(double width, double progress)
{
    // For a width of 100 the edge runs from -40 over 30 at progress 0.5 to 100, so the 40 wide
    // band is centred at half progress.
    return width * progress - (1.0 - progress) * 0.4 * width;
}

void WaveHighlightPainter::paint(QPainter& painter, const QSizeF& size, const QColor& accent, double progress,
                                 double intensity)
{
    const double w = size.width();
    const double h = size.height();
    if (intensity <= 0 || w <= 0 || h <= 0) return;
    painter.save();
    painter.setClipRect(QRectF(0, 0, w, h));
    const double left = bandLeft(w, progress);
    const double bandWidth = 0.4 * w;
    QLinearGradient gradient(left, 0, left + bandWidth, 0);
    const auto at = [&accent](double opacity) {
        QColor c = accent;
        // setAlphaF expects 0 to 1.
        c.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
        return c;
    };
    gradient.setColorAt(0.0, at(0));
    gradient.setColorAt(0.2, at(0.6 * intensity));
    gradient.setColorAt(0.5, at(intensity));
    gradient.setColorAt(0.8, at(0.6 * intensity));
    gradient.setColorAt(1.0, at(0));
    painter.fillRect(QRectF(left, 0, bandWidth, h), gradient);
    painter.restore();
}

}  // namespace orvo
