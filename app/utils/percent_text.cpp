/*
 * Rounds to whole hundredths before formatting, then trims the text from the right.
 */
#include "app/utils/percent_text.h"

#include <cmath>

namespace orvo {

QString shownPercent(double percent)
{
    if (!std::isfinite(percent)) return QStringLiteral("0");
    const double hundredths = std::round(percent * 100.0);
    // Negative zero equals 0.0 too, so -0.001 leaves here as "0".
    if (hundredths == 0.0) return QStringLiteral("0");
    QString text = QString::number(hundredths / 100.0, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    // The point ended the zero loop, so "100.00" becomes "100", not "1".
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

}  // namespace orvo
