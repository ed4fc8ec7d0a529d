// The payment method dialog (which methods it offers, which it preselects,
// what it answers) and the partial payment dialog (what it starts with, what
// the amount field keeps, when a payment may be added and what the caller gets).
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/services/money/currency_service.h"
#include "app/widgets/partial_payment_dialog.h"
#include "app/widgets/payment_method_dialog.h"
#include "app/l10n/locale_service.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/app_look_guard.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_env.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

using namespace orvo;

namespace {

using Badge = PaymentMethodDialog::BadgeKind;

// The comparisons with this list depend on order, so the tests fix the sequence of the rows as
// well as their names.
QStringList rowTexts(const PaymentMethodDialog& dialog)
{
    QStringList texts;
    for (auto* radio : dialog.findChildren<QRadioButton*>(QStringLiteral("paymentMethodOption"))) {
        texts << radio->text();
    }
    return texts;
}

// With no row checked the answer is an empty string, which matches none of the expected names, so
// a dialog without a preselection fails.
QString checkedRow(const PaymentMethodDialog& dialog)
{
    for (auto* radio : dialog.findChildren<QRadioButton*>(QStringLiteral("paymentMethodOption"))) {
        if (radio->isChecked()) return radio->text();
    }
    return {};
}

TEST(PaymentMethodDialog, OfferedMethodsAndTheirPreselection)
{
    struct Case {
        QStringList stored;
        bool payLater;
        QStringList offered;
        QString preselected;
    };
    // An empty list falls back to "Cash". Pay Later is added at the end when asked for, unless
    // that exact spelling is stored already; "pay later" does not count, so both appear. Without
    // the flag a stored "Pay Later" stays. The preselected row is the one that reads "cash" in any
    // case, or else the first.
    const Case cases[] = {
        {{}, false, {"Cash"}, "Cash"},
        {{}, true, {"Cash", "Pay Later"}, "Cash"},
        {{"Card", "CASH"}, false, {"Card", "CASH"}, "CASH"},
        {{"Card", "Transfer"}, false, {"Card", "Transfer"}, "Card"},
        {{"Card", "Pay Later"}, true, {"Card", "Pay Later"}, "Card"},
        {{"Card", "Pay Later"}, false, {"Card", "Pay Later"}, "Card"},
        {{"pay later", "Cash"}, true, {"pay later", "Cash", "Pay Later"}, "Cash"},
    };
    for (const auto& c : cases) {
        PaymentMethodDialog dialog(c.stored, c.payLater, QStringLiteral("Select"), QStringLiteral("Pick"));
        EXPECT_EQ(rowTexts(dialog), c.offered) << c.stored.join(',').toStdString();
        EXPECT_EQ(checkedRow(dialog), c.preselected) << c.stored.join(',').toStdString();
        EXPECT_EQ(dialog.selectedMethod(), c.preselected);
    }
    // The whole name decides the badge, ignoring case: "CASH" is cash, but "Cash back" is not a
    // match and gets the card badge like other names.
    const std::pair<const char*, Badge> badges[] = {
        {"Cash", Badge::cash},          {"CASH", Badge::cash}, {"Pay Later", Badge::payLater},
        {"pay later", Badge::payLater}, {"Card", Badge::card}, {"Cash back", Badge::card},
    };
    for (const auto& [name, kind] : badges) {
        EXPECT_EQ(PaymentMethodDialog::badgeKind(QString::fromLatin1(name)), kind) << name;
    }
}

TEST(PaymentMethodDialog, ConfirmAnswersTheSelectedNameAsStoredAndCancelAnswersNothing)
{
    test::applyTheme();
    {
        PaymentMethodDialog dialog({"Card", "CASH"}, true, QStringLiteral("Select"), QStringLiteral("Pay"));
        dialog.show();
        test::grabToPng(&dialog, QStringLiteral("payment_method_dialog"));
        dialog.findChild<QPushButton*>(QStringLiteral("paymentMethodConfirm"))->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.chosenMethod(), QStringLiteral("CASH")) << "untouched: the preselected name, in capitals";
    }
    {
        PaymentMethodDialog dialog({"Card", "CASH"}, true, QStringLiteral("Select"), QStringLiteral("Pay"));
        dialog.show();
        auto radios = dialog.findChildren<QRadioButton*>(QStringLiteral("paymentMethodOption"));
        // The rows are Card, CASH and then the added Pay Later, so index 2 is the row that was not
        // in the stored list.
        QTest::mouseClick(radios.at(2), Qt::LeftButton);
        EXPECT_EQ(dialog.selectedMethod(), QStringLiteral("Pay Later"));
        dialog.findChild<QPushButton*>(QStringLiteral("paymentMethodConfirm"))->click();
        EXPECT_EQ(dialog.chosenMethod(), QStringLiteral("Pay Later"));
    }
    // Escape and the Cancel button must end the same way: the dialog is rejected and there is no
    // chosen method, even though a row was preselected.
    for (const bool escape : {false, true}) {
        PaymentMethodDialog dialog({"Card"}, false, QStringLiteral("Select"), QStringLiteral("Pay"));
        dialog.show();
        if (escape) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            dialog.findChild<QPushButton*>(QStringLiteral("paymentMethodCancel"))->click();
        }
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.chosenMethod()) << escape;
    }
}

