// The calendars tasks are filed in: the list the calendar selector offers and
// the creation of a new one. Stateless over the database it is given; used on
// that database's thread (the UI thread).
#pragma once

#include "app/data/tables/planning_tables.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

namespace db {
class AppDatabaseBase;
}

class CalendarManagementService {
public:
    explicit CalendarManagementService(db::AppDatabaseBase& db) : db_(db) {}

    // The calendars in stored order. A calendar marked deleted is left out:
    // it must not be chosen or given new tasks. Throws on a failed read.
    [[nodiscard]] std::vector<db::Calendar> getAllCalendars() const;
    // Name and description trimmed, a blank description stored as null; never
    // the default calendar. Answers the new id; throws on a failed write.
    qint64 createCalendar(const QString& name, const std::optional<QString>& description, quint32 argb,
                          std::optional<qint64> groupId);

private:
    db::AppDatabaseBase& db_;
};

}  // namespace orvo
