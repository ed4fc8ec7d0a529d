// The delivery details form driven offscreen: what "Create Order" returns at
// once and after edits, the error box (replaced at each attempt, gone on a
// type or payment change only), the time-to-receive choices and their
// pickers, the digits-only bags field, backing out, and the scroll arrows.
#include "app/features/pos/widgets/delivery_order_details_dialog.h"
#include "app/features/pos/widgets/scroll_edge_hints.h"
#include "app/l10n/locale_service.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/try_wait.h"

#include <QCalendarWidget>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace orvo {
namespace {

// Works the delivery details dialog through its named widgets, with clicks, typed keys and the two
// pickers, and checks what create() hands back. The fixture keeps one dialog open over a host
// widget; pick() walks the day picker and then the time picker, and create() presses the order
// button and reads the outcome. Date ranges and window rules are tested on the form object alone
// with a fixed clock. The later tests build their own dialogs to look at layout, language, drawn
// pixels, backing out and scrolling, and those that change the locale, layout direction or theme
// set it back for the tests that follow.
Contact addressedCustomer()
{
    Contact c;
    c.name = QStringLiteral("Rana Haddad");
    c.address = QStringLiteral("12 Palm Street, Old Town");
    c.phoneNumber = QStringLiteral("+961 3 123 456");
    return c;
}

// The one still open of the dialogs named `name` (closed ones wait for deletion).
QDialog* openDialog(QWidget* owner, const char* name)
{
    for (QDialog* d : owner->findChildren<QDialog*>(QString::fromLatin1(name)))
        if (d->isVisible()) return d;
    // Null means that no such dialog is open, which the callers assert on or wait for.
    return nullptr;
}

// The dialog is a child of host but is deleted in TearDown, while host is still alive. Deleting a
// child takes it off its parent, so host does not delete it again. A test may replace the dialog,
// provided the pointer ends on a live one.
class DeliveryDetailsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::applyTheme();
        host.resize(900, 800);
        host.show();
        dialog = new DeliveryOrderDetailsDialog(addressedCustomer(), &host);
        dialog->show();
        QApplication::processEvents();
    }
    void TearDown() override { delete dialog; }

    QPushButton* button(const char* name) { return dialog->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QPlainTextEdit* text(const char* name) { return dialog->findChild<QPlainTextEdit*>(QString::fromLatin1(name)); }
    QLineEdit* line(const char* name) { return dialog->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // isVisibleTo() asks whether the box would show if the dialog did, so the answer does not
    // depend on the dialog itself being on the screen.
    bool errorBoxShown() { return dialog->findChild<QWidget*>(QStringLiteral("deliveryErrors"))->isVisibleTo(dialog); }
    QString errorLines() { return dialog->findChild<QLabel*>(QStringLiteral("deliveryErrorLines"))->text(); }
    std::optional<DeliveryOrderDetailsResult> create()
    {
        // The click settles the outcome before it returns. A refused attempt gives an empty
        // optional and leaves the dialog open, so a test can correct the fields and call this
        // again.
        button("deliveryCreate")->click();
        return dialog->outcome();
    }
    // Opens a box's pickers and picks; an empty day or time dismisses that step.
    void pick(const char* box, std::optional<QDate> day, std::optional<QTime> time)
    {
        button(box)->click();
        QDialog* dates = openDialog(dialog, "deliveryDatePicker");
        // A failed ASSERT leaves this helper only; the calling test carries on with its next line.
        ASSERT_NE(dates, nullptr);
        if (!day) {
            dates->reject();
            return;
        }
        dates->findChild<QCalendarWidget*>()->setSelectedDate(*day);
        dates->findChild<QPushButton*>(QStringLiteral("deliveryDateOk"))->click();
        // The time picker opens from the day picker's OK button, so it can be looked up only after
        // that click.
        QDialog* clock = openDialog(dialog, "deliveryTimePicker");
        ASSERT_NE(clock, nullptr);
        if (!time) {
            clock->reject();
            return;
        }
        clock->findChild<QTimeEdit*>()->setTime(*time);
        clock->findChild<QPushButton*>(QStringLiteral("deliveryTimeOk"))->click();
    }

    QWidget host;
    DeliveryOrderDetailsDialog* dialog = nullptr;
};

TEST_F(DeliveryDetailsDialogTest, CreateOrderAtOnceGivesTheStartValues)
{
    // Both limits are smaller than the 900 by 800 host, so the form may not simply fill its
    // parent.
    EXPECT_LE(dialog->width(), 500);
    EXPECT_LE(dialog->height(), 700);
    test::grabToPng(dialog, QStringLiteral("delivery_details_light"));
    const auto result = create();
    ASSERT_TRUE(result);
    const DeliveryOrder& d = result->deliveryOrder;
    EXPECT_EQ(result->paymentMethod, QStringLiteral("COD"));
    EXPECT_EQ(d.deliveryType, DeliveryType::normal);
    EXPECT_EQ(d.numberOfBags, 1);
    EXPECT_TRUE(d.attentions.empty());
    EXPECT_FALSE(d.timeToReceive);
    EXPECT_EQ(d.deliveryStatus, DeliveryStatus::new_);
    // The order has no invoice yet at this point, so its invoice id is still zero.
    EXPECT_EQ(d.invoiceId, 0);
    // These are optionals, so an empty text would count as set. An untouched second address is
    // absent here, whereas one filled with blanks comes back as an empty text.
    EXPECT_FALSE(d.address2 || d.phoneNumber2 || d.customRequest || d.notes || d.deliveryDateTimeWindow);
    EXPECT_FALSE(d.id || d.remoteId || d.orderBarcode || d.deletedAt);
    EXPECT_FALSE(d.isPushed);
    // An accepted order hides the dialog, but the object stays alive and its outcome stays
    // readable.
    EXPECT_FALSE(dialog->isVisible());
}

// The keys start in "Address 2", so the cashier types the address at once;
// a Space typed there stays text instead of pressing the close button.
TEST_F(DeliveryDetailsDialogTest, OpensWithTheKeysInTheSecondAddress)
{
    // The focus can arrive some time after show(), once the window is active, so the check waits
    // for it.
    ORVO_TRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(text("deliveryAddress2")));
    // The keys go to whatever has the focus, not to a named field, so a wrong starting focus would
    // show here. The trailing space is trimmed in the result below.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Flat 4 "));
    EXPECT_TRUE(dialog->isVisible());
    const auto result = create();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->deliveryOrder.address2, QStringLiteral("Flat 4"));
}

