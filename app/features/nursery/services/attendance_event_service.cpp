/*
 * Turns the editor's event values into stored rows and stored rows back into events, and answers
 * on which days an event takes place. Saving runs through companionOf, which folds the per-day
 * hours into the recurrence pattern; reading runs through _toDomainModel, which takes them out
 * again, so the two have to change together. Deleting only sets a mark that restoring clears, and
 * every write leaves the row flagged as not pushed. The date questions load the event first and
 * then use the static functions near the end, which work on the event alone and touch no table.
 */
#include "app/features/nursery/services/attendance_event_service.h"

#include "app/features/nursery/services/logged_calls.h"

#include "app/core/app_logger.h"
#include "app/data/queries/local_day.h"
#include "app/data/tables/app_database_base.h"
#include "app/data/tables/attendance_tables.h"
#include "app/features/nursery/services/recurrence_service.h"
#include "app/models/business_rule_error.h"
#include "app/services/sync/auto_sync_service.h"

#include <QJsonObject>

#include <algorithm>

namespace orvo {
namespace {

// A date-time that was given but does not exist is refused: storing none
// would lose the event's day while the save reports success.
std::optional<sql::DateTime> toSql(const std::optional<QDateTime>& value, const char* what)
{
    if (!value) return std::nullopt;
    // The throw comes while the row is still being built, before the insert or update is called,
    // so a bad date leaves the table as it was.
    if (!value->isValid()) throw BusinessRuleError(QStringLiteral("Invalid %1").arg(QString::fromLatin1(what)));
    return sql::DateTime::fromQDateTime(*value);
}

std::optional<QDateTime> fromSql(const std::optional<sql::DateTime>& value)
{
    if (!value) return std::nullopt;
    return value->toQDateTime();
}

// Per-day hours live in the stored recurrence pattern (its custom part, key
// "dayTimes"), so they travel wherever the pattern does: {"1": {"start":
// "09:00", "end": "10:00", "open": false}, ...}, weekday 1 = Monday.
const QString kDayTimesKey = QStringLiteral("dayTimes");

// Works on a copy of the editor's pattern and rewrites its per-day hours from scratch. Per-day
// hours without a pattern are refused because there would be nowhere to store them.
std::optional<RecurrencePattern> patternWithDayTimes(const AttendanceEventValues& values)
{
    std::optional<RecurrencePattern> pattern = values.recurrencePattern;
    const bool perDay = values.timeConstraint && values.timeConstraint->hasPerDayTimes();
    if (perDay && !pattern)
        throw BusinessRuleError(QStringLiteral("Different times per day need a recurring event with chosen days."));
    if (!pattern) return pattern;
    QJsonObject custom = pattern->customPattern.value_or(QJsonObject());
    // Old hours go first, whether or not new ones follow. With per-day hours switched off, a
    // custom part of {"dayTimes": {...}, "x": 1} is saved as {"x": 1}; without this line the old
    // hours would come back on the next read.
    custom.remove(kDayTimesKey);
    if (perDay) {
        QJsonObject days;
        // Only hours and minutes are kept, so 09:00:30 is stored as "09:00". The weekday becomes
        // text because JSON object keys are strings.
        for (const auto& [weekday, day] : *values.timeConstraint->dayTimeOverrides)
            days.insert(QString::number(weekday),
                        QJsonObject{{QStringLiteral("start"), day.startTime.time().toString(QStringLiteral("HH:mm"))},
                                    {QStringLiteral("end"), day.endTime.time().toString(QStringLiteral("HH:mm"))},
                                    {QStringLiteral("open"), day.isOpenTime}});
        custom.insert(kDayTimesKey, days);
    }
    // A custom part with nothing left in it is stored as none, not as an empty object;
    // readDayTimes does the same on the way back.
    pattern->customPattern = custom.isEmpty() ? std::nullopt : std::optional<QJsonObject>(custom);
    return pattern;
}

// Takes the per-day hours out of a stored pattern into the event's hours.
void readDayTimes(AttendanceEvent& event)
{
    if (!event.recurrencePattern || !event.recurrencePattern->customPattern) return;
    QJsonObject custom = *event.recurrencePattern->customPattern;
    // A missing key, or a value that is not an object, gives an empty object here, so the loop
    // below does not run and the event's hours stay as they are.
    const QJsonObject days = custom.value(kDayTimesKey).toObject();
    // The model holds these hours in one place only, the time constraint. patternWithDayTimes puts
    // them back into the pattern on the next save.
    custom.remove(kDayTimesKey);
    event.recurrencePattern->customPattern = custom.isEmpty() ? std::nullopt : std::optional<QJsonObject>(custom);
    std::map<int, DayTimeOverride> overrides;
    for (auto it = days.begin(); it != days.end(); ++it) {
        bool ok = false;
        const int weekday = it.key().toInt(&ok);
        const QJsonObject day = it.value().toObject();
        const QTime start = QTime::fromString(day.value(QStringLiteral("start")).toString(), QStringLiteral("HH:mm"));
        const QTime end = QTime::fromString(day.value(QStringLiteral("end")).toString(), QStringLiteral("HH:mm"));
        // A bad entry is dropped alone and the rest still count: with keys "1" and "8", both with
        // readable times, Monday is kept and "8" is skipped.
        if (!ok || weekday < 1 || weekday > 7 || !start.isValid() || !end.isValid()) continue;
        overrides[weekday] = DayTimeOverride{TimeConstraint::timeOfDay(start), TimeConstraint::timeOfDay(end),
                                             day.value(QStringLiteral("open")).toBool()};
    }
    if (overrides.empty()) return;
    // An event may have per-day hours and no general ones; its constraint is then still none and
    // is created here.
    TimeConstraint hours = event.timeConstraint.value_or(TimeConstraint());
    hours.usePerDayTimes = true;
    hours.dayTimeOverrides = std::move(overrides);
    event.timeConstraint = hours;
}

// Every column the editor's values decide; the same for create and update.
db::AttendanceEventsCompanion companionOf(const AttendanceEventValues& values)
{
    // Also the check that per-day hours have a pattern; it throws before any column is filled.
    const std::optional<RecurrencePattern> pattern = patternWithDayTimes(values);
    auto row = db::AttendanceEventsCompanion::insert(values.name);
    const std::optional<Location>& location = values.location;
    const std::optional<TimeConstraint>& hours = values.timeConstraint;
    row.description = values.description;
    row.eventType = eventTypeName(values.eventType);
    row.locationType = location ? std::optional(locationTypeName(location->type)) : std::nullopt;
    row.locationName = location ? location->name : std::nullopt;
    row.locationAddress = location ? location->address : std::nullopt;
    row.locationUrl = location ? location->url : std::nullopt;
    row.startTime = hours ? toSql(hours->startTime, "start time") : std::nullopt;
    row.endTime = hours ? toSql(hours->endTime, "end time") : std::nullopt;
    // No hours at all are stored as false with both times empty, which is the combination
    // _toDomainModel reads back as no time constraint.
    row.isOpenTime = hours && hours->isOpenTime;
    row.capacity = values.capacity;
    row.requiresCheckout = values.requiresCheckout;
    row.recurrencePattern = pattern ? std::optional(AttendanceEvent::recurrencePatternToJson(*pattern)) : std::nullopt;
    row.color = values.color;
    row.eventDate = toSql(values.eventDate, "event date");
    row.recurrenceStartDate = toSql(values.recurrenceStartDate, "start date");
    row.recurrenceEndDate = toSql(values.recurrenceEndDate, "end date");
    row.isPushed = false;
    return row;
}

// Archive and restore: the deletion mark, now, and not pushed.
db::AttendanceEventsCompanion archiveMark(qint64 id, std::optional<sql::DateTime> deletedAt)
{
    // One row shape serves both directions: a time archives the event, none brings it back. The
    // editor's columns are not set here.
    db::AttendanceEventsCompanion row;
    row.id = id;
    row.deletedAt = deletedAt;
    row.updatedAt = sql::DateTime::currentDateTime();
    row.isPushed = false;
    return row;
}

}  // namespace

void AttendanceEventService::notifySync() const
{
}

qint64 AttendanceEventService::createEvent(const AttendanceEventValues& values)
{
    return logFailure(QStringLiteral("Error creating attendance event"), [&] {
        const qint64 id = db_.attendanceEvents().insert(companionOf(values));
        AppLogger::i(QStringLiteral("Created attendance event %1 (%2)").arg(id).arg(eventTypeName(values.eventType)));
        notifySync();
        return id;
    });
}

bool AttendanceEventService::updateEvent(qint64 id, const AttendanceEventValues& values)
{
    return logFailure(QStringLiteral("Error updating attendance event with ID: %1").arg(id), [&] {
        // companionOf knows neither the key nor the update time, so both are added here before the
        // row is matched by its id.
        db::AttendanceEventsCompanion row = companionOf(values);
        row.id = id;
        row.updatedAt = sql::DateTime::currentDateTime();
        // Zero changed rows means no event has this id; the caller gets false and no new event is
        // created.
        if (db_.attendanceEvents().updateByKey(row) == 0) {
            AppLogger::w(QStringLiteral("No attendance event with ID %1 to update").arg(id));
            return false;
        }
        AppLogger::i(QStringLiteral("Updated attendance event %1").arg(id));
        notifySync();
        return true;
    });
}

bool AttendanceEventService::deleteEvent(qint64 id)
{
    return logFailure(QStringLiteral("Error deleting attendance event with ID: %1").arg(id), [&] {
        if (db_.attendanceEvents().updateByKey(archiveMark(id, sql::DateTime::currentDateTime())) == 0) return false;
        AppLogger::i(QStringLiteral("Archived attendance event %1").arg(id));
        notifySync();
        return true;
    });
}

bool AttendanceEventService::restoreEvent(qint64 id)
{
    return logFailure(QStringLiteral("Error restoring attendance event with ID: %1").arg(id), [&] {
        if (db_.attendanceEvents().updateByKey(archiveMark(id, std::nullopt)) == 0) return false;
        AppLogger::i(QStringLiteral("Restored attendance event %1").arg(id));
        notifySync();
        return true;
    });
}

std::optional<AttendanceEvent> AttendanceEventService::getEventById(qint64 id) const
{
    // The return type is spelled out because the lambda returns both nullopt and an event, from
    // which the compiler could not deduce one type.
    return readOrEmpty(QStringLiteral("Error getting event %1").arg(id), [&]() -> std::optional<AttendanceEvent> {
        const std::optional<db::AttendanceEvent> row = db_.attendanceEvents().findByKey(id);
        if (!row) return std::nullopt;
        return _toDomainModel(*row);
    });
}

std::vector<AttendanceEvent> AttendanceEventService::getAllEvents() const
{
    return readOrEmpty(QStringLiteral("Error getting all events"), [&] {
        std::vector<AttendanceEvent> events;
        // Archived events are left out by their deletion mark. No order is asked for, so callers
        // must not count on one.
        for (const db::AttendanceEvent& row : db_.attendanceEvents().select(QStringLiteral("WHERE deleted_at IS NULL")))
            events.push_back(_toDomainModel(row));
        return events;
    });
}

std::vector<AttendanceEvent> AttendanceEventService::getAllEventsIncludingArchived() const
{
    return readOrEmpty(QStringLiteral("Error getting all events including archived"), [&] {
        std::vector<AttendanceEvent> events;
        for (const db::AttendanceEvent& row : db_.attendanceEvents().select()) events.push_back(_toDomainModel(row));
        return events;
    });
}

// An unknown id and an event without a recurrence pattern both give an empty list. Each date is
// returned as the start of that local day.
std::vector<QDateTime> AttendanceEventService::getRecurringEventInstances(qint64 eventId, QDate first,
                                                                          QDate last) const
{
    const std::optional<AttendanceEvent> event = getEventById(eventId);
    if (!event) return {};
    return readOrEmpty(QStringLiteral("Error generating recurring event instances"), [&] {
        std::vector<QDateTime> instances;
        for (const QDate& date : occurrenceDates(*event, first, last)) instances.push_back(LocalDay::startOf(date));
        return instances;
    });
}

std::optional<QDateTime> AttendanceEventService::getFirstEventOccurrenceFromDate(qint64 eventId, QDate day) const
{
    const std::optional<AttendanceEvent> event = getEventById(eventId);
    if (!event) return std::nullopt;
    return readOrEmpty(QStringLiteral("Error calculating first event occurrence from date"), [&] {
        const std::optional<QDate> first = firstOccurrenceFrom(*event, day);
        return first ? std::optional(LocalDay::startOf(*first)) : std::nullopt;
    });
}

bool AttendanceEventService::isValidEventDate(QDate day, qint64 eventId) const
{
    const std::optional<AttendanceEvent> event = getEventById(eventId);
    // False therefore also covers an event that was not found, not only a day on which it does not
    // take place.
    if (!event) return false;
    return readOrEmpty(QStringLiteral("Error validating event date"), [&] {
        return occursOn(*event, day);
    });
}

}  // namespace orvo

