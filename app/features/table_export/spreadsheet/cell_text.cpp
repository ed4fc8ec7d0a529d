#include "app/features/table_export/spreadsheet/cell_text.h"

#include <charconv>
#include <cmath>

namespace orvo {

QString CellText::real(double value)
{
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const double magnitude = std::fabs(value);
    const bool exponent = magnitude != 0 && (magnitude >= 1e21 || magnitude < 1e-6);
    char buffer[64];
    const auto fmt = exponent ? std::chars_format::scientific : std::chars_format::fixed;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, fmt);
    QString text = QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
    if (exponent) {
        // to_chars gives "1e+21" / "1.5e-07": drop the exponent's leading zeros.
        const qsizetype e = text.indexOf(QLatin1Char('e'));
        QString digits = text.mid(e + 2);
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
        return text.left(e + 2) + digits;
    }
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

QString CellText::boolean(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString CellText::dateTime(const QDateTime& value, int microseconds)
{
    if (!value.isValid()) return {};
    QString text = value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (microseconds % 1000 != 0) text += QStringLiteral("%1").arg(microseconds % 1000, 3, 10, QLatin1Char('0'));
    if (value.timeSpec() == Qt::UTC) text += QLatin1Char('Z');
    return text;
}

QString CellText::bytes(const QByteArray& value)
{
    return QString::fromLatin1(value.toBase64());
}

}  // namespace orvo
