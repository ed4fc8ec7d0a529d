/*
 * Finds, creates and fills weekly timesheets, where one employee may have several live sheets for
 * the same week. Reads treat the oldest sheet as the week's own; saveDay joins the others into it
 * before writing. Sheets are matched by a half-open range from Monday to the next Monday, entries
 * by their sheet id and, when a day is saved, by that day's range. Changes to existing rows clear
 * is_pushed and renew updated_at, and removal only sets deleted_at.
 */
#include "app/features/hr/services/timesheet_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/local_day.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QUuid>

namespace orvo {

namespace {

sql::DateTime startOf(const QDate& day) { return sql::DateTime::fromQDateTime(LocalDay::startOf(day)); }

// The week as [Monday's start, next Monday's start): calendar days, so a
// clock change inside the week moves nothing.
sql::Args weekBounds(const QDate& day)
{
    // Every day of a week gives the same pair: Thursday the 16th gives the starts of Monday the
    // 13th and Monday the 20th, and the 20th itself belongs to the next week.
    const QDate monday = Timesheet::mondayOf(day);
    return {startOf(monday), startOf(monday.addDays(7))};
}

// The id breaks a tie, not the rowid: every device keeps the same sheet.
const char* const kOldestFirst = " ORDER BY created_at, id";

}  // namespace

// Tells "no sheet" apart from "could not read", which getOrCreateTimesheetForWeek relies on. The
// number of live sheets found is returned too, so a caller can see that the week is split. The
// entries attached are those of the oldest sheet alone, unlike getWeek, which gathers them from
// all the week's sheets.
TimesheetLookup TimesheetService::getTimesheetForWeek(const QString& employeeId, const QDate& day) const
{
    TimesheetLookup lookup;
    try {
        sql::Args args{employeeId};
        // The bounds must follow the employee id, in the order of the placeholders.
        for (auto& bound : weekBounds(day)) args.push_back(std::move(bound));
        const auto rows = context_.database().timesheets().select(
            QStringLiteral("WHERE employee_id = ? AND week_start_date >= ? AND week_start_date < ? "
                           "AND deleted_at IS NULL") +
                QLatin1String(kOldestFirst),
            args);
        lookup.rows = int(rows.size());
        if (rows.empty()) return lookup;
        if (rows.size() > 1)
            AppLogger::w(QStringLiteral("Several timesheets for employee ") + employeeId +
                         QStringLiteral(" in one week; the oldest is used and the next write joins them"));
        lookup.state = TimesheetLookup::State::found;
        const Timesheet sheet = Timesheet::fromData(rows.front());
        lookup.timesheet = sheet.copyWith(getTimeEntriesForTimesheet(sheet.id));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting timesheet for week"), HrServiceContext::safeErrorText(error));
        // Replaces the whole result, since the state may already say found when a later step
        // throws.
        lookup = TimesheetLookup{TimesheetLookup::State::failed, std::nullopt, 0};
    }
    return lookup;
}

Timesheet TimesheetService::getOrCreateTimesheetForWeek(const QString& employeeId, const QDate& day)
{
    const auto lookup = getTimesheetForWeek(employeeId, day);
    if (lookup.state == TimesheetLookup::State::found) return *lookup.timesheet;
    // A failed read must not lead on to the insert: the week may well have a sheet, and a second
    // one would split it.
    if (lookup.state == TimesheetLookup::State::failed)
        throw HrRuleError(QStringLiteral("The week's timesheet could not be read"));
    Timesheet sheet;
    sheet.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    sheet.employeeId = employeeId;
    // Stored as Monday's start, the lower bound of weekBounds, so the next lookup for any day of
    // this week finds the sheet.
    sheet.weekStartDate = startOf(Timesheet::mondayOf(day));
    const sql::DateTime now = context_.now();
    context_.database().timesheets().insert(sheet.toCompanion(now));
    // The returned record gets the same time that was handed to the row, so it need not be read
    // back.
    sheet.createdAt = now;
    sheet.updatedAt = now;
    AppLogger::i(QStringLiteral("Created timesheet ") + sheet.id + QStringLiteral(" for employee ") + employeeId);
    return sheet;
}

// A failure gives the same empty list as a sheet without entries; callers cannot tell the two
// apart from the result.
std::vector<TimeEntry> TimesheetService::getTimeEntriesForTimesheet(const QString& timesheetId) const
{
    try {
        std::vector<TimeEntry> out;
        context_.database().timeEntries().forEach(
            QStringLiteral("WHERE timesheet_id = ? AND deleted_at IS NULL ORDER BY date"), {timesheetId},
            [&out](const db::TimeEntry& row) { out.push_back(TimeEntry::fromData(row)); });
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting time entries for timesheet ") + timesheetId,
                     HrServiceContext::safeErrorText(error));
        return {};
    }
}

