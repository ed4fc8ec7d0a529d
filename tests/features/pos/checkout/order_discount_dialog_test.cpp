// The order discount dialog: what each entry answers, which entries it
// refuses and with what message, that cancel and remove answer differently,
// and the total a final amount is measured against (tax included, without
// the line discounts the order discount clears). Also the cart panel's
// discount flow that hands the dialog its total and applies the answer.
#include "app/data/data_service/document_data_service.h"
#include "app/features/pos/widgets/cart_order_actions.h"
#include "app/features/pos/widgets/order_discount_dialog.h"
#include "app/features/pos/widgets/scheduled_time_picker.h"
#include "app/core/user_session.h"
#include "app/l10n/locale_service.h"
#include "app/services/money/currency_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/support/drawn_order.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimeEdit>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// The id doubles as the name, so a test can recognise a line by one short string. Everything not
// set here keeps the Product defaults.
Product discountProduct(const QString& id, double price)
{
    Product p;
    p.id = id;
    p.name = id;
    p.price = price;
    return p;
}

// Looks the field up by object name among all descendants, so it is found in whichever mode the
// dialog is. Callers use the pointer directly, so the names they pass must match the ones the
// dialog sets.
QLineEdit* discountField(OrderDiscountDialog& dialog, const char* name)
{
    return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
}

