// A billing period: a whole number of days, weeks, months or years. The units
// are the four lower-case plural words; anything else is refused.
#pragma once

#include <QString>

namespace orvo {

class RecurrencePeriod {
public:
    // Trimmed and lower-cased; throws std::invalid_argument for any other word.
    [[nodiscard]] static QString normalizeUnit(const QString& unit);
    // 1 to 999 of a known unit; an unknown unit throws as normalizeUnit does.
    [[nodiscard]] static bool isValidPeriod(qint64 value, const QString& unit);
    // "1 month", "3 months".
    [[nodiscard]] static QString formatPeriod(qint64 value, const QString& unit);
};

}  // namespace orvo
