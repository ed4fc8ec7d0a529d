// The event model's JSON forms: the stored recurrence text (five keys in
// order, compact) and its tolerant reader, the per-day hours, and the
// written-only forms of the event, its place and its hours.
#include "app/features/nursery/models/attendance_event.h"
#include "tests/features/nursery/local_zone.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Checks the event model in memory, without a database. Patterns are written to text and parsed
// back, while events and hours are only written and their JSON inspected. The hours tests build
// their times with timeOfDay(), which puts a clock time on one fixed date, so that two equal times
// compare equal. Names and texts that cannot be read lead to a fallback or to no value, not to an
// exception.
QDateTime at(int hour, int minute = 0)
{
    return TimeConstraint::timeOfDay(QTime(hour, minute));
}

TEST(RecurrenceText, IsWrittenWithFiveKeysInOrderAndReadBack)
{
    RecurrencePattern weekly;
    weekly.frequency = RecurrenceFrequency::weekly;
    weekly.daysOfWeek = std::vector<int>{1, 3};
    weekly.endDate = QDateTime(QDate(2025, 3, 31), QTime(0, 0));
    const QString text = AttendanceEvent::recurrencePatternToJson(weekly);
    // Compared as text because the order of the keys is part of the form. A QJsonObject sorts its
    // keys by name and would put "customPattern" first.
    EXPECT_EQ(text, QStringLiteral(R"({"frequency":"weekly","daysOfWeek":[1,3],"endDate":"2025-03-31T00:00:00.000",)"
                                   R"("occurrences":null,"customPattern":null})"));
    // The end date is written without a zone mark and read as local time, so it comes back equal.
    EXPECT_EQ(AttendanceEvent::parseRecurrencePattern(text), weekly);

    EXPECT_EQ(AttendanceEvent::recurrencePatternToJson(RecurrencePattern{}),
              QStringLiteral(R"({"frequency":"daily","daysOfWeek":null,"endDate":null,"occurrences":null,)"
                             R"("customPattern":null})"));

    RecurrencePattern monthly;
    monthly.frequency = RecurrenceFrequency::monthly;
    monthly.occurrences = 6;
    monthly.customPattern = QJsonObject{{"monthlyType", "special"}, {"weekOfMonth", 5}, {"dayOfWeek", 7}};
    // A UTC date is written with a final Z. Without it the text would be read as local time and,
    // outside UTC, name another moment.
    monthly.endDate = QDateTime(QDate(2025, 3, 31), QTime(0, 0), Qt::UTC);
    const QString monthlyText = monthly.toJsonText();
    EXPECT_TRUE(monthlyText.contains(QStringLiteral(R"("endDate":"2025-03-31T00:00:00.000Z")")));
    EXPECT_EQ(AttendanceEvent::parseRecurrencePattern(monthlyText), monthly);
}

TEST(RecurrenceText, UnreadableTextGivesNoPattern)
{
    // One value of the wrong type makes the whole pattern unreadable; it is not dropped while the
    // rest is kept. A number of occurrences must be whole, so 2.5 is refused, while 4.0 is
    // accepted in the next test.
    for (const char* text : {"", "null", "[1,2]", "{not json", R"({"frequency":"weekly","daysOfWeek":["1"]})",
                             R"({"daysOfWeek":3})", R"({"endDate":"someday"})", R"({"endDate":20250331})",
                             R"({"occurrences":"3"})", R"({"occurrences":2.5})", R"({"customPattern":[1]})"}) {
        EXPECT_EQ(AttendanceEvent::parseRecurrencePattern(QString::fromUtf8(text)), std::nullopt) << text;
    }
    EXPECT_EQ(AttendanceEvent::parseRecurrencePattern(std::nullopt), std::nullopt);
}

