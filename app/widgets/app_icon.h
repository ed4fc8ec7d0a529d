// The program's icon, drawn at any size: a rounded square in the ocean-blue
// primary with a white ring. Stateless.
#pragma once

#include <QPixmap>

namespace orvo {

class AppIcon {
public:
    [[nodiscard]] static QPixmap pixmap(int size, qreal devicePixelRatio = 1.0);
};

}  // namespace orvo
