// Weekly timesheets and their day entries: a week's sheet of one employee
// (none, found, or the read failed, told apart), created on the first saved
// day, the whole week of many employees in two queries, and a day's hours
// written. When two devices each made a sheet for one week, the oldest is the
// one used and no third is added. Any thread with a context over its own
// connection.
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

class TimesheetService {
public:
    explicit TimesheetService(HrServiceContext context) : context_(std::move(context)) {}

    // The employee's sheet of `day`'s week with its entries; a failure is
    // logged and told apart from none.
    [[nodiscard]] TimesheetLookup getTimesheetForWeek(const QString& employeeId, const QDate& day) const;
    // That sheet, or a new "draft" one when the week has none. Throws when
    // the read failed: a failed read never adds a sheet.
    Timesheet getOrCreateTimesheetForWeek(const QString& employeeId, const QDate& day);
    // Live entries, by date; a failure is logged and answers none.
    [[nodiscard]] std::vector<TimeEntry> getTimeEntriesForTimesheet(const QString& timesheetId) const;
    // The sheets of the week starting `monday`, with entries, by employee
    // (the oldest of several); throws on failure.
    [[nodiscard]] QHash<QString, Timesheet> getWeek(const QDate& monday) const;
    // Without id: stored under a new one (answers true). With one: the
    // sheet, day, hours, pay code written, unpushed, stamped now; the notes
    // and remote id the sync brought stay. False when no row has the id.
    // A failure is logged and thrown.
    bool updateTimeEntry(const TimeEntry& entry);

private:
    HrServiceContext context_;
};

}  // namespace orvo