TEST_F(DeliveryDetailsDialogTest, ErrorBoxIsReplacedAtEachAttemptAndGoesOnTypeOrPaymentChangeOnly)
{
    button("deliveryTypeNormal")->click();  // the selected chip clears the type
    EXPECT_FALSE(create());
    EXPECT_TRUE(errorBoxShown());
    EXPECT_EQ(errorLines(), QStringLiteral("• Delivery type is required"));
    EXPECT_TRUE(dialog->isVisible());

    // Other edits keep the box.
    button("deliveryAttention2")->click();
    // These edits are made while the form stands refused, and the result at the end of the test
    // must still contain them.
    QTest::keyClicks(text("deliveryNotes"), QStringLiteral("ring twice"));
    QTest::keyClicks(line("deliveryPhone2"), QStringLiteral("555"));
    button("deliveryTime_any_time")->click();
    EXPECT_TRUE(errorBoxShown());

    // Free with a blank reason: the service's messages first, then the reason.
    button("deliveryTypeFree")->click();
    EXPECT_FALSE(errorBoxShown()) << "a change of type clears the messages";
    EXPECT_TRUE(text("deliveryReason")->isVisibleTo(dialog));
    // The box carries its hint in a property named "hint", which is where the tests read it.
    EXPECT_EQ(text("deliveryReason")->property("hint").toString(), QStringLiteral("Enter reason for Free delivery"));
    // Zero is a refused count, unlike a cleared field, which is accepted and means that no count
    // was given.
    line("deliveryBags")->setText(QStringLiteral("0"));
    QTest::keyClicks(text("deliveryReason"), QStringLiteral("   "));
    EXPECT_FALSE(create());
    // The form keeps the bare messages; the label shows the same list with a bullet before each
    // one and a line break between them.
    EXPECT_EQ(dialog->form().errors, (QStringList{"Number of bags must be at least 1",
                                                  "Reason is required for Free delivery type"}));
    EXPECT_EQ(errorLines(),
              QStringLiteral("• Number of bags must be at least 1\n• Reason is required for Free delivery type"));
    QApplication::processEvents();
    test::grabToPng(dialog, QStringLiteral("delivery_details_errors"));

    // The bags are still 0 and the reason is still blank here: the change of payment clears the
    // messages, not their causes.
    dialog->findChild<QComboBox*>(QStringLiteral("deliveryPayment"))->setCurrentText(QStringLiteral("Transfer"));
    EXPECT_FALSE(errorBoxShown()) << "a change of payment method clears the messages";

    line("deliveryBags")->setText(QStringLiteral("4"));
    // The blanks at both ends are dropped, as the expected custom request below shows.
    text("deliveryReason")->setPlainText(QStringLiteral("  damaged last time  "));
    const auto result = create();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->paymentMethod, QStringLiteral("Transfer"));
    EXPECT_EQ(result->deliveryOrder.deliveryType, DeliveryType::free);
    EXPECT_EQ(result->deliveryOrder.customRequest, QStringLiteral("damaged last time"));
    EXPECT_EQ(result->deliveryOrder.numberOfBags, 4);
    EXPECT_EQ(result->deliveryOrder.attentions, std::vector{DeliveryAttention::heavy});
    EXPECT_EQ(result->deliveryOrder.notes, QStringLiteral("ring twice"));
    EXPECT_EQ(result->deliveryOrder.phoneNumber2, QStringLiteral("555"));
    EXPECT_EQ(result->deliveryOrder.timeToReceive, QStringLiteral("Any time"));
}

