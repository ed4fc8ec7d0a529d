// How a percentage reads wherever the program shows one (discount chips,
// document tables, the till's discount buttons). Pure; any thread.
#pragma once

#include <QString>

namespace orvo {

// `percent` with at most two places and no trailing zeros, without the sign:
// 12.5 → "12.5", 33.333… → "33.33", 100 → "100". A value that rounds to
// nothing reads "0" (never "-0"); a value that is not a number reads "0".
[[nodiscard]] QString shownPercent(double percent);

}  // namespace orvo
