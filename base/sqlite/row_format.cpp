/*
 * Writes reals and byte arrays as text, and byte arrays as JSON, where a direct conversion would
 * lose the wanted form.
 */
#include "base/sqlite/row_format.h"

#include <QJsonArray>

#include <cmath>

namespace orvo::sql {

QString RowFormat::text(double v)
{
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The shortest digits that read back as the same double: 0.1 stays "0.1", while 10 gives "10"
    // and gets its ".0" below.
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    // Whole numbers keep a decimal point ("10.0"); exponents stay as they are.
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'))) s += QStringLiteral(".0");
    return s;
}

QString RowFormat::text(const QByteArray& v)
{
    QString s = QStringLiteral("[");
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (i) s += QStringLiteral(", ");
        // Unsigned, so that byte 0xFF reads 255 and not -1.
        s += QString::number(quint8(v[i]));
    }
    return s + QLatin1Char(']');
}

QJsonValue RowFormat::json(const QByteArray& v)
{
    QJsonArray array;
    for (char c : v) array.append(int(quint8(c)));
    return array;
}

}  // namespace orvo::sql
