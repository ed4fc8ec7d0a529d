/*
 * Turns a voice note's stored levels into bars and paints them in two colours, split at the play
 * position. barsFor picks the bar count for a width, resamples the levels to it and scales them;
 * paint works out the geometry anew from the bars and area it is handed. Nothing is kept between
 * calls, so the caller holds the bars.
 */
#include "app/features/chat/widgets/voice_waveform.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvo {

int VoiceWaveform::barCount(double width)
{
    // A width of 49 gives 20 bars, 100 gives floor(40.4) = 40, and 149 or more gives 60.
    const double n = std::floor((width + 1) / 2.5);
    if (!std::isfinite(n)) return minBars;
    // Clamped before the cast, as a double too large for int has no defined conversion.
    return int(std::clamp(n, double(minBars), double(maxBars)));
}

QList<double> VoiceWaveform::placeholder(int n)
{
    QList<double> levels;
    levels.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / n;
        // With n = 20 and i = 10, t is 0.5, base 0.8 and the ripple 0.1, so the bar is 0.9.
        const double base = t <= 0.2 || t >= 0.8 ? 0.3 : 0.4 + 0.4 * (1 - std::abs(2 * (t - 0.5)));
        levels.append(std::clamp(base + 0.1 * (i % 3), 0.2, 1.0));
    }
    return levels;
}

QList<double> VoiceWaveform::resample(const QList<double>& stored, int n)
{
    const qsizetype m = stored.size();
    if (n <= 0) return {};
    if (m == 0) return placeholder(n);
    if (m == n) return stored;
    QList<double> levels;
    levels.reserve(n);
    for (int i = 0; i < n; ++i) {
        double level;
        if (m < n) {
            const double p = double(i) * double(m) / n;
            const auto lo = qsizetype(std::floor(p));
            // The last bars can lie past the final level: 10 levels to 20 bars puts i = 19 at 9.5,
            // so hi stays at 9.
            const qsizetype hi = std::min(lo + 1, m - 1);
            const double f = p - double(lo);
            level = stored[lo] * (1 - f) + stored[hi] * f;
        } else {
            const auto from = qsizetype(std::floor(double(i) * double(m) / n));
            // Each slice ends where the next begins, so no level is skipped or counted twice: 50
            // levels in 20 bars give 0 to 2, then 2 to 5.
            const qsizetype to = std::min(m, qsizetype(std::floor(double(i + 1) * double(m) / n)));
            double sum = 0;
            for (qsizetype k = from; k < to; ++k) sum += stored[k];
            level = to > from ? sum / double(to - from) : 0.3;
        }
        levels.append(std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0);
    }
    return levels;
}

QList<double> VoiceWaveform::scaled(const QList<double>& levels)
{
    double top = 0;
    for (double v : levels) top = std::max(top, v);
    QList<double> bars;
    bars.reserve(levels.size());
    // Levels 0.2 and 0.4 become 0.575 and 1; a silent bar among louder ones keeps 0.15.
    for (double v : levels) bars.append(top <= 0 ? 0.5 : v / top * 0.85 + 0.15);
    return bars;
}

QList<double> VoiceWaveform::barsFor(const QList<double>& stored, double width)
{
    return scaled(resample(stored, barCount(width)));
}

VoiceWaveform::Geometry VoiceWaveform::geometry(int n, double width)
{
    Geometry g;
    if (n <= 0) return g;
    // Bars and half-bar gaps fill the width: 40 bars in 100 px are about 1.68 wide with centres
    // 2.52 apart. Where the clamp changes the bar, the gaps take up the difference.
    g.barWidth = std::clamp(width / (n + 0.5 * (n - 1)), 1.5, 3.0);
    g.step = n == 1 ? g.barWidth : (width - n * g.barWidth) / (n - 1) + g.barWidth;
    return g;
}

int VoiceWaveform::playedBars(int n, double progress)
{
    if (!std::isfinite(progress)) return 0;
    return std::clamp(int(std::ceil(n * std::clamp(progress, 0.0, 1.0))), 0, n);
}

double VoiceWaveform::seekFraction(double x, double width)
{
    // Written as a negation so that a NaN width gives 0 too.
    if (!(width > 0) || !std::isfinite(x)) return 0;
    return std::clamp(x / width, 0.0, 1.0);
}

void VoiceWaveform::paint(QPainter& painter, const QRectF& area, const QList<double>& bars, double progress,
                          const QColor& active, const QColor& inactive)
{
    const int n = int(bars.size());
    if (n == 0 || area.isEmpty()) return;
    const Geometry g = geometry(n, area.width());
    const int played = playedBars(n, progress);
    QPen pen(active, g.barWidth, Qt::SolidLine, Qt::RoundCap);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int pass = 0; pass < 2; ++pass) {
        const int from = pass == 0 ? 0 : played, to = pass == 0 ? played : n;
        if (from >= to) continue;
        pen.setColor(pass == 0 ? active : inactive);
        painter.setPen(pen);
        for (int i = from; i < to; ++i) {
            const double x = area.left() + g.centre(i);
            const double h = bars[i] * area.height();
            const double mid = area.center().y();
            // The round caps add half a bar at each end; the line keeps the height.
            const double half = std::max(0.0, h / 2 - g.barWidth / 2);
            painter.drawLine(QPointF(x, mid - half), QPointF(x, mid + half));
        }
    }
    painter.restore();
}

}  // namespace orvo
