// A document's number as an Arabic sentence names it: "#" and the number
// kept together and read left to right, so that the bidirectional layout
// neither moves the "#" to the number's far side nor splits "FF34-D001".
#pragma once

#include <QChar>
#include <QString>

namespace orvo {

[[nodiscard]] inline QString arabicDocumentNumber(const QString& number)
{
    // Left-to-right marks either side: the "#" between two strong left-to-right
    // characters takes their direction.
    return QChar(0x200E) + QStringLiteral("#") + number + QChar(0x200E);
}

}  // namespace orvo