TEST(PaymentMethodDialog, ArrowKeysChooseAndEnterConfirmsTheRowChosen)
{
    test::applyTheme();
    PaymentMethodDialog dialog({"Card", "Cash", "Transfer"}, false, QStringLiteral("Select"), QStringLiteral("Pay"));
    dialog.show();
    // Keyboard focus works only in the active window, and the focus widget is read back from the
    // application below.
    QApplication::setActiveWindow(&dialog);
    auto radios = dialog.findChildren<QRadioButton*>(QStringLiteral("paymentMethodOption"));
    ASSERT_EQ(radios.size(), 3);
    radios.at(1)->setFocus(Qt::TabFocusReason);
    // Down moves both the focus and the check mark from Cash, the preselected row, to Transfer.
    QTest::keyClick(radios.at(1), Qt::Key_Down);
    EXPECT_TRUE(radios.at(2)->isChecked());
    EXPECT_EQ(dialog.selectedMethod(), QStringLiteral("Transfer"));
    // The key goes to whichever widget has the focus now, as it would from a real keyboard, since
    // the arrow key has moved the focus away from the radio button used before.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenMethod(), QStringLiteral("Transfer")) << "the row the keys chose, not the first preselected";
}

TEST(PaymentMethodDialog, ALongListScrollsWithinItsLimit)
{
    QStringList many;
    // Thirty rows are more than the list may show at once; it has to scroll instead of growing
    // past 300 px and pushing the buttons down.
    for (int i = 0; i < 30; ++i) many << QStringLiteral("Method %1").arg(i);
    PaymentMethodDialog dialog(many, false, QStringLiteral("Select"), QStringLiteral("Pay"));
    auto* list = dialog.findChild<QScrollArea*>(QStringLiteral("paymentMethodList"));
    EXPECT_LE(list->height(), 300);
    EXPECT_LE(list->maximumWidth(), 420);
}

