// The waveform of a voice note as the bubble draws it: how many bars a width
// holds, the stored levels resampled to them (a placeholder when none were
// stored), scaled so the tallest fills the height, the bars' geometry, the
// played part, and the seek fraction of a pointer. Pure, but for `paint`.
#pragma once

#include <QColor>
#include <QList>
#include <QRectF>

#include <cmath>

class QPainter;

namespace orvo {

class VoiceWaveform {
public:
    static constexpr double height = 32;
    static constexpr int minBars = 20;
    static constexpr int maxBars = 60;
    // Progress steps at or under this repaint nothing.
    static constexpr double repaintStep = 0.01;

    // floor((width + 1) / 2.5), within 20 to 60.
    [[nodiscard]] static int barCount(double width);
    // The stored levels as `n` bars: interpolated when fewer, slice means when
    // more, the placeholder when none; each within 0..1.
    [[nodiscard]] static QList<double> resample(const QList<double>& stored, int n);
    // Low at both ends, highest in the middle, a small ripple of three.
    [[nodiscard]] static QList<double> placeholder(int n);
    // level / max × 0.85 + 0.15; every bar 0.5 when all are 0.
    [[nodiscard]] static QList<double> scaled(const QList<double>& levels);
    // What a waveform area of `width` draws: resampled, then scaled.
    [[nodiscard]] static QList<double> barsFor(const QList<double>& stored, double width);

    struct Geometry {
        double barWidth = 0;
        double step = 0;  // between bar centres
        [[nodiscard]] double centre(int i) const { return i * step + barWidth / 2; }
    };
    [[nodiscard]] static Geometry geometry(int n, double width);
    // ceil(n × progress) bars are drawn played.
    [[nodiscard]] static int playedBars(int n, double progress);
    [[nodiscard]] static bool needsRepaint(double shown, double progress)
    {
        return std::abs(progress - shown) > repaintStep;
    }
    // x / width within 0..1.
    [[nodiscard]] static double seekFraction(double x, double width);

    static void paint(QPainter& painter, const QRectF& area, const QList<double>& bars, double progress,
                      const QColor& active, const QColor& inactive);
};

}  // namespace orvo
