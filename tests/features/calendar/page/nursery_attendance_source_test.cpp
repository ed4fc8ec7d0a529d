// The page's attendance items from events stored by the nursery store and
// expanded by its recurrence rules, on a real business file.
#include "app/features/calendar/services/nursery_attendance_source.h"

#include "app/features/nursery/services/attendance_event_service.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/temp_preferences.h"

#include <QTest>

namespace orvo {
namespace {

class NurseryAttendanceSourceTest : public test::DataServiceFixture {
protected:
    test::TempPreferences prefs;
};

TEST_F(NurseryAttendanceSourceTest, StoredEventsBecomeOccurrencesOfTheirDays)
{
    AttendanceEventService events(*db);
    AttendanceEventValues weekly;
    weekly.name = QStringLiteral("Swimming");
    weekly.eventType = EventType::recurring;
    // Day 1 is Monday: the series starts on Monday 3 March 2025, and the next occurrence expected
    // below is the 10th.
    weekly.recurrencePattern = RecurrencePattern{RecurrenceFrequency::weekly, std::vector<int>{1}, {}, {}, {}};
    weekly.recurrenceStartDate = QDateTime(QDate(2025, 3, 3), QTime(0, 0));
    const qint64 swimming = events.createEvent(weekly);
    AttendanceEventValues once;
    once.name = QStringLiteral("Open day");
    once.eventDate = QDateTime(QDate(2025, 3, 12), QTime(10, 0));
    const qint64 openDay = events.createEvent(once);
    once.name = QStringLiteral("Archived");
    // Same date as the open day, so a deleted event that still showed up would add a second id on
    // 12 March and a third event to the count.
    events.deleteEvent(events.createEvent(once));

    CalendarPageController controller(*db, std::make_shared<NurseryAttendanceSource>(*db));
    controller.start(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
    // Loading finishes through the event loop, so the test has to keep it running until then, for
    // ten seconds at most.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.isLoading(); }, 10000));
    controller.setSelection({.attendanceOnly = true});
    // The new selection may load again, so wait before reading the items.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.isLoading(); }, 10000));

    EXPECT_EQ(controller.attendanceEvents().size(), 2U);
    // Comparing whole lists also catches an extra or doubled item on a day.
    const auto idOn = [&](const QDate& day) {
        QStringList ids;
        for (const OrderEvent& item : controller.eventsForDay(day)) ids << item.id;
        return ids;
    };
    // Built from the day's local midnight, the same form the occurrence ids take.
    const auto weeklyId = [&](const QDate& day) {
        return QStringLiteral("ATTENDANCE_%1_%2").arg(swimming).arg(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch());
    };
    EXPECT_EQ(idOn(QDate(2025, 3, 3)), QStringList{weeklyId(QDate(2025, 3, 3))});
    EXPECT_EQ(idOn(QDate(2025, 3, 10)), QStringList{weeklyId(QDate(2025, 3, 10))});
    EXPECT_TRUE(idOn(QDate(2025, 3, 4)).isEmpty());
    // Also a Monday, and within three months of the focus, so just the series' start keeps it
    // empty.
    EXPECT_TRUE(idOn(QDate(2025, 2, 24)).isEmpty());  // before the series starts
    // A single date has no milliseconds in its id.
    EXPECT_EQ(idOn(QDate(2025, 3, 12)), QStringList{QStringLiteral("ATTENDANCE_%1").arg(openDay)});
}

}  // namespace
}  // namespace orvo