// The free function reads the methods of the signed-in user's file; with no
// file open it offers "Cash" and still answers.
TEST(PaymentMethodDialog, ShownOverAScreenWithTheBusinessMethods)
{
    QTemporaryDir local;
    // Objects are destroyed in reverse order, so env goes before local, while the folder still
    // exists.
    test::ScopedEnv env("LOCALAPPDATA", local.path().toUtf8());
    QWidget screen;
    // A vector shows how often the callback ran, not just its last value: one answer for each
    // dialog closed. A cancelled dialog adds an empty entry.
    std::vector<std::optional<QString>> answers;
    const auto onResult = [&](std::optional<QString> chosen) { answers.push_back(chosen); };

    auto* noFile = showPaymentMethodDialog(&screen, false, QStringLiteral("Select"), QStringLiteral("Pay"), onResult);
    EXPECT_EQ(rowTexts(*noFile), QStringList{QStringLiteral("Cash")});
    noFile->findChild<QPushButton*>(QStringLiteral("paymentMethodConfirm"))->click();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.back(), QStringLiteral("Cash"));

    AppDatabase::reinitializeForUser(QStringLiteral("till"));
    // The column holds a JSON array as text. The row is inserted before the second dialog is
    // opened, because that is when the methods have to be in the file.
    AppDatabase::getInstance().connection().exec(
        "INSERT INTO settings (payment_methods) VALUES ('[\"Card\",\"Cash\"]')");
    auto* stored = showPaymentMethodDialog(&screen, true, QStringLiteral("Select"), QStringLiteral("Pay"), onResult);
    EXPECT_EQ(rowTexts(*stored), (QStringList{"Card", "Cash", "Pay Later"}));
    stored->findChild<QPushButton*>(QStringLiteral("paymentMethodCancel"))->click();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers.back());
    // The database is closed before local goes out of scope and removes the folder that holds its
    // file.
    AppDatabase::closeDatabase();
}

// What is left to pay is total minus paid. The id of 17 appears in the title when the invoice has
// no order number.
Invoice owing(double total, double paid)
{
    Invoice invoice;
    invoice.id = 17;
    invoice.total = total;
    invoice.amountPaid = paid;
    return invoice;
}

// One call of the dialog's callback, kept as it came so that a test can check the count and the
// values.
struct Added {
    double amount = 0;
    QString method;
    std::optional<QString> notes;
};

// Shows the dialog on construction and records what it hands to its caller. The callback holds a
// pointer to this object, which therefore has to stay where it was built; the dialog member, a
// widget, already rules out copying.
struct PartialPayment {
    explicit PartialPayment(const Invoice& invoice)
        : dialog(invoice, [this](double a, const QString& m, const std::optional<QString>& n) {
              added.push_back({a, m, n});
          })
    {
        dialog.show();
    }
    QLineEdit* amount() { return dialog.findChild<QLineEdit*>(QStringLiteral("paymentAmount")); }
    QPushButton* add() { return dialog.findChild<QPushButton*>(QStringLiteral("addPayment")); }
    // The tone is a property set on the label beside its text: "error" while something is still
    // owed and "primary" once nothing is.
    QString tone() { return dialog.findChild<QLabel*>(QStringLiteral("summaryRemaining"))->property("tone").toString(); }
    // Sends real key events so that the field filters each character as it does for a cashier;
    // setting the text directly would not go through the keys. Empty text sends no keys after the
    // backspace and leaves the field empty.
    void type(const QString& text)
    {
        amount()->selectAll();
        QTest::keyClick(amount(), Qt::Key_Backspace);
        QTest::keyClicks(amount(), text);
    }

    // Declared before the dialog on purpose: members are built in this order and destroyed in
    // reverse, so the list is there for as long as the dialog can call back into it.
    std::vector<Added> added;
    PartialPaymentDialog dialog;
};

TEST(PartialPaymentDialog, StartsWithTheRemainingBalanceAndAcceptsUpToOneCentMore)
{
    test::applyTheme();
    PartialPayment p(owing(100, 40));
    test::grabToPng(&p.dialog, QStringLiteral("partial_payment_dialog"));
    EXPECT_EQ(p.dialog.windowTitle(), QStringLiteral("Add Payment - Order #17")) << "no number stored: the id";
    auto* shownTitle = p.dialog.findChild<QLabel*>(QStringLiteral("partialPaymentTitle"));
    ASSERT_TRUE(shownTitle);
    EXPECT_EQ(shownTitle->text(), QStringLiteral("Add Payment - Order #17"));
    // An order number, when there is one, takes the place of the id in the title.
    Invoice numbered = owing(100, 40);
    numbered.orderNumber = QStringLiteral("3FA2-002");
    EXPECT_EQ(PartialPayment(numbered).dialog.windowTitle(), QStringLiteral("Add Payment - Order #3FA2-002"));
    EXPECT_EQ(p.amount()->text(), QStringLiteral("60.00"));
    EXPECT_EQ(p.tone(), QStringLiteral("error"));
    EXPECT_TRUE(p.add()->isEnabled());
    // With 60 left to pay, 60.01 is still accepted and 60.02 is not. At the lower end 0.01 is the
    // smallest payment; zero, an empty field and a lone point keep the button disabled.
    const std::pair<const char*, bool> amounts[] = {
        {"60.01", true}, {"60.02", false}, {"0", false}, {"", false}, {"0.01", true}, {".", false},
    };
    for (const auto& [text, enabled] : amounts) {
        p.type(QString::fromLatin1(text));
        EXPECT_EQ(p.add()->isEnabled(), enabled) << text;
    }
}

