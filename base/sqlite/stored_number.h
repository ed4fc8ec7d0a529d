// Range rules for stored figures read into a row: a real in a whole-number
// column, and a second count in a date-time column. A value that fits nothing
// the row can hold is refused by the reader (by name) instead of becoming
// whatever an out-of-range conversion makes of it.
#pragma once

#include <QtGlobal>

#include <optional>

namespace orvo::sql {

struct StoredNumber {
    // The real truncated toward zero; none outside the 64-bit range (NaN included).
    [[nodiscard]] static std::optional<qint64> wholeNumber(double value)
    {
        constexpr double kLimit = 9223372036854775808.0;  // 2^63, exact in a double
        if (!(value >= -kLimit && value < kLimit)) return std::nullopt;
        return qint64(value);
    }
    // A date-time keeps microseconds in 64 bits: about 292,000 years either side of 1970.
    [[nodiscard]] static bool fitsDateTime(qint64 seconds)
    {
        constexpr qint64 kLimit = Q_INT64_C(9223372036854775807) / 1000000;
        return seconds >= -kLimit && seconds <= kLimit;
    }
};

}  // namespace orvo::sql
