// The one width limit of a conversation's bubbles and the box a picture or
// video gets inside it. Pure.
#pragma once

#include <QSizeF>

namespace orvo {

class ChatBubbleConstraints {
public:
    static constexpr double fallbackWidth = 280;
    static constexpr double minWidth = 120;
    static constexpr double minMediaHeight = 100;
    static constexpr double maxMediaHeight = 350;
    static constexpr double unknownMediaHeight = 200;
    static constexpr double viewOnceWidth = 220;

    // The list's width less 32, kept within 120 to 280.
    [[nodiscard]] static double maxBubbleWidth(double listWidth);
    // Landscape: width W, height W / aspect within 100 to 350; otherwise the
    // height so, and the width aspect × height at most W. A size that is no
    // size gives W × 200.
    [[nodiscard]] static QSizeF mediaBox(double maxWidth, double mediaWidth, double mediaHeight);
};

}  // namespace orvo