TEST_F(DeliveryDetailsDialogTest, BlankTextsAndTheDigitsOnlyBagsField)
{
    text("deliveryAddress2")->setPlainText(QStringLiteral("   "));
    QTest::keyClicks(line("deliveryPhone2"), QStringLiteral("  "));
    text("deliveryNotes")->setPlainText(QStringLiteral(" \n "));
    button("deliveryTypeCustom")->click();
    // The reason is typed before Custom is switched off and on again, and the result must still
    // hold it: the text outlives the clearing of the type.
    text("deliveryReason")->setPlainText(QStringLiteral("gift wrap"));
    button("deliveryTypeCustom")->click();  // cleared, then chosen again
    button("deliveryTypeCustom")->click();

    QLineEdit* bags = line("deliveryBags");
    bags->clear();
    // Keys are typed one by one so that they pass the field's own filter. "3x" leaves 3, and "-9"
    // typed after it loses the dash and makes 39.
    QTest::keyClicks(bags, QStringLiteral("3x"));
    EXPECT_EQ(bags->text(), QStringLiteral("3")) << "a letter cannot be typed";
    QTest::keyClicks(bags, QStringLiteral("-9"));
    EXPECT_EQ(bags->text(), QStringLiteral("39"));

    // Attentions come back in the order they were chosen.
    for (const char* chip : {"deliveryAttention3", "deliveryAttention0", "deliveryAttention1"}) button(chip)->click();
    // Clicking a chosen chip again takes it out. Chips 3, 0 and 1 were chosen, 0 is dropped, and 3
    // then 1 remain in that order.
    button("deliveryAttention0")->click();

    auto result = create();
    ASSERT_TRUE(result);
    // An empty optional would not equal QString(), so this also requires that a value is present.
    // The second phone and the notes below differ: left blank, they come back absent.
    EXPECT_EQ(result->deliveryOrder.address2, QString()) << "a blank second address comes back as the empty text";
    EXPECT_FALSE(result->deliveryOrder.phoneNumber2);
    EXPECT_FALSE(result->deliveryOrder.notes);
    EXPECT_EQ(result->deliveryOrder.customRequest, QStringLiteral("gift wrap"));
    EXPECT_EQ(result->deliveryOrder.numberOfBags, 39);
    EXPECT_EQ(result->deliveryOrder.attentions,
              (std::vector{DeliveryAttention::dontUpside, DeliveryAttention::sensitive}));
}

// An Arabic keyboard types the count in its own digits: read as the figure it is
// (the field refused them, so no count could be typed there).
TEST_F(DeliveryDetailsDialogTest, BagsTypedInArabicIndicDigitsAreTheirFigure)
{
    struct Case {
        QString typed;
        qint64 bags;
    };
    // The first two use Arabic-Indic digits; the last is a 4 from the extended set that Persian
    // uses. The second case has two digits, so their order counts too: 12, not 21.
    const Case cases[] = {{QStringLiteral("٣"), 3}, {QStringLiteral("١٢"), 12}, {QStringLiteral("۴"), 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bags);
        QLineEdit* bags = line("deliveryBags");
        bags->clear();
        // Typed key by key as the keyboard sends them: no key code, the digit as text.
        for (const QChar ch : c.typed) QTest::sendKeyEvent(QTest::Click, bags, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        // The field keeps the digits as they were typed; the figure is worked out when the order
        // is created.
        EXPECT_EQ(bags->text(), c.typed);
        // The first accepted round hides the dialog. The later rounds go on with the same hidden
        // dialog, whose fields and button still work.
        const auto result = create();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->deliveryOrder.numberOfBags, c.bags);
    }
}

