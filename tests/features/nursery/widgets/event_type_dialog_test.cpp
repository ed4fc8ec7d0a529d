// The event type dialog: the weekday rule on Done, the first occurrence of a
// new weekly event, the stored monthly rules, the day field's bounds, the
// badge, edits keeping their start date, and a grab of each type.
#include "app/features/nursery/widgets/event_badge.h"
#include "app/features/nursery/widgets/event_type_dialog.h"
#include "tests/features/nursery/widgets/event_editor_fixture.h"
#include "tests/support/screenshot.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QJsonDocument>
#include <QLineEdit>
#include <QRadioButton>

#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace orvo::test {
namespace {

// Drives the event type dialog through the editor page it belongs to, so both the dialog's own
// state and what Done hands to the page are checked. Each test opens the page, puts the dialog
// over it with a fixed clock, clicks its parts by object name and then reads the page's type,
// dates, pattern and badge. A choice counts for the page once Done accepts it, while an error or
// reject leaves the page as it was. The clock must be set through openDialog, since the chosen
// weekday and the dates follow from the test's own today.
class EventTypeDialogTest : public EventEditorFixture {
protected:
    // The clock is set before the dialog is shown, as the dialog opens with choices taken from
    // today. The lambda keeps its own copy of the date, so the page can go on asking for the time
    // after this helper has returned.
    EventTypeDialog* openDialog(QDate today)
    {
        page->setClock([today] { return QDateTime(today, QTime(10, 0)); });
        page->showEventTypeDialog();
        return dialog<EventTypeDialog>();
    }
    // The lookup by QAbstractButton finds chips, radio buttons and push buttons alike. A missing
    // name fails here with that name, but the fatal assertion leaves only this helper, so the test
    // itself runs on.
    static void press(EventTypeDialog* d, const QString& name)
    {
        auto* b = d->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
    }
    // QJsonObject keeps its keys sorted, so the text does not depend on the order in which they
    // were inserted: "dayOfMonth" comes before "monthlyType" whichever was set first.
    static QString compact(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
};

TEST_F(EventTypeDialogTest, RecurringWithoutWeekdaysStaysOpenAndChangesNothing)
{
    open();
    auto* d = openDialog(QDate(2025, 3, 4));
    press(d, QStringLiteral("typeOption_recurring"));
    // Tuesday comes chosen; the chooser emptied by hand.
    press(d, QStringLiteral("day_2"));
    press(d, QStringLiteral("doneButton"));
    EXPECT_EQ(d->errorText(), QStringLiteral("Please select at least one day of the week for weekly recurring events"));
    EXPECT_TRUE(d->isVisible());
    grabToPng(d, QStringLiteral("event_type_weekly_error"));
    // The recurring option was clicked, yet the page still says one-time: the refused Done passed
    // nothing on.
    EXPECT_EQ(page->eventType(), EventType::oneTime);
    EXPECT_EQ(page->typeBadge()->toolTip(), QStringLiteral("Event Type: One-time"));
    // Choosing Wednesday clears the message at once, without another press on Done.
    press(d, QStringLiteral("day_3"));
    EXPECT_EQ(d->errorText(), QString());
    d->reject();
    EXPECT_EQ(page->eventType(), EventType::oneTime);
}

// By keys: the dialog opens on the chosen type; Return on a frequency or a
// weekday that Tab or the arrows reached chooses it, as Space does (the key
// went on to "Done" and closed the dialog with the old choice: Weekly instead
// of the Daily the keys stood on).
TEST_F(EventTypeDialogTest, ReturnOnAChipTheKeysReachedChoosesIt)
{
    open();
    auto* d = openDialog(QDate(2025, 3, 4));  // a Tuesday
    EXPECT_EQ(d->focusWidget(), d->findChild<QAbstractButton*>(QStringLiteral("typeOption_oneTime")));
    press(d, QStringLiteral("typeOption_recurring"));
    // The focus arriving as the keys (or the mouse) bring it, then Return.
    const auto returnOn = [d](const char* name, Qt::FocusReason reason) {
        auto* chip = d->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(chip, nullptr) << name;
        // The focus event is sent by hand so that the chip gets exactly this reason, whether or
        // not the window is active. sendEvent delivers at once and takes no ownership, so events
        // on the stack are fine.
        QFocusEvent in(QEvent::FocusIn, reason);
        QCoreApplication::sendEvent(chip, &in);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(chip, &key);
    };
    // Daily is chosen first and then given up for Weekly, which proves that both Returns counted.
    // Weekly brings Tuesday (2) along and Return on Friday adds 5, hence {2, 5} below.
    returnOn("frequency_daily", Qt::BacktabFocusReason);
    returnOn("frequency_weekly", Qt::TabFocusReason);  // Tuesday, today's day
    returnOn("day_5", Qt::TabFocusReason);              // and Friday
    // Had Return gone through to Done, the dialog would be closed by now.
    EXPECT_TRUE(d->isVisible());
    press(d, QStringLiteral("doneButton"));
    ASSERT_TRUE(page->recurrencePattern());
    EXPECT_EQ(page->recurrencePattern()->frequency, RecurrenceFrequency::weekly);
    EXPECT_EQ(page->recurrencePattern()->daysOfWeek, (std::vector<int>{2, 5}));

    d = openDialog(QDate(2025, 3, 4));
    EXPECT_EQ(d->focusWidget(), d->findChild<QAbstractButton*>(QStringLiteral("typeOption_recurring")));
    d->reject();
}

TEST_F(EventTypeDialogTest, ANewWeeklyEventStartsOnItsFirstDayFromToday)
{
    RecurrencePattern monThu = pattern(RecurrenceFrequency::weekly, std::vector<int>{1, 4});
    // Weekdays are numbered from Monday as 1. From Tuesday the 4th (2) the next of {1, 4} is
    // Thursday, two days on. From Friday the 7th (5) none is left in that week, so the search
    // wraps to Monday the 10th.
    const std::vector<std::pair<QDate, QDate>> cases{
        {QDate(2025, 3, 4), QDate(2025, 3, 6)},    // Tuesday -> Thursday
        {QDate(2025, 3, 3), QDate(2025, 3, 3)},    // Monday counts itself
        {QDate(2025, 3, 7), QDate(2025, 3, 10)}};  // Friday -> next Monday
    for (const auto& [today, first] : cases)
        EXPECT_EQ(EventTypeDialog::calculateFirstOccurrence(monThu, today.startOfDay()), first) << today.toString().toStdString();

    // Through the dialog, with the start date picked on the page before.
    open(template_(EventType::oneTime));
    auto* d = openDialog(QDate(2025, 3, 4));
    press(d, QStringLiteral("typeOption_recurring"));
    // Tuesday came chosen with the clock, so this click takes it away. The next two are clicked in
    // the order 4, 1 and are still expected back sorted as {1, 4}.
    press(d, QStringLiteral("day_2"));
    press(d, QStringLiteral("day_4"));
    press(d, QStringLiteral("day_1"));
    grabToPng(d, QStringLiteral("event_type_weekly"));
    press(d, QStringLiteral("doneButton"));
    EXPECT_EQ(page->eventType(), EventType::recurring);
    // The start moves past today, the 4th, to the first Thursday, so the event never starts on a
    // day its rule leaves out.
    EXPECT_EQ(page->eventStartDate(), QDate(2025, 3, 6));
    EXPECT_EQ(page->recurrencePattern()->daysOfWeek, (std::vector<int>{1, 4}));
    EXPECT_EQ(page->typeBadge()->value(), QStringLiteral("Weekly · 2 days"));
    EXPECT_EQ(page->typeBadge()->toolTip(), QStringLiteral("Event Type: Weekly (2 days)"));
}

// A new weekly rule starts on today's weekday, and so does the monthly
// "k-th weekday" choice (it preselected another day).
TEST_F(EventTypeDialogTest, ANewRuleStartsOnTodaysWeekday)
{
    // The four days are a Wednesday, a Monday, a Sunday and a Thursday. Sunday matters most, as it
    // must come out as 7 and not as 0.
    const std::vector<std::pair<QDate, int>> cases{
        {QDate(2025, 3, 5), 3}, {QDate(2025, 3, 3), 1}, {QDate(2025, 3, 9), 7}, {QDate(2025, 3, 6), 4}};
    for (const auto& [today, weekday] : cases) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        // The page is opened afresh on each pass, because an event that already has a rule would
        // keep its own weekdays instead of taking today's.
        open();
        auto* d = openDialog(today);
        press(d, QStringLiteral("typeOption_recurring"));
        press(d, QStringLiteral("doneButton"));
        ASSERT_TRUE(page->recurrencePattern());
        EXPECT_EQ(page->recurrencePattern()->daysOfWeek, (std::vector<int>{weekday}));
        d = openDialog(today);
        press(d, QStringLiteral("frequency_monthly"));
        // The box counts from 0 and the weekdays from 1, so Sunday, 7, stands at index 6.
        EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("weekdayInMonth"))->currentIndex(), weekday - 1);
        d->reject();
    }
}

