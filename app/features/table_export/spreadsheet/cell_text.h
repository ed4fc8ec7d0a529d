// The text every exported cell holds, in CSV and workbooks alike: numbers,
// booleans, local date-times and bytes turned into one fixed form.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace orvo {

class CellText {
public:
    // Shortest text that reads back to the same value; whole values end in
    // ".0"; exponent form (signed) at 1e21 and above or below 1e-6.
    [[nodiscard]] static QString real(double value);
    // The same text as real() into `out` (kRealBytes at least), no allocation; returns its length.
    static constexpr int kRealBytes = 40;
    static int writeReal(double value, char* out);
    [[nodiscard]] static QString integer(qint64 value) { return QString::number(value); }
    [[nodiscard]] static QString boolean(bool value);
    // ISO-8601 with milliseconds, microseconds when given, "Z" only for UTC.
    [[nodiscard]] static QString dateTime(const QDateTime& value, int microseconds = 0);
    // The same text as dateTime(value) into `out` (kDateTimeBytes at least),
    // no allocation; -1 (nothing written) when invalid or the year is not
    // one of 1 to 9999.
    static constexpr int kDateTimeBytes = 24;
    static int writeDateTime(const QDateTime& value, char* out);
    // The same from a wall-clock date and time ("Z" when `utc`).
    static int writeDateTime(QDate date, QTime time, bool utc, char* out);
    // Standard padded Base64; no bytes give an empty cell.
    [[nodiscard]] static QString bytes(const QByteArray& value);
};

}  // namespace orvo