TEST_F(DeliveryDetailsDialogTest, AnEmptyBagsFieldMeansNoBags)
{
    line("deliveryBags")->clear();
    const auto result = create();
    ASSERT_TRUE(result);
    // The count is absent, neither 0 nor the 1 that the form starts with.
    EXPECT_FALSE(result->deliveryOrder.numberOfBags);
}

TEST_F(DeliveryDetailsDialogTest, TimeToReceiveChoicesAndTheirPickers)
{
    // Ten days ahead lies within the pickers' range of 365 days and differs from today, so a
    // picker that ignored the chosen day would be noticed.
    const QDate day = QDate::currentDate().addDays(10);
    button("deliveryTime_specific")->click();
    EXPECT_EQ(button("deliverySpecificBox")->text(), QStringLiteral("Select date and time"));
    // The first call dismisses the day step; the second picks a day and dismisses the time step.
    // Neither may leave half a choice behind.
    pick("deliverySpecificBox", std::nullopt, std::nullopt);
    pick("deliverySpecificBox", day, std::nullopt);
    EXPECT_FALSE(dialog->form().specific) << "a dismissed picker changes nothing";
    EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("deliverySpecificClear"))->isVisibleTo(dialog));
    // The order itself must be accepted, since the result is dereferenced at once; what is missing
    // is the time to receive.
    EXPECT_FALSE(create()->deliveryOrder.timeToReceive) << "Specific with no date picked";
    // The accepted dialog is closed, so the window choices start on a fresh one, which TearDown
    // then deletes.
    delete dialog;

    dialog = new DeliveryOrderDetailsDialog(addressedCustomer(), &host);
    dialog->show();
    button("deliveryTime_window")->click();
    EXPECT_EQ(button("deliveryWindowFrom")->text(), QStringLiteral("From"));
    EXPECT_EQ(button("deliveryWindowTo")->text(), QStringLiteral("To"));
    pick("deliveryWindowFrom", day, QTime(9, 7));
    // The expected text comes from the form's own formatter, so this checks that the button shows
    // the picked moment. The written format itself is pinned by literal texts in the tests further
    // down.
    const QString from = DeliveryOrderDetailsForm::formatDateTime(QDateTime(day, QTime(9, 7)));
    EXPECT_EQ(button("deliveryWindowFrom")->text(), from);

    // The end's day picker starts at the start's day and cannot go before it.
    button("deliveryWindowTo")->click();
    QDialog* dates = openDialog(dialog, "deliveryDatePicker");
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(dates->findChild<QCalendarWidget*>()->selectedDate(), day);
    EXPECT_EQ(dates->findChild<QCalendarWidget*>()->minimumDate(), day);
    // The upper limit counts from today and not from the window's start: the start is ten days
    // ahead, but the last day offered does not move with it.
    EXPECT_EQ(dates->findChild<QCalendarWidget*>()->maximumDate(), QDate::currentDate().addDays(365));
    QApplication::processEvents();
    test::grabToPng(dates, QStringLiteral("delivery_details_date_picker"));
    // Dismissed without a choice, so the end is still unset when pick() opens the same picker
    // again below.
    dates->reject();
    QApplication::processEvents();
    // The box is scrolled into view first, since the screenshot shows the visible part of the form
    // only.
    dialog->scrollArea()->ensureWidgetVisible(button("deliveryWindowTo"));
    test::grabToPng(dialog, QStringLiteral("delivery_details_window_start"));

    pick("deliveryWindowTo", day, QTime(10, 30));
    const QString to = DeliveryOrderDetailsForm::formatDateTime(QDateTime(day, QTime(10, 30)));
    EXPECT_EQ(button("deliveryWindowTo")->text(), to);
    QApplication::processEvents();
    dialog->scrollArea()->ensureWidgetVisible(button("deliveryWindowTo"));
    test::grabToPng(dialog, QStringLiteral("delivery_details_window"));

    // Another choice clears both ends; Window again starts empty.
    button("deliveryTime_any_time")->click();
    // Either end left behind would make this fail. A stale start would otherwise limit the end
    // picker when Window is chosen again.
    EXPECT_FALSE(dialog->form().windowStart || dialog->form().windowEnd);
    EXPECT_FALSE(button("deliveryWindowFrom")->isVisibleTo(dialog));
    button("deliveryTime_window")->click();
    EXPECT_EQ(button("deliveryWindowFrom")->text(), QStringLiteral("From"));
    EXPECT_EQ(button("deliveryWindowTo")->text(), QStringLiteral("To"));
    pick("deliveryWindowFrom", day, QTime(9, 7));
    // A window with one end is accepted but gives no time to receive, like Specific without a
    // date.
    EXPECT_FALSE(create()->deliveryOrder.timeToReceive) << "a window with its start only";
}

