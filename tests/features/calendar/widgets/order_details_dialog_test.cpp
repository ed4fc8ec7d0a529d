// The order details dialog on a real business file: the summary with the
// scheduled orders page's totals, the badge, the Reschedule button by state,
// the reschedule choices and the move itself.
#include "app/features/pos/services/calendar_service.h"
#include "app/features/calendar/widgets/order_details_dialog.h"
#include "app/models/money_settings.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/screenshot.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/app_look_guard.h"
#include "tests/support/readability.h"

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cstdlib>

#include <QLabel>
#include <QPushButton>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTest>

using namespace orvo;

namespace {

// Builds a two-unit order whose figures the summary test can follow by hand: 2 x 10.00 is 20.00,
// the line's 10% leaves 18.00 and the order's 5% leaves 17.10. The date is counted from today, so
// the order stays three days ahead whenever the test runs. Each call makes its own cart line, so a
// test may change the line without touching another call's order.
OrderEvent exampleOrder()
{
    Product product;
    product.id = QStringLiteral("p1");
    product.name = QStringLiteral("Espresso beans");
    product.price = 10.0;
    auto line = CartItem::make(product, 2);
    line->overridePrice = 10.0;
    line->discountPercent = 10.0;
    OrderEvent o;
    o.id = QStringLiteral("1");
    o.title = QStringLiteral("POS Order - #0001");
    o.dateTime = QDateTime(QDate::currentDate().addDays(3), QTime(9, 30));
    o.items.push_back(line);
    o.orderDiscountPercent = 5.0;
    return o;
}

}  // namespace

// Adds nothing to the base fixture, which supplies the `db` that each dialog here is built on; the
// subclass gives the suite its own name.
class OrderDetailsDialogTest : public test::DataServiceFixture {};

// Checks the rows under successive money settings. Each update changes only the fields it sets, so
// later steps build on earlier ones, and a new dialog is built after each change.
TEST_F(OrderDetailsDialogTest, SummaryUsesThePagesTotals)
{
    using Rows = std::vector<std::pair<QString, QString>>;
    OrderDetailsDialog dialog(*db, exampleOrder(), [] {});
    // The two discounts compound and show as one row: 2.00 off the line plus 5% of the remaining
    // 18.00, 0.90, makes 2.90. Tax is taken after them, 10% of 17.10, giving 1.71 and a total of
    // 18.81.
    EXPECT_EQ(dialog.summaryRows(), (Rows{{"Subtotal", "$20.00"}, {"Discount", "-$2.90"}, {"Tax (10%)", "$1.71"}, {"Total", "$18.81"}}));
    test::grabToPng(&dialog, QStringLiteral("order_details_dialog"));

    // With tax already inside the prices nothing is added on top, so the total is the discounted
    // 17.10 itself.
    MoneySettings::update([](MoneySettings& m) { m.taxIncluded = true; });
    OrderDetailsDialog included(*db, exampleOrder(), [] {});
    EXPECT_EQ(included.summaryRows().back(), (std::pair<QString, QString>{"Total", "$17.10"}));

    // Tax inclusion has to be switched off again here, or the step above would carry over and the
    // total below would lose its added 10%.
    MoneySettings::update([](MoneySettings& m) {
        m.taxIncluded = false;
        m.showTaxes = false;
    });
    OrderEvent plain = exampleOrder();
    plain.items.front()->discountPercent.reset();
    plain.orderDiscountPercent = 0;
    OrderDetailsDialog hidden(*db, plain, [] {});
    // Hiding taxes drops the rows, not the tax: 20.00 plus 10% is still 22.00. With no discount
    // either, the total stands alone without a subtotal.
    EXPECT_EQ(hidden.summaryRows(), (Rows{{"Total", "$22.00"}}));
    EXPECT_EQ(hidden.findChild<QLabel*>(QStringLiteral("secondaryTotal")), nullptr) << "no rate set: no second currency";
    // The rate multiplies the final total, tax included: 22.00 x 89,500 is 1,969,000, shown with
    // grouping and no decimals.
    MoneySettings::update([](MoneySettings& m) { m.exchangeRate = 89'500; });
    OrderDetailsDialog rated(*db, plain, [] {});
    ASSERT_NE(rated.findChild<QLabel*>(QStringLiteral("secondaryTotal")), nullptr);
    EXPECT_EQ(rated.findChild<QLabel*>(QStringLiteral("secondaryTotal"))->text(), QStringLiteral("1,969,000 LBP"));
}

// Builds one dialog per state from the same order. The button must be absent, not merely disabled,
// once an order is completed or cancelled; a postponed order can still be moved.
TEST_F(OrderDetailsDialogTest, BadgeAndRescheduleButtonByState)
{
    OrderEvent order = exampleOrder();
    // A half per cent shows how the badge rounds: 12.5 becomes 13. It also differs from the
    // order's own 5%, so the badge can only pass by reading the line's discount.
    order.items.front()->discountPercent = 12.5;
    struct Case {
        bool completed, cancelled, postponed, button;
    };
    for (const Case& c : {Case{false, false, false, true}, Case{true, false, false, false},
                          Case{false, true, false, false}, Case{false, false, true, true}}) {
        order.isCompleted = c.completed;
        order.isCancelled = c.cancelled;
        order.isPostponed = c.postponed;
        OrderDetailsDialog dialog(*db, order, [] {});
        EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("orderReschedule")) != nullptr, c.button);
        // The label is used without a null check, so the badge has to exist in all four states,
        // including the two without the button.
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("discountBadge"))->text(), "-13%");
    }
}