// The assertion leaves only this helper when the button is missing, and the calling test goes on
// to its own expectations. The click is handled before it returns, so callers can read result()
// and errorText() on the next line.
void clickDiscountButton(QWidget& dialog, const char* name)
{
    auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

TEST(OrderDiscountDialog, EntriesAnswerAPercentOrStayOpenWithTheirMessage)
{
    struct Case {
        const char* label;
        bool finalAmount;
        const char* text;
        std::optional<double> answer;  // nothing: the dialog stays open
        const char* message;
    };
    // Each row pairs an entry with either an answer and an empty message, or no answer and a
    // message. The final amounts are measured against a total of 200: 150 leaves 50 off, which is
    // 25 %, and 0 leaves 200 off, which is 100 %. An amount equal to the total is refused, while a
    // percentage of 0 is a valid answer.
    const Case cases[] = {
        {"percent as typed", false, "12.75", 12.75, ""},
        {"percent 0 removes", false, "0", 0.0, ""},
        {"percent 100", false, "100", 100.0, ""},
        {"percent with blanks", false, " 15 ", 15.0, ""},
        {"percent above 100", false, "100.5", std::nullopt, "Percentage must be between 0 and 100"},
        {"percent below 0", false, "-1", std::nullopt, "Percentage must be between 0 and 100"},
        {"percent empty", false, "", std::nullopt, "Please enter a valid percentage"},
        {"percent letters", false, "abc", std::nullopt, "Please enter a valid percentage"},
        {"percent decimal comma", false, "12,5", std::nullopt, "Please enter a valid percentage"},
        {"percent not a number", false, "nan", std::nullopt, "Please enter a valid percentage"},
        {"percent infinite", false, "inf", std::nullopt, "Please enter a valid percentage"},
        {"final 150 of 200", true, "150", 25.0, ""},
        {"final 0 of 200", true, "0", 100.0, ""},
        {"final equal to total", true, "200", std::nullopt, "Final amount must be less than current total"},
        {"final above total", true, "250", std::nullopt, "Final amount must be less than current total"},
        {"final below 0", true, "-5", std::nullopt, "Final amount must be positive"},
        {"final letters", true, "abc", std::nullopt, "Please enter a valid final amount"},
    };
    for (const Case& c : cases) {
        // A new dialog for each row, so neither an answer nor a message can carry over from the
        // row before.
        OrderDiscountDialog dialog(OrderDiscountInputs{200.0, std::nullopt, 0.0, false});
        // The mode is set before the text goes in, because each mode reads its own field.
        dialog.setPercentageMode(!c.finalAmount);
        discountField(dialog, c.finalAmount ? "discountFinalAmountField" : "discountPercentField")
            ->setText(QString::fromLatin1(c.text));
        clickDiscountButton(dialog, "discountApply");
        // Compares two optionals, so a refused row passes only if there is no answer at all; an
        // answer of 0 would fail it.
        EXPECT_EQ(dialog.result(), c.answer) << c.label;
        EXPECT_EQ(dialog.errorText(), QString::fromLatin1(c.message)) << c.label;
    }
}

TEST(OrderDiscountDialog, CancelAnswersNothingWhileRemoveAndZeroAnswerZero)
{
    // The values agree with each other: 10 % of a total of 200 is the 20 given as the current
    // discount amount.
    const OrderDiscountInputs current{200.0, 10.0, 20.0, false};
    {
        OrderDiscountDialog dialog(current);
        clickDiscountButton(dialog, "discountCancel");
        // No value means "change nothing". It has to stay distinct from 0, which takes the
        // discount away, or cancelling would remove the discount of 10 %.
        EXPECT_FALSE(dialog.result().has_value());
    }
    {
        OrderDiscountDialog dialog(current);
        clickDiscountButton(dialog, "discountRemove");
        EXPECT_EQ(dialog.result(), 0.0);
    }
    {
        // The current discount is pre-filled as 10.0 and answered unchanged.
        OrderDiscountDialog dialog(current);
        EXPECT_EQ(discountField(dialog, "discountPercentField")->text(), QStringLiteral("10.0"));
        // Pre-filling the field does not count as an entry, so there is no working percent yet.
        // Apply still answers 10, taken from the text in the field.
        EXPECT_FALSE(dialog.workingPercent().has_value());
        clickDiscountButton(dialog, "discountApply");
        EXPECT_EQ(dialog.result(), 10.0);
    }
    {
        // No discount, or one of 0: nothing to remove.
        OrderDiscountDialog none(OrderDiscountInputs{200.0, std::nullopt, 0.0, false});
        // findChild also finds hidden widgets, so this holds only if the button was not created at
        // all.
        EXPECT_EQ(none.findChild<QPushButton*>(QStringLiteral("discountRemove")), nullptr);
        OrderDiscountDialog zero(OrderDiscountInputs{200.0, 0.0, 0.0, false});
        EXPECT_EQ(zero.findChild<QPushButton*>(QStringLiteral("discountRemove")), nullptr);
        EXPECT_EQ(discountField(zero, "discountPercentField")->text(), QStringLiteral("0.0"));
    }
}

// Switching modes keeps what was entered and any message shown. The first dialog carries a
// percentage over to the final amount mode, the second carries a refusal back, and the third has
// no total to measure against.
TEST(OrderDiscountDialog, ModesShareTheWorkingPercentAndTheMessage)
{
    OrderDiscountDialog dialog(OrderDiscountInputs{200.0, std::nullopt, 0.0, false});
    discountField(dialog, "discountPercentField")->setText(QStringLiteral("15"));
    dialog.setPercentageMode(false);
    // Nothing is typed as a final amount. The 15 entered as a percentage must come back exactly as
    // 15, although the mode now deals in amounts, where it would stand for 170 of 200.
    clickDiscountButton(dialog, "discountApply");
    EXPECT_EQ(dialog.result(), 15.0);

    OrderDiscountDialog refused(OrderDiscountInputs{200.0, std::nullopt, 0.0, false});
    refused.setPercentageMode(false);
    discountField(refused, "discountFinalAmountField")->setText(QStringLiteral("-5"));
    clickDiscountButton(refused, "discountApply");
    EXPECT_EQ(refused.errorText(), QStringLiteral("Final amount must be positive"));
    refused.setPercentageMode(true);
    // The switch alone does not clear the message. Only the valid entry that follows does, and it
    // does so without a click on Apply.
    EXPECT_EQ(refused.errorText(), QStringLiteral("Final amount must be positive"));
    discountField(refused, "discountPercentField")->setText(QStringLiteral("5"));
    EXPECT_TRUE(refused.errorText().isEmpty());

    // A total of 0 refuses every final amount instead of dividing by it.
    OrderDiscountDialog empty(OrderDiscountInputs{0.0, std::nullopt, 0.0, false});
    empty.setPercentageMode(false);
    discountField(empty, "discountFinalAmountField")->setText(QStringLiteral("0"));
    // Read without a click on Apply, so the entry is checked as it is typed. 0 is not less than a
    // total of 0, so the ordinary refusal covers this case.
    EXPECT_EQ(empty.errorText(), QStringLiteral("Final amount must be less than current total"));
}

// Checks discountBase by working the answer back into an order: the percent the dialog derives
// from a typed amount must make computeTotals arrive at that same amount.
TEST(OrderDiscountDialog, FinalAmountIsMeasuredAgainstTheTaxInclusiveTotalItWillApplyTo)
{
    MoneySettings money;
    money.taxPercentage = 25.0;
    money.taxIncluded = false;
    CartSession tab(QStringLiteral("Order 1"));
    // Two teas at 60 make 120 and one cake at 40 makes 160. The 50 % set on the cake below takes
    // off 20, which gives the 140 used when line discounts are kept.
    tab.cart.push_back(CartItem::make(discountProduct(QStringLiteral("tea"), 60.0), 2));
    tab.cart.push_back(CartItem::make(discountProduct(QStringLiteral("cake"), 40.0), 1));
    tab.cart.back()->discountPercent = 50.0;

    // Net 160 without the line discount, 200 with tax: what the customer pays.
    EXPECT_DOUBLE_EQ(OrderDiscountDialog::discountBase(tab, money, true), 200.0);
    // The checkout keeps the line discount: net 140, 175 with tax.
    EXPECT_DOUBLE_EQ(OrderDiscountDialog::discountBase(tab, money, false), 175.0);
    // With tax included the prices already hold it, so the base is the plain sum of 160 and
    // nothing is added.
    money.taxIncluded = true;
    EXPECT_DOUBLE_EQ(OrderDiscountDialog::discountBase(tab, money, true), 160.0);
    // Back to tax on top, because the dialog and the invoice lines below are worked out from the
    // same settings.
    money.taxIncluded = false;

    OrderDiscountDialog dialog(OrderDiscountInputs{OrderDiscountDialog::discountBase(tab, money, true),
                                                   std::nullopt, 0.0, true});
    dialog.setPercentageMode(false);
    discountField(dialog, "discountFinalAmountField")->setText(QStringLiteral("150"));
    clickDiscountButton(dialog, "discountApply");
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_DOUBLE_EQ(*dialog.result(), 25.0);

    // The order then pays exactly the amount the cashier typed.
    tab.cart.back()->discountPercent.reset();
    std::vector<InvoiceLine> lines;
    for (const auto& line : tab.cart) lines.push_back(line->toInvoiceLine(tab.orderType, money));
    // 160 less 25 % is 120, and 25 % tax on top makes 150. The tax rate and the tax-on-top flag
    // passed here must repeat the settings in money. The tolerance allows for floating-point
    // rounding.
    EXPECT_NEAR(DocumentDataService::computeTotals(lines, *dialog.result(), 25.0, false).total, 150.0, 1e-9);
}

// The fields carry their units beside the number: "%" after the percentage;
// "$ " before a dollar amount, " LBP" after a pound one.
TEST(OrderDiscountDialog, TheFieldsCarryTheirUnits)
{
    test::applyTheme();
    // A signed-in user's money settings, ended with the test.
    UserSession::begin(QStringLiteral("test"));
    // A guard rather than a last line, so the session also ends when the test returns early.
    const auto ended = qScopeGuard([] { UserSession::end(); });
    struct Case {
        const char* currency;
        const char* prefix;  // empty: none
        const char* suffix;
    };
    for (const Case& c : {Case{"USD", "$", ""}, Case{"LBP", "", "LBP"}}) {
        SCOPED_TRACE(c.currency);
        // The currency is set before the dialog is built, so that its fields are created with the
        // units of this case.
        CurrencyService::updateSettings(QString::fromLatin1(c.currency), 89500);
        OrderDiscountDialog dialog(OrderDiscountInputs{200.0, std::nullopt, 0.0, false});
        // A missing label reads as an empty string, so an expected unit of "" accepts both no
        // label and an empty one. Where a unit is expected, a missing label fails.
        const auto unit = [&](const char* name) {
            auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
            return label ? label->text() : QString();
        };
        EXPECT_EQ(unit("discountPercentFieldSuffix"), QStringLiteral("%"));
        EXPECT_EQ(unit("discountFinalAmountFieldPrefix"), QString::fromLatin1(c.prefix));
        EXPECT_EQ(unit("discountFinalAmountFieldSuffix"), QString::fromLatin1(c.suffix));
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(QStringLiteral("(%)"))) << "the unit is not in the label";
    }
}