// Keys alone pick a date-time: Enter on a day takes it to the time step,
// Enter there takes the time.
TEST_F(DeliveryDetailsDialogTest, EnterPicksTheDayAndThenTheTime)
{
    button("deliveryTime_specific")->click();
    button("deliverySpecificBox")->click();
    ASSERT_NE(openDialog(dialog, "deliveryDatePicker"), nullptr);
    // The focus sits on a child inside the calendar and not on the calendar itself, so the parent
    // of the focused widget is tested.
    const auto inCalendar = [] {
        const QWidget* focused = QApplication::focusWidget();
        return focused && qobject_cast<QCalendarWidget*>(focused->parentWidget());
    };
    ORVO_TRY_VERIFY(inCalendar());
    const QDate tomorrow = QDate::currentDate().addDays(1);
    // Selecting the day in code does not move on to the time step; the Return key sent next has to
    // do that.
    openDialog(dialog, "deliveryDatePicker")->findChild<QCalendarWidget*>()->setSelectedDate(tomorrow);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ORVO_TRY_VERIFY(openDialog(dialog, "deliveryTimePicker") != nullptr);
    QTimeEdit* clock = openDialog(dialog, "deliveryTimePicker")->findChild<QTimeEdit*>();
    clock->setTime(QTime(16, 45));
    // The key is sent after the time field has the focus, as it would be for someone at the
    // keyboard.
    ORVO_TRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(clock));
    QTest::keyClick(clock, Qt::Key_Return);
    // This stops the test when nothing was picked, because the next line dereferences the value.
    ASSERT_TRUE(dialog->form().specific);
    EXPECT_EQ(*dialog->form().specific, QDateTime(tomorrow, QTime(16, 45)));
    EXPECT_EQ(button("deliverySpecificBox")->text(),
              DeliveryOrderDetailsForm::formatDateTime(QDateTime(tomorrow, QTime(16, 45))));
}

TEST_F(DeliveryDetailsDialogTest, PickedWindowComesBackAsDisplayText)
{
    button("deliveryTime_window")->click();
    const QDate day = QDate::currentDate().addDays(3);
    pick("deliveryWindowFrom", day, QTime(9, 7));
    pick("deliveryWindowTo", day, QTime(10, 30));
    const auto result = create();
    ASSERT_TRUE(result);
    // Each place marker occurs twice, so one set of day, month and year fills both ends. Days and
    // months are not padded but times are: 4 March 2027 gives "4/3/2027 09:07 - 4/3/2027 10:30".
    EXPECT_EQ(result->deliveryOrder.timeToReceive,
              QStringLiteral("%1/%2/%3 09:07 - %1/%2/%3 10:30").arg(day.day()).arg(day.month()).arg(day.year()));
}

// The form is used without a dialog and is handed the current moment as an argument, so exact
// dates can be expected whatever day the test runs.
TEST(DeliveryDetailsFormTest, WrittenDateTimesAndPickerRanges)
{
    DeliveryOrderDetailsForm form(addressedCustomer());
    const QDateTime now(QDate(2027, 3, 1), QTime(14, 20));
    form.tapTimeChoice(TimeToReceiveChoice::window);
    const DeliveryPickerRange first = form.windowEndRange(now);
    EXPECT_EQ(first.earliest, now.date());
    EXPECT_EQ(first.firstShown, now.date());
    // 365 days after 1 March 2027 is 29 February 2028, because a leap day falls in between; adding
    // a calendar year would give 1 March.
    EXPECT_EQ(first.latest, QDate(2028, 2, 29));
    // With neither end set, the end picker starts from the present day and time.
    EXPECT_EQ(first.firstTime, now.time());
    form.setWindowStart(QDateTime(QDate(2027, 3, 5), QTime(9, 7)));
    form.setWindowEnd(QDateTime(QDate(2027, 3, 5), QTime(10, 30)));
    const DeliveryPickerRange end = form.windowEndRange(now);
    // Now that both ends are set, the earliest day follows the start, while the clock opens at the
    // end's own time, 10:30, and not at the start's 9:07.
    EXPECT_EQ(end.earliest, QDate(2027, 3, 5));
    EXPECT_EQ(end.firstTime, QTime(10, 30));
    // The range for a specific moment ignores the window's ends and still opens on today.
    EXPECT_EQ(form.specificRange(now).firstShown, now.date());
    const auto result = form.submit();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->deliveryOrder.timeToReceive, QStringLiteral("5/3/2027 09:07 - 5/3/2027 10:30"));
    EXPECT_EQ(DeliveryOrderDetailsForm::formatDateTime(QDateTime(QDate(2027, 12, 25), QTime(0, 5))),
              QStringLiteral("25/12/2027 00:05"));

    // Moving the start past the end keeps the end, and the window is refused until mended.
    form.setWindowStart(QDateTime(QDate(2027, 3, 5), QTime(11, 0)));
    // The start is now 11:00 and the end still 10:30 on the same day, so the end comes first and
    // the window is refused.
    EXPECT_FALSE(form.submit());
    EXPECT_EQ(form.errors, QStringList{"Window end must not be before its start"});
    // An end equal to the start is accepted, so a window may have no length; the accepted attempt
    // also empties the error list.
    form.setWindowEnd(QDateTime(QDate(2027, 3, 5), QTime(11, 0)));
    ASSERT_TRUE(form.submit());
    EXPECT_TRUE(form.errors.isEmpty());
}

