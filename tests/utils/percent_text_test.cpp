// How a percentage reads: its places kept, trailing zeros and stray signs not.
#include "app/utils/percent_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PercentText, KeepsUpToTwoPlacesAndDropsTrailingZeros)
{
    struct Case {
        double percent;
        const char* shown;
    } cases[] = {
        {12.5, "12.5"},
        {0.25, "0.25"},
        {100.0 / 3.0, "33.33"},
        {100, "100"},
        {0, "0"},
        {10, "10"},
        {99.999, "100"},
        {-0.001, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(orvo::shownPercent(c.percent).toStdString(), c.shown) << c.percent;
}

}  // namespace