TEST(OrderDiscountDialog, LooksAsDrawn)
{
    test::applyTheme();
    OrderDiscountDialog dialog(OrderDiscountInputs{200.0, 10.0, 20.0, true});
    dialog.setPercentageMode(false);
    discountField(dialog, "discountFinalAmountField")->setText(QStringLiteral("150"));
    // Child widgets report isVisible() only once their window is shown, so the dialog is shown and
    // pending events are processed before the summary is checked.
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("discountSummary"))->isVisible());
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("discountSummaryPercent"))->text().contains("25.00%"));
    test::grabToPng(&dialog, QStringLiteral("order_discount_dialog"));
}

// In Arabic the dialog's amounts follow Arabic words and still read as
// written: "$200.00", not "200.00$".
TEST(OrderDiscountDialog, ArabicAmountsReadAsWritten)
{
    test::applyTheme();
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Locale and layout direction apply to the whole process. The guard puts both back however the
    // test ends, so later tests do not run in Arabic.
    const auto restored = qScopeGuard([] {
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    });
    OrderDiscountDialog dialog(OrderDiscountInputs{200.0, 10.0, 20.0, true});
    dialog.setPercentageMode(false);
    discountField(dialog, "discountFinalAmountField")->setText(QStringLiteral("150"));
    dialog.show();
    QApplication::processEvents();
    // Turns label markup into the text a reader sees, so tags cannot split or hide an amount. A
    // missing label gives an empty string, which fails the check for Arabic below.
    const auto plain = [&](const char* name) {
        auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : QString();
    };
    struct Case {
        const char* label;
        const char* amount;
    };
    for (const Case& c : {Case{"discountCurrentTotal", "$200.00"}, Case{"discountCurrentLine", "($20.00)"},
                          Case{"discountSummaryAmount", "$50.00"}}) {
        const QString text = plain(c.label);
        EXPECT_TRUE(text.contains(QString::fromUtf8("ال"))) << c.label << ": in Arabic";
        // Right-to-left layout changes the drawing, not the stored characters. A plain contains()
        // would therefore pass even if the dollar sign were drawn on the wrong side.
        EXPECT_TRUE(test::drawnAsWritten(text, QString::fromLatin1(c.amount))) << c.label << ": " << text.toStdString();
    }
    test::grabToPng(&dialog, QStringLiteral("order_discount_dialog_ar"));
}

