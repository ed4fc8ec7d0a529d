// The currency of imported prices: dollars as written, pounds at the
// settings' rate, and no way to go on with pounds while the rate is not above 0.
#include "app/features/table_export/widgets/currency_selection_dialog.h"
#include "tests/support/screenshot.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <cmath>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// A null rateLine means that the rate box stays hidden. The storedRate is compared just for cases
// that can continue.
struct CurrencyCase {
    const char* name;
    double rate;
    const char* currency;
    bool canContinue;
    const char* rateLine;  // shown only for pounds
    double storedRate;
};

TEST(CurrencySelectionDialogTest, DollarsOrPoundsAtAUsableRate)
{
    // Dollars store a rate of 1.0 and ignore the given one, so they work even at rate 0. For
    // pounds a negative rate and NaN are shown as 0 and block the way on, just as 0 itself does.
    const CurrencyCase cases[] = {
        {"dollars", 89500, "USD", true, nullptr, 1.0},
        {"pounds", 89500, "LBP", true, "1 USD = 89500 LBP", 89500},
        {"pounds at rate 0", 0, "LBP", false, "1 USD = 0 LBP", 0},
        {"pounds at a negative rate", -5, "LBP", false, "1 USD = 0 LBP", 0},
        {"pounds at no rate", std::nan(""), "LBP", false, "1 USD = 0 LBP", 0},
        {"dollars at rate 0", 0, "USD", true, nullptr, 1.0},
    };
    for (const CurrencyCase& c : cases) {
        CurrencySelectionDialog dialog(nullptr, c.rate);
        // The visibility checks below need a shown dialog, since a child of a hidden window is
        // never visible.
        dialog.show();
        dialog.selectCurrency(c.currency);
        auto* go = dialog.findChild<QPushButton*>("currencyContinue");
        EXPECT_EQ(go->isEnabled(), c.canContinue) << c.name;
        EXPECT_EQ(dialog.findChild<QFrame*>("rateBox")->isVisible(), c.rateLine != nullptr) << c.name;
        if (c.rateLine) { EXPECT_EQ(dialog.findChild<QLabel*>("rateLine")->text(), c.rateLine) << c.name; }
        EXPECT_EQ(dialog.findChild<QLabel*>("rateProblem")->isVisible(), !c.canContinue) << c.name;
        // QLatin1String compares the characters; == on the two char pointers would compare
        // addresses.
        if (QLatin1String(c.name) == QLatin1String("pounds")) test::grabToPng(&dialog, "currency_dialog_lbp_en");
        if (QLatin1String(c.name) == QLatin1String("pounds at rate 0")) test::grabToPng(&dialog, "currency_dialog_no_rate_en");
        EXPECT_FALSE(dialog.choice().has_value()) << "nothing before an answer";
        // click() does nothing on a disabled button, so in the blocked cases the choice has to
        // stay empty.
        go->click();
        if (!c.canContinue) {
            EXPECT_FALSE(dialog.choice().has_value()) << c.name;
            continue;
        }
        // Stops the test before an empty optional is read in the next lines.
        ASSERT_TRUE(dialog.choice().has_value()) << c.name;
        EXPECT_EQ(dialog.choice()->currency, c.currency);
        EXPECT_EQ(dialog.choice()->exchangeRate, c.storedRate) << c.name;
    }
}

TEST(CurrencySelectionDialogTest, CancelGivesNothing)
{
    CurrencySelectionDialog dialog(nullptr, 89500);
    dialog.show();
    test::grabToPng(&dialog, "currency_dialog_usd_en");
    // Dollars could have been accepted at once here, so the empty choice comes from the cancel and
    // not from a blocked dialog.
    dialog.findChild<QPushButton*>("currencyCancel")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.choice().has_value());
}

// In Arabic the dialog reads right to left in Arabic; the currency codes and the rate line stay as they are.
TEST(CurrencySelectionDialogTest, ArabicTexts)
{
    // Rate 0 together with the Arabic flag brings up the warning text, but pounds must be selected
    // first: at the same rate dollars show no problem.
    CurrencySelectionDialog dialog(nullptr, 0, true);
    dialog.show();
    dialog.selectCurrency("LBP");
    EXPECT_EQ(dialog.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("اختيار العملة"));
    EXPECT_EQ(dialog.findChild<QPushButton*>("currencyContinue")->text(), QString::fromUtf8("متابعة"));
    EXPECT_FALSE(dialog.findChild<QPushButton*>("currencyContinue")->isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel*>("rateProblem")->text(),
              QString::fromUtf8("اضبط سعر صرف أكبر من 0 في الإعدادات لاستيراد الليرات."));
    // Digits and codes keep their left-to-right wording even though the dialog's layout is
    // mirrored.
    EXPECT_EQ(dialog.findChild<QLabel*>("rateLine")->text(), "1 USD = 0 LBP");
    test::grabToPng(&dialog, "currency_dialog_no_rate_ar");
}

}  // namespace
}  // namespace orvo
