// The event editor offscreen on a real business file: the save checks in
// both languages, default and stored colours, capacity, the daily-without-end
// warning, the occurrence limit, an end date left before a later start,
// layouts by width, the calendar-slot template, open time, names, hosts'
// callbacks, a refused or vanished save, and grabs of the editor.
#include "base/sqlite/connection.h"
#include "app/features/nursery/widgets/capacity_dialog.h"
#include "app/features/nursery/widgets/event_badge.h"
#include "app/features/nursery/widgets/event_colors.h"
#include "app/features/nursery/widgets/event_type_dialog.h"
#include "app/features/nursery/widgets/infinite_recurrence_dialog.h"
#include "app/features/nursery/widgets/inline_time_input.h"
#include "app/features/nursery/widgets/inline_calendar_picker.h"
#include "app/features/nursery/widgets/per_day_time_editor.h"
#include "app/features/nursery/widgets/time_field.h"
#include "app/features/nursery/widgets/time_picker_field.h"
#include "app/widgets/navigator.h"
#include "tests/features/nursery/local_zone.h"
#include "tests/features/nursery/widgets/event_editor_fixture.h"
#include "tests/support/screenshot.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QCalendarWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <QWheelEvent>
#include <QToolButton>

#include <functional>

namespace orvo::test {
namespace {

// Drives the event editor as a host and a user would and compares what reaches the database with
// what was entered. A test that touches page calls open first, with a template, a stored event or
// nothing; it then works the widgets, saves, and reads the result back through lastSaved, events
// or the service. An event without an id opens as a new one, one read back from the service is
// saved over its own row. Events add up within a test, so the expected counts include earlier
// saves. Closes, saved ids and prompt answers are recorded by the fixture and read or reset by the
// tests.
class CreateEventPageTest : public EventEditorFixture {
protected:
    void name(const QString& text) { page->nameField()->setText(text); }
    // Fills in the name first because the editor refuses a blank one, then saves and reads the
    // event back. It suits only saves that should go through: a refused save, or one waiting on
    // the daily warning, has stored nothing new to return.
    AttendanceEvent saveNamed(const QString& text = QStringLiteral("Club"))
    {
        name(text);
        page->saveEvent();
        return lastSaved();
    }
};

// Each case lacks one thing its schedule needs, and the name is filled in so that its own check
// cannot stop the save first.
TEST_F(CreateEventPageTest, TheScheduleChecksStopTheSaveInTheActiveLanguage)
{
    struct Case {
        std::optional<AttendanceEvent> event;
        const char* english;
        const char* arabic;
    };
    AttendanceEvent undated;
    // The default event has neither type nor date set here and is treated as one-time, as its
    // message shows. The monthly rule holds dayOfMonth 4 but no monthlyType, and is refused; with
    // "monthlyType" beside it the same day is saved in the colour test below.
    const std::vector<Case> cases{
        {undated, "Please select an event date for one-time events", "يرجى تحديد تاريخ الفعالية للفعاليات لمرة واحدة"},
        {template_(EventType::recurring), "Please configure the recurrence pattern", "يرجى تكوين نمط التكرار"},
        {template_(EventType::recurring, pattern(RecurrenceFrequency::weekly)),
         "Please select at least one day of the week for weekly recurring events",
         "يرجى تحديد يوم واحد على الأقل من أيام الأسبوع للفعاليات الأسبوعية المتكررة"},
        {template_(EventType::recurring, pattern(RecurrenceFrequency::monthly, std::nullopt, QJsonObject{{"dayOfMonth", 4}})),
         "Please specify the monthly recurrence pattern (day of month or special pattern)",
         "يرجى تحديد نمط التكرار الشهري (يوم من الشهر أو نمط خاص)"},
    };
    for (const char* language : {"en", "ar"}) {
        // The class name is needed because the loop variable of the same name hides the fixture's
        // method. The language is set before open, so the page is built in it.
        EventEditorFixture::language(language);
        for (const Case& c : cases) {
            open(c.event);
            name(QStringLiteral("Club"));
            page->saveEvent();
            // The std::string makes this a comparison of characters; two const char pointers would
            // be compared by address.
            EXPECT_EQ(snackMessage(), QString::fromUtf8(language == std::string("en") ? c.english : c.arabic));
            EXPECT_FALSE(page->isSaving());
        }
    }
    // Four cases in two languages make eight refused saves, and none may leave a row behind.
    EXPECT_TRUE(events().empty());
    grabToPng(page.get(), QStringLiteral("create_event_arabic_message"));
}

TEST_F(CreateEventPageTest, WithoutAPickedColourEachScheduleSavesItsOwnDefault)
{
    // The daily event gets an end date, since without one the save would stop at the warning
    // dialog and saveNamed would find nothing stored.
    AttendanceEvent daily = template_(EventType::recurring, pattern(RecurrenceFrequency::daily));
    daily.recurrenceEndDate = QDateTime(QDate(2025, 4, 1), QTime(0, 0));
    const std::vector<std::pair<AttendanceEvent, const char*>> cases{
        {template_(EventType::oneTime), "#7B1FA2"},
        {daily, "#0277BD"},
        {template_(EventType::recurring, pattern(RecurrenceFrequency::weekly, std::vector<int>{2})), "#00695C"},
        {template_(EventType::recurring,
                   pattern(RecurrenceFrequency::monthly, std::nullopt, QJsonObject{{"monthlyType", "dayOfMonth"}, {"dayOfMonth", 4}})),
         "#C62828"},
        {template_(EventType::scheduledInterval), "#4527A0"},
    };
    for (const auto& [event, color] : cases) {
        open(event);
        // No circle is marked as long as nobody has picked one, although the save still writes the
        // schedule's default colour.
        EXPECT_EQ(page->markedSwatch(), -1) << color;
        EXPECT_EQ(saveNamed().color, QString::fromLatin1(color));
    }
}

// The eleven colours are one Tab stop, the chosen one; the arrows move the
// choice along the row as it reads (turned around in Arabic) and round its
// ends, Return and Space choose the focused circle.
TEST_F(CreateEventPageTest, TheColoursAreOneTabStopAndTheArrowsMoveTheChoice)
{
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        language(code);
        open();
        const bool rightToLeft = std::string(code) == "ar";
        page->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);  // as the Arabic program lays it out
        page->activateWindow();
        // Keyboard focus moves only in an active window, so the key presses below wait for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        ASSERT_EQ(page->swatch(0)->layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        const int last = int(EventColors::palette().size()) - 1;
        // Collects the circles that Tab can stop at. A list of exactly one index shows both that
        // the row is a single stop and which circle it is.
        const auto stops = [&] {
            QList<int> found;
            for (int i = 0; i <= last; ++i)
                if (page->swatch(i)->focusPolicy() & Qt::TabFocus) found << i;
            return found;
        };
        page->swatch(2)->click();
        EXPECT_EQ(stops(), QList<int>{2});
        page->swatch(2)->setFocus(Qt::TabFocusReason);
        // In Arabic the first circle is at the right, so the next index lies to the left: from
        // circle 2, Left leads to 3 there, as Right does in English.
        const Qt::Key onward = rightToLeft ? Qt::Key_Left : Qt::Key_Right;
        const Qt::Key back = rightToLeft ? Qt::Key_Right : Qt::Key_Left;
        QTest::keyClick(page->swatch(2), onward);
        EXPECT_EQ(page->markedSwatch(), 3);
        EXPECT_TRUE(page->swatch(3)->hasFocus());
        EXPECT_EQ(stops(), QList<int>{3});
        // Each press goes to the circle that holds the focus at that moment, so the three presses
        // walk 3, 2, 1 and end on 0.
        QTest::keyClick(page->swatch(3), back);
        QTest::keyClick(page->swatch(2), back);
        QTest::keyClick(page->swatch(1), back);
        EXPECT_EQ(page->markedSwatch(), 0);
        QTest::keyClick(page->swatch(0), back);
        EXPECT_EQ(page->markedSwatch(), last) << "round the row's start";
        // Down goes onward in both directions of reading, here from the last circle round to the
        // first.
        QTest::keyClick(page->swatch(last), Qt::Key_Down);
        EXPECT_EQ(page->markedSwatch(), 0);
        // Tab leaves the row at once, Shift+Tab comes back to the chosen circle.
        QTest::keyClick(page->swatch(0), Qt::Key_Tab);
        QWidget* after = QApplication::focusWidget();
        ASSERT_TRUE(after);
        // The circles share the "swatch_" prefix in their object names, so this tells a move out
        // of the row from a move to the neighbouring circle.
        EXPECT_FALSE(after->objectName().startsWith(QStringLiteral("swatch_"))) << after->objectName().toStdString();
        QTest::keyClick(after, Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), page->swatch(0));
        // A circle focused without being chosen (a click's focus) is chosen by Return or Space.
        for (auto [index, key] : {std::pair{5, Qt::Key_Return}, std::pair{7, Qt::Key_Space}}) {
            // Setting the focus alone does not choose; circles 5 and 7 become the marked ones only
            // through the key press that follows.
            page->swatch(index)->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(page->swatch(index), key);
            EXPECT_EQ(page->markedSwatch(), index);
        }
    }
}

