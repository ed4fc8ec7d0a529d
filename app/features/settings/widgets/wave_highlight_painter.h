// Paints the band of colour that sweeps across a flashing settings card: 0.4
// of the width, from wholly left of the area (progress 0) to wholly right of
// it (progress 1), left to right whatever the text direction. Stateless.
#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

namespace orvo {

class WaveHighlightPainter {
public:
    static void paint(QPainter& painter, const QSizeF& size, const QColor& accent, double progress, double intensity);
    // The band's left edge for an area `width` wide.
    [[nodiscard]] static double bandLeft(double width, double progress);
};

}  // namespace orvo