// A title, customer, product or note typed with angle brackets reads as typed:
// drawn as markup, "<b>Sale</b>" showed a bold "Sale" and "A<br>B" two lines.
TEST_F(OrderDetailsDialogTest, TypedTextsReadAsTypedNeverAsMarkup)
{
    OrderEvent order = exampleOrder();
    order.title = QStringLiteral("<b>Sale</b>");
    Contact customer;
    customer.name = QStringLiteral("<i>Ann</i>");
    customer.position = QStringLiteral("A<br>B");
    order.customer = customer;
    order.notes = QStringLiteral("<u>ring</u> twice");
    order.items.front()->product.name = QStringLiteral("<s>Beans</s>");
    order.items.front()->notes = QStringLiteral("<font color=red>hot</font>");
    OrderDetailsDialog dialog(*db, order, [] {});
    for (const char* typed : {"<b>Sale</b>", "<i>Ann</i>", "A<br>B", "<u>ring</u> twice", "<s>Beans</s>",
                              "<font color=red>hot</font>"}) {
        const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
        // Matches a label's whole text, tags included, so each typed value needs a label of its
        // own; one joined with other words would not be found.
        const auto shown = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == typed; });
        ASSERT_NE(shown, labels.end()) << typed;
        // The stored text alone proves little, as a QLabel returns its source string even when it
        // draws it as markup. The format decides: Qt's default, AutoText, would guess rich text
        // from tags like these.
        EXPECT_EQ((*shown)->textFormat(), Qt::PlainText) << typed;
    }
}

// Under the program's button style the buttons with a primary icon (Reschedule,
// Select Date, Select Time) are outlined, so their icon shows.
TEST_F(OrderDetailsDialogTest, IconButtonsShowTheirIconUnderTheProgramStyle)
{
    // The sheet is set on the whole application, so it reaches both dialogs, and it is cleared at
    // the end of the test to keep it from later ones.
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    OrderDetailsDialog details(*db, exampleOrder(), [] {});
    RescheduleOrderDialog reschedule(exampleOrder().dateTime, std::nullopt, [](const QDateTime&) {});
    const QColor primary = AppTheme::current().scheme.primary;
    for (QPushButton* button : {details.findChild<QPushButton*>(QStringLiteral("orderReschedule")),
                                reschedule.dateButton(), reschedule.timeButton()}) {
        ASSERT_TRUE(button);
        SCOPED_TRACE(button->text().toStdString());
        // The button's dialog is shown and pending events are run before the grab, so that the
        // style and the layout are applied to what is measured.
        button->window()->show();
        QApplication::processEvents();
        const QImage image = button->grab().toImage();
        // Counts every pixel near the primary colour, so border and text are included with the
        // icon; `fillPixels` takes all the rest.
        int iconPixels = 0;
        int fillPixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Adds up the differences of the three channels and accepts less than 30, which
                // lets slightly blended edge pixels count as primary.
                const bool isPrimary = std::abs(c.red() - primary.red()) + std::abs(c.green() - primary.green()) +
                                           std::abs(c.blue() - primary.blue()) < 30;
                (isPrimary ? iconPixels : fillPixels) += 1;
            }
        // A filled button is primary nearly everywhere; an outlined one only
        // in its border, text and icon.
        EXPECT_LT(iconPixels, image.width() * image.height() / 3) << iconPixels << " of " << image.width() * image.height();
        // The lower bound matters as much as the upper one: a button drawn without any primary
        // colour would pass the check above.
        EXPECT_GT(iconPixels, 0);
        button->window()->hide();
    }
    qApp->setStyleSheet(QString());
}