TEST_F(CreateEventPageTest, SwatchesMarkThePickedOrStoredColourWithAReadableCheck)
{
    // The check mark has to stand out from its circle: black on the light yellow, white on the
    // dark blue.
    EXPECT_EQ(EventColors::checkMarkColor(QStringLiteral("#FDD835")), QColor(Qt::black));
    EXPECT_EQ(EventColors::checkMarkColor(QStringLiteral("#1565C0")), QColor(Qt::white));

    open();
    page->swatch(4)->click();
    EXPECT_EQ(page->markedSwatch(), 4);
    EXPECT_EQ(page->effectiveColor(), QStringLiteral("#FDD835"));

    AttendanceEvent stored = template_(EventType::oneTime);
    stored.name = QStringLiteral("Art");
    stored.color = QStringLiteral("#E53935");
    // The event goes through the service first because only a stored one has an id, and the id is
    // what makes the page open as "Edit Event" and save over the same row.
    AttendanceEventValues v;
    v.name = stored.name;
    v.eventDate = stored.eventDate;
    v.color = stored.color;
    stored = *service().getEventById(service().createEvent(v));
    open(stored);
    EXPECT_EQ(page->title(), QStringLiteral("Edit Event"));
    // The stored "#E53935" is the palette's circle 2, so opening the event marks it without a
    // click.
    EXPECT_EQ(page->markedSwatch(), 2);
    page->saveEvent();
    EXPECT_EQ(lastSaved().color, QStringLiteral("#E53935"));
    EXPECT_EQ(lastSaved().id, stored.id);
}

TEST_F(CreateEventPageTest, CapacityIsTakenOnlyAsAWholeNumber)
{
    // Zero and unlimited are different answers: "0" is stored as a capacity of 0, while an empty
    // text, letters or a negative number are stored as no capacity at all.
    const std::vector<std::tuple<const char*, const char*, std::optional<qint64>>> cases{
        {"abc", "Unlimited", std::nullopt}, {"", "Unlimited", std::nullopt}, {"0", "0", 0},
        // A negative count of places would refuse every check-in.
        {"-5", "Unlimited", std::nullopt},
        // Thirty places typed on an Arabic keyboard, forty-five on a Persian one: not unlimited.
        {"٣٠", "30", 30}, {"۴۵", "45", 45}, {"12", "12", 12}};
    for (const auto& [typed, shown, stored] : cases) {
        open(template_(EventType::oneTime));
        // The capacity goes the user's way, from the badge to the dialog and its Apply button, so
        // the badge's text and the stored number are both checked for each typing.
        QTest::mouseClick(page->capacityBadge(), Qt::LeftButton);
        auto* d = dialog<CapacityDialog>();
        ASSERT_NE(d, nullptr);
        d->field()->setText(QString::fromUtf8(typed));
        click(d, "applyButton");
        EXPECT_EQ(page->capacityBadge()->value(), QString::fromLatin1(shown));
        EXPECT_EQ(saveNamed().capacity, stored) << typed;
    }
    // Cancel leaves the page's text alone.
    QTest::mouseClick(page->capacityBadge(), Qt::LeftButton);
    // The page is still the one from the last case, whose capacity is 12; the 50 typed here must
    // not reach its badge.
    auto* d = dialog<CapacityDialog>();
    d->field()->setText(QStringLiteral("50"));
    click(d, "cancelButton");
    EXPECT_EQ(page->capacityBadge()->value(), QStringLiteral("12"));
}