// The cart panel's flow: the line discounts go once the order discount is set.
TEST(CartOrderActions, AppliedOrderDiscountClearsLineDiscountsAndRemoveAnswersNone)
{
    test::applyTheme();
    // The lines add up to 100. Only the first and last get a discount, so the middle one shows
    // whether undiscounted lines are left alone.
    CartLines cart{CartItem::make(discountProduct(QStringLiteral("a"), 50.0), 1),
                   CartItem::make(discountProduct(QStringLiteral("b"), 30.0), 1),
                   CartItem::make(discountProduct(QStringLiteral("c"), 20.0), 1)};
    cart[0]->discountPercent = 10.0;
    cart[2]->discountPercent = 5.0;
    std::vector<std::optional<double>> discounts;
    std::vector<QString> cleared;
    QWidget host;
    host.resize(400, 200);
    auto* actions = new CartOrderActions(&host);
    CartOrderActionsInputs in;
    in.cart = cart;
    in.onOrderDiscountChanged = [&](std::optional<double> p) { discounts.push_back(p); };
    // Only records the request and leaves the line as it is. The lines therefore keep their 10 %
    // and 5 %, which is why the second dialog still counts 45 + 30 + 19.
    in.onChangeItemDiscount = [&](const CartLine& line, double p) {
        EXPECT_EQ(p, 0.0);
        cleared.push_back(line->product.id);
    };
    actions->setInputs(in);
    host.show();

    // Returns with the dialog still open, so the test can find it under the host and work it.
    actions->startDiscount();
    auto* dialog = host.findChild<OrderDiscountDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Start values: tax 10 % on top, so 100 of lines pay 110 once the line discounts go.
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("discountCurrentTotal"))->text().contains("110"));
    EXPECT_NE(dialog->findChild<QLabel*>(QStringLiteral("discountProductNote")), nullptr);
    dialog->setPercentageMode(false);
    // 82.5 is 75 % of the 110 shown as total, so the discount is 25 %. Measured against the 100
    // before tax it would come out as 17.5 %.
    discountField(*dialog, "discountFinalAmountField")->setText(QStringLiteral("82.5"));
    clickDiscountButton(*dialog, "discountApply");
    ASSERT_EQ(discounts.size(), 1u);
    // A missing answer turns into -1 and fails the comparison. The tolerance covers rounding in
    // the total with tax.
    EXPECT_NEAR(discounts[0].value_or(-1), 25.0, 1e-9);
    // Comparing the whole list also checks that no line is asked for twice and that the requests
    // come in cart order.
    EXPECT_EQ(cleared, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("c")}));

    // The test plays the owner of the cart: the callback reported the new percent, and the test
    // hands it back through the inputs before opening the dialog again.
    in.orderDiscountPercent = 25.0;
    actions->setInputs(in);
    EXPECT_NE(actions->findChild<QWidget*>(QStringLiteral("orderDiscountButton")), nullptr);
    actions->startDiscount();
    // The first dialog may still be a child of the host after it closed, so findChild could return
    // that one. The loop picks the one that is visible.
    dialog = nullptr;
    for (auto* d : host.findChildren<OrderDiscountDialog*>()) {
        if (d->isVisible()) dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    // 25 % of the lines after their discounts (45 + 30 + 19), before tax, as the cart takes it off.
    auto* current = dialog->findChild<QLabel*>(QStringLiteral("discountCurrentLine"));
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->text().contains(QStringLiteral("$23.50"))) << current->text().toStdString();
    clickDiscountButton(*dialog, "discountRemove");
    ASSERT_EQ(discounts.size(), 2u);
    // The dialog answers 0 for Remove, but the panel passes on no value, so the order ends up
    // without a discount rather than with one of 0 %.
    EXPECT_FALSE(discounts[1].has_value());
}

