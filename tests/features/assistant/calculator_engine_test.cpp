// Arithmetic by the grammar, percentages, USD/LBP conversion at the stored
// rate (or the fallback), the number format, and no answer for what does not parse.
#include "app/features/assistant/services/calculator_engine.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Feeds typed lines to CalculatorEngine and compares the text it would put on screen. This helper
// builds a fresh engine for the given rate and keeps just displayValue, so an empty optional means
// the engine gave no answer. Tests that also look at the type, description or secondary value call
// calculate themselves. No state is shared between cases, so their order does not matter.
std::optional<QString> shown(const QString& query, double rate = 89500)
{
    const auto result = CalculatorEngine(rate).calculate(query);
    return result ? std::optional<QString>(result->displayValue) : std::nullopt;
}

TEST(CalculatorEngineTest, ArithmeticFollowsTheGrammar)
{
    // Whole results have no decimals and others are rounded to two, so 10/4 gives 2.50 and 0.1+0.2
    // gives 0.30. Equal operators group from the left: 8-3-2 is (8-3)-2 = 3. A bracket left open
    // at the end is closed silently, and commas between digits are dropped before reading.
    const std::pair<const char*, const char*> cases[] = {
        {"2+3*4", "14"},      {"(2+3)*4", "20"},  {"8-3-2", "3"},       {"8/4/2", "1"},
        {"-2*3", "-6"},       {"2*-3", "-6"},     {"--5", "5"},         {"0--5", "5"},
        {"(1+2", "3"},        {"10/4", "2.50"},   {"1/3", "0.33"},      {"1000000*3", "3,000,000"},
        {"1,000 + 2,500", "3,500"}, {" 2 + 3 ", "5"}, {"0.1+0.2", "0.30"},
    };
    for (const auto& [query, expected] : cases) {
        SCOPED_TRACE(query);
        const auto result = CalculatorEngine(89500).calculate(query);
        // The assertion has to come before the dereferences below; when it fails it leaves the
        // whole test, so later cases do not run.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->displayValue, expected);
        EXPECT_EQ(result->type, CalculationResultType::arithmetic);
        EXPECT_EQ(result->description, "Result");
        // The second value belongs to conversions, so plain arithmetic must leave it empty.
        EXPECT_FALSE(result->secondaryValue);
    }
}

TEST(CalculatorEngineTest, WhatDoesNotParseOrIsNotFiniteGivesNoAnswer)
{
    // The near misses matter most here: a closing bracket without an opening one is refused
    // although the reverse is accepted, a leading plus is refused although a leading minus is not,
    // and a tab is not a blank. A lone number such as 1500 has nothing to calculate.
    for (const char* query : {"1+2)", "2(3)", "+3", "1/0", "0/0", "1+", "1.2.3+1", "1500", "", "   ", "2\t+3",
                              "((((", "-", "*/", ".+.", "1..2+1", ")+(", "()"}) {
        SCOPED_TRACE(query);
        EXPECT_FALSE(shown(query));
    }
    // Each factor is 1e200, which a double can hold, but the product 1e400 is beyond its limit of
    // about 1.8e308.
    const QString huge = "1" + QString(200, QLatin1Char('0'));
    EXPECT_FALSE(shown(huge + "*" + huge)) << "an overflow to infinity is no answer";
}

TEST(CalculatorEngineTest, DeepNestingIsRefusedInsteadOfExhaustingTheStack)
{
    // Brackets and minus signs are both tried because each can nest without end. The bracket limit
    // must lie somewhere between the 50 accepted below and these 100000.
    EXPECT_FALSE(shown(QString(100000, QLatin1Char('(')) + "1+1"));
    EXPECT_FALSE(shown(QString(100000, QLatin1Char('-')) + "1"));
    EXPECT_EQ(shown(QString(50, QLatin1Char('(')) + "1+1"), "2") << "ordinary nesting still answers";
}

