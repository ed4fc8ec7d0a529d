// Weekly timesheets and their day entries: a week's sheet of one employee
// (none, found, or the read failed, told apart), created on the first saved
// day, the whole week of many employees in two queries, and a day's hours
// written. When two devices each made a sheet for one week, a read shows the
// entries of both under the oldest (by creation, then id: the same choice on
// every device), and the next write makes them one sheet: the others' entries
// move to the oldest and the others are soft-deleted. Any thread with a
// context over its own connection.
#pragma once

#include "app/features/hr/models/timesheet.h"
#include "app/features/hr/services/hr_service_context.h"

#include <QHash>

namespace orvo {

// A week's sheet as read: none, the oldest found (of `rows`), or a failure.
struct TimesheetLookup {
    enum class State { none, found, failed };
    State state = State::none;
    std::optional<Timesheet> timesheet;
    int rows = 0;
};

class TimesheetService : public HrService {
public:
    using HrService::HrService;

    // The employee's sheet of `day`'s week with its entries; a failure is
    // logged and told apart from none.
    [[nodiscard]] TimesheetLookup getTimesheetForWeek(const QString& employeeId, const QDate& day) const;
    // That sheet, or a new "draft" one when the week has none. Throws when
    // the read failed: a failed read never adds a sheet.
    Timesheet getOrCreateTimesheetForWeek(const QString& employeeId, const QDate& day);
    // Live entries, by date; a failure is logged and answers none.
    [[nodiscard]] std::vector<TimeEntry> getTimeEntriesForTimesheet(const QString& timesheetId) const;
    // The sheets of the week starting `monday`, by employee: the oldest of
    // several, holding the entries of all of them (by date, the latest
    // change of a day last); throws on failure.
    [[nodiscard]] QHash<QString, Timesheet> getWeek(const QDate& monday) const;
    // Stores `hours` as the one live entry of `day` on the employee's sheet of
    // that week (made when missing, merged when several): the entry `shownId`
    // names, else the day's latest, keeps its id, notes and remote id; other
    // entries of that day are soft-deleted. One transaction; throws on failure.
    void saveDay(const QString& employeeId, const QDate& day, double hours, const QString& payCode,
                 const std::optional<QString>& shownId);
    // Without id: stored under a new one (answers true). With one: the
    // sheet, day, hours, pay code written, unpushed, stamped now; the notes
    // and remote id the sync brought stay. False when no row has the id.
    // A failure is logged and thrown.
    bool updateTimeEntry(const TimeEntry& entry);

private:
    // The week's sheets made one (see the class); the kept sheet's id.
    QString mergeWeek(const QString& employeeId, const QDate& day, const sql::DateTime& now);
};

}  // namespace orvo
