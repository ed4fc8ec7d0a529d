// The calendar choice over a real business file and a temporary preference
// store: restoring and storing it, the calendar of a new task, the list on
// offer and the creation of a calendar through the page state.
#include "app/core/preferences.h"
#include "app/features/calendar/services/calendar_choice.h"
#include "app/features/calendar/services/calendar_management_service.h"
#include "app/features/calendar/services/calendar_page_controller.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/print_test_tools.h"
#include "tests/support/temp_preferences.h"

#include <QTest>

namespace orvo {
namespace {

// Builds a row in memory only; nothing is written to a business file, and the fields not set here
// keep their defaults.
db::Calendar calendarRow(qint64 id, const char* name, bool isDefault)
{
    db::Calendar c;
    c.id = id;
    c.name = QString::fromLatin1(name);
    c.isDefault = isDefault;
    return c;
}

TEST(CalendarChoiceTest, RestoresTheStoredChoice)
{
    const std::vector<db::Calendar> withDefault = {calendarRow(4, "Work", false), calendarRow(7, "Mine", true)};
    const std::vector<db::Calendar> noDefault = {calendarRow(4, "Work", false)};
    struct Case {
        const char* name;
        // An empty optional means the key is not written at all, which differs from a stored
        // false: with no keys the result is all calendars, with a stored false and no id it is the
        // default calendar.
        std::optional<qint64> savedId;
        std::optional<bool> all;
        std::optional<bool> ordersOnly;
        std::vector<db::Calendar> calendars;
        CalendarSelection expected;
        bool idKept;
        bool logged;
    };
    // The order of choice shown here: orders only wins over a saved id, a saved id counts if its
    // calendar is in the list, then comes the default calendar, and with no default the choice is
    // all calendars. Attendance has no key of its own in these cases, so two stored false flags
    // lead to the default calendar, 7.
    const Case cases[] = {
        {"first start", {}, {}, {}, withDefault, {}, false, false},
        {"saved calendar", 4, false, false, withDefault, {.calendarId = 4}, true, false},
        {"saved id gone", 9, false, false, withDefault, {.calendarId = 7}, false, false},
        {"saved id gone, no default", 9, false, false, noDefault, {}, true, true},
        {"all false, no id", {}, false, {}, withDefault, {.calendarId = 7}, false, false},
        {"orders only wins", 4, false, true, withDefault, {.ordersOnly = true}, true, false},
        {"attendance stored", {}, false, false, withDefault, {.calendarId = 7}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so keys written for one case cannot decide the next.
        test::TempPreferences prefs;
        if (c.savedId) Preferences::setInt(calendar_choice::kSelectedCalendarKey, *c.savedId);
        if (c.all) Preferences::setBool(calendar_choice::kAllCalendarsKey, *c.all);
        if (c.ordersOnly) Preferences::setBool(calendar_choice::kOrdersOnlyKey, *c.ordersOnly);
        test::LogCapture log;
        EXPECT_EQ(calendar_choice::restore(c.calendars), c.expected);
        // Restoring can also change the store: the dead id 9 is removed when the default calendar
        // takes its place, but kept when there is no default to take over.
        EXPECT_EQ(Preferences::getInt(calendar_choice::kSelectedCalendarKey).has_value(), c.idKept);
        EXPECT_EQ(log.text().contains("Error loading saved calendar selection"), c.logged) << log.text().toStdString();
    }
}

// Saves a choice and restores it from the store. Attendance is the one choice that does not come
// back as itself: it restores as the default calendar, 7.
TEST(CalendarChoiceTest, EachStoredChoiceComesBack)
{
    const std::vector<db::Calendar> calendars = {calendarRow(4, "Work", false), calendarRow(7, "Mine", true)};
    struct Case {
        CalendarSelection chosen;
        CalendarSelection restored;
        const char* label;
    };
    const Case cases[] = {
        {{}, {}, "All Calendars"},
        {{.ordersOnly = true}, {.ordersOnly = true}, "Orders Only"},
        {{.attendanceOnly = true}, {.calendarId = 7}, "Attendance Events"},
        {{.calendarId = 4}, {.calendarId = 4}, "Work"},
    };
    // One store serves the whole loop on purpose, so each save has to undo what the one before it
    // stored. If the orders-only flag stayed set, for example, the attendance case would restore
    // as orders only.
    test::TempPreferences prefs;
    // An earlier id that the first save has to override: the choice of all calendars must not come
    // back as calendar 4.
    Preferences::setInt(calendar_choice::kSelectedCalendarKey, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        calendar_choice::save(c.chosen);
        EXPECT_EQ(calendar_choice::restore(calendars), c.restored);
        // The label is taken from the choice made, not from the restored one, so attendance still
        // has its own text here.
        EXPECT_EQ(calendar_choice::label(c.chosen, calendars), c.label);
    }
}

TEST(CalendarChoiceTest, ANewTaskGoesToTheChosenElseTheDefaultCalendar)
{
    const std::vector<db::Calendar> calendars = {calendarRow(4, "Work", false), calendarRow(7, "Mine", true)};
    EXPECT_EQ(calendar_choice::calendarForNewTask({.calendarId = 4}, calendars), 4);
    EXPECT_EQ(calendar_choice::calendarForNewTask({.ordersOnly = true}, calendars), 7);
    EXPECT_EQ(calendar_choice::calendarForNewTask({.attendanceOnly = true}, calendars), 7);
    // With no default calendar, the one calendar there is takes the task; with no calendars at
    // all, the next check expects no value.
    EXPECT_EQ(calendar_choice::calendarForNewTask({}, {calendarRow(4, "Work", false)}), 4);
    EXPECT_EQ(calendar_choice::calendarForNewTask({}, {}), std::nullopt);
}

// Adds a temporary preference store to the business file, because restoring a choice needs both
// the calendar rows and the stored keys.
class CalendarCreationTest : public test::DataServiceFixture {
protected:
    test::TempPreferences prefs;
};

TEST_F(CalendarCreationTest, StoresTrimmedTextsAndLeavesDeletedCalendarsOut)
{
    CalendarManagementService service(*db);
    // The name is trimmed before it is stored, and a description of nothing but spaces becomes no
    // description at all.
    const qint64 id = service.createCalendar("  Trips  ", QString("   "), 0xFF4CAF50u, std::nullopt);
    const qint64 noted = service.createCalendar("Notes", QString(" kept "), 0xFF9C27B0u, std::nullopt);
    const qint64 gone = service.createCalendar("Old", std::nullopt, 0xFF2196F3u, std::nullopt);
    // Marks the row as deleted but leaves it in the table, so the service has to filter it out by
    // deleted_at.
    db->connection().execute("UPDATE calendars SET deleted_at = 1 WHERE id = ?", {gone});

    const std::vector<db::Calendar> calendars = service.getAllCalendars();
    // Two of the three calendars created here remain, and "My Calendar", which this test did not
    // create, makes up the third.
    ASSERT_EQ(calendars.size(), 3U);
    EXPECT_EQ(calendars[0].name, "My Calendar");
    EXPECT_TRUE(calendars[0].isDefault);
    const db::Calendar& trips = calendars[1];
    EXPECT_EQ(trips.id, id);
    EXPECT_EQ(trips.name, "Trips");
    EXPECT_EQ(trips.description, std::nullopt);
    // The colour is above the largest signed 32-bit number, so it has to be kept in 64 bits to
    // come back positive.
    EXPECT_EQ(trips.color, 0xFF4CAF50LL);
    EXPECT_FALSE(trips.isDefault);
    EXPECT_EQ(calendars[2].id, noted);
    EXPECT_EQ(calendars[2].description, QString("kept"));

    // A stored choice of the deleted calendar falls back to the default one.
    Preferences::setInt(calendar_choice::kSelectedCalendarKey, gone);
    EXPECT_EQ(calendar_choice::restore(calendars), (CalendarSelection{.calendarId = calendars[0].id}));
}

TEST_F(CalendarCreationTest, ThePageStartsWithTheRestoredChoiceAndChoosesANewCalendar)
{
    const qint64 work = CalendarManagementService(*db).createCalendar("Work", std::nullopt, 1, std::nullopt);
    // Has to be stored before start(), which restores the choice.
    Preferences::setInt(calendar_choice::kSelectedCalendarKey, work);
    CalendarPageController controller(*db, nullptr);
    controller.start();
    // The first load already reads the restored choice.
    EXPECT_EQ(controller.selection(), (CalendarSelection{.calendarId = work}));
    // Loading goes on after start() returns; qWaitFor runs the event loop so that the result can
    // arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.isLoading(); }, 10000));
    EXPECT_EQ(controller.selectionLabel(), "Work");
    EXPECT_EQ(controller.calendars().size(), 2U);

    const qint64 trips = controller.createCalendar("Trips", std::nullopt, 0xFF009688u, std::nullopt);
    // The new calendar is in the list, chosen and stored as soon as the call returns, so these
    // checks come before the wait for loading.
    EXPECT_EQ(controller.calendars().size(), 3U);
    EXPECT_EQ(controller.selection(), (CalendarSelection{.calendarId = trips}));
    EXPECT_EQ(controller.calendarForNewTask(), trips);
    EXPECT_EQ(Preferences::getInt(calendar_choice::kSelectedCalendarKey), trips);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.isLoading(); }, 10000));

    controller.chooseSelection({.ordersOnly = true});
    EXPECT_EQ(controller.selectionLabel(), "Orders Only");
    // Orders only names no calendar, so a new task goes to the default one, which is first in the
    // list.
    EXPECT_EQ(controller.calendarForNewTask(), controller.calendars()[0].id);
    EXPECT_EQ(calendar_choice::restore(controller.calendars()), (CalendarSelection{.ordersOnly = true}));
    // Lets loading end before the controller and the business file are torn down.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.isLoading(); }, 10000));
}

}  // namespace
}  // namespace orvo