TEST(RecurrenceText, AnUnknownFrequencyReadsDailyAndExtraKeysAreIgnored)
{
    // Unlike a value of the wrong type, an unknown frequency is not an error: the result equals a
    // default pattern, which is daily.
    EXPECT_EQ(AttendanceEvent::parseRecurrencePattern(QStringLiteral(R"({"frequency":"yearly"})")), RecurrencePattern{});
    // The end date may also be a plain day without a time.
    const auto read = AttendanceEvent::parseRecurrencePattern(
        QStringLiteral(R"({"frequency":"custom","colour":"red","endDate":"2025-03-31","occurrences":4.0})"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->frequency, RecurrenceFrequency::custom);
    EXPECT_EQ(read->endDate->date(), QDate(2025, 3, 31));
    EXPECT_EQ(read->occurrences, 4);
}

TEST(RecurrencePatternCopy, KeepsOneOfTheTwoLimits)
{
    RecurrencePattern p;
    p.daysOfWeek = std::vector<int>{2};
    p.occurrences = 5;
    const QDateTime end(QDate(2025, 6, 1), QTime(0, 0));
    // The arguments are end date, occurrences, then a clear flag for each. None means "keep", so
    // occurrences can be emptied only by its flag: 5 becomes none here, while the days are carried
    // over.
    const RecurrencePattern ended = p.copyWith(end, std::nullopt, false, true);
    EXPECT_EQ(ended.endDate, end);
    EXPECT_EQ(ended.occurrences, std::nullopt);
    EXPECT_EQ(ended.daysOfWeek, p.daysOfWeek);
    EXPECT_EQ(ended.copyWith(end, 3, true).endDate, std::nullopt) << "clearing wins over a given date";
    EXPECT_EQ(ended.copyWith().endDate, end);
}

TEST(TimeConstraintHours, PerDayTimesApplyOnlyWhenOnAndFixed)
{
    TimeConstraint hours;
    hours.startTime = at(8);
    hours.endTime = at(14);
    // Day 3 has fixed hours of its own; day 5 has hours too, but is marked open-time.
    hours.dayTimeOverrides = std::map<int, DayTimeOverride>{{3, {at(10), at(12), false}}, {5, {at(9), at(11), true}}};
    EXPECT_EQ(hours.getStartTimeForDay(3), at(8)) << "overrides off";
    hours.usePerDayTimes = true;
    EXPECT_EQ(hours.getStartTimeForDay(3), at(10));
    EXPECT_EQ(hours.getEndTimeForDay(3), at(12));
    EXPECT_EQ(hours.getStartTimeForDay(5), at(8)) << "an open-time day gives the general time";
    EXPECT_EQ(hours.getEndTimeForDay(1), at(14)) << "a day without an entry";
    // Day 1 has no entry and falls back to the general start, which is now none as well.
    hours.startTime.reset();
    EXPECT_EQ(hours.getStartTimeForDay(1), std::nullopt);

    const QJsonObject json = hours.toJson();
    // JSON keys are texts, so day 3 is stored under "3".
    EXPECT_TRUE(json.value("dayTimeOverrides").toObject().contains("3"));
    // An absent key would give an undefined value, which is not equal to null. This shows that the
    // key is written even without a time.
    EXPECT_EQ(json.value("startTime"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(json.value("endTime").toString(), QStringLiteral("2024-01-01T14:00:00.000"));
    // The start is passed as none and keeps its 10:00; only the end moves, from 12:00 to 13:00.
    const DayTimeOverride moved = hours.dayTimeOverrides->at(3).copyWith(std::nullopt, at(13));
    EXPECT_EQ(moved.startTime, at(10));
    EXPECT_EQ(moved.endTime, at(13));
}

TEST(TimeConstraintHours, TimesOfDayExistInEveryZone)
{
    // 00:30 does not exist on 30 March 2025 in Beirut; a time of day is never built on such a day.
    for (const char* zone : test::kCheckedZones) {
        // Lives for one pass of the loop, so each zone is in force only while its own time is
        // built and checked.
        test::LocalZone local(zone);
        // The seconds are dropped: 00:30:45 becomes 00:30.
        const QDateTime half = TimeConstraint::timeOfDay(QTime(0, 30, 45));
        EXPECT_TRUE(half.isValid()) << zone;
        EXPECT_EQ(half.date(), QDate(2024, 1, 1));
        EXPECT_EQ(half.time(), QTime(0, 30));
    }
}

TEST(AttendanceEventJson, WritesEveryKeyWithNamesAndNulls)
{
    AttendanceEvent event;
    event.name = QStringLiteral("Swimming");
    event.eventType = EventType::scheduledInterval;
    event.location = Location{LocationType::virtual_, QStringLiteral("Room"), std::nullopt, QStringLiteral("https://m")};
    event.recurrencePattern = RecurrencePattern{};
    event.createdAt = QDateTime(QDate(2025, 3, 1), QTime(8, 0));
    const QJsonObject json = event.toJson();
    // Fields without a value are written too, as null, so the count does not depend on what the
    // event holds.
    EXPECT_EQ(json.size(), 19);
    EXPECT_EQ(json.value("eventType").toString(), QStringLiteral("scheduledInterval"));
    EXPECT_EQ(json.value("location").toObject().value("type").toString(), QStringLiteral("virtual"));
    // isNull() is false for a missing key, so this also proves that the address is present.
    EXPECT_TRUE(json.value("location").toObject().value("address").isNull());
    EXPECT_EQ(json.value("recurrencePattern").toObject().value("frequency").toString(), QStringLiteral("daily"));
    EXPECT_TRUE(json.value("timeConstraint").isNull());
    EXPECT_TRUE(json.value("id").isNull());
    EXPECT_EQ(json.value("createdAt").toString(), QStringLiteral("2025-03-01T08:00:00.000"));
    // The event has a pattern, but its type is an interval: having a pattern does not make it
    // recurring.
    EXPECT_FALSE(event.isRecurring());
}

TEST(AttendanceEventNames, UnknownNamesFallBack)
{
    EXPECT_EQ(eventTypeFromName(QStringLiteral("recurring")), EventType::recurring);
    EXPECT_EQ(eventTypeFromName(QStringLiteral("scheduledInterval")), EventType::scheduledInterval);
    // This spelling and an empty name both give one-time, so a caller cannot tell an unknown type
    // from a real one-time event.
    EXPECT_EQ(eventTypeFromName(QStringLiteral("one_time")), EventType::oneTime);
    EXPECT_EQ(eventTypeFromName(QString()), EventType::oneTime);
    EXPECT_EQ(locationTypeFromName(QStringLiteral("virtual")), LocationType::virtual_);
    EXPECT_EQ(locationTypeFromName(QStringLiteral("hybrid")), LocationType::physical);
    EXPECT_EQ(recurrenceFrequencyName(RecurrenceFrequency::custom), QStringLiteral("custom"));
}

}  // namespace
}  // namespace orvo
