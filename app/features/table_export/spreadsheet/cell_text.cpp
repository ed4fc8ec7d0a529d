#include "app/features/table_export/spreadsheet/cell_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace orvo {

int CellText::writeReal(double value, char* out)
{
    const auto copy = [out](std::string_view text) {
        std::copy(text.begin(), text.end(), out);
        return static_cast<int>(text.size());
    };
    if (std::isnan(value)) return copy("NaN");
    if (std::isinf(value)) return copy(value > 0 ? "Infinity" : "-Infinity");
    const double magnitude = std::fabs(value);
    const bool exponent = magnitude != 0 && (magnitude >= 1e21 || magnitude < 1e-6);
    const auto fmt = exponent ? std::chars_format::scientific : std::chars_format::fixed;
    char* end = std::to_chars(out, out + kRealBytes - 2, value, fmt).ptr;
    if (exponent) {
        // to_chars gives "1e+21" / "1.5e-07": drop the exponent's leading zeros.
        char* digits = std::find(out, end, 'e') + 2;
        char* first = digits;
        while (first + 1 < end && *first == '0') ++first;
        return static_cast<int>(std::copy(first, end, digits) - out);
    }
    if (std::find(out, end, '.') == end) {
        *end++ = '.';
        *end++ = '0';
    }
    return static_cast<int>(end - out);
}

QString CellText::real(double value)
{
    char buffer[kRealBytes];
    return QString::fromLatin1(buffer, writeReal(value, buffer));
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
