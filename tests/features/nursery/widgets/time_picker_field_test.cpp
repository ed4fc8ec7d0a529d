// The time field's wheels: arrows around an empty time, typed entries checked
// on leaving or Enter, the owner's value not replacing text being typed, and
// a time typed on a day whose midnight hour is skipped reading back as typed.
#include "app/features/nursery/widgets/inline_time_input.h"
#include "app/features/nursery/widgets/time_picker_field.h"
#include "tests/features/nursery/local_zone.h"
#include "tests/features/nursery/widgets/event_editor_fixture.h"

#include <QFocusEvent>
#include <QToolButton>

namespace orvo::test {
namespace {

// The tests drive the field as a user would, through focus events, key presses and arrow clicks,
// and watch two outlets: the header text and the times passed to the callback. Focus events are
// sent straight to the input, so no window has to be active. Focus in begins an entry; focus out
// or Enter ends it, and only then is the text checked. The last test runs the same typing through
// the event editor, including a save and a reopen.
void focus(QWidget* input, bool in)
{
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(input, &event);
}

void typeInto(InlineTimeInput* input, const QString& text, bool enter = false)
{
    focus(input, true);
    input->selectAll();
    // The old text is deleted by a key press of its own, so an empty entry really leaves the input
    // empty. Typing no characters would leave the selected text standing.
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, text);
    // After Enter the input keeps its focus, so the check must have run on the key itself and not
    // on leaving.
    if (enter) QTest::keyClick(input, Qt::Key_Return);
    else focus(input, false);
}

// Keeps every reported time, so a test can compare counts to prove that nothing was reported.
// last() is empty when there was no report.
struct Reported {
    std::vector<QDateTime> times;
    [[nodiscard]] QString last() const { return times.empty() ? QString() : times.back().time().toString("HH:mm"); }
};

TEST(TimePickerFieldTest, ArrowsStepAnEmptyTimeFromMidnight)
{
    struct Case {
        int wheel;
        bool up;
        const char* expected;
    };
    // Wheel 0 is the hour and 1 the minute. An empty time counts as 00:00, and each wheel wraps by
    // itself: hour down gives 23:00, and minute down gives 00:59 with the hour untouched.
    for (const Case& c : {Case{0, true, "01:00"}, Case{0, false, "23:00"}, Case{1, true, "00:01"}, Case{1, false, "00:59"}}) {
        Reported reported;
        TimePickerField field(QStringLiteral("Start Time"), [&](const QDateTime& t) { reported.times.push_back(t); });
        EXPECT_EQ(field.headerText(), QStringLiteral("--:--"));
        (c.up ? field.upButton(c.wheel) : field.downButton(c.wheel))->click();
        EXPECT_EQ(reported.last(), QString::fromLatin1(c.expected));
        EXPECT_EQ(field.headerText(), QString::fromLatin1(c.expected));
        // Never on today's date: on the fixed one.
        EXPECT_EQ(reported.times.back().date(), QDate(2024, 1, 1));
    }
    // A minute passing 59 leaves the hour alone.
    TimePickerField field(QStringLiteral("End Time"), {});
    field.setTime(QTime(10, 59));
    field.upButton(1)->click();
    EXPECT_EQ(field.headerText(), QStringLiteral("10:00"));
}

// Digits read left to right on an Arabic page too: the hour wheel stays left
// of the minute wheel, or 10:30 showed as 30:10.
TEST(TimePickerFieldTest, TheHourWheelLeadsInBothDirections)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget holder;
        // The field is a child of the holder and takes its layout direction from it.
        holder.setLayoutDirection(direction);
        TimePickerField field(QStringLiteral("Start Time"), {}, &holder);
        field.setTime(QTime(10, 30));
        holder.resize(400, 260);
        field.resize(400, 260);
        holder.show();
        // The positions below are only valid once the pending layout has run.
        QCoreApplication::processEvents();
        const int hour = field.hourInput()->mapTo(&field, QPoint(0, 0)).x();
        const int minute = field.minuteInput()->mapTo(&field, QPoint(0, 0)).x();
        EXPECT_LT(hour, minute) << int(direction);
    }
}

