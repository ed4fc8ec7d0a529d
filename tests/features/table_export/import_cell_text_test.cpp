// Barcodes, amounts, stock counts and the formula guard as the import reads them.
#include "app/features/table_export/spreadsheet/import_cell_text.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(ImportCellTextTest, BarcodesShorterThanTwelveDigitsArePadded)
{
    const std::pair<const char*, const char*> cases[] = {
        {"12345", "000000012345"}, {"0012345", "000000012345"}, {"123456789012", "123456789012"},
        {"0012345678905", "0012345678905"}, {"12A45", "12A45"}, {"12 34", "12 34"}, {"-123", "-123"},
        {"1.5", "1.5"}, {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ImportCellText::fixBarcodeValue(in), out) << in;
}

TEST(ImportCellTextTest, AmountsKeepTheirSignAndRefuseAmbiguousCommas)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1,250.50", 1250.5}, {"$12", 12.0},    {"-5", -5.0},   {"-$3.50", -3.5},       {"12 USD", 12.0},
        {"150,000", 150000.0}, {"1,234,567", 1234567.0}, {"0.75", 0.75}, {".5", 0.5}, {"", 0.0},
        {"free", 0.0},        {"12,5", std::nullopt}, {",5", std::nullopt}, {"1,2345", std::nullopt},
        {"1.2.3", std::nullopt}, {"1.5,0", std::nullopt},
        // The exponent forms of the export's tiny and huge reals, and of a workbook's numbers.
        {"1.5e-7", 1.5e-7}, {"1e+21", 1e21}, {"5.0000000000000002E-5", 5.0000000000000002e-5},
        {"-2.5E-3", -0.0025}, {"1E400", std::nullopt},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ImportCellText::parseAmount(in), out) << in;
}

TEST(ImportCellTextTest, StockCountsAreWholeNumbers)
{
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"7", 7}, {"7.0", 7}, {" 7.00 ", 7}, {"-3", -3}, {"+4", 4}, {"1,000", 1000}, {"", 0},
        {"7.5", std::nullopt}, {"abc", std::nullopt}, {"12,5", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ImportCellText::parseWholeNumber(in), out) << in;
}

TEST(ImportCellTextTest, OnlyTheExportsApostropheIsRemoved)
{
    const std::pair<const char*, const char*> cases[] = {
        {"'=SUM(A1)", "=SUM(A1)"}, {"'+961 3 123456", "+961 3 123456"}, {"'-x", "-x"}, {"'@x", "@x"},
        {"'\tx", "\tx"}, {"'hello", "'hello"}, {"'", "'"}, {"=SUM(A1)", "=SUM(A1)"}, {"", ""},
        // A text that began with an apostrophe before such a character was given one more.
        {"''=x", "'=x"}, {"'''+1", "''+1"}, {"''hello", "''hello"}, {"''", "''"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ImportCellText::withoutFormulaGuard(in), out) << in;
}

}  // namespace
}  // namespace orvo