// The amount is in the business's currency: a Lebanese pound balance is not
// marked as dollars.
TEST(PartialPaymentDialog, TheAmountIsMarkedInTheMainCurrency)
{
    UserSession::begin(QStringLiteral("test"));  // the money settings are a signed-in user's
    // The guard ends the session however the test is left, so the signed-in user does not carry
    // over into the next one.
    const auto ended = qScopeGuard([] { UserSession::end(); });
    test::applyTheme();
    // The main currency, then the unit shown before the amount and after it.
    using Row = std::tuple<const char*, const char*, const char*>;
    for (const auto& [currency, before, after] : {Row{"USD", "$ ", ""}, Row{"LBP", "", "LBP"}}) {
        // The currency is set before the dialog is built, so the dialog opens under the settings
        // of this row.
        CurrencyService::updateSettings(QString::fromLatin1(currency), 89500);
        PartialPayment p(owing(443000, 0));
        p.dialog.show();
        // A missing label and a hidden one both give an empty string, so the test accepts either
        // way of not showing a unit.
        const auto unit = [&p](const char* name) {
            auto* label = p.dialog.findChild<QLabel*>(QString::fromLatin1(name));
            return label && label->isVisible() ? label->text() : QString();
        };
        EXPECT_EQ(unit("amountPrefix"), QString::fromLatin1(before)) << currency;
        EXPECT_EQ(unit("amountSuffix"), QString::fromLatin1(after)) << currency;
        // Only the pound has a unit after the amount; for the dollar the string is empty and the
        // position is not compared.
        if (*after) EXPECT_GT(p.dialog.findChild<QLabel*>(QStringLiteral("amountSuffix"))->x(), p.amount()->x());
    }
}