// Loads the week for all employees in two queries and joins them in memory. With sheets A and B
// for one employee, A being older, the result holds A with the entries of both. Employees without
// a sheet are absent from the result. Nothing is caught here, so a failed read reaches the caller.
QHash<QString, Timesheet> TimesheetService::getWeek(const QDate& monday) const
{
    const sql::Args bounds = weekBounds(monday);
    const QString week = QStringLiteral("week_start_date >= ? AND week_start_date < ? AND deleted_at IS NULL");
    QHash<QString, Timesheet> sheets;
    QHash<QString, QString> employeeOfSheet;
    // Every live sheet's entries count; the oldest sheet stands for the week.
    context_.database().timesheets().forEach(QStringLiteral("WHERE ") + week + QLatin1String(kOldestFirst), bounds,
                                             [&](const db::Timesheet& row) {
                                                 // Recorded for the later sheets too, as their
                                                 // entries must still find their employee.
                                                 employeeOfSheet.insert(row.id, row.employeeId);
                                                 // Rows come oldest first, so the first one seen for
                                                 // an employee stays.
                                                 if (!sheets.contains(row.employeeId))
                                                     sheets.insert(row.employeeId, Timesheet::fromData(row));
                                             });
    context_.database().timeEntries().forEach(
        QStringLiteral("WHERE deleted_at IS NULL AND timesheet_id IN (SELECT id FROM timesheets WHERE ") + week +
            QStringLiteral(") ORDER BY date, updated_at, id"),
        bounds, [&](const db::TimeEntry& row) {
            const auto owner = employeeOfSheet.find(row.timesheetId);
            // The check skips an entry whose sheet the first query did not return. For a known
            // sheet the employee already has a record, so the index never creates an empty one.
            if (owner != employeeOfSheet.end()) sheets[*owner].entries.push_back(TimeEntry::fromData(row));
        });
    return sheets;
}