TEST(CalculatorEngineTest, ConversionsAndPercentagesThatOverflowGiveNoAnswer)
{
    // Finite amounts whose answer is not: no "inf" shown as a figure.
    const QString big = "1" + QString(305, QLatin1Char('0'));
    // With big at 1e305, the dollar amount overflows when multiplied by 89500, and the percentages
    // overflow in the product. The last amount, 1e400, is already too large as typed.
    for (const QString& query : {big + " usd", big + "% of " + big, big + " percent of 10" + QString(300, QLatin1Char('0')),
                                 "1" + QString(400, QLatin1Char('0')) + " lbp"}) {
        SCOPED_TRACE(query.left(12).toStdString());
        EXPECT_FALSE(shown(query));
    }
    EXPECT_EQ(shown(big.left(10) + " usd"), "1,000,000,000 USD") << "large but finite still converts";
}

TEST(CalculatorEngineTest, NoAnswerShowsDigitsTheNumbersCannotHold)
{
    // A double holds about 15 significant digits: past them a figure would be
    // shown with invented digits, so there is no answer instead.
    for (const char* query : {"12345678901234567890*1", "12345678901234567891-12345678901234567890",
                              "99999999*99999999", "1000000000000000+1", "99999999999999.5*1",
                              "12345678901234567 usd", "100000000000 usd", "1234567890123456% of 1",
                              "50% of 12345678901234567"}) {
        SCOPED_TRACE(query);
        EXPECT_FALSE(shown(query));
    }
    // These sit just inside the limit. Decimals shown count as digits: thirteen whole digits plus
    // two decimals make fifteen, while 99999999999999.5 above would need sixteen. Leading zeros do
    // not count, so 0.000000000000001 is accepted, and the sum reads 1.00 because it is not quite
    // whole.
    const std::pair<const char*, const char*> exact[] = {
        {"999999999999999*1", "999,999,999,999,999"}, {"9999999999999.5*1", "9,999,999,999,999.50"},
        {"123456789012345+0", "123,456,789,012,345"}, {"0.000000000000001+1", "1.00"},
    };
    for (const auto& [query, expected] : exact) {
        SCOPED_TRACE(query);
        EXPECT_EQ(shown(query), expected);
    }
    EXPECT_EQ(CalculatorEngine(89500).calculate("10000000000 lbp")->secondaryValue, "111,731.84 USD");
}

TEST(CalculatorEngineTest, AZeroIsShownWithoutASign)
{
    // The sign is judged after rounding: -0.004 rounds to zero and loses its minus, while -0.006
    // rounds to -0.01 and keeps it. 0*-1 gives the double's negative zero, which must read as a
    // plain 0.
    const std::pair<const char*, const char*> cases[] = {
        {"0*-1", "0"}, {"-0.001*1", "0.00"}, {"-0.004+0", "0.00"}, {"-0.006+0", "-0.01"}, {"-3*0", "0"},
    };
    for (const auto& [query, expected] : cases) {
        SCOPED_TRACE(query);
        EXPECT_EQ(shown(query), expected);
    }
    EXPECT_EQ(CalculationResult::formatNumber(-0.0), "0");
    EXPECT_EQ(CalculationResult::formatNumber(-1234.5), "-1,234.50");
}

TEST(CalculatorEngineTest, PercentagesOfANumber)
{
    // No rate is passed, since a percentage does not depend on one: 200 * 15 / 100 = 30.
    const auto fifteen = CalculatorEngine().calculate("15% of 200");
    ASSERT_TRUE(fifteen);
    EXPECT_EQ(fifteen->type, CalculationResultType::percentage);
    EXPECT_EQ(fifteen->displayValue, "30");
    EXPECT_EQ(fifteen->description, "15% of 200");

    const auto twelve = CalculatorEngine().calculate("12.5% of 80");
    ASSERT_TRUE(twelve);
    EXPECT_EQ(twelve->displayValue, "10");
    // The description is rebuilt from the numbers read, not copied from the typed line, so 12.5
    // appears as 12.50.
    EXPECT_EQ(twelve->description, "12.50% of 80");
    EXPECT_EQ(shown("15 percent of 200"), "30");
    EXPECT_EQ(shown("10% of 1,500"), "150");
}