// Follows one dialog from no choice, through a time, to a day. The expectations inside the pickers
// run only when `chooseTime` or `chooseDate` calls them, and the order of those two calls is part
// of what is tested.
TEST_F(OrderDetailsDialogTest, RescheduleChoicesKeepTheOrdersTimeForADay)
{
    const QDateTime orderTime(QDate::currentDate().addDays(3), QTime(9, 30));
    std::optional<QDateTime> parentChoice;
    RescheduleOrderDialog dialog(orderTime, std::nullopt, [&](const QDateTime& m) { parentChoice = m; });
    const QDate day = QDate::currentDate().addDays(10);
    // The pickers are given by position, the day's first and the time's second. They answer at
    // once in place of real picker windows, and check the range offered: today up to 365 days on.
    dialog.setPickers({[&](const QDate&, const QDate& first, const QDate& last) -> std::optional<QDate> {
                           EXPECT_EQ(first, QDate::currentDate());
                           EXPECT_EQ(last, QDate::currentDate().addDays(365));
                           return day;
                       },
                       [](const QTime& proposed) -> std::optional<QTime> {
                           // The time is chosen first, so the proposal is still the order's own
                           // 9:30.
                           EXPECT_EQ(proposed, QTime(9, 30));
                           return QTime(14, 5);
                       }});
    EXPECT_FALSE(dialog.rescheduleButton()->isEnabled());
    EXPECT_EQ(dialog.dateButton()->text(), "Select Date");
    EXPECT_EQ(dialog.timeButton()->text(), "Select Time");
    dialog.chooseTime();
    EXPECT_TRUE(dialog.rescheduleButton()->isEnabled());
    EXPECT_EQ(dialog.timeButton()->text(), "14:05");
    // Choosing only a time fills in the order's own day, shown as day/month/year without leading
    // zeros.
    EXPECT_EQ(dialog.dateButton()->text(), QStringLiteral("%1/%2/%3").arg(orderTime.date().day()).arg(orderTime.date().month()).arg(orderTime.date().year()));
    dialog.chooseDate();
    // Choosing a day puts the time back to the order's 9:30, so the 14:05 picked before is gone.
    // The callback has received the same moment without Reschedule being pressed.
    EXPECT_EQ(dialog.chosen(), QDateTime(day, QTime(9, 30)));
    EXPECT_EQ(parentChoice, QDateTime(day, QTime(9, 30)));
}

// Escape over a new day or time asks before dropping it; untouched, it closes.
TEST_F(OrderDetailsDialogTest, EscapeAsksBeforeDroppingAChosenMoment)
{
    for (const bool edited : {true, false}) {
        SCOPED_TRACE(edited);
        RescheduleOrderDialog dialog(QDateTime(QDate::currentDate().addDays(3), QTime(9, 30)), std::nullopt,
                                     [](const QDateTime&) {});
        // The day picker is left empty because only `chooseTime` is called here; calling
        // `chooseDate` would need one.
        dialog.setPickers({{}, [](const QTime&) -> std::optional<QTime> { return QTime(14, 5); }});
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        if (edited) dialog.chooseTime();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        // The question is looked up right after the key press, so it must open without blocking; a
        // nested event loop would keep `keyClick` from returning.
        auto* question = dialog.findChild<QMessageBox*>(QStringLiteral("discardEditsQuestion"));
        EXPECT_EQ(question != nullptr, edited);
        EXPECT_EQ(dialog.isVisible(), edited) << "Escape dropped a chosen time unasked, or stayed over none";
        if (question) question->findChild<QAbstractButton*>(QStringLiteral("discard"))->click();
        EXPECT_FALSE(dialog.isVisible());
    }
}