// Moves the live entries of the week's later sheets to the oldest and marks those sheets deleted.
// Returns the kept id, or an empty string when the week has no sheet. It opens no transaction of
// its own: saveDay calls it inside one, so that a sheet's entries and its deletion are stored
// together.
QString TimesheetService::mergeWeek(const QString& employeeId, const QDate& day, const sql::DateTime& now)
{
    sql::Args args{employeeId};
    for (auto& bound : weekBounds(day)) args.push_back(std::move(bound));
    const auto rows = context_.database().timesheets().select(
        QStringLiteral("WHERE employee_id = ? AND week_start_date >= ? AND week_start_date < ? AND deleted_at IS NULL") +
            QLatin1String(kOldestFirst),
        args);
    if (rows.empty()) return {};
    const QString kept = rows.front().id;
    sql::Connection& c = context_.database().connection();
    // Starts at 1 because row 0 is the sheet being kept; with a single sheet nothing is written.
    for (size_t i = 1; i < rows.size(); ++i) {
        (void)c.execute("UPDATE time_entries SET timesheet_id = ?, updated_at = ?, is_pushed = 0 "
                        "WHERE timesheet_id = ? AND deleted_at IS NULL",
                        {kept, now, rows[i].id});
        (void)c.execute("UPDATE timesheets SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                        {now, now, rows[i].id});
        AppLogger::i(QStringLiteral("Joined timesheet ") + rows[i].id + QStringLiteral(" into ") + kept);
    }
    return kept;
}

// Leaves exactly one live entry for the day, with the given hours and pay code. The hours replace
// what was there and are not added to it, and zero hours are stored like any other value.
// `shownId` is the entry to prefer when the day has several.
void TimesheetService::saveDay(const QString& employeeId, const QDate& day, double hours, const QString& payCode,
                               const std::optional<QString>& shownId)
{
    try {
        const sql::DateTime now = context_.now();
        sql::Connection& c = context_.database().connection();
        // Opened before the merge, so joining sheets, creating one, writing the entry and removing
        // the extras all take effect with the one commit.
        sql::Transaction tx(c);
        QString sheet = mergeWeek(employeeId, day, now);
        // An empty id means that the week had no live sheet, so one is created within the same
        // transaction.
        if (sheet.isEmpty()) sheet = getOrCreateTimesheetForWeek(employeeId, day).id;
        const auto entries = c.query("SELECT id FROM time_entries WHERE timesheet_id = ? AND date >= ? AND date < ? "
                                     "AND deleted_at IS NULL ORDER BY updated_at DESC, id DESC",
                                     {sheet, startOf(day), startOf(day.addDays(1))});
        QString keep;
        for (const auto& row : entries) {
            const QString id = row.value(QStringLiteral("id")).text();
            // Takes the newest entry first and switches to the shown one if it turns up. For e3,
            // e2, e1 with e2 shown, keep goes from e3 to e2 and the loop ends; if the shown id is
            // not among them, e3 stays.
            if (keep.isEmpty() || (shownId && id == *shownId)) keep = id;
            if (shownId && id == *shownId) break;
        }
        const sql::SqlValue code(payCode);
        if (keep.isEmpty()) {
            TimeEntry made;
            made.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            made.timesheetId = sheet;
            made.date = startOf(day);
            made.hours = hours;
            made.payCode = payCode;
            context_.database().timeEntries().insert(made.toCompanion(now));
            // The clean-up below deletes every other entry of the day, so it needs the new id to
            // spare the row just inserted.
            keep = *made.id;
        } else {
            // Only what the grid edits: the notes and remote id of a synced entry stay.
            (void)c.execute("UPDATE time_entries SET hours = ?, pay_code = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                            {hours, code, now, keep});
        }
        // One entry a day from now on.
        (void)c.execute("UPDATE time_entries SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE timesheet_id = ? "
                        "AND date >= ? AND date < ? AND deleted_at IS NULL AND id <> ?",
                        {now, now, sheet, startOf(day), startOf(day.addDays(1)), keep});
        tx.commit();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error saving the day's hours"), HrServiceContext::safeErrorText(error));
        // Passed on after logging, so the caller learns that the day was not saved.
        throw;
    }
}

// Writes one entry as given, without joining sheets or removing others on the same day as saveDay
// does. An entry without an id is inserted under a new one; otherwise the row with that id is
// changed, and a missing pay code is stored as NULL.
bool TimesheetService::updateTimeEntry(const TimeEntry& entry)
{
    try {
        const sql::DateTime now = context_.now();
        if (!entry.id) {
            const TimeEntry made = entry.copyWith(QUuid::createUuid().toString(QUuid::WithoutBraces));
            context_.database().timeEntries().insert(made.toCompanion(now));
            return true;
        }
        // Only what the grid edits: the notes and remote id of a synced entry stay.
        const int changed = context_.database().connection().execute(
            "UPDATE time_entries SET timesheet_id = ?, date = ?, hours = ?, pay_code = ?, updated_at = ?, "
            "is_pushed = 0 WHERE id = ?",
            {entry.timesheetId, entry.date, entry.hours,
             entry.payCode ? sql::SqlValue(*entry.payCode) : sql::SqlValue(), now, *entry.id});
        // SQLite counts a matched row even if its values stay the same, so zero means that no row
        // has the id.
        if (changed == 0) return false;
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating time entry"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
