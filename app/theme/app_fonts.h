// The UI typeface. Inter comes from the system's fonts (fonts-inter); a copy
// in data/fonts beside orvo is loaded when the system lacks it. UI thread.
#pragma once

#include <QFont>
#include <QString>

namespace orvo {

class AppFonts {
public:
    static constexpr char kFamily[] = "Inter";

    // Makes Inter available; true when the family can be used.
    static bool ensureInter(const QString& dataDir = {});
    // Inter at the base size (14 px), the application's default font.
    [[nodiscard]] static QFont uiFont(int pixelSize = 14, int weight = 400);
    // `font` made `factor` times as large, or `points` larger, whether its size is
    // in pixels (the application's font) or in points: deriving a size from
    // pointSizeF() alone reads -1 for a pixel-sized font.
    [[nodiscard]] static QFont scaled(QFont font, qreal factor);
    [[nodiscard]] static QFont grown(QFont font, qreal points);
};

}  // namespace orvo