TEST(CartOrderActions, SchedulingWithoutACustomerSaysSoBeforeADateIsPickedAndTheChipNamesTheDay)
{
    test::applyTheme();
    const QString required = QStringLiteral("Select a customer to schedule this order");
    // The turn with a customer comes first. The current notice is reached through a static call,
    // so one raised by the turn without a customer could otherwise still be there.
    for (const bool hasCustomer : {true, false}) {
        SCOPED_TRACE(hasCustomer);
        QWidget host;
        host.resize(400, 200);
        auto* actions = new CartOrderActions(&host);
        CartOrderActionsInputs in;
        in.hasCustomer = hasCustomer;
        std::optional<QDateTime> chosen;
        in.onScheduledTimeChanged = [&](std::optional<QDateTime> t) { chosen = t; };
        actions->setInputs(in);
        host.show();
        actions->startSchedule();
        auto* picker = host.findChild<ScheduledTimePicker*>();
        ASSERT_NE(picker, nullptr);
        NotificationCard* card = EnhancedSnackBar::current();
        // No card at all counts as "not said". With a customer the notice must be absent; without
        // one it must be there before any choice is made in the picker.
        EXPECT_EQ(card && card->message() == required, !hasCustomer) << "said before a date is picked";
        // Tomorrow lies ahead at whatever hour the test runs, so the choice is not refused as
        // past. The single-digit hour and minute show that the chip pads both, as in 01:03.
        picker->setChoice(QDate::currentDate().addDays(1), QTime(1, 3));
        picker->confirm();
        // Expected in both turns: the notice about the customer does not stop the time from being
        // chosen.
        ASSERT_TRUE(chosen.has_value());
        auto* chip = actions->findChild<QToolButton*>(QStringLiteral("orderTimeButton"));
        ASSERT_NE(chip, nullptr);
        // No new inputs are set after confirming, so the chip has to take its text from the
        // confirmed choice itself.
        EXPECT_EQ(chip->text(), QStringLiteral("Tomorrow 01:03"));
    }
}