TEST(PartialPaymentDialog, TheCentOverHoldsOnBalancesWithoutAnExactBinaryForm)
{
    // Remaining balances such as 50.01 - 0.1 are a hair under their cents.
    struct Case {
        double total, paid;
        const char* centOver;
        const char* twoCentsOver;
    };
    // 0.3 - 0.1 is 0.19999999999999998 in doubles, so checking 0.21 against that remainder plus a
    // cent is at the mercy of the last binary digit. Each row gives the amount one cent over,
    // which must pass, and two cents over, which must not.
    const Case cases[] = {
        {50.01, 0.1, "49.92", "49.93"},
        {50.08, 0.1, "49.99", "50.00"},
        {100.3, 40.1, "60.21", "60.22"},
        {0.3, 0.1, "0.21", "0.22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centOver);
        PartialPayment p(owing(c.total, c.paid));
        p.type(QString::fromLatin1(c.centOver));
        EXPECT_TRUE(p.add()->isEnabled());
        p.type(QString::fromLatin1(c.twoCentsOver));
        EXPECT_FALSE(p.add()->isEnabled());
    }
}

TEST(PartialPaymentDialog, AFullyPaidDocumentOffersNothingToAdd)
{
    PartialPayment p(owing(100, 100));
    EXPECT_EQ(p.amount()->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(p.add()->isEnabled());
    EXPECT_EQ(p.tone(), QStringLiteral("primary"));
    // A share of nothing is nothing: the quick amounts write 0.00 and must not enable the button.
    for (const char* chip : {"quickAmount25", "quickAmount50", "quickAmount75"}) {
        p.dialog.findChild<QPushButton*>(QString::fromLatin1(chip))->click();
        EXPECT_EQ(p.amount()->text(), QStringLiteral("0.00")) << chip;
        EXPECT_FALSE(p.add()->isEnabled());
    }
    // Clicking a disabled button has no effect in Qt, so the callback must not have run.
    p.add()->click();
    EXPECT_TRUE(p.added.empty());
}

TEST(PartialPaymentDialog, TheAmountFieldKeepsDigitsAndTwoDecimals)
{
    // Each key is judged against the text so far. In "1.2.3" the second point is refused and the 3
    // then fits as the second decimal, giving 1.23; in "12.345" the 5 would be a third decimal and
    // is dropped.
    const std::pair<const char*, const char*> typed[] = {
        {"12.345", "12.34"}, {"-5", "5"}, {"abc", ""}, {"1.2.3", "1.23"}, {"7a8", "78"},
    };
    PartialPayment p(owing(1000, 0));
    for (const auto& [keys, kept] : typed) {
        p.type(QString::fromLatin1(keys));
        EXPECT_EQ(p.amount()->text(), QString::fromLatin1(kept)) << keys;
    }
    // Pasted text keeps only its leading amount.
    p.amount()->selectAll();
    // Inserted text is judged as a whole and cut at the first character that does not fit. "-12"
    // starts with one, so nothing is left, whereas typing "-5" loses only the minus sign. In the
    // same way "12.5x9" stops at the x and does not pick up the 9.
    p.amount()->insert(QStringLiteral("-12"));
    EXPECT_EQ(p.amount()->text(), QString());
    EXPECT_EQ(PartialPaymentDialog::filterAmount(QStringLiteral("12.5x9")), QStringLiteral("12.5"));
}

// The offered balance is marked when the dialog opens: a cashier typing the
// amount received replaces it. Before, the keys went after "60.00", and the
// two-decimal rule refused every one of them.
TEST(PartialPaymentDialog, TheFirstKeysReplaceTheOfferedBalance)
{
    PartialPayment p(owing(100, 40));
    p.dialog.activateWindow();
    p.amount()->setFocus();
    // The keys are sent directly because type() would select and delete the old text itself and so
    // hide whether the dialog had marked it.
    QTest::keyClicks(p.amount(), QStringLiteral("25"));
    EXPECT_EQ(p.amount()->text(), QStringLiteral("25"));
    p.add()->click();
    ASSERT_EQ(p.added.size(), 1u);
    EXPECT_DOUBLE_EQ(p.added[0].amount, 25.0);
}

TEST(PartialPaymentDialog, QuickAmountsAndWhatTheCallerGets)
{
    PartialPayment p(owing(100, 24.5));
    // 100 - 24.5 leaves 75.5, and half of that is 37.75.
    p.dialog.findChild<QPushButton*>(QStringLiteral("quickAmount50"))->click();
    EXPECT_EQ(p.amount()->text(), QStringLiteral("37.75"));
    p.dialog.findChild<QComboBox*>()->setCurrentText(QStringLiteral("Credit Card"));
    // The notes arrive without the spaces and the line break around them; notes made only of
    // spaces, as in the second dialog, arrive as no value.
    p.dialog.findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("  second visit \n"));
    p.add()->click();
    ASSERT_EQ(p.added.size(), 1u);
    EXPECT_DOUBLE_EQ(p.added[0].amount, 37.75);
    EXPECT_EQ(p.added[0].method, QStringLiteral("Credit Card"));
    EXPECT_EQ(p.added[0].notes, QStringLiteral("second visit"));
    // A successful payment closes the dialog as well as calling back.
    EXPECT_FALSE(p.dialog.isVisible());

    PartialPayment blank(owing(100, 0));
    // Here the method box is left alone, so the payment carries its starting value, "Cash".
    blank.dialog.findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("   "));
    blank.type(QStringLiteral("12.3"));
    blank.add()->click();
    ASSERT_EQ(blank.added.size(), 1u);
    EXPECT_DOUBLE_EQ(blank.added[0].amount, 12.3) << "handed over as typed, not rounded";
    EXPECT_EQ(blank.added[0].method, QStringLiteral("Cash"));
    EXPECT_FALSE(blank.added[0].notes);
}

}  // namespace

