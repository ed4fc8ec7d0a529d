// The one whole-number rounding of money: used by MoneySettings::round and
// the currency service's rounding step.
#pragma once

namespace orvo {

// The nearest whole number, halves away from zero, a half being also what
// lies within binary noise of one (1.005 / 0.01 is 100.49999999999999).
[[nodiscard]] double roundHalfAway(double value);

}  // namespace orvo