// The frequency and weekday chips are readable chosen or not: their labels
// stand out from their own background (they were white on white until chosen).
TEST_F(EventTypeDialogTest, ChipLabelsStandOutWhetherChosenOrNot)
{
    open(template_(EventType::oneTime));
    auto* d = openDialog(QDate(2025, 3, 3));
    press(d, QStringLiteral("typeOption_recurring"));
    press(d, QStringLiteral("frequency_weekly"));
    press(d, QStringLiteral("day_1"));
    // Counts the pixels whose grey differs from the chip's background by more than 60 of 255.
    // White words on white give 0, while readable words give well over the 15 asked for.
    const auto contrasted = [](QWidget* chip) {
        // Drawn over the dialog's white, as on screen.
        QImage image(chip->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before the pixels are read.
            QPainter painter(&image);
            painter.drawPixmap(0, 0, chip->grab());
        }
        // The background is taken at mid-width, 3 pixels from the top, above the label's letters.
        const QColor background = image.pixelColor(image.width() / 2, 3);
        int strong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (std::abs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 60) ++strong;
        return strong;
    };
    for (const char* name : {"frequency_daily", "frequency_weekly", "day_1", "day_2", "day_4"}) {
        auto* chip = d->findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(chip) << name;
        EXPECT_GT(contrasted(chip), 15) << name;
    }
}

