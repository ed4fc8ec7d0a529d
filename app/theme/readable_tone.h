// A tone's shade that reads on a background: status chips and coloured
// titles keep their hue but are darkened (on a light background) or
// lightened (on a dark one) until their contrast reaches the asked ratio.
// Header only; any thread.
#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

namespace orvo {

[[nodiscard]] inline double toneLuminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

[[nodiscard]] inline double toneContrast(const QColor& a, const QColor& b)
{
    const double la = toneLuminance(a), lb = toneLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `over` painted with `tint` (which may be translucent) on top.
[[nodiscard]] inline QColor toneOver(const QColor& tint, const QColor& over)
{
    const double a = tint.alphaF();
    return QColor::fromRgbF(float(tint.redF() * a + over.redF() * (1 - a)), float(tint.greenF() * a + over.greenF() * (1 - a)),
                            float(tint.blueF() * a + over.blueF() * (1 - a)));
}

[[nodiscard]] inline QColor readableTone(QColor tone, const QColor& background, double minContrast = 4.5)
{
    tone.setAlpha(255);
    const bool lightBackground = toneLuminance(background) > 0.4;
    // A little past the ratio: the painted colours are rounded to 8 bits.
    for (int step = 0; step < 24 && toneContrast(tone, background) < minContrast + 0.05; ++step)
        tone = lightBackground ? tone.darker(112) : tone.lighter(112);
    return tone;
}

}  // namespace orvo
