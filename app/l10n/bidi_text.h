// A figure (a stock count, an amount, a phone number) inside a line of the
// program's language. After Arabic words the bidirectional algorithm takes a
// figure's sign for part of the right-to-left text: "المخزون: -2" showed "2-".
// Isolated left to right, the figure reads as typed.
#pragma once

#include <QChar>
#include <QString>

namespace orvo {

[[nodiscard]] inline QString figureInLine(const QString& figure, bool rightToLeft)
{
    return rightToLeft ? QChar(0x2066) + figure + QChar(0x2069) : figure;
}

}  // namespace orvo
