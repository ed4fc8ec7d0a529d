#include "app/features/table_export/spreadsheet/cell_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace orvo {

namespace {

constexpr double kPowersOfTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};

// Digits of `value` (below 10^20) into `out`, returns the end.
char* writeDigits(unsigned long long value, char* out)
{
    char reversed[20];
    int n = 0;
    do {
        reversed[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) *out++ = reversed[--n];
    return out;
}

// r with r / 10^k reading back as `magnitude`, or none. Below 2^50 after
// scaling, magnitude * 10^k is within a quarter of such an r, so rounding
// finds it whenever it exists, and no second r of the same length reads
// back: its text is the shortest one, as to_chars gives.
std::optional<unsigned long long> fewDecimals(double magnitude, int k)
{
    const double scaled = magnitude * kPowersOfTen[k];
    if (scaled >= 0x1p50) return std::nullopt;
    const auto r = static_cast<unsigned long long>(scaled + 0.5);
    if (static_cast<double>(r) / kPowersOfTen[k] != magnitude) return std::nullopt;
    return r;
}

// Most stored amounts have few decimals: the fewest k (up to six) for which
// fewDecimals finds r. A value some k reads back for also reads back for
// every larger k, so one look at six turns away all the others (a division
// each is the cost). -1 when none is found.
int writeFewDecimals(double magnitude, bool negative, char* out)
{
    constexpr int kMost = int(std::size(kPowersOfTen)) - 1;
    if (magnitude * kPowersOfTen[kMost] < 0x1p50 && !fewDecimals(magnitude, kMost)) return -1;
    for (int k = 0; k <= kMost; ++k) {
        const std::optional<unsigned long long> r = fewDecimals(magnitude, k);
        if (!r) continue;
        char* o = out;
        if (negative) *o++ = '-';
        unsigned long long unit = 1;
        for (int i = 0; i < k; ++i) unit *= 10;
        o = writeDigits(*r / unit, o);
        *o++ = '.';
        if (k == 0) {
            *o++ = '0';
        } else {
            char* fraction = o + k;
            for (unsigned long long rest = *r % unit; fraction != o; rest /= 10) *--fraction = char('0' + rest % 10);
            o += k;
        }
        return static_cast<int>(o - out);
    }
    return -1;
}

}  // namespace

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
    if (!exponent) {
        if (const int n = writeFewDecimals(magnitude, std::signbit(value), out); n >= 0) return n;
    }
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

int CellText::writeDateTime(const QDateTime& value, char* out)
{
    if (!value.isValid()) return -1;
    return writeDateTime(value.date(), value.time(), value.timeSpec() == Qt::UTC, out);
}

int CellText::writeDateTime(QDate date, QTime time, bool utc, char* out)
{
    const int year = date.year();
    if (!date.isValid() || !time.isValid() || year < 1 || year > 9999) return -1;
    const auto put = [&out](int number, int width) {
        for (int i = width - 1; i >= 0; --i, number /= 10) out[i] = char('0' + number % 10);
        out += width;
    };
    char* const start = out;
    put(year, 4);
    *out++ = '-';
    put(date.month(), 2);
    *out++ = '-';
    put(date.day(), 2);
    *out++ = 'T';
    put(time.hour(), 2);
    *out++ = ':';
    put(time.minute(), 2);
    *out++ = ':';
    put(time.second(), 2);
    *out++ = '.';
    put(time.msec(), 3);
    if (utc) *out++ = 'Z';
    return static_cast<int>(out - start);
}

QString CellText::dateTime(const QDateTime& value, int microseconds)
{
    if (!value.isValid()) return {};
    if (microseconds % 1000 == 0) {
        char buffer[kDateTimeBytes];
        if (const int n = writeDateTime(value, buffer); n >= 0) return QString::fromLatin1(buffer, n);
    }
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