namespace orvo {
namespace {

// Both dialogs as a cashier meets them, light and dark, English and Arabic:
// every text reads whole against what is behind it.
TEST(PaymentDialogsReadability, BothDialogsReadInBothThemesAndLanguages)
{
    test::AppLookGuard look;
    const auto& themes = orvo::test::kLightAndDark;
    QStringList all;
    // Collects problems instead of failing at the first one, so a single run lists them for both
    // dialogs in each theme and language, with the screenshot's name in front. The wait comes
    // first because a window that is not yet on screen may not have its final layout.
    const auto findings = [&all](QWidget* window, const QString& shot) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window)) << shot.toStdString();
        test::grabToPng(window, shot);
        for (const QString& finding : test::unreadableTexts(window))
            if (!finding.endsWith(QLatin1String("turns under the wheel"))) all << shot + QStringLiteral(": ") + finding;
        for (const QString& finding : test::clippedFields(window)) all << shot + QStringLiteral(": ") + finding;
    };
    for (const auto& theme : themes) {
        for (const char* language : {"en", "ar"}) {
            // Theme, language and direction are set before the dialogs are built, so the widgets
            // are created under the look being tested.
            test::applyTheme(theme.theme());
            const bool arabic = QLatin1String(language) == QLatin1String("ar");
            LocaleService::instance().setLocale(QString::fromLatin1(language), false);
            QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            const QString suffix = QStringLiteral("%1_%2").arg(QLatin1String(theme.name), QLatin1String(language));
            {
                PaymentMethodDialog dialog({"Card", "Cash", "Pay Later"}, true, PaymentMethodDialog::defaultConfirmText(),
                                           PaymentMethodDialog::defaultTitleText());
                dialog.show();
                findings(&dialog, QStringLiteral("payment_method_read_") + suffix);
            }
            {
                // 1234.5 less 200 leaves 1034.50, a four-digit amount that needs more room in the
                // field than the small sums used elsewhere.
                PartialPayment p(owing(1234.5, 200));
                findings(&p.dialog, QStringLiteral("partial_payment_read_") + suffix);
                // English texts read left to right in either language: "$ 1034.50", "Total Amount: ... $1,234.50".
                const auto left = [&](const char* name) {
                    // The position is mapped to the dialog because x() is relative to a widget's
                    // own parent, and the two compared widgets may have different ones.
                    auto* w = p.dialog.findChild<QWidget*>(QString::fromLatin1(name));
                    return w->mapTo(&p.dialog, QPoint(0, 0)).x();
                };
                EXPECT_LT(left("amountPrefix"), left("paymentAmount")) << suffix.toStdString();
                // The summary's rule: 1 px in the theme's divider colour, not a black frame line.
                auto* rule = p.dialog.findChild<QFrame*>(QStringLiteral("summaryDivider"));
                ASSERT_NE(rule, nullptr);
                EXPECT_EQ(rule->height(), 1);
                // The rule is rendered and its middle pixel read, so the test sees the colour
                // really painted. name() gives the form #rrggbb, and plain strings make a mismatch
                // readable in the output.
                const QImage line = rule->grab().toImage();
                EXPECT_EQ(QColor(line.pixel(line.width() / 2, 0)).name().toStdString(),
                          AppTheme::current().colors.divider.name().toStdString())
                    << suffix.toStdString();
                // The title stays in the left half of the dialog in Arabic too, since its text is
                // English.
                EXPECT_LT(p.dialog.findChild<QLabel*>(QStringLiteral("partialPaymentTitle"))->mapTo(&p.dialog, QPoint(0, 0)).x(),
                          p.dialog.width() / 2);
            }
        }
    }
    // Language and direction belong to the whole application, so they are put back before the
    // final check on the collected findings.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    QApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace orvo