// The editor's other whole numbers typed in Arabic-Indic (or Persian)
// digits read as the same numbers: the number of sessions that ends a
// series, the day of a monthly rule and an hour typed into the time wheel.
TEST_F(CreateEventPageTest, NumbersTypedOnAnArabicKeyboardReadAsTheSameNumbers)
{
    // Key by key as a keyboard types them (QTest types only ASCII).
    const auto type = [](QWidget* field, const QString& text) {
        for (const QChar c : text) {
            // The key code is unknown and the character travels as the event's text, which is what
            // a line edit inserts. sendEvent delivers at once, so the event may live on the stack.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &press);
        }
    };
    AttendanceEvent weekly = template_(EventType::recurring, pattern(RecurrenceFrequency::weekly, std::vector<int>{1}));
    open(weekly);
    page->limitSwitch()->click();
    // Emptied first, so that the typed digits make up the whole number and are not added to one
    // already there.
    page->sessionsField()->clear();
    type(page->sessionsField(), QStringLiteral("١٥"));
    EXPECT_EQ(page->occurrences(), 15);
    EXPECT_EQ(saveNamed().recurrencePattern->occurrences, 15);

    open(template_(EventType::oneTime));
    page->showEventTypeDialog();
    auto* d = dialog<EventTypeDialog>();
    ASSERT_NE(d, nullptr);
    // The type is clicked before the frequency: a monthly rule belongs to a recurring event, and
    // its day field is looked up after both clicks.
    for (const char* name : {"typeOption_recurring", "frequency_monthly"}) {
        auto* b = d->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    auto* day = d->findChild<QLineEdit*>(QStringLiteral("dayOfMonthField"));
    ASSERT_NE(day, nullptr);
    // Selecting the old day lets the first digit replace it; the two Persian digits then read as
    // 20.
    day->selectAll();
    type(day, QStringLiteral("۲۰"));
    EXPECT_EQ(d->dayOfMonth(), 20);
    d->reject();

    // Starts at -1, which no typed hour gives, so a callback that never came cannot pass for an
    // hour.
    int hour = -1;
    InlineTimeInput input(24, [&hour](int n) { hour = n; });
    input.setText(QStringLiteral("٠٩"));
    QTest::keyClick(&input, Qt::Key_Return);
    EXPECT_EQ(hour, 9);
    // After Return the field shows the hour in plain digits, padded to two places, whatever digits
    // were typed.
    EXPECT_EQ(input.text(), QStringLiteral("09"));
}

// A daily event with neither end date nor limit needs a confirmation before it is stored; a weekly
// one without an end is stored straight away.
TEST_F(CreateEventPageTest, ADailyEventWithoutEndAsksFirstAndAWeeklyOneDoesNot)
{
    open(template_(EventType::recurring, pattern(RecurrenceFrequency::daily)));
    name(QStringLiteral("Breakfast"));
    page->saveEvent();
    auto* warning = dialog<InfiniteRecurrenceDialog>();
    ASSERT_NE(warning, nullptr);
    grabToPng(warning, QStringLiteral("create_event_infinite_warning"));
    click(warning, "cancelButton");
    EXPECT_TRUE(events().empty());
    // Cancel has to end the saving state as well, or the second save below could not start.
    EXPECT_FALSE(page->isSaving());

    page->saveEvent();
    click(dialog<InfiniteRecurrenceDialog>(), "continueButton");
    // Two saves were asked for but one was cancelled, so exactly one event exists.
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(lastSaved().recurrencePattern->frequency, RecurrenceFrequency::daily);

    open(template_(EventType::recurring, pattern(RecurrenceFrequency::weekly, std::vector<int>{1})));
    saveNamed();
    // The search covers the page's children, so a warning left open by the weekly save would be
    // found here.
    EXPECT_EQ(page->findChild<InfiniteRecurrenceDialog*>(), nullptr);
    EXPECT_EQ(events().size(), 2u);
}

TEST_F(CreateEventPageTest, TheOccurrenceLimitReplacesTheEndDate)
{
    AttendanceEvent weekly = template_(EventType::recurring, pattern(RecurrenceFrequency::weekly, std::vector<int>{1}));
    weekly.recurrenceEndDate = QDateTime(QDate(2025, 5, 1), QTime(0, 0));
    open(weekly);
    EXPECT_EQ(page->eventEndDate(), QDate(2025, 5, 1));
    // Switching the limit on takes the end date of May 1 away, hides its picker and starts at 10
    // sessions.
    page->limitSwitch()->click();
    EXPECT_FALSE(page->eventEndDate());
    EXPECT_EQ(page->occurrences(), 10);
    EXPECT_TRUE(page->endDatePicker()->isHidden());
    // Neither zero nor a letter is a usable number of sessions; the limit stays at 10 instead of
    // becoming 0 or none. The text is typed by keys, since setText would pass by a validator on
    // the field.
    for (const char* typed : {"0", "x"}) {
        page->sessionsField()->clear();
        QTest::keyClicks(page->sessionsField(), QString::fromLatin1(typed));
        EXPECT_EQ(page->occurrences(), 10) << typed;
    }
    const AttendanceEvent saved = saveNamed();
    EXPECT_EQ(saved.recurrencePattern->occurrences, 10);
    // An end date can sit in the pattern and on the event itself. Both must be empty when a limit
    // is set, or the series would carry two ends.
    EXPECT_FALSE(saved.recurrencePattern->endDate);
    EXPECT_FALSE(saved.recurrenceEndDate);

    // Stored with a limit of 5, switched off, no end date: no end at all.
    AttendanceEventValues v;
    v.name = QStringLiteral("Five");
    v.eventType = EventType::recurring;
    v.recurrencePattern = pattern(RecurrenceFrequency::weekly, std::vector<int>{3});
    v.recurrencePattern->occurrences = 5;
    v.recurrenceStartDate = QDateTime(QDate(2025, 3, 3), QTime(0, 0));
    open(service().getEventById(service().createEvent(v)));
    EXPECT_TRUE(page->limitSwitch()->isChecked());
    EXPECT_EQ(page->sessionsField()->text(), QStringLiteral("5"));
    page->limitSwitch()->click();
    // Saved without touching the name, which the stored event already brings along as "Five".
    page->saveEvent();
    const RecurrencePattern stored = *lastSaved().recurrencePattern;
    EXPECT_FALSE(stored.occurrences);
    EXPECT_FALSE(stored.endDate);
}

TEST_F(CreateEventPageTest, AStartDateMovedPastTheEndDateDropsTheEndDate)
{
    AttendanceEvent interval = template_(EventType::scheduledInterval);
    // The interval ends on March 10 and its start is then moved to March 20. Kept as it was, the
    // end would lie ten days before the start.
    interval.recurrenceEndDate = QDateTime(QDate(2025, 3, 10), QTime(0, 0));
    open(interval);
    EXPECT_EQ(page->endDatePicker()->shownText(), QStringLiteral("Mar 10, 2025"));
    page->startDatePicker()->choose(QDate(2025, 3, 20));
    // The end picker's first selectable day follows the start, so an end before it cannot be
    // picked again; the start day itself remains allowed.
    EXPECT_EQ(page->endDatePicker()->firstSelectable(), QDate(2025, 3, 20));
    EXPECT_EQ(page->endDatePicker()->shownText(), QString());
    const AttendanceEvent saved = saveNamed();
    EXPECT_EQ(saved.recurrenceStartDate->date(), QDate(2025, 3, 20));
    EXPECT_FALSE(saved.recurrenceEndDate);
}

TEST_F(CreateEventPageTest, TheScheduleSectionIsWideFrom900Pixels)
{
    open(template_(EventType::scheduledInterval), 1200);
    // The two widths stand on either side of the limit: 899 is still narrow and 900 already wide.
    for (const auto& [width, wide] : {std::pair{899, false}, std::pair{900, true}}) {
        // A scroll bar coming or going changes the room: settle on the width asked for.
        for (int i = 0; i < 4 && page->scheduleWidth() != width; ++i) {
            // Resizes the page by what the section is off: a page of 1200 whose section measures
            // 1150 goes to 949 when 899 is asked for. The section is measured anew after each
            // round, and four rounds are the most it gets.
            page->resize(page->width() + width - page->scheduleWidth(), 900);
            // Lets the layout run, so that the next reading of the section's width is the new one.
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(page->scheduleWidth(), width);
        EXPECT_EQ(page->isWideLayout(), wide) << width;
    }
    grabToPng(page.get(), QStringLiteral("create_event_interval_wide"));
    page->resize(700, 1400);
    QCoreApplication::processEvents();
    grabToPng(page.get(), QStringLiteral("create_event_interval_narrow"));
}

TEST_F(CreateEventPageTest, AWheelOverAnUnclickedMonthScrollsThePageAndKeepsTheMonth)
{
    AttendanceEvent slot = template_(EventType::oneTime);
    slot.eventDate = QDateTime(QDate(2025, 3, 12), QTime(0, 0));
    open(slot);
    // A height of 500 is too low for the form, which gives the page something to scroll.
    page->resize(1200, 500);
    QCoreApplication::processEvents();
    QCalendarWidget* month = page->eventDatePicker()->calendar();
    auto* days = month->findChild<QAbstractItemView*>();
    ASSERT_NE(days, nullptr);
    QScrollBar* bar = page->findChild<QScrollArea*>()->verticalScrollBar();
    // Without room to scroll the check at the end could not tell a wheel that reached the page
    // from one that was lost.
    ASSERT_GT(bar->maximum(), 0);
    // From the middle the bar can still move down; at its maximum it could not grow any further.
    bar->setValue(bar->maximum() / 2);
    const int before = bar->value();
    const QPoint at = days->viewport()->rect().center();
    // An angle of -120 is one notch of the wheel towards the user. Over the days of a plain
    // QCalendarWidget that turns to the next month, which would show 4 instead of 3.
    QWheelEvent down(at, days->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(days->viewport(), &down);
    EXPECT_EQ(month->monthShown(), 3);
    EXPECT_GT(bar->value(), before);
}

// By keys on a date's month: the arrows move to a day and Return chooses
// it, as a click on it does.
TEST_F(CreateEventPageTest, ReturnOnTheMonthChoosesTheDayTheArrowsReached)
{
    open();
    InlineCalendarPicker* picker = page->eventDatePicker();
    auto* days = picker->calendar()->findChild<QAbstractItemView*>();
    ASSERT_NE(days, nullptr);
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    days->setFocus(Qt::TabFocusReason);
    // QCalendarWidget has a selected date even before the editor takes one as chosen, so the day
    // after it is the one that Right reaches.
    const QDate from = picker->calendar()->selectedDate();
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(picker->shownText(), QLocale(QLocale::English).toString(from.addDays(1), QStringLiteral("MMM dd, yyyy")))
        << "Return on the month chose no day";
}

// A new event has no date yet: its month fills no day as chosen (Save would
// then refuse the day it seems to hold), and today reads as today in its own
// way. The chosen day is filled once one is picked.
TEST_F(CreateEventPageTest, ANewEventsMonthFillsNoDayUntilOneIsChosen)
{
    open();
    InlineCalendarPicker* picker = page->eventDatePicker();
    QCalendarWidget* month = picker->calendar();
    auto* days = month->findChild<QAbstractItemView*>();
    ASSERT_NE(days, nullptr);
    const QPalette look = QApplication::palette(days);
    // Counts how much of the month is painted in the selection colour. The picture is compared
    // under both the active and the inactive palette, since the window's state decides which one
    // is used; where the two colours are equal a pixel counts twice, so the figure is a measure
    // and not an exact area.
    const auto filledPixels = [&] {
        // RGB32 has no transparency of its own, so its pixels can be compared with the opaque
        // palette colours bit by bit.
        const QImage shot = days->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int filled = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb pixel = shot.pixel(x, y);
                for (const auto group : {QPalette::Active, QPalette::Inactive})
                    if (pixel == (look.color(group, QPalette::Highlight).rgb() | 0xFF000000u)) ++filled;
            }
        return filled;
    };
    EXPECT_EQ(picker->shownText(), QString());
    EXPECT_EQ(filledPixels(), 0) << "a day is filled as if chosen";
    EXPECT_TRUE(month->dateTextFormat(QDate::currentDate()).font().bold()) << "today reads as today";

    name(QStringLiteral("Club"));
    page->saveEvent();
    // The name is filled in, so it is the missing date alone that stops this save.
    EXPECT_TRUE(savedIds.empty());

    // Picks a day three away from today on the side that stays in the month shown: the 31st gives
    // the 28th, the 15th gives the 18th. It is never today, so the fill cannot be mistaken for
    // today's own look.
    const QDate day = QDate::currentDate().addDays(QDate::currentDate().day() > 15 ? -3 : 3);
    picker->choose(day);
    QCoreApplication::processEvents();
    EXPECT_GT(filledPixels(), 40) << "the chosen day is filled";
    EXPECT_EQ(month->selectedDate(), day);
    // The same page now saves, with the name typed before the refused attempt still in place.
    page->saveEvent();
    EXPECT_EQ(lastSaved().eventDate->date(), day);
}

TEST_F(CreateEventPageTest, ACalendarSlotTemplateOpensAsANewOneTimeEvent)
{
    // The slot brings a date and hours but no id and no name, so the editor must offer to create
    // an event and leave the name to the user.
    AttendanceEvent slot;
    slot.eventType = EventType::oneTime;
    slot.eventDate = QDateTime(QDate(2025, 3, 12), QTime(0, 0));
    TimeConstraint hours;
    hours.startTime = QDateTime(QDate(2025, 3, 12), QTime(9, 30));
    hours.endTime = QDateTime(QDate(2025, 3, 12), QTime(10, 30));
    slot.timeConstraint = hours;
    open(slot);
    EXPECT_EQ(page->title(), QStringLiteral("Create Event"));
    EXPECT_EQ(page->saveButton()->text(), QStringLiteral("Create"));
    EXPECT_EQ(page->typeBadge()->value(), QStringLiteral("One-time"));
    EXPECT_EQ(page->startTimeField()->headerText(), QStringLiteral("09:30"));
    EXPECT_EQ(page->endTimeField()->headerText(), QStringLiteral("10:30"));
    EXPECT_EQ(page->nameField()->text(), QString());
    EXPECT_EQ(page->eventDatePicker()->shownText(), QStringLiteral("Mar 12, 2025"));
    grabToPng(page.get(), QStringLiteral("create_event_slot_wide"));
    const AttendanceEvent saved = saveNamed(QStringLiteral("Reading"));
    // One row in all shows that opening the slot stored nothing by itself.
    EXPECT_EQ(events().size(), 1u);
    EXPECT_EQ(saved.eventDate->date(), QDate(2025, 3, 12));
    EXPECT_EQ(saved.timeConstraint->startTime->time(), QTime(9, 30));
    EXPECT_EQ(saved.timeConstraint->endTime->time(), QTime(10, 30));
}

TEST_F(CreateEventPageTest, SavesWhatEachScheduleAllows)
{
    // An interval needs neither dates nor times.
    AttendanceEvent bare;
    // Only the type is set. The save must leave both the start date and the hours unset rather
    // than make up values for them.
    bare.eventType = EventType::scheduledInterval;
    open(bare);
    AttendanceEvent saved = saveNamed();
    EXPECT_FALSE(saved.recurrenceStartDate);
    EXPECT_FALSE(saved.timeConstraint);

    // Open time keeps the typed times on screen but does not save them.
    open(template_(EventType::oneTime));
    // One click up on the first part of each time gives hours before open time is switched on; the
    // start then reads 01:00.
    QTest::mouseClick(page->startTimeField()->upButton(0), Qt::LeftButton);
    QTest::mouseClick(page->endTimeField()->upButton(0), Qt::LeftButton);
    page->openTimeSwitch()->click();
    EXPECT_EQ(page->startTimeField()->headerText(), QStringLiteral("01:00"));
    saved = saveNamed();
    ASSERT_TRUE(saved.timeConstraint);
    // Open time is stored as a constraint with its flag set and both times empty, which differs
    // from the interval above that has no constraint at all.
    EXPECT_TRUE(saved.timeConstraint->isOpenTime);
    EXPECT_FALSE(saved.timeConstraint->startTime);
    EXPECT_FALSE(saved.timeConstraint->endTime);
}

TEST_F(CreateEventPageTest, TheNameIsRequiredAndSavedAsTyped)
{
    open(template_(EventType::oneTime));
    // Blanks alone count as no name, yet a real name is not trimmed: "  Swim  " is stored with its
    // spaces.
    name(QStringLiteral("   "));
    page->saveEvent();
    EXPECT_EQ(page->nameError(), QStringLiteral("Please enter event name"));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(saveNamed(QStringLiteral("  Swim  ")).name, QStringLiteral("  Swim  "));
    EXPECT_EQ(page->nameError(), QString());
}

// Embedded or pushed, the editor opens with the keys in "Event Name", and
// Tab goes on from there.
TEST_F(CreateEventPageTest, TheKeysStartInTheNameField)
{
    open(template_(EventType::oneTime));
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    EXPECT_EQ(QApplication::focusWidget(), page->nameField());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Swim"));
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Swim"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), page->nameField());
    // Tab must lead forward into the form; landing on the back button would send the user out of
    // it.
    EXPECT_NE(QApplication::focusWidget(), page->backButton());

    Navigator navigator;
    // A plain page lies underneath, so the editor arrives by a push onto an existing page and has
    // to take the focus by itself.
    navigator.push(new QWidget);
    auto* pushed = new CreateEventPage(*db, CreateEventOptions{template_(EventType::oneTime), false, {}, {}});
    navigator.push(pushed);
    navigator.show();
    navigator.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    EXPECT_EQ(QApplication::focusWidget(), pushed->nameField());
}

TEST_F(CreateEventPageTest, HostsHearOfBackAndSaveAndAPushedPageReturnsTheId)
{
    open(template_(EventType::oneTime));
    page->backButton()->click();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(events().empty());

    Navigator navigator;
    navigator.push(new QWidget);
    // The last two options are left empty, so this page has no host callbacks and hands its result
    // to the navigator instead.
    auto* pushed = new CreateEventPage(*db, CreateEventOptions{template_(EventType::oneTime), false, {}, {}});
    QVariant result;
    navigator.push(pushed, [&result](const QVariant& r) { result = r; });
    navigator.show();
    pushed->nameField()->setText(QStringLiteral("Trip"));
    pushed->saveEvent();
    // After the save the page has left the navigator's stack, so nothing below uses the pushed
    // pointer again.
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(result.toLongLong(), *events().front().id);
    // Back at depth 1: saving closed the editor and left the page beneath it.
    EXPECT_EQ(navigator.depth(), 1);
}

// Having been opened is not an edit: a new event, a slot with hours and a fully filled stored
// event each leave at the first click.
TEST_F(CreateEventPageTest, AnUntouchedEditorGoesBackWithoutAsking)
{
    // Nearly each part of the form is given a value here, because a value the page shows or
    // normalises differently from the stored one would count as a change.
    AttendanceEventValues v;
    v.name = QStringLiteral("Swim");
    v.eventType = EventType::recurring;
    v.recurrencePattern = pattern(RecurrenceFrequency::weekly, std::vector<int>{1, 3});
    v.recurrenceStartDate = QDateTime(QDate(2025, 3, 3), QTime(0, 0));
    v.recurrenceEndDate = QDateTime(QDate(2025, 6, 30), QTime(0, 0));
    TimeConstraint hours;
    hours.startTime = TimeConstraint::timeOfDay(QTime(9, 0));
    hours.endTime = TimeConstraint::timeOfDay(QTime(10, 0));
    v.timeConstraint = hours;
    v.location = Location{LocationType::physical, QStringLiteral("Pool"), QStringLiteral("Main street"), std::nullopt};
    v.capacity = 12;
    v.color = QStringLiteral("#00897B");
    service().createEvent(v);
    AttendanceEvent slot = template_(EventType::oneTime);
    slot.timeConstraint = hours;
    for (const std::optional<AttendanceEvent>& event : {std::optional<AttendanceEvent>(), std::optional(slot), std::optional(events().front())}) {
        open(event);
        EXPECT_FALSE(page->hasUnsavedChanges());
        // The counter runs on through the three rounds, so each one is measured against its own
        // starting value.
        const int before = closes;
        page->backButton()->click();
        EXPECT_EQ(closes, before + 1);
    }
    EXPECT_TRUE(prompts->asked.isEmpty()) << prompts->asked.join(u',').toStdString();
}

TEST_F(CreateEventPageTest, LeavingWithEditsAsksAndKeepsDiscardsOrSavesThem)
{
    struct Case {
        const char* edit;
        std::function<void(CreateEventPage&)> make;
    };
    // Each entry changes one part of a fresh page, so a part that the check for unsaved changes
    // does not cover fails under its own name.
    const std::vector<Case> cases{
        {"name", [](CreateEventPage& p) { p.nameField()->setText(QStringLiteral("Club")); }},
        {"description", [](CreateEventPage& p) { p.descriptionField()->setPlainText(QStringLiteral("Bring shoes")); }},
        {"colour", [](CreateEventPage& p) { p.swatch(3)->click(); }},
        {"location", [](CreateEventPage& p) { p.locationBox()->setCurrentIndex(2); }},
        {"check-out", [](CreateEventPage& p) { QTest::mouseClick(p.checkoutBadge(), Qt::LeftButton); }},
        {"hours", [](CreateEventPage& p) { QTest::mouseClick(p.startTimeField()->upButton(0), Qt::LeftButton); }},
        {"open time", [](CreateEventPage& p) { p.openTimeSwitch()->click(); }},
    };
    for (const Case& c : cases) {
        open(template_(EventType::oneTime));
        c.make(*page);
        EXPECT_TRUE(page->hasUnsavedChanges()) << c.edit;
        // Three clicks on Back meet these three answers. Cancel and a dismissed prompt keep the
        // page; only discard leaves it, hence three questions but one close.
        prompts->unsavedAnswers = {ContactPrompts::Unsaved::cancel, ContactPrompts::Unsaved::dismissed,
                                   ContactPrompts::Unsaved::discard};
        prompts->asked.clear();
        for (int i = 0; i < 3; ++i) page->backButton()->click();
        EXPECT_EQ(prompts->asked.size(), 3) << c.edit;
        EXPECT_EQ(prompts->asked.value(0), QStringLiteral("unsaved:Save & Exit")) << c.edit;
        EXPECT_EQ(closes, 1) << c.edit;
        // Set back so that the next case can expect exactly one close again.
        closes = 0;
    }
    EXPECT_TRUE(events().empty());

    // An edit taken back is no edit.
    open(template_(EventType::oneTime));
    // Changes are judged by comparing with the opening state and not by a flag that an edit sets:
    // a name typed and removed again leaves nothing to save.
    page->nameField()->setText(QStringLiteral("Club"));
    page->nameField()->setText(QString());
    EXPECT_FALSE(page->hasUnsavedChanges());

    // Save & Exit stores the edits and leaves through the host's saved callback.
    page->nameField()->setText(QStringLiteral("Club"));
    prompts->unsavedAnswers = {ContactPrompts::Unsaved::save};
    page->backButton()->click();
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(lastSaved().name, QStringLiteral("Club"));
    EXPECT_FALSE(page->hasUnsavedChanges());
}

TEST_F(CreateEventPageTest, TheMainWindowsSaveReportsWhetherTheEditsWereStored)
{
    // A save that the checks stop answers false and keeps the page.
    open(template_(EventType::recurring));
    page->nameField()->setText(QStringLiteral("Club"));
    std::vector<bool> answers;
    page->saveChanges([&answers](bool saved) { answers.push_back(saved); });
    // The answer is there as soon as the call returns, and just once; a second callback would make
    // the list longer.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(page->hasUnsavedChanges());

    open(template_(EventType::oneTime));
    page->nameField()->setText(QStringLiteral("Club"));
    page->saveChanges([&answers](bool saved) { answers.push_back(saved); });
    // The list goes on from the first page, so it holds that refusal followed by this success.
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_EQ(savedIds.size(), 1u);
}

TEST_F(CreateEventPageTest, AFailedSaveSaysWhyAndKeepsTheInput)
{
    // An event removed while it was open is not reported as saved.
    AttendanceEventValues v;
    v.name = QStringLiteral("Gone");
    v.eventDate = QDateTime(QDate(2025, 3, 3), QTime(0, 0));
    const qint64 id = service().createEvent(v);
    open(service().getEventById(id));
    // Takes the row away beneath the open page with plain SQL. The page still holds the old id,
    // and its save then finds no event to change.
    db->connection().execute("DELETE FROM attendance_events WHERE id = ?", {id});
    name(QStringLiteral("Renamed"));
    page->saveEvent();
    EXPECT_TRUE(savedIds.empty());
    EXPECT_EQ(snackMessage(), QStringLiteral("Error saving event: The event no longer exists"));
    // After the failure the page must be usable again, with the saving state over, the button
    // enabled and the typed name still there to be copied or tried once more.
    EXPECT_FALSE(page->isSaving());
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Renamed"));
}

// Beirut skips 00:00 on 30 March 2025: a one-time event on that day, and a
// weekly series starting or ending on it, keep their days through the save
// and a reload of the editor (the day was stored as none while the page said
// it was saved).
TEST_F(CreateEventPageTest, DaysWhoseMidnightIsSkippedAreKeptThroughSaveAndReload)
{
    // Held to the end of the test, because the days are worked out in local time both when saving
    // and when the editor is opened again.
    const LocalZone beirut("Asia/Beirut");
    const QDate skipped(2025, 3, 30);
    AttendanceEvent once = template_(EventType::oneTime);
    // startOfDay gives the first moment that exists, 01:00 on this day, where a QDateTime built
    // with 00:00 would name a time the clock leaves out.
    once.eventDate = skipped.startOfDay();
    open(once);
    AttendanceEvent saved = saveNamed(QStringLiteral("Spring fair"));
    ASSERT_TRUE(saved.eventDate);
    EXPECT_EQ(saved.eventDate->date(), skipped);
    open(saved);
    EXPECT_EQ(page->eventDate(), skipped);

    struct Series {
        QDate start;
        std::optional<QDate> end;
    };
    // The skipped day is first the start and then the end of a series. All the dates used are
    // Sundays, to match weekday 7 in the pattern.
    for (const Series& series : {Series{skipped, QDate(2025, 4, 27)}, Series{QDate(2025, 3, 2), skipped}}) {
        SCOPED_TRACE(series.start.toString(Qt::ISODate).toStdString());
        open(template_(EventType::recurring, pattern(RecurrenceFrequency::weekly, std::vector<int>{7})));
        page->startDatePicker()->choose(series.start);
        page->endDatePicker()->choose(*series.end);
        saved = saveNamed(QStringLiteral("Sunday club"));
        ASSERT_TRUE(saved.recurrenceStartDate);
        ASSERT_TRUE(saved.recurrenceEndDate);
        EXPECT_EQ(saved.recurrenceStartDate->date(), series.start);
        EXPECT_EQ(saved.recurrenceEndDate->date(), *series.end);
        // In both series March 30 must still be a day of the event, so the first and the last day
        // each belong to it.
        EXPECT_TRUE(service().isValidEventDate(skipped, *saved.id));
        open(saved);
        EXPECT_EQ(page->eventStartDate(), series.start);
        EXPECT_EQ(page->eventEndDate(), series.end);
    }
}

// A date-time that does not exist is refused, not stored as none.
TEST_F(CreateEventPageTest, ADateTimeThatDoesNotExistIsRefused)
{
    const LocalZone beirut("Asia/Beirut");
    AttendanceEventValues v;
    v.name = QStringLiteral("Ghost");
    // 00:30 lies inside the hour that the clock skips on this day.
    v.eventDate = QDateTime(QDate(2025, 3, 30), QTime(0, 30));
    if (v.eventDate->isValid()) GTEST_SKIP() << "this Qt moves a skipped time forward";
    EXPECT_THROW((void)service().createEvent(v), std::exception);
    // The refusal comes as an exception and must not leave a half-made event behind.
    EXPECT_TRUE(events().empty());
}

// "Different per day" for a weekly event on Wednesday and Monday: rows in
// weekday order starting at 09:00 - 10:00, each day's own hours stored and
// shown again after a reload; switched off, the general hours apply again.
TEST_F(CreateEventPageTest, PerDayTimesAreStoredAndShownPerDay)
{
    // The weekdays are given as Wednesday, then Monday, so that the order of the rows cannot come
    // from the order of the input.
    open(template_(EventType::recurring, pattern(RecurrenceFrequency::weekly, std::vector<int>{3, 1})));
    ASSERT_TRUE(page->perDaySwitch()->isVisibleTo(page.get()));
    page->perDaySwitch()->click();
    PerDayTimeEditor* editor = page->perDayEditor();
    ASSERT_TRUE(editor->isVisibleTo(page.get()));
    ASSERT_EQ(editor->overrides().size(), 2U);
    EXPECT_EQ(editor->overrides().begin()->first, 1) << "Monday first";
    EXPECT_EQ(editor->overrides().at(3), PerDayTimeEditor::defaultDay());
    editor->setDayTimes(1, QTime(8, 0), QTime(9, 30));
    editor->setDayTimes(3, QTime(14, 0), QTime(15, 0));
    // Switched to open time and back: the row has to remember 14:00 while its hours do not apply,
    // or the second switch would bring back the default.
    editor->toggleOpenTime(3);
    editor->toggleOpenTime(3);  // and back: the earlier times return
    EXPECT_EQ(editor->overrides().at(3).startTime.time(), QTime(14, 0));

    AttendanceEvent saved = saveNamed(QStringLiteral("Swim"));
    ASSERT_TRUE(saved.timeConstraint);
    EXPECT_TRUE(saved.timeConstraint->usePerDayTimes);
    EXPECT_EQ(saved.timeConstraint->getStartTimeForDay(1)->time(), QTime(8, 0));
    EXPECT_EQ(saved.timeConstraint->getEndTimeForDay(1)->time(), QTime(9, 30));
    EXPECT_EQ(saved.timeConstraint->getStartTimeForDay(3)->time(), QTime(14, 0));
    EXPECT_EQ(saved.timeConstraint->getEndTimeForDay(3)->time(), QTime(15, 0));
    ASSERT_TRUE(saved.recurrencePattern);
    EXPECT_FALSE(saved.recurrencePattern->customPattern) << "the hours are not part of the pattern the screens see";

    // Opened from the saved event, so the switch and the 09:30 shown now come from the database
    // and not from the first page.
    open(saved);
    EXPECT_TRUE(page->perDaySwitch()->isChecked());
    EXPECT_EQ(page->perDayEditor()->overrides().at(1).endTime.time(), QTime(9, 30));
    page->perDaySwitch()->click();
    saved = saveNamed(QStringLiteral("Swim"));
    // Either no constraint at all or one without the per-day flag is right here, since no general
    // hours were entered.
    EXPECT_FALSE(saved.timeConstraint && saved.timeConstraint->usePerDayTimes);
}

// The general hours stay beside the per-day rows, and open time puts the
// per-day switch and rows away until it is off again; a weekly pattern
// without weekdays has nothing to give hours to.
TEST_F(CreateEventPageTest, PerDayHoursGoWithOpenTimeAndNeedWeekdays)
{
    open(template_(EventType::recurring, pattern(RecurrenceFrequency::weekly, std::vector<int>{1})));
    page->perDaySwitch()->click();
    EXPECT_TRUE(page->perDayEditor()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->startTimeField()->isVisibleTo(page.get())) << "the general hours stay";
    // Open time hides the per-day switch without unchecking it, which is why the second click
    // brings back the rows as well as the switch.
    page->openTimeSwitch()->click();
    EXPECT_FALSE(page->perDaySwitch()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->perDayEditor()->isVisibleTo(page.get()));
    page->openTimeSwitch()->click();
    EXPECT_TRUE(page->perDaySwitch()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->perDaySwitch()->isChecked());
    EXPECT_TRUE(page->perDayEditor()->isVisibleTo(page.get()));

    // The list of weekdays is present but empty, so there is no day that could have a row.
    open(template_(EventType::recurring, pattern(RecurrenceFrequency::weekly, std::vector<int>{})));
    EXPECT_FALSE(page->perDaySwitch()->isVisibleTo(page.get()));
}

TEST_F(CreateEventPageTest, GrabsOfTheEditor)
{
    AttendanceEventValues v;
    v.name = QStringLiteral("Swimming");
    v.description = QStringLiteral("Bring a towel");
    v.eventType = EventType::recurring;
    v.location = Location{LocationType::physical, QStringLiteral("Pool"), QStringLiteral("Main street 4"), std::nullopt};
    TimeConstraint hours;
    hours.startTime = TimeConstraint::timeOfDay(QTime(16, 0));
    hours.endTime = TimeConstraint::timeOfDay(QTime(17, 15));
    v.timeConstraint = hours;
    v.capacity = 20;
    v.requiresCheckout = true;
    v.recurrencePattern = pattern(RecurrenceFrequency::weekly, std::vector<int>{1, 3});
    v.recurrenceStartDate = QDateTime(QDate(2025, 3, 3), QTime(0, 0));
    v.recurrenceEndDate = QDateTime(QDate(2025, 6, 30), QTime(0, 0));
    v.color = QStringLiteral("#00897B");
    const AttendanceEvent stored = *service().getEventById(service().createEvent(v));
    open(stored, 1280);
    EXPECT_EQ(page->typeBadge()->value(), QStringLiteral("Weekly · 2 days"));
    EXPECT_EQ(page->capacityBadge()->value(), QStringLiteral("20"));
    EXPECT_EQ(page->checkoutBadge()->value(), QStringLiteral("Required"));
    EXPECT_EQ(page->locationNameField()->text(), QStringLiteral("Pool"));
    // Sized by hand for the picture; the later width of 760 is below the 900 that the wide layout
    // needs.
    page->resize(1280, 1300);
    grabToPng(page.get(), QStringLiteral("create_event_edit_wide"));
    page->resize(760, 1700);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->isWideLayout());
    grabToPng(page.get(), QStringLiteral("create_event_edit_narrow"));

    language("ar");
    open(std::nullopt, 1280);
    page->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(page->title(), QStringLiteral("إنشاء فعالية"));
    page->resize(1280, 1000);
    name(QStringLiteral("Club"));
    page->saveEvent();
    EXPECT_EQ(snackMessage(), QStringLiteral("يرجى تحديد تاريخ الفعالية للفعاليات لمرة واحدة"));
    // The card slides in: grab once it is wholly inside the page.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // Asked for anew at each try, since there may be no card; its rectangle is moved into the
        // page's coordinates before the two are compared. The wait gives up after three seconds.
        NotificationCard* card = EnhancedSnackBar::current();
        return card && page->rect().contains(QRect(card->mapTo(page.get(), QPoint(0, 0)), card->size()));
    }, 3000));
    grabToPng(page.get(), QStringLiteral("create_event_new_arabic"));
}