TEST_F(EventTypeDialogTest, MonthlyRulesAreStoredAsTheirKeys)
{
    open();
    auto* d = openDialog(QDate(2025, 3, 3));
    press(d, QStringLiteral("typeOption_recurring"));
    press(d, QStringLiteral("frequency_monthly"));
    auto* day = d->findChild<QLineEdit*>(QStringLiteral("dayOfMonthField"));
    // The field starts with today's day of the month.
    EXPECT_EQ(day->text(), QStringLiteral("3"));
    // Selecting all before each entry makes the keys replace the text instead of adding to it, so
    // the last entry, 20, stands whatever the earlier ones left behind.
    for (const char* typed : {"0", "32", "x", "20"}) {
        day->selectAll();
        QTest::keyClicks(day, QString::fromLatin1(typed));
    }
    EXPECT_EQ(d->dayOfMonth(), 20);
    grabToPng(d, QStringLiteral("event_type_monthly_day"));
    press(d, QStringLiteral("doneButton"));
    EXPECT_EQ(compact(*page->recurrencePattern()->customPattern), QStringLiteral(R"({"dayOfMonth":20,"monthlyType":"dayOfMonth"})"));
    // Unlike a weekly rule, the monthly one leaves the start on today, the 3rd. The first
    // occurrence, the 20th, is worked out later from the saved event.
    EXPECT_EQ(page->eventStartDate(), QDate(2025, 3, 3));
    page->nameField()->setText(QStringLiteral("Parents' evening"));
    page->saveEvent();
    const AttendanceEvent saved = lastSaved();
    // Either the written text with its keys in this order or an equal object will do, since the
    // order of keys carries no meaning.
    EXPECT_TRUE(saved.recurrencePattern->toJsonText().contains(QStringLiteral(R"("customPattern":{"monthlyType":"dayOfMonth","dayOfMonth":20})")) ||
                saved.recurrencePattern->customPattern == page->recurrencePattern()->customPattern);
    EXPECT_EQ(AttendanceEventService::firstOccurrenceFrom(saved, QDate(2025, 3, 3)), QDate(2025, 3, 20));

    // Special: the last Sunday; day entries of 0, 32 or letters never stuck.
    d = openDialog(QDate(2025, 3, 3));
    press(d, QStringLiteral("frequency_monthly"));
    // The radio buttons have no names to look up, so the pair is reached through the parent of the
    // first one. Index 1 is the "special" choice and depends on the order in which the buttons
    // were made.
    d->findChild<QRadioButton*>()->parentWidget()->findChildren<QRadioButton*>().at(1)->click();
    auto* week = d->findChild<QComboBox*>(QStringLiteral("weekOfMonth"));
    auto* weekday = d->findChild<QComboBox*>(QStringLiteral("weekdayInMonth"));
    week->setCurrentIndex(4);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's own pick, so the test
    // emits it after each change.
    emit week->activated(4);
    weekday->setCurrentIndex(6);
    emit weekday->activated(6);
    EXPECT_EQ(week->currentText(), QStringLiteral("Last"));
    EXPECT_EQ(weekday->currentText(), QStringLiteral("Sun"));
    grabToPng(d, QStringLiteral("event_type_monthly_special"));
    press(d, QStringLiteral("doneButton"));
    const QJsonObject special = *page->recurrencePattern()->customPattern;
    EXPECT_EQ(special.value("monthlyType").toString(), QStringLiteral("special"));
    // Both stored numbers count from 1: index 4, "Last", is stored as 5, and index 6, "Sun", as 7.
    EXPECT_EQ(special.value("weekOfMonth").toInt(), 5);
    EXPECT_EQ(special.value("dayOfWeek").toInt(), 7);
    EXPECT_EQ(page->typeBadge()->value(), QStringLiteral("Monthly"));
}

