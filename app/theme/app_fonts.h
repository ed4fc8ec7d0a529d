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
};

}  // namespace orvo
