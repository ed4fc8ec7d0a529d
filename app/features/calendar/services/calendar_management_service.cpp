/*
 * Lists and creates calendars through a PlanningQueries built for each call, so nothing is cached
 * and a new calendar shows up once the caller reads the list again.
 */
#include "app/features/calendar/services/calendar_management_service.h"

#include "app/data/queries/planning_queries.h"

#include <algorithm>

namespace orvo {

std::vector<db::Calendar> CalendarManagementService::getAllCalendars() const
{
    std::vector<db::Calendar> calendars = PlanningQueries(db_).getAllCalendars();
    std::erase_if(calendars, [](const db::Calendar& c) { return c.deletedAt.has_value(); });
    return calendars;
}

qint64 CalendarManagementService::createCalendar(const QString& name, const std::optional<QString>& description,
                                                 quint32 argb, std::optional<qint64> groupId)
{
    // The colour is widened from unsigned, so it stays positive: 0xFF000000 is stored as
    // 4278190080, not as a negative number.
    auto row = db::CalendarsCompanion::insert(name.trimmed(), qint64(argb));
    const QString text = description.value_or(QString()).trimmed();
    // A description of spaces only trims to empty and is stored as null.
    row.description = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    row.isDefault = false;
    row.groupId = groupId;
    row.createdAt = sql::DateTime::currentDateTime();
    row.updatedAt = sql::DateTime::currentDateTime();
    return PlanningQueries(db_).addCalendar(row);
}

}  // namespace orvo
