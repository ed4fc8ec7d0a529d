#include "app/features/table_export/spreadsheet/cell_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvo {
namespace {

TEST(CellTextTest, RealsAreShortestWithDotZeroAndSignedExponent)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12, "12.0"},        {12.5, "12.5"},   {1e21, "1e+21"},  {1.5e-7, "1.5e-7"}, {-5, "-5.0"},
        {0, "0.0"},          {0.1, "0.1"},     {1e20, "100000000000000000000.0"},
        {0.000001, "0.000001"}, {-2.5e22, "-2.5e+22"}, {123456.789, "123456.789"}, {1.0 / 3, "0.3333333333333333"},
        {5e-324, "5e-324"},  {1e-300, "1e-300"}, {-1.7976931348623157e308, "-1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "Infinity"}, {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(CellText::real(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(CellTextTest, BooleansIntegersBytesAndDates)
{
    EXPECT_EQ(CellText::boolean(true), "true");
    EXPECT_EQ(CellText::boolean(false), "false");
    EXPECT_EQ(CellText::integer(-42), "-42");
    EXPECT_EQ(CellText::bytes("Man"), "TWFu");
    EXPECT_EQ(CellText::bytes("Ma"), "TWE=");
    EXPECT_EQ(CellText::bytes(QByteArray()), "");

    const QDateTime local(QDate(2024, 5, 1), QTime(13, 45, 12));
    EXPECT_EQ(CellText::dateTime(local), "2024-05-01T13:45:12.000");
    EXPECT_EQ(CellText::dateTime(local.addMSecs(7), 7250), "2024-05-01T13:45:12.007250");
    EXPECT_EQ(CellText::dateTime(QDateTime(QDate(2024, 5, 1), QTime(1, 2, 3, 40), Qt::UTC)), "2024-05-01T01:02:03.040Z");
    EXPECT_EQ(CellText::dateTime(QDateTime()), "");
}

}  // namespace
}  // namespace orvo