// Runs the move from start to end: a choice that is cancelled, the same choice confirmed, then an
// order that cannot be moved. `updates` is shared by both dialogs, so its final 1 also shows that
// the failure did not call back.
TEST_F(OrderDetailsDialogTest, SuccessfulRescheduleClosesAndCallsBackOnce)
{
    OrderEvent event = exampleOrder();
    event.id = QStringLiteral("#0001");
    const auto stored = CalendarService(*db).addOrderEvent(event);
    // Reads the order back by the id the service returned, so the dialog works on the stored row
    // and not on the "#0001" typed above.
    const OrderEvent order = *CalendarService(*db).getOrderEvent(stored.id);
    int updates = 0;
    OrderDetailsDialog dialog(*db, order, [&] { ++updates; });
    dialog.show();
    const QDateTime target(QDate::currentDate().addDays(5), QTime(14, 30));
    // Cancelled once: the choice stays for the next time.
    dialog.setRescheduleRunner([&](RescheduleOrderDialog& r) {
        r.setPickers({[&](const QDate&, const QDate&, const QDate&) -> std::optional<QDate> { return target.date(); },
                      [&](const QTime&) -> std::optional<QTime> { return target.time(); }});
        // Day before time: choosing a day resets the time to the order's 9:30, which would undo
        // the 14:30 if the calls were swapped.
        r.chooseDate();
        r.chooseTime();
        return false;
    });
    dialog.showRescheduleDialog();
    EXPECT_EQ(dialog.chosenDateTime(), target);
    EXPECT_EQ(updates, 0);
    dialog.setRescheduleRunner([&](RescheduleOrderDialog& r) {
        // Nothing is picked in this run, so the button is enabled and the moment is right only if
        // the earlier choice was handed to the new dialog.
        EXPECT_TRUE(r.rescheduleButton()->isEnabled());
        EXPECT_EQ(r.chosen(), target);
        return true;
    });
    dialog.showRescheduleDialog();
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.lastMessage(), "Order rescheduled to " + target.toString("yyyy-MM-dd HH:mm:ss.zzz"));
    // Reads the row again from the database, since the closed dialog and its message alone would
    // not prove that the move was stored.
    EXPECT_EQ(CalendarService(*db).getOrderEvent(stored.id)->dateTime, target);

    // An id that is not a number: the error is shown and the dialog stays.
    OrderEvent pseudo = order;
    pseudo.id = QStringLiteral("TASK_x");
    OrderDetailsDialog failing(*db, pseudo, [&] { ++updates; });
    failing.show();
    // Calls the move directly, without a choice dialog, so the only thing that can differ from the
    // success above is the id.
    failing.rescheduleTo(target);
    EXPECT_TRUE(failing.lastMessage().startsWith("Error rescheduling order: "));
    EXPECT_TRUE(failing.isVisible());
    EXPECT_EQ(updates, 1);
}

// Both dialogs read whole under the program's light and dark looks, with a
// customer, a note and a discounted line.
TEST_F(OrderDetailsDialogTest, DetailsAndRescheduleReadInBothThemes)
{
    const test::AppLookGuard look;
    OrderEvent order = exampleOrder();
    Contact ann;
    ann.name = QStringLiteral("Ann Haddad");
    ann.position = QStringLiteral("Buyer");
    order.customer = ann;
    order.notes = QStringLiteral("Ring twice");
    order.items.front()->notes = QStringLiteral("ground fine");
    // Problems are gathered here and checked once at the end, so one run reports both themes and
    // both dialogs instead of stopping at the first fault.
    QStringList found;
    // Pairs each theme's function with the name used in messages and picture files; the function
    // is called inside the loop, before that theme's dialogs are built.
    for (const auto& [theme, name] : {std::pair{&AppTheme::oceanBlueTheme, "light"}, std::pair{&AppTheme::darkTheme, "dark"}}) {
        test::applyTheme(theme());
        OrderDetailsDialog dialog(*db, order, [] {});
        dialog.show();
        QApplication::processEvents();
        test::grabToPng(&dialog, QStringLiteral("order_details_dialog_%1").arg(QLatin1String(name)));
        for (const QString& f : test::unreadableTexts(&dialog)) found << QStringLiteral("%1 details: %2").arg(QLatin1String(name), f);
        // The line above the total is drawn in the theme's border colour.
        QWidget* divider = dialog.findChild<QWidget*>(QStringLiteral("summaryDivider"));
        // Recorded, not asserted, so that the rest of this theme and the next one are still
        // examined.
        if (!divider) {
            found << QStringLiteral("%1 details: no summary divider").arg(QLatin1String(name));
        } else {
            const QImage line = divider->grab().toImage();
            // One pixel, in the middle of the top row, stands for the line; its colour must equal
            // the border colour exactly.
            const QColor drawn = line.pixelColor(line.width() / 2, 0);
            if (drawn != AppTheme::current().colors.border)
                found << QStringLiteral("%1 details: divider %2, not the border %3")
                             .arg(QLatin1String(name), drawn.name(), AppTheme::current().colors.border.name());
        }
        // Opens with a moment already chosen, a day after the order's, so the texts checked are
        // the chosen date and time and not the "Select" captions.
        RescheduleOrderDialog reschedule(order.dateTime, order.dateTime.addDays(1), [](const QDateTime&) {});
        reschedule.show();
        QApplication::processEvents();
        for (const QString& f : test::unreadableTexts(&reschedule))
            found << QStringLiteral("%1 reschedule: %2").arg(QLatin1String(name), f);
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
