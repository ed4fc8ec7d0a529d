// Category colours kept as JSON in the preferences: a stored name keeps its
// colour, a new one takes a free palette colour, the thirteenth any of the
// twelve, and text that is not a JSON object of integers counts as empty.
#include "app/core/preferences.h"
#include "app/features/expenses/services/expense_category_color_service.h"
#include "tests/support/temp_preferences.h"

#include <QSet>

#include <gtest/gtest.h>

namespace orvo {
namespace {

using Colors = ExpenseCategoryColorService;

bool inPalette(QRgb color)
{
    return std::find(Colors::kColorPalette.begin(), Colors::kColorPalette.end(), color) != Colors::kColorPalette.end();
}

TEST(ExpenseCategoryColorServiceTest, NamesGetDistinctPaletteColoursUntilAllTwelveAreTaken)
{
    test::TempPreferences preferences;
    Preferences::setString(QString::fromLatin1(Colors::kPreferenceKey), QStringLiteral("{\"Rent\":4293227379}"));
    EXPECT_EQ(Colors::getColorForCategory(QStringLiteral("Rent")), 0xFFE57373u);
    QSet<QRgb> seen{0xFFE57373};
    for (int i = 1; i < 12; ++i) {
        const QRgb color = Colors::getColorForCategory(QStringLiteral("c%1").arg(i));
        EXPECT_TRUE(inPalette(color));
        EXPECT_FALSE(seen.contains(color)) << "category " << i << " took a colour already used";
        seen.insert(color);
    }
    const QRgb thirteenth = Colors::getColorForCategory(QStringLiteral("c12"));
    EXPECT_TRUE(inPalette(thirteenth));
    EXPECT_EQ(Colors::storedColors().size(), 13);
    EXPECT_EQ(Colors::getColorForCategory(QStringLiteral("c12")), thirteenth) << "kept once assigned";
    EXPECT_NE(Colors::getColorForCategory(QStringLiteral("rent")), 0) << "names are compared exactly";
    EXPECT_EQ(Colors::storedColors().size(), 14);
}

TEST(ExpenseCategoryColorServiceTest, AnUnreadableMapCountsAsEmptyAndIsReplaced)
{
    const char* stored[] = {"not json", "[1,2]", "{\"a\":\"red\"}", "{\"a\":1.5}", "{\"a\":-3}"};
    for (const char* text : stored) {
        SCOPED_TRACE(text);
        test::TempPreferences preferences;
        Preferences::setString(QString::fromLatin1(Colors::kPreferenceKey), QString::fromLatin1(text));
        EXPECT_TRUE(Colors::storedColors().isEmpty());
        const QRgb color = Colors::getColorForCategory(QStringLiteral("Fuel"));
        const auto map = Colors::storedColors();
        EXPECT_EQ(map.size(), 1);
        EXPECT_EQ(map.value(QStringLiteral("Fuel")), color);
    }
}

}  // namespace
}  // namespace orvo
