// A document's number as an Arabic sentence names it: "#" and the number
// kept together and read left to right, so that the bidirectional layout
// neither moves the "#" to the number's far side nor breaks "FF34-D001"
// across two lines.
#pragma once

#include <QChar>
#include <QString>

namespace orvo {

[[nodiscard]] inline QString arabicDocumentNumber(const QString& number)
{
    // Left-to-right marks either side: the "#" between two strong left-to-right
    // characters takes their direction. A word joiner after each hyphen keeps
    // a line from breaking inside the number.
    QString whole = number;
    whole.replace(QLatin1Char('-'), QStringLiteral("-") + QChar(0x2060));
    return QChar(0x200E) + QStringLiteral("#") + whole + QChar(0x200E);
}

}  // namespace orvo
