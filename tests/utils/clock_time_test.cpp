// The one reader of typed clock times, over the forms staff type and the
// ones that must be refused rather than read as midnight.
#include "app/utils/clock_time.h"

#include <gtest/gtest.h>

using namespace orvo;

TEST(ClockTimeTest, ReadsTheFormsStaffTypeAndRefusesTheRest)
{
    // Without a separator the last two digits are minutes once there are three or four, so "800"
    // is 8:00, while one or two digits are a whole hour. After a separator exactly two minute
    // digits are required, which refuses both "8:5" and "8:005". "24:00" and "25" fail on the
    // hour, "8:60" on the minute.
    const std::vector<std::pair<QString, std::optional<QTime>>> cases{
        {QStringLiteral("8:00"), QTime(8, 0)},
        {QStringLiteral("08:00"), QTime(8, 0)},
        {QStringLiteral("8"), QTime(8, 0)},
        {QStringLiteral("08"), QTime(8, 0)},
        {QStringLiteral("0800"), QTime(8, 0)},
        {QStringLiteral("800"), QTime(8, 0)},
        {QStringLiteral("13:00"), QTime(13, 0)},
        {QStringLiteral("1300"), QTime(13, 0)},
        {QStringLiteral("8.05"), QTime(8, 5)},
        {QStringLiteral(" 08:10 "), QTime(8, 10)},
        {QStringLiteral("0:00"), QTime(0, 0)},
        {QStringLiteral("23:59"), QTime(23, 59)},
        {QString::fromUtf8("٠٨:٠٥"), QTime(8, 5)},  // Arabic-Indic digits
        {QString::fromUtf8("۰۸۱۰"), QTime(8, 10)},   // Persian keyboard
        {QString(), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("24:00"), std::nullopt},
        {QStringLiteral("25"), std::nullopt},
        {QStringLiteral("8:60"), std::nullopt},
        {QStringLiteral("8:5"), std::nullopt},
        {QStringLiteral("8:005"), std::nullopt},
        {QStringLiteral(":30"), std::nullopt},
        {QStringLiteral("1:2:3"), std::nullopt},
        {QStringLiteral("12345"), std::nullopt},
        {QStringLiteral("8am"), std::nullopt},
        {QStringLiteral("-8"), std::nullopt},
    };
    // Whole optionals are compared, so a refusal can't pass for midnight: "0:00" must hold
    // QTime(0, 0), blank text must hold nothing.
    for (const auto& [typed, expected] : cases) EXPECT_EQ(ClockTime::read(typed), expected) << typed.toStdString();
}