TEST_F(EventTypeDialogTest, AnEditedEventKeepsItsStartDateAndANewOneGetsItsDates)
{
    AttendanceEventValues v;
    v.name = QStringLiteral("Choir");
    v.eventType = EventType::recurring;
    v.recurrencePattern = pattern(RecurrenceFrequency::weekly, std::vector<int>{5});
    v.recurrenceStartDate = QDateTime(QDate(2025, 1, 10), QTime(0, 0));
    // The event is saved and read back first, so the page edits a stored event and not a new one.
    open(service().getEventById(service().createEvent(v)));
    auto* d = openDialog(QDate(2025, 3, 4));
    press(d, QStringLiteral("frequency_daily"));
    press(d, QStringLiteral("doneButton"));
    // The new daily rule would also allow today, 4 March, but the event keeps 10 January, the
    // Friday it began on.
    EXPECT_EQ(page->eventStartDate(), QDate(2025, 1, 10));
    EXPECT_EQ(page->typeBadge()->value(), QStringLiteral("Daily"));

    // New: an interval gets today as its start; one-time gets today as its date.
    open();
    d = openDialog(QDate(2025, 3, 4));
    press(d, QStringLiteral("typeOption_scheduledInterval"));
    grabToPng(d, QStringLiteral("event_type_interval"));
    press(d, QStringLiteral("doneButton"));
    EXPECT_EQ(page->eventStartDate(), QDate(2025, 3, 4));
    EXPECT_EQ(page->typeBadge()->value(), QStringLiteral("Interval"));
    // The clock moves on one day, so the date that one-time gets (the 5th) can be told from the
    // start date the interval left behind (the 4th).
    d = openDialog(QDate(2025, 3, 5));
    grabToPng(d, QStringLiteral("event_type_one_time_choice"));
    press(d, QStringLiteral("typeOption_oneTime"));
    press(d, QStringLiteral("doneButton"));
    EXPECT_EQ(page->eventDate(), QDate(2025, 3, 5));
    EXPECT_EQ(page->eventStartDate(), QDate(2025, 3, 4));
}

TEST_F(EventTypeDialogTest, TheBadgeNamesTheScheduleAndItsDays)
{
    // The label and the detail are checked apart because the badge and its tooltip join them
    // differently.
    struct Case {
        EventType type;
        std::optional<RecurrencePattern> pattern;
        const char* label;
        const char* detail;
    };
    // A recurring event without a pattern asks for one, while a weekly pattern without a list of
    // days just has no detail. The count is always written with "days", even for one.
    const std::vector<Case> cases{
        {EventType::oneTime, std::nullopt, "One-time", ""},
        {EventType::recurring, std::nullopt, "Recurring", "Set pattern"},
        {EventType::recurring, pattern(RecurrenceFrequency::weekly, std::vector<int>{2}), "Weekly", "1 days"},
        {EventType::recurring, pattern(RecurrenceFrequency::weekly), "Weekly", ""},
        {EventType::recurring, pattern(RecurrenceFrequency::custom), "Custom", ""},
        {EventType::scheduledInterval, std::nullopt, "Interval", ""}};
    for (const Case& c : cases) {
        const EventTypeBadgeText text = EventTypeDialog::badgeText(c.type, c.pattern);
        EXPECT_EQ(text.label, QString::fromLatin1(c.label));
        EXPECT_EQ(text.detail, QString::fromLatin1(c.detail));
    }
    // The same parts on the page: the badge puts a dot between label and detail, the tooltip puts
    // the detail in brackets.
    open(template_(EventType::recurring, pattern(RecurrenceFrequency::weekly, std::vector<int>{2})));
    EXPECT_EQ(page->typeBadge()->value(), QStringLiteral("Weekly · 1 days"));
    EXPECT_EQ(page->typeBadge()->toolTip(), QStringLiteral("Event Type: Weekly (1 days)"));
}

}  // namespace
}  // namespace orvo::test