// A long customer name or address wraps inside the card: it neither widens
// the form past its 500 pixels nor is cut off.
TEST(DeliveryDetailsLookTest, ALongCustomerWrapsWithinTheForm)
{
    test::applyTheme();
    QWidget host;
    host.resize(900, 800);
    host.show();
    Contact c = addressedCustomer();
    c.name = QStringLiteral("Al Noor Trading and General Contracting Company for Imports LLC - Main Branch");
    c.address = QStringLiteral("Building 14, Floor 3, Apartment 12, Al Hamra Street near the Central Bank, Beirut");
    DeliveryOrderDetailsDialog dialog(c, &host);
    dialog.show();
    QApplication::processEvents();
    test::grabToPng(&dialog, QStringLiteral("delivery_details_long_customer"));
    EXPECT_LE(dialog.width(), 500);
    const QWidget* card = dialog.findChild<QWidget*>(QStringLiteral("deliveryCustomerCard"));
    for (const QString& text : {c.name, *c.address}) {
        SCOPED_TRACE(text.toStdString());
        const auto labels = card->findChildren<QLabel*>();
        // The label is matched on its whole text, so one holding a shortened name or address would
        // not be found.
        const auto at = std::find_if(labels.begin(), labels.end(), [&](const QLabel* l) { return l->text() == text; });
        ASSERT_NE(at, labels.end());
        EXPECT_LE((*at)->geometry().right(), card->width());
        // heightForWidth() gives the height that the wrapped text needs at the label's present
        // width; a lower label would cut off its last lines.
        EXPECT_GE((*at)->height(), (*at)->heightForWidth((*at)->width())) << "every line of it shows";
    }
}

// A customer's name, address and phone typed with markup read as typed on the
// form's customer card (they showed as bold text or an image box).
TEST(DeliveryDetailsLookTest, TheCustomerCardShowsTypedMarkupAsTyped)
{
    test::applyTheme();
    QWidget host;
    host.resize(900, 800);
    host.show();
    Contact c = addressedCustomer();
    c.name = QStringLiteral("<b>Rana</b> & Sons");
    c.address = QStringLiteral("<img src=\"x.png\"> Palm Street");
    c.phoneNumber = QStringLiteral("<i>03</i> 123");
    DeliveryOrderDetailsDialog dialog(c, &host);
    dialog.show();
    QApplication::processEvents();
    QStringList shown;
    for (const QLabel* l : dialog.findChild<QWidget*>(QStringLiteral("deliveryCustomerCard"))->findChildren<QLabel*>())
        shown << test::shownText(l);
    // The phone is shown with a prefix in front of it, so the expected text adds the same one. On
    // a failure the message lists what the card's labels showed, parted by bars.
    for (const QString& typed : {c.name, *c.address, QStringLiteral("Phone: ") + *c.phoneNumber})
        EXPECT_TRUE(shown.contains(typed)) << typed.toStdString() << " in " << shown.join(QLatin1Char('|')).toStdString();
}

TEST(DeliveryDetailsLanguageTest, StaysEnglishAndLeftToRightUnderArabic)
{
    test::applyTheme();
    // Arabic is set just while the dialog is built, and English is back before the first check.
    // The dialog's texts and direction must therefore have been settled in its constructor, and a
    // failed check cannot leave Arabic to the next test.
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    DeliveryOrderDetailsDialog dialog(addressedCustomer());
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Delivery Order Details"));
    EXPECT_EQ(dialog.layoutDirection(), Qt::LeftToRight);
    QStringList buttons;
    for (const QPushButton* b : dialog.findChildren<QPushButton*>()) buttons << b->text();
    for (const char* text : {"Create Order", "Cancel", "Normal", "Don't upside", "Any time"})
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(text))) << text;
}