// A day's hours typed into its boxes, as a person types them: clicked into,
// digits and Tab; what is typed is the day's time, and the rows stay.
TEST_F(CreateEventPageTest, PerDayTimesTakeTypedHours)
{
    open(template_(EventType::recurring, pattern(RecurrenceFrequency::weekly, std::vector<int>{3})));
    page->perDaySwitch()->click();
    QCoreApplication::processEvents();  // the new rows show
    QWidget* row = nullptr;
    // Rows of an earlier build linger hidden until their deferred delete.
    for (QWidget* shown : page->perDayEditor()->findChildren<QWidget*>(QStringLiteral("dayRow3")))
        if (shown->isVisible()) row = shown;
    ASSERT_TRUE(row);
    // Each form staff type, clicked into the hours; and a day's end clicked
    // into its minutes changes the minutes only.
    for (const auto& [name, typed, expected] :
         {std::tuple{"dayStart", "1415", QTime(14, 15)}, std::tuple{"dayEnd", "1630", QTime(16, 30)},
          std::tuple{"dayStart", "8:00", QTime(8, 0)}, std::tuple{"dayStart", "08:00", QTime(8, 0)},
          std::tuple{"dayStart", "8", QTime(8, 0)}, std::tuple{"dayStart", "0800", QTime(8, 0)},
          std::tuple{"dayEnd", "13:00", QTime(13, 0)}, std::tuple{"dayEnd", "9.30", QTime(9, 30)}}) {
        SCOPED_TRACE(std::string(name) + " " + typed);
        auto* box = row->findChild<QAbstractSpinBox*>(QLatin1String(name));
        ASSERT_TRUE(box);
        // Each typing starts from 11:11, which no case expects, so both hours and minutes must
        // change. "8" has to clear the old 11 minutes to give 08:00.
        static_cast<QTimeEdit*>(box)->setTime(QTime(11, 11));
        // Four pixels from the left edge is in the hours, the part where typing starts.
        QTest::mouseClick(box->findChild<QLineEdit*>(), Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
        // Tab ends the entry, which is when a short form such as "8" can be read as a whole time.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const DayTimeOverride day = page->perDayEditor()->overrides().at(3);
        EXPECT_EQ((QLatin1String(name) == QLatin1String("dayStart") ? day.startTime : day.endTime).time(), expected);
    }
    auto* end = row->findChild<QTimeEdit*>(QStringLiteral("dayEnd"));
    end->setTime(QTime(16, 30));
    // The click falls near the right end, in the minutes, so 45 turns 16:30 into 16:45 and leaves
    // the hour alone.
    QTest::mouseClick(end->findChild<QLineEdit*>(), Qt::LeftButton, {}, QPoint(end->width() - 12, end->height() / 2));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("45"));
    EXPECT_EQ(end->time(), QTime(16, 45)) << "the minutes alone";
}

