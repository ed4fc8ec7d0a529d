// How the offer form reads a typed salary: the digits of either keyboard,
// and a clear refusal of what is not a plain amount.
#include "app/features/hr/pages/offer_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace orvo;

namespace {

TEST(OfferAmounts, ASalaryIsPlainDigitsOfEitherKeyboardBelowATrillion)
{
    struct Case {
        const char16_t* typed;
        bool ok;
        std::optional<double> salary;
    };
    const Case cases[] = {
        {u"", true, std::nullopt},
        {u"  ", true, std::nullopt},
        {u"50000", true, 50000},
        {u" 50000.50 ", true, 50000.5},
        {u"0", true, 0},
        {u"\u0665\u0660\u0660\u0660\u0660", true, 50000},             // Arabic-Indic digits
        {u"\u0661\u0662\u0663\u066B\u0665", true, 123.5},             // with the Arabic decimal separator
        {u"\u06F7\u06F5\u06F0\u06F0", true, 7500},                    // a Persian keyboard's digits
        {u"999999999999.99", true, 999999999999.99},
        {u"1000000000000", false, std::nullopt},
        {u"1e5", false, std::nullopt},
        {u"1e300", false, std::nullopt},
        {u"50,000", false, std::nullopt},
        {u"-1", false, std::nullopt},
        {u"+5", false, std::nullopt},
        {u"12.3.4", false, std::nullopt},
        {u"inf", false, std::nullopt},
        {u"nan", false, std::nullopt},
        {u"%_", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        bool ok = !c.ok;
        const auto salary = OfferDialog::salaryFromText(typed, &ok);
        EXPECT_EQ(ok, c.ok) << typed.toStdString();
        EXPECT_EQ(salary.has_value(), c.salary.has_value()) << typed.toStdString();
        if (salary && c.salary) EXPECT_NEAR(*salary, *c.salary, 1e-6) << typed.toStdString();
    }
}

}  // namespace