// The first column of ink (far from the colour just inside the left edge,
// at `fillRow`) between `top` and `bottom`, leaving out `rightMargin` pixels
// at the right end; -1 when nothing is drawn.
int firstInkColumn(const QImage& image, int fillRow, int top, int bottom, int rightMargin)
{
    // The background is sampled from the picture, so the same search works in either theme. The
    // column is scaled by the pixel ratio to stay just inside the frame on a dense screen.
    const QColor fill = image.pixelColor(int(image.devicePixelRatio() * 6), fillRow);
    // Columns are the outer loop, so the first hit is the leftmost one whichever row it lies on.
    for (int x = 7; x < image.width() - rightMargin; ++x)
        for (int y = top; y < bottom; ++y) {
            const QColor c = image.pixelColor(x, y);
            // The differences of the three channels are added up and must pass 120, which skips
            // faint smoothing at the edges. On white, a grey of 215 differs by 3 x 40 = 120 and is
            // passed over; 214 gives 123 and counts.
            if (std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green())
                    + std::abs(c.blue() - fill.blue()) > 120)
                return x;
        }
    return -1;
}

// The top-left corner of what is drawn inside a text box (its frame left
// out), against the colour near its bottom left.
QPoint inkTopLeft(const QImage& image)
{
    const QColor fill = image.pixelColor(int(image.devicePixelRatio() * 6), image.height() - 8);
    // The corner starts beyond the picture's last row and column, so any ink lowers it. A box with
    // nothing drawn gives back the picture's width and height.
    QPoint corner(image.width(), image.height());
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 7; x < image.width() - 8; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) + std::abs(c.blue() - fill.blue())
                > 120) {
                // The column and row are lowered separately, so the corner bounds the ink but need
                // not be an inked pixel itself.
                corner.setX(std::min(corner.x(), x));
                corner.setY(std::min(corner.y(), y));
            }
        }
    return corner;
}