// The time a cashier types is the time taken, however the field was reached
// (clicked into, tabbed to) and however the picker is closed (OK, Return).
TEST(ScheduledTimePicker, TheTypedTimeIsTheTimeTaken)
{
    test::applyTheme();
    enum class Reach { click, tab };
    enum class Close { ok, returnKey };
    const struct Case {
        const char* name;
        Reach reach;
        Close close;
        const char* typed;
    } cases[] = {
        {"clicked, OK", Reach::click, Close::ok, "10:00"},
        {"tabbed, Return", Reach::tab, Close::returnKey, "10:00"},
        {"clicked, Return, digits only", Reach::click, Close::returnKey, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 18:52 shares neither hour nor minute with 10:00, so a part of the time that the typing
        // missed would show in the result. The day is tomorrow because 10:00 today could already
        // be past.
        ScheduledTimePicker picker(QDateTime(QDate::currentDate().addDays(1), QTime(18, 52)));
        picker.show();
        // The window has to be on screen before clicks and focus are sent to it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        auto* clock = picker.findChild<QTimeEdit*>(QStringLiteral("scheduledClock"));
        ASSERT_NE(clock, nullptr);
        if (c.reach == Reach::click) {
            // The click goes to the line edit inside the time field, close to its left edge, where
            // the hours stand.
            QTest::mouseClick(clock->findChild<QLineEdit*>(), Qt::LeftButton, {}, QPoint(6, clock->height() / 2));
        } else {
            clock->setFocus(Qt::TabFocusReason);
        }
        // The keys go to the time field as a user would type them. "1000" has no colon and must
        // still be read as 10:00.
        QTest::keyClicks(clock, QString::fromLatin1(c.typed));
        if (c.close == Close::ok) {
            picker.findChild<QPushButton*>(QStringLiteral("scheduledConfirm"))->click();
        } else {
            QTest::keyClick(clock, Qt::Key_Return);
        }
        ASSERT_TRUE(picker.result().has_value());
        EXPECT_EQ(picker.result()->time(), QTime(10, 0)) << picker.result()->toString().toStdString();
        EXPECT_EQ(picker.result()->date(), QDate::currentDate().addDays(1));
    }
}

// By keys on the days: the arrows move the day, Return takes it with the time
// shown, as OK does; a day in the past is refused there too.
TEST(ScheduledTimePicker, ReturnOnTheDaysTakesTheDayChosenByArrows)
{
    test::applyTheme();
    const QTime late(23, 59);
    for (const bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "tomorrow" : "today, already past");
        // Both turns start on today. At 23:59 the Right key leads to the same time tomorrow, which
        // lies ahead; at 00:00 the day is left alone, so Return meets a time that has passed.
        ScheduledTimePicker picker(QDateTime(QDate::currentDate(), ahead ? late : QTime(0, 0)));
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        auto* days = picker.findChild<QCalendarWidget*>(QStringLiteral("scheduledDay"));
        ASSERT_NE(days, nullptr);
        // The calendar's days are drawn by an inner item view, and that view is what receives the
        // keys.
        QWidget* grid = days->findChild<QAbstractItemView*>();
        ASSERT_NE(grid, nullptr);
        grid->setFocus(Qt::TabFocusReason);
        if (ahead) QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Return);
        if (ahead) {
            ASSERT_TRUE(picker.result().has_value()) << "Return on the days left the picker open";
            EXPECT_EQ(picker.result()->date(), QDate::currentDate().addDays(1));
            EXPECT_EQ(picker.result()->time(), late);
        } else {
            // A refusal leaves no result and must come with a message, so that Return does not
            // seem to do nothing.
            EXPECT_FALSE(picker.result().has_value());
            EXPECT_FALSE(picker.errorText().isEmpty()) << "a past time said nothing";
        }
    }
}

TEST(ScheduledTimePicker, ItsButtonsReadInThePagesLanguage)
{
    test::applyTheme();
    struct Case {
        const char* locale;
        const char* confirm;
        const char* cancel;
    };
    for (const Case& c : {Case{"en", "OK", "Cancel"}, Case{"ar", "حسناً", "إلغاء"}}) {
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        // Built after the locale is set, so its buttons are created in that language. It starts
        // without a time, since only the texts matter here.
        ScheduledTimePicker picker(std::nullopt);
        auto* confirm = picker.findChild<QPushButton*>(QStringLiteral("scheduledConfirm"));
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->text(), QString::fromUtf8(c.confirm)) << c.locale;
        QStringList texts;
        for (const QPushButton* b : picker.findChildren<QPushButton*>()) texts << b->text();
        // The confirm button is found by its object name, which does not depend on the language.
        // The cancel button is looked for by its text among all push buttons.
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.cancel))) << c.locale;
    }
    // The locale is shared by the whole process and the last case leaves it at Arabic, so it is
    // set back for the tests that follow.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

}  // namespace
