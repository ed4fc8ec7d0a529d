// The till's dialogs by keys where they have a default button: Return on a
// focused button of their foot presses that button, Return in a field takes
// the default; Qt alone hands the key to the default whatever has the focus.
#include "app/features/pos/widgets/cash_session_dialogs.h"
#include "app/features/pos/widgets/checkout_payment_dialog.h"
#include "app/l10n/locale_service.h"
#include "app/theme/readable_tone.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QScopeGuard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace orvo {
namespace {

struct Case {
    const char* what;
    std::function<std::unique_ptr<QDialog>()> make;
    const char* focused;  // the object name of the widget the keys are on
    bool accepted;        // how the key leaves the dialog
};

TEST(TillDialogKeys, ReturnPressesTheFocusedButtonAndTheDefaultFromAField)
{
    test::applyTheme();
    const auto cashStart = [] {
        auto dialog = std::make_unique<CashSessionStartDialog>();
        dialog->balanceField()->setObjectName(QStringLiteral("balance"));
        dialog->balanceField()->setText(QStringLiteral("50"));
        return std::unique_ptr<QDialog>(std::move(dialog));
    };
    const auto cashOut = [] {
        auto dialog = std::make_unique<CashMovementDialog>(false);
        dialog->amountField()->setText(QStringLiteral("5"));
        dialog->reasonField()->setObjectName(QStringLiteral("reason"));
        dialog->reasonField()->setText(QStringLiteral("change"));
        return std::unique_ptr<QDialog>(std::move(dialog));
    };
    const auto payment = [] {
        auto dialog = std::make_unique<CheckoutPaymentDialog>(10.0, QStringList{QStringLiteral("Cash")});
        dialog->setTendered(QStringLiteral("10"));
        return std::unique_ptr<QDialog>(std::move(dialog));
    };
    const auto cashClose = [] {
        auto dialog = std::make_unique<CashSessionCloseDialog>(CashSessionSummary{});
        dialog->actualField()->setObjectName(QStringLiteral("actual"));
        dialog->actualField()->setText(QStringLiteral("0"));
        return std::unique_ptr<QDialog>(std::move(dialog));
    };
    const Case cases[] = {
        {"opening balance, on Cancel", cashStart, "cashDialogCancel", false},
        {"opening balance, in the amount", cashStart, "balance", true},
        {"cash out, on Cancel", cashOut, "cashDialogCancel", false},
        {"cash out, in the reason", cashOut, "reason", true},
        {"closing the session, on Cancel", cashClose, "cashDialogCancel", false},
        {"closing the session, in the counted cash", cashClose, "actual", true},
        {"payment, on Cancel", payment, "cancelPayment", false},
        {"payment, in the amount received", payment, "amountTendered", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QDialog> dialog = c.make();
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        auto* target = dialog->findChild<QWidget*>(QString::fromLatin1(c.focused));
        ASSERT_NE(target, nullptr);
        target->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(target->hasFocus());
        QTest::keyClick(target, Qt::Key_Return);
        ASSERT_EQ(finished.count(), 1) << "the key left the dialog open";
        EXPECT_EQ(finished.front().front().toInt() == QDialog::Accepted, c.accepted)
            << (c.accepted ? "the default did not take Return from the field" : "Return on Cancel confirmed");
    }
}

}  // namespace
}  // namespace orvo

namespace {

// What the payment step refuses reads in the till's language (the rules
// answer in English, and the Arabic till showed their English words).
TEST(TillPaymentRefusals, ReadInTheTillsLanguage)
{
    orvo::test::applyTheme();
    const auto restored = qScopeGuard([] { orvo::LocaleService::instance().setLocale(QStringLiteral("en"), false); });
    struct Case {
        const char* locale;
        const char* tendered;
        const char* refusal;
    };
    for (const Case& c : {Case{"en", "10", "The amount received is less than the total"},
                          Case{"ar", "10", "المبلغ المستلم أقل من الإجمالي"},
                          Case{"ar", "30", ""}}) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.tendered);
        orvo::LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        orvo::CheckoutPaymentDialog dialog(20, {QStringLiteral("Cash")});
        auto* tendered = dialog.findChild<QLineEdit*>(QStringLiteral("amountTendered"));
        ASSERT_TRUE(tendered);
        tendered->setText(QString::fromLatin1(c.tendered));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("paymentRefusal"))->text(), QString::fromUtf8(c.refusal));
    }
}

// The refusal's red reads on the dialog in either theme (it read at 2.6:1 on the dark one).
TEST(TillPaymentRefusals, ReadInBothThemes)
{
    const orvo::test::KeptTheme kept;
    for (const auto& look : orvo::test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        orvo::test::applyTheme(look.theme());
        orvo::CheckoutPaymentDialog dialog(20, {QStringLiteral("Cash")});
        dialog.findChild<QLineEdit*>(QStringLiteral("amountTendered"))->setText(QStringLiteral("10"));
        QLabel* refusal = dialog.findChild<QLabel*>(QStringLiteral("paymentRefusal"));
        const QRegularExpression ink(QStringLiteral("color: (#[0-9a-fA-F]{6})"));
        const auto found = ink.match(refusal->styleSheet());
        ASSERT_TRUE(found.hasMatch()) << refusal->styleSheet().toStdString();
        // Against what the dialog is painted with (the style sheet's dialog ground).
        EXPECT_GE(orvo::toneContrast(QColor(found.captured(1)), orvo::AppTheme::current().components.dialog.background), 4.5);
    }
}

}  // namespace
