// The one whole-number rounding of money: used by MoneySettings::round and
// the currency service's rounding step.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvo {

// The nearest whole number, halves away from zero, a half being also what
// lies within binary noise of one: 9.50 x 11 % is the half cent 1.045, held
// as 1.04499999999999993, and 1.005 / 0.01 is 100.49999999999999. The noise
// allowed stays well under a half: at a hundred million million cents it
// would otherwise take every whole number for a half and round it up.
[[nodiscard]] inline double roundHalfAway(double value)
{
    const double whole = std::trunc(value);
    const double tolerance =
        std::clamp(64.0 * std::numeric_limits<double>::epsilon() * std::abs(value), 1e-9, 0.05);
    // + 0.0: a rounded zero never shows as "-0".
    if (std::abs(std::abs(value - whole) - 0.5) <= tolerance) return whole + std::copysign(1.0, value) + 0.0;
    return std::round(value) + 0.0;
}

}  // namespace orvo
