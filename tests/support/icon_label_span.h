// Where a grabbed button shows its icon (pixels near the icon's colour) and
// its label (near the text's ink and away from the fill): the first and last
// columns of each, right -1 when none was drawn.
#pragma once

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace orvo::test {

struct IconAndLabel {
    int iconLeft;
    int iconRight = -1;
    int textLeft;
    int textRight = -1;
};

inline IconAndLabel findIconAndLabel(const QImage& image, QColor iconColour, QColor ink, QColor fill)
{
    IconAndLabel found{image.width(), -1, image.width(), -1};
    const auto near = [](QColor a, QColor b, int by) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < by;
    };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor at = image.pixelColor(x, y);
            if (near(at, iconColour, 30)) {
                found.iconLeft = std::min(found.iconLeft, x);
                found.iconRight = std::max(found.iconRight, x);
            } else if (near(at, ink, 120) && !near(at, fill, 120)) {
                found.textLeft = std::min(found.textLeft, x);
                found.textRight = std::max(found.textRight, x);
            }
        }
    return found;
}

}  // namespace orvo::test
