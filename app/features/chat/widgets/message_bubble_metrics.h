// The measures, fonts and laid-out text runs the bubble layout and its
// painting share.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QTextLayout>
#include <QString>

#include <cmath>

namespace orvo::bubble_metrics {

inline constexpr double side = 8;   // row edge to bubble
inline constexpr double padX = 12;  // inside the bubble
inline constexpr double padY = 8;
inline constexpr double rowGap = 2;
inline constexpr double separatorSpace = 16;
inline constexpr double quotedHeight = 44;
inline constexpr double footerHeight = 16;

// Inter for Latin, Noto for Arabic, colour emoji for the rest.
inline QFont font(double pixels, int weight = QFont::Normal, bool italic = false)
{
    QFont f;
    f.setFamilies({QStringLiteral("Inter"), QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans"),
                   QStringLiteral("Noto Color Emoji")});
    f.setPixelSize(int(std::lround(pixels)));
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

}  // namespace orvo::bubble_metrics

namespace orvo {

struct MessageBubblePiece {
    QTextLayout layout;
    QPointF at;
    QColor color;
    int lines = 0;  // lines drawn (a collapsed text draws fewer than it has)
};

}  // namespace orvo
