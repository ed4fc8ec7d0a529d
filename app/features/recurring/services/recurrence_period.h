// A billing period: a whole number of days, weeks, months or years. The units
// are the four lower-case plural words; anything else is refused.
#pragma once

#include <QDateTime>
#include <QString>

namespace orvo {

class RecurrencePeriod {
public:
    // Trimmed and lower-cased; throws std::invalid_argument for any other word.
    [[nodiscard]] static QString normalizeUnit(const QString& unit);
    // 1 to 999 of a known unit; an unknown unit throws as normalizeUnit does.
    [[nodiscard]] static bool isValidPeriod(qint64 value, const QString& unit);
    // One period later, on the local clock: days and weeks move the calendar
    // day, months and years the month with the day clamped to the target
    // month's last day, all keeping the clock time; a clock time that the zone skips that day moves on past the gap, and one
    // it repeats is its first occurrence, so the result is always valid.
    [[nodiscard]] static QDateTime addPeriod(const QDateTime& date, qint64 value, const QString& unit);
    // "1 month", "3 months".
    [[nodiscard]] static QString formatPeriod(qint64 value, const QString& unit);
};

}  // namespace orvo