// An Arabic keyboard types Arabic-Indic (or Persian) digits, the Arabic
// decimal and thousands separators and percent sign: they calculate like
// their ASCII forms, and "من" reads as "of", as the Arabic answer writes it.
TEST(CalculatorEngineTest, ArabicDigitsAndSignsCalculateLikeLatinOnes)
{
    // Scripts may be mixed within one line, and the answer is written in ASCII digits whichever
    // were typed.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"\u0662+\u0663*\u0664", "14"},                      // ٢+٣*٤
        {u"\u0661\u0660/\u0664", "2.50"},                     // ١٠/٤
        {u"\u0661\u066C\u0660\u0660\u0660 + \u0665\u0660\u0660", "1,500"},  // ١٬٠٠٠ + ٥٠٠
        {u"\u0661\u066B\u0665*\u0662", "3"},                 // ١٫٥*٢
        {u"\u06F1\u06F2+\u06F3", "15"},                       // Persian ۱۲+۳
        {u"\u0661\u0665\u066A of \u0662\u0660\u0660", "30"},  // ١٥٪ of ٢٠٠
        {u"15% \u0645\u0646 200", "30"},                       // 15% من 200
        {u"\u0661\u0665% \u0645\u0646 \u0662\u0660\u0660", "30"},
        {u"\u0661\u0660\u0660 usd", "100 USD"},
        {u"\u0668\u0669\u0665\u0660\u0660\u0660 \u0644.\u0644", "895,000 LBP"},
    };
    for (const auto& [query, expected] : cases) {
        SCOPED_TRACE(QString::fromUtf16(query).toStdString());
        EXPECT_EQ(shown(QString::fromUtf16(query)), expected);
    }
    EXPECT_FALSE(shown(QString::fromUtf16(u"\u0661/\u0660"))) << "a division by an Arabic zero is no answer either";
    // With the second constructor argument true, the description joins the figures with the Arabic
    // word instead of "of".
    EXPECT_EQ(CalculatorEngine(89500, true).calculate(QString::fromUtf16(u"15% \u0645\u0646 200"))->description,
              QString::fromUtf16(u"15% \u0645\u0646 200"));
}

TEST(CalculatorEngineTest, ConversionsUseTheStoredRateOrTheFallback)
{
    // The main value repeats the typed amount with its code; the converted one is secondary: 100 *
    // 89500 = 8,950,000.
    const auto usd = CalculatorEngine(89500).calculate("100 usd");
    ASSERT_TRUE(usd);
    EXPECT_EQ(usd->type, CalculationResultType::currency);
    EXPECT_EQ(usd->displayValue, "100 USD");
    EXPECT_EQ(usd->secondaryValue, "8,950,000 LBP");
    EXPECT_EQ(usd->description, QString::fromUtf16(u"USD \u2192 LBP"));

    const auto lbp = CalculatorEngine(89500).calculate("895,000 lbp");
    ASSERT_TRUE(lbp);
    EXPECT_EQ(lbp->displayValue, "895,000 LBP");
    EXPECT_EQ(lbp->secondaryValue, "10 USD");
    EXPECT_EQ(CalculatorEngine(89500).calculate(QString::fromUtf16(u"895000 \u0644.\u0644"))->secondaryValue, "10 USD");

    // A stored rate of exactly 1 counts as unusable, just like zero or a negative one, and 90000
    // takes its place.
    for (double rate : {1.0, 0.0, -5.0, 0.5}) {
        SCOPED_TRACE(rate);
        EXPECT_DOUBLE_EQ(CalculatorEngine(rate).exchangeRate(), 90000);
        EXPECT_EQ(CalculatorEngine(rate).calculate("1 usd")->secondaryValue, "90,000 LBP");
    }
    EXPECT_FALSE(shown("1.2.3 usd"));
}

}  // namespace
}  // namespace orvo