// Where the form's texts are drawn: the form is left to right in both
// languages, so the payment value "COD" and the hints of the empty reason and
// notes start at their box's left in Arabic as in English.
TEST(DeliveryDetailsLanguageTest, ValuesAndHintsStartAtTheLeftInEitherLanguage)
{
    test::applyTheme();
    for (const char* language : {"en", "ar"}) {
        // The application laid out as the running program lays it out in that language.
        LocaleService::instance().setLocale(QString::fromLatin1(language), false);
        QGuiApplication::setLayoutDirection(LocaleService::instance().layoutDirection());
        QWidget host;
        host.show();
        DeliveryOrderDetailsDialog dialog(addressedCustomer(), &host);
        dialog.show();
        dialog.findChild<QPushButton*>(QStringLiteral("deliveryTypeFree"))->click();  // shows the reason
        QApplication::processEvents();
        auto* payment = dialog.findChild<QComboBox*>(QStringLiteral("deliveryPayment"));
        ASSERT_EQ(payment->currentText(), QStringLiteral("COD"));
        struct Row {
            const char* name;
            QWidget* box;
            bool middleRows;  // the value sits on the middle rows, else on the first line
            int rightMargin;  // the drop-down's arrow left out
        };
        // The margins on the right keep other marks out of the search: 32 pixels for the
        // drop-down's arrow, 8 for the frame of the text boxes.
        const Row rows[] = {
            {"payment value", payment, true, 32},
            {"reason hint", dialog.findChild<QPlainTextEdit*>(QStringLiteral("deliveryReason")), false, 8},
            {"notes hint", dialog.findChild<QPlainTextEdit*>(QStringLiteral("deliveryNotes")), false, 8},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(language) + " " + row.name);
            ASSERT_NE(row.box, nullptr);
            const QImage image = row.box->grab().toImage();
            const int h = image.height();
            // The fill is sampled on a row suited to each box. For a payment box 40 pixels high
            // that is row 20, with ink sought in rows 10 to 29. The text boxes are sampled 8
            // pixels above their bottom, below the hint, and searched in their upper half.
            const int ink = row.middleRows ? firstInkColumn(image, h / 2, h / 4, h * 3 / 4, row.rightMargin)
                                           : firstInkColumn(image, h - 8, 4, h / 2, row.rightMargin);
            ASSERT_GE(ink, 0) << "the text is drawn";
            // A value aligned to the right would start far into the box; in one 400 pixels wide,
            // ink must begin before column 100.
            EXPECT_LT(ink, image.width() / 4) << "ink starts " << ink << " px into a " << image.width() << " px box";
        }
        // The hint stands where the typed text will: the same words typed
        // start on the same row and column of the box.
        auto* notes = dialog.findChild<QPlainTextEdit*>(QStringLiteral("deliveryNotes"));
        const QString hint = notes->property("hint").toString();
        // An empty hint would compare two blank boxes, which always agree, so it must be ruled out
        // first.
        ASSERT_FALSE(hint.isEmpty());
        const QPoint hinted = inkTopLeft(notes->grab().toImage());
        // The hint's own words are typed in, so both pictures begin with the same letter shapes
        // and their corners can be compared to within a pixel.
        notes->setPlainText(hint);
        const QPoint typed = inkTopLeft(notes->grab().toImage());
        EXPECT_LE(std::abs(hinted.x() - typed.x()), 1) << language << " hint at " << hinted.x() << ", text at " << typed.x();
        EXPECT_LE(std::abs(hinted.y() - typed.y()), 1) << language << " hint at " << hinted.y() << ", text at " << typed.y();
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    // The layout direction belongs to the whole application, so it is put back along with the
    // locale for the tests that follow.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST(DeliveryDetailsShowTest, BackingOutAnswersNothing)
{
    test::applyTheme();
    QWidget host;
    host.show();
    enum class Way { close, cancel, escape };
    for (const Way way : {Way::close, Way::cancel, Way::escape}) {
        // Answers are collected in a fresh list for each way out, so both a missing answer and a
        // second one would show up in the count.
        std::vector<std::optional<DeliveryOrderDetailsResult>> answers;
        DeliveryOrderDetailsDialog* dialog = showDeliveryOrderDetailsDialog(
            &host, addressedCustomer(), [&](std::optional<DeliveryOrderDetailsResult> r) { answers.push_back(r); });
        QApplication::processEvents();
        switch (way) {
        case Way::close: dialog->findChild<QAbstractButton*>(QStringLiteral("deliveryClose"))->click(); break;
        case Way::cancel: dialog->findChild<QPushButton*>(QStringLiteral("deliveryCancel"))->click(); break;
        case Way::escape: QTest::keyClick(dialog, Qt::Key_Escape); break;
        }
        ASSERT_EQ(answers.size(), 1u) << int(way);
        // Backing out still calls back, with an empty optional: the caller learns that the form is
        // done and that there is nothing to store.
        EXPECT_FALSE(answers[0]) << int(way);
    }
}

TEST(DeliveryDetailsLookTest, ScrollArrowsFollowTheContentInBothThemes)
{
    for (const bool dark : {false, true}) {
        test::applyTheme(dark ? AppTheme::darkTheme() : AppTheme::oceanBlueTheme());
        QWidget host;
        host.show();
        // Declared after host, the dialog is destroyed first in each round and has left its parent
        // by the time host goes.
        auto dialog = std::make_unique<DeliveryOrderDetailsDialog>(addressedCustomer(), &host);
        // The height of 520 is less than the content needs, which gives the scroll bar a range to
        // move through.
        dialog->resize(480, 520);
        dialog->show();
        ScrollEdgeHints* hints = dialog->scrollHints();
        QScrollBar* bar = dialog->scrollArea()->verticalScrollBar();
        // The bar gets its range once the layout has run, so the test waits for that and for the
        // lower arrow before it looks at the upper one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0 && hints->showsDown(); }, 5000));
        EXPECT_FALSE(hints->showsUp()) << "at the top";
        test::grabToPng(dialog.get(), dark ? QStringLiteral("delivery_details_dark")
                                           : QStringLiteral("delivery_details_short_light"));
        // Halfway down there is content hidden at both ends, so both arrows must show; at either
        // end, just the one pointing back remains.
        bar->setValue(bar->maximum() / 2);
        EXPECT_TRUE(hints->showsUp());
        EXPECT_TRUE(hints->showsDown());
        bar->setValue(bar->maximum());
        EXPECT_TRUE(hints->showsUp());
        EXPECT_FALSE(hints->showsDown()) << "at the end";
        if (dark) test::grabToPng(dialog.get(), QStringLiteral("delivery_details_dark_end"));
    }
    // The loop ends in the dark theme, so the default one is applied again for later tests.
    test::applyTheme();
}

}  // namespace
}  // namespace orvo