namespace orvo {
namespace {

// The days an event without a pattern spans: from its recurrence start to
// its end date (open when none), both inclusive.
struct Span {
    QDate first;
    QDate last;
    // An invalid end has to be tested first: an invalid QDate sorts before every real day, so
    // comparing with it would make an open span hold no day.
    [[nodiscard]] bool holds(QDate day) const { return day >= first && (!last.isValid() || day <= last); }
};

Span spanOf(const AttendanceEvent& event)
{
    return {event.recurrenceStart(), event.recurrenceEndDate ? event.recurrenceEndDate->date() : QDate()};
}

// Limits the search for events that are not one-time, so a series with nothing ahead still ends in
// an answer. From 1 January 2025 it reaches 1 January 2026, that day included.
constexpr qint64 kLookAheadDays = 365;

}  // namespace

// Passes on the series start as well as the window, and cuts the window at the event's end: asked
// for 1 to 31 May with an end on 10 May, it requests dates up to 10 May. An event without a
// pattern gives none here; firstOccurrenceFrom and occursOn handle that case through spanOf.
std::vector<QDate> AttendanceEventService::occurrenceDates(const AttendanceEvent& event, QDate first, QDate last)
{
    if (!event.recurrencePattern) return {};
    const Span span = spanOf(event);
    return RecurrenceService::generateEventDates(*event.recurrencePattern, span.first, first,
                                                 span.last.isValid() ? std::min(last, span.last) : last);
}

std::optional<QDate> AttendanceEventService::firstOccurrenceFrom(const AttendanceEvent& event, QDate day)
{
    if (event.eventType == EventType::oneTime) {
        // The day itself counts, and the look-ahead limit does not apply: a one-time event two
        // years away is still returned.
        if (!event.eventDate || event.eventDate->date() < day) return std::nullopt;
        return event.eventDate->date();
    }
    const QDate horizon = day.addDays(kLookAheadDays);
    if (event.recurrencePattern) {
        const std::vector<QDate> dates = occurrenceDates(event, day, horizon);
        // Taking the front relies on the dates coming in ascending order.
        return dates.empty() ? std::nullopt : std::optional(dates.front());
    }
    const Span span = spanOf(event);
    // Without a pattern every day of the span counts, so the answer is the later of the asked day
    // and the start. Asked from 10 May with a start on 1 June it is 1 June; had the span ended on
    // 5 May, holds would fail and the answer would be none.
    const QDate first = std::max(day, span.first);
    if (!span.holds(first) || first > horizon) return std::nullopt;
    return first;
}

bool AttendanceEventService::occursOn(const AttendanceEvent& event, QDate day)
{
    if (event.eventType == EventType::oneTime) return event.eventDate && event.eventDate->date() == day;
    // A window of one day, so this agrees with the dates occurrenceDates would list.
    if (event.recurrencePattern) return !occurrenceDates(event, day, day).empty();
    return spanOf(event).holds(day);
}

AttendanceEvent AttendanceEventService::_toDomainModel(const db::AttendanceEvent& row)
{
    AttendanceEvent event;
    event.id = row.id;
    event.remoteId = row.remoteId;
    event.name = row.name;
    event.description = row.description;
    event.eventType = eventTypeFromName(row.eventType);
    // The type alone decides whether there is a location; a row with a name or address but no type
    // reads as having none.
    if (row.locationType)
        event.location = Location{locationTypeFromName(*row.locationType), row.locationName, row.locationAddress,
                                  row.locationUrl};
    if (row.startTime || row.endTime || row.isOpenTime) {
        TimeConstraint hours;
        hours.isOpenTime = row.isOpenTime;
        hours.startTime = fromSql(row.startTime);
        hours.endTime = fromSql(row.endTime);
        event.timeConstraint = hours;
    }
    event.capacity = row.capacity;
    event.requiresCheckout = row.requiresCheckout;
    event.recurrencePattern = AttendanceEvent::parseRecurrencePattern(row.recurrencePattern);
    // Must come after both the time constraint and the pattern are set: it moves hours from the
    // one into the other, and a later assignment would overwrite its result.
    readDayTimes(event);
    event.createdBy = row.createdBy;
    event.eventDate = fromSql(row.eventDate);
    event.recurrenceStartDate = fromSql(row.recurrenceStartDate);
    event.recurrenceEndDate = fromSql(row.recurrenceEndDate);
    event.createdAt = row.createdAt.toQDateTime();
    event.updatedAt = row.updatedAt.toQDateTime();
    event.deletedAt = fromSql(row.deletedAt);
    event.isPushed = row.isPushed;
    event.color = row.color;

    return event;
}

}  // namespace orvo