TEST(TimePickerFieldTest, TypedEntriesAreCheckedWhenLeftOrOnEnter)
{
    Reported reported;
    TimePickerField field(QStringLiteral("Start Time"), [&](const QDateTime& t) { reported.times.push_back(t); });
    field.setTime(QTime(8, 15));
    // A single digit is accepted and padded, and the minute set before, 15, is joined to it.
    typeInto(field.hourInput(), QStringLiteral("7"));
    EXPECT_EQ(field.hourInput()->text(), QStringLiteral("07"));
    EXPECT_EQ(reported.last(), QStringLiteral("07:15"));

    struct Case {
        InlineTimeInput* input;
        const char* typed;
        const char* kept;
    };
    // The kept values come from the steps above: 07 was typed and 15 was set. 24 and 60 are the
    // first values past each range; a letter and an empty entry are turned down in the same way.
    for (const Case& c : {Case{field.hourInput(), "24", "07"}, Case{field.minuteInput(), "60", "15"},
                          Case{field.hourInput(), "a", "07"}, Case{field.minuteInput(), "", "15"}}) {
        for (bool enter : {false, true}) {
            const auto before = reported.times.size();
            typeInto(c.input, QString::fromLatin1(c.typed), enter);
            EXPECT_EQ(c.input->text(), QString::fromLatin1(c.kept)) << c.typed;
            // Putting the old text back must not be reported as a change.
            EXPECT_EQ(reported.times.size(), before) << c.typed;
        }
    }
    // A valid entry still gets through after all the refused ones, with the hour they left in
    // place.
    typeInto(field.minuteInput(), QStringLiteral("45"), true);
    EXPECT_EQ(reported.last(), QStringLiteral("07:45"));
}

TEST(TimePickerFieldTest, TheOwnersValueWaitsUntilTypingEnds)
{
    TimePickerField field(QStringLiteral("Start Time"), {});
    InlineTimeInput* hour = field.hourInput();
    focus(hour, true);
    EXPECT_EQ(hour->text(), QString());  // an empty time shows no "--" to type over
    QTest::keyClicks(hour, QStringLiteral("1"));
    // The input has focus, so the new time is held back and the typed "1" stays.
    field.setTime(QTime(9, 0));
    EXPECT_EQ(hour->text(), QStringLiteral("1"));
    // An entry that cannot be read is dropped on leaving, and the input then shows the owner's
    // 09:00 that arrived during typing, not the empty time from before.
    hour->setText(QStringLiteral("x"));
    focus(hour, false);
    EXPECT_EQ(hour->text(), QStringLiteral("09"));
    field.setTime(QTime(11, 0));
    EXPECT_EQ(hour->text(), QStringLiteral("11"));
}

class SkippedMidnightTest : public EventEditorFixture {};

TEST_F(SkippedMidnightTest, HalfPastMidnightTypedOnTheDayItIsSkippedReadsBackAsTyped)
{
    // The zone object has to live until the end of the test, as the dates below are read in local
    // time.
    LocalZone beirut("Asia/Beirut");
    AttendanceEvent e = template_(EventType::oneTime);
    // Noon exists on this day although 00:30 does not, so the event itself starts from a valid
    // moment.
    e.eventDate = QDateTime(QDate(2025, 3, 30), QTime(12, 0));
    open(e);
    // Today is set to the same day, so combining the typed time with either today's or the event's
    // date would hit the skipped hour and could not give 00:30.
    page->setClock([] { return QDateTime(QDate(2025, 3, 30), QTime(12, 0)); });
    typeInto(page->startTimeField()->hourInput(), QStringLiteral("00"));
    typeInto(page->startTimeField()->minuteInput(), QStringLiteral("30"));
    EXPECT_EQ(page->startTimeField()->headerText(), QStringLiteral("00:30"));
    page->nameField()->setText(QStringLiteral("Night"));
    page->saveEvent();
    const AttendanceEvent saved = lastSaved();
    EXPECT_EQ(saved.timeConstraint->startTime->time(), QTime(0, 30));
    // Opening the saved event again checks the way back, from the stored time to the header.
    open(saved);
    EXPECT_EQ(page->startTimeField()->headerText(), QStringLiteral("00:30"));
}

}  // namespace
}  // namespace orvo::test