// Over its whole selected text a day's box takes a time typed whole, in the
// forms staff type it; a text that cannot become a time changes nothing.
TEST_F(CreateEventPageTest, PerDayTimesTakeATimeTypedWhole)
{
    // Without a colon the last two of three or four digits are the minutes: "800" is 8:00 and
    // "1730" is 17:30. A single digit after the colon counts as tens, so "8:3" is 8:30. An hour of
    // 24, 60 minutes, five digits, a second colon or a missing hour give no time.
    const std::vector<std::pair<const char*, std::optional<QTime>>> parsed{
        {"0800", QTime(8, 0)}, {"800", QTime(8, 0)}, {"8:00", QTime(8, 0)}, {"08:00", QTime(8, 0)},
        {"8", QTime(8, 0)},    {"1730", QTime(17, 30)}, {"17.30", QTime(17, 30)}, {"8:3", QTime(8, 30)},
        {"080", QTime(8, 0)},  {"2400", std::nullopt}, {"8:60", std::nullopt}, {"12345", std::nullopt},
        {"1:2:3", std::nullopt}, {":30", std::nullopt},
    };
    for (const auto& [typed, time] : parsed) {
        // The parser is handed the colon form, so "17.30" goes in as "17:30".
        QString text = QString::fromLatin1(typed).replace(u'.', u':');
        EXPECT_EQ(TimeField::typedTime(text), time) << typed;
    }

    open(template_(EventType::recurring, pattern(RecurrenceFrequency::weekly, std::vector<int>{3})));
    page->perDaySwitch()->click();
    QCoreApplication::processEvents();
    QWidget* row = nullptr;
    for (QWidget* shown : page->perDayEditor()->findChildren<QWidget*>(QStringLiteral("dayRow3")))
        if (shown->isVisible()) row = shown;
    ASSERT_TRUE(row);
    auto* box = row->findChild<QTimeEdit*>(QStringLiteral("dayStart"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(row->findChild<QToolButton*>(QStringLiteral("stepUp"))->isVisible()) << "the arrows stay";
    const std::vector<std::pair<QString, QTime>> typedWhole{
        {QStringLiteral("0800"), QTime(8, 0)}, {QStringLiteral("8:00"), QTime(8, 0)},
        {QStringLiteral("08:00"), QTime(8, 0)}, {QStringLiteral("1645"), QTime(16, 45)},
        {QString::fromUtf8("٠٩٣٠"), QTime(9, 30)}, {QStringLiteral("9x"), QTime(9, 0)},
    };
    for (const auto& [typed, expected] : typedWhole) {
        SCOPED_TRACE(typed.toStdString());
        box->setTime(QTime(11, 11));
        box->setFocus();
        // With everything selected the digits are read as one new time; without it they would go
        // into the part under the cursor.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        // Key by key with its text, as a keyboard of any script sends it, to
        // the widget that has focus: the box, not its inner line.
        for (const QChar c : typed) {
            // Plain digits carry their key code, "4" being Key_0 + 4. Arabic digits also have a
            // digit value but lie above 128, so they are sent as unknown keys with only their
            // text, as is the colon.
            QKeyEvent press(QEvent::KeyPress, c.isDigit() && c.unicode() < 128 ? Qt::Key_0 + c.digitValue() : Qt::Key_unknown,
                            Qt::NoModifier, QString(c));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
        // Read without Tab or Return: the box and the day's stored hours follow each key. In "9x"
        // the letter is dropped and 09:00 stays.
        EXPECT_EQ(box->time(), expected);
        EXPECT_EQ(page->perDayEditor()->overrides().at(3).startTime.time(), expected);
    }
}

// The name's complaint goes once a name is typed.
TEST_F(CreateEventPageTest, TheNameComplaintGoesOnceANameIsTyped)
{
    open(template_(EventType::oneTime));
    page->saveEvent();
    ASSERT_EQ(page->nameError(), QStringLiteral("Please enter event name"));
    QTest::keyClicks(page->nameField(), QStringLiteral("  "));
    EXPECT_EQ(page->nameError(), QStringLiteral("Please enter event name")) << "spaces are no name";
    // Typed after the two spaces already in the field, so the text becomes "  Swim"; the first
    // visible letter is what makes it a name.
    QTest::keyClicks(page->nameField(), QStringLiteral("Swim"));
    EXPECT_EQ(page->nameError(), QString());
}

}  // namespace
}  // namespace orvo::test
