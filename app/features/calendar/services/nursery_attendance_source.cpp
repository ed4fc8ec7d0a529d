/*
 * Hands over the attendance events, archived ones included, through a service made for each call,
 * and a generator that captures nothing, so it may outlive this source and run on another thread.
 */
#include "app/features/calendar/services/nursery_attendance_source.h"

#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/recurrence_service.h"

namespace orvo {

std::vector<AttendanceEvent> NurseryAttendanceSource::allEvents()
{
    return AttendanceEventService(db_).getAllEventsIncludingArchived();
}

OccurrenceGenerator NurseryAttendanceSource::occurrences() const
{
    return [](const RecurrencePattern& pattern, const QDateTime& start, const QDateTime& first,
              const QDateTime& last) { return RecurrenceService::generateEventInstances(pattern, start, first, last); };
}

}  // namespace orvo
