#include "app/features/hr/models/position.h"

#include <QLocale>

namespace orvo {

QString Position::fteText(double fte)
{
    QString text = QString::number(fte, 'f', QLocale::FloatingPointShortest);
    // The shortest form of a whole number has no point: 1.0 gives "1", which becomes "1.0".
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

}  // namespace orvo
