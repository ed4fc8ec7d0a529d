/*
 * Leave requests run from filing through decision to the yearly balance. requestLeave checks the
 * form, the right to file and overlaps before it stores a pending row. decide moves that row to
 * approved or rejected, and approved rows feed the calendar reads and getEmployeeLeaveBalance.
 * requestedDays is the shared measure: it sets the stored day count when a request is filed, and
 * daysWithin uses it again to split a request that crosses New Year. Rights come from
 * LeaveDecisionRights, worked out anew for each call that needs them.
 */
#include "app/features/hr/services/leave_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/tables/people_core_tables.h"
#include "app/features/hr/models/working_days.h"
#include "app/features/hr/services/hr_records.h"
#include "app/features/hr/services/leave_decision_rights.h"
#include "app/features/hr/services/people_record_rights.h"
#include "base/sqlite/connection.h"

#include <QUuid>

#include <cmath>
#include <map>

namespace orvo {

const char* const LeaveService::kNoWorkingDay = "These days are a weekend: leave is taken on working days, Monday to Friday";
const char* const LeaveService::kFileForOthers =
    "Only the employee's manager or the business's main user can request leave for another employee";
const char* const LeaveService::kManageTypes = "Only the business's main user can add leave types";

std::vector<LeaveRequest> LeaveService::getPendingLeaveRequests() const
{
    return hr_records::read<LeaveRequest>(
        context_.database().leaveRequests(),
        QStringLiteral("WHERE status = 'pending' AND deleted_at IS NULL ORDER BY start_date"), {},
        QStringLiteral("pending leave requests"));
}

std::vector<LeaveRequest> LeaveService::getEmployeeLeaveRequests(const QString& employeeId) const
{
    // The rights lookup below is skipped when there are no requests. Reasons are removed from the
    // returned copies only, and the stored rows keep them.
    auto requests = hr_records::read<LeaveRequest>(
        context_.database().leaveRequests(),
        QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL ORDER BY start_date DESC"), {employeeId},
        QStringLiteral("leave requests for employee ") + employeeId);
    // A reason may be private (an illness): a colleague sees the dates only.
    if (!requests.empty() && !PeopleRecordRights(context_).maySeePrivate(employeeId))
        for (auto& request : requests) request.reason.reset();
    return requests;
}

std::vector<LeaveType> LeaveService::getAllLeaveTypes() const
{
    return hr_records::read<LeaveType>(context_.database().leaveTypes(),
                                       QStringLiteral("WHERE deleted_at IS NULL AND is_active = 1 ORDER BY name"), {},
                                       QStringLiteral("leave types"));
}

std::optional<LeaveType> LeaveService::getLeaveTypeById(const QString& id) const
{
    try {
        // Unlike the list above, this lookup filters neither deleted nor inactive types, so an old
        // request can still show the name of its type.
        if (auto row = context_.database().leaveTypes().selectOne(QStringLiteral("WHERE id = ?"), {id}))
            return LeaveType::fromData(*row);
        return std::nullopt;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting leave type ") + id, HrServiceContext::safeErrorText(error));
        return std::nullopt;
    }
}

std::vector<LeaveRequest> LeaveService::getLeaveRequestsForMonth(const QDate& month) const
{
    // Only the year and month of the given date count. The range runs from local midnight on the
    // 1st to midnight on the next 1st, and addMonths carries December over into January of the
    // next year.
    const sql::DateTime first = sql::DateTime::fromLocal(month.year(), month.month(), 1);
    const QDate next = QDate(month.year(), month.month(), 1).addMonths(1);
    return getLeaveRequestsForDateRange(first, sql::DateTime::fromLocal(next.year(), next.month(), 1));
}

std::vector<LeaveRequest> LeaveService::getLeaveRequestsForDateRange(const sql::DateTime& start,
                                                                     const sql::DateTime& end) const
{
    // The end is exclusive and is bound first, because start_date is compared with it. For 1 March
    // to 1 April, a request ending on 1 March is included and one starting on 1 April is not.
    return hr_records::read<LeaveRequest>(
        context_.database().leaveRequests(),
        QStringLiteral("WHERE status = 'approved' AND deleted_at IS NULL AND start_date < ? AND end_date >= ?"), {end, start},
        QStringLiteral("leave requests for date range"));
}

bool LeaveService::isOnApprovedLeave(const QString& employeeId, const QDate& day) const
{
    const QDate next = day.addDays(1);
    // The range read covers all employees and picks out requests touching this one day. The
    // employee and the exact day are then matched in memory.
    for (const auto& request : getLeaveRequestsForDateRange(sql::DateTime::fromLocal(day.year(), day.month(), day.day()),
                                                            sql::DateTime::fromLocal(next.year(), next.month(), next.day())))
        if (request.employeeId == employeeId && request.leaveDays().count(day)) return true;
    return false;
}

bool LeaveService::approveLeaveRequest(const QString& id) { return decide(id, QStringLiteral("approved")); }

bool LeaveService::rejectLeaveRequest(const QString& id) { return decide(id, QStringLiteral("rejected")); }

// Both decisions share this path, so the right is checked in the same way for each. It returns
// false when no request has the id, and throws when the user may not decide or the write fails.
bool LeaveService::decide(const QString& id, const QString& status)
{
    const bool approve = status == QLatin1String("approved");
    try {
        // The requester is read from the stored row and not taken from the caller, so the right is
        // judged against the person the request belongs to.
        const auto requester = context_.database().connection().queryValue(
            "SELECT employee_id FROM leave_requests WHERE id = ?", {id});
        if (!requester) return false;
        // Checked before anything is written: the right is the decider's, not the page's.
        const LeaveDecisionRights rights(context_);
        if (const auto refusal = rights.decisionRefusal(requester->text())) throw HrRuleError(*refusal);
        // May be none when the user deciding has no employee record, and approver_id is then
        // stored without a value.
        const auto approver = rights.signedInEmployee();
        const sql::DateTime now = context_.now();
        // approver_id and approved_at are written for a rejection too, so they name who decided
        // and when, whatever the outcome. Older notes are cleared, and is_pushed = 0 leaves the
        // decision for the sync to send.
        const int changed = context_.database().connection().execute(
            "UPDATE leave_requests SET status = ?, approver_id = ?, approved_at = ?, approval_notes = NULL, "
            "updated_at = ?, is_pushed = 0 WHERE id = ?",
            {status, sql::SqlValue(approver), now, now, id});
        // The request was there when its requester was read, but may have been removed before this
        // update.
        if (changed == 0) return false;
        AppLogger::i((approve ? QStringLiteral("Successfully approved leave request ")
                              : QStringLiteral("Successfully rejected leave request ")) + id);
        return true;
    } catch (const std::exception& error) {
        AppLogger::e((approve ? QStringLiteral("Error approving leave request ")
                              : QStringLiteral("Error rejecting leave request ")) + id,
                     HrServiceContext::safeErrorText(error));
        throw;
    }
}

// Both ends are included. Friday to Monday gives 2 days, or 1.5 with a half day at either end.
// Friday to Sunday with a half last day gives 1, because Sunday is no working day and its half is
// ignored. Invalid or reversed dates give 0.
double LeaveService::requestedDays(const QDate& start, const QDate& end, bool halfDayStart, bool halfDayEnd)
{
    if (!start.isValid() || !end.isValid() || end < start) return 0;
    // Only working days cost leave: the timesheet's weekend costs nothing, and a half day on it takes nothing off.
    double days = working_days::between(start, end);
    const bool halfStart = halfDayStart && working_days::isWorkingDay(start);
    const bool halfEnd = halfDayEnd && working_days::isWorkingDay(end);
    // A single day with both halves marked costs 0.5: subtracting each half in turn would make it
    // 0.
    if (start == end) return (halfStart || halfEnd) ? 0.5 : days;
    return days - (halfStart ? 0.5 : 0) - (halfEnd ? 0.5 : 0);
}

// Gives the part of a request (from to to) that falls inside a window (first to last), in days of
// leave. The parts of adjoining windows add up to the stored days, so a balance split over two
// years loses nothing.
double LeaveService::daysWithin(const db::LeaveRequest& row, const QDate& from, const QDate& to, const QDate& first,
                                const QDate& last)
{
    // The request is cut to the window: 30 December to 3 January, seen from the old year, becomes
    // 30 to 31 December. No common day gives 0.
    const QDate a = std::max(from, first);
    const QDate b = std::min(to, last);
    if (a > b) return 0;
    // A half day belongs only to the part that holds the request's own first or last day. A cut at
    // New Year is not such an end and takes nothing off.
    const bool halfStart = row.halfDayStart && a == from;
    const bool halfEnd = row.halfDayEnd && b == to;
    // The flags tell where the half days fall when they give the stored days;
    // a request counted elsewhere (another device's, an older one) is shared
    // by the working days each part holds.
    if (std::abs(requestedDays(from, to, row.halfDayStart, row.halfDayEnd) - row.daysRequested) < 1e-9)
        return requestedDays(a, b, halfStart, halfEnd);
    // Shared in proportion: 4 stored days over a span of 5 working days, 2 of them inside, give 4
    // * 2 / 5 = 1.6. A request with no working day in its span gives 0, which also avoids dividing
    // by zero.
    const int span = working_days::between(from, to);
    const int inside = working_days::between(a, b);
    return inside > 0 && span > 0 ? row.daysRequested * double(inside) / double(span) : 0;
}

// All refusals are thrown before the try block, so only failures of the write itself are logged as
// errors. Checks on the form alone come first, and those that need the database follow.
LeaveRequest LeaveService::requestLeave(const LeaveRequestForm& form)
{
    if (form.employeeId.isEmpty()) throw HrRuleError(QStringLiteral("Please select an employee"));
    if (form.leaveTypeId.isEmpty()) throw HrRuleError(QStringLiteral("Please select a leave type"));
    if (!form.startDate.isValid() || !form.endDate.isValid())
        throw HrRuleError(QStringLiteral("Please choose the leave's dates"));
    if (form.endDate < form.startDate) throw HrRuleError(QStringLiteral("The end date is before the start date"));
    // Needs valid dates in the right order, which the checks above ensure. Without it a weekend
    // request would be stored with 0 days.
    if (working_days::between(form.startDate, form.endDate) == 0)
        throw HrRuleError(QString::fromLatin1(kNoWorkingDay));
    auto& db = context_.database();
    // The employee may have been deleted since the form was filled in, so the row is looked up
    // again.
    if (!db.employees().selectOne(QStringLiteral("WHERE id = ? AND deleted_at IS NULL"), {form.employeeId}))
        throw HrRuleError(QStringLiteral("This employee no longer exists"));
    if (!LeaveDecisionRights(context_).mayFileFor(form.employeeId))
        throw HrRuleError(QString::fromLatin1(kFileForOthers));
    if (!db.leaveTypes().selectOne(QStringLiteral("WHERE id = ? AND deleted_at IS NULL"), {form.leaveTypeId}))
        throw HrRuleError(QStringLiteral("This leave type no longer exists"));
    const sql::DateTime start = sql::DateTime::fromLocal(form.startDate.year(), form.startDate.month(), form.startDate.day());
    const sql::DateTime end = sql::DateTime::fromLocal(form.endDate.year(), form.endDate.month(), form.endDate.day());
    // Compared by calendar day, as the calendar marks them.
    for (const auto& row : db.leaveRequests().select(
             QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL AND status IN ('pending', 'approved')"),
             {form.employeeId})) {
        const LeaveRequest other = LeaveRequest::fromData(row);
        const std::set<QDate> days = other.leaveDays();
        // Sharing one day is enough to overlap: if the other leave ends on Wednesday, a new one
        // may begin on Thursday but not on Wednesday, even if both are half days. Rejected
        // requests were filtered out by the query, so their dates can be asked for again.
        if (days.empty() || *days.begin() > form.endDate || *days.rbegin() < form.startDate) continue;
        throw LeaveOverlapError(*days.begin(), *days.rbegin(), other.dateRange());
    }
    try {
        const sql::DateTime now = context_.now();
        auto row = db::LeaveRequestsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                      form.employeeId, form.leaveTypeId, start, end,
                                                      requestedDays(form.startDate, form.endDate, form.halfDayStart,
                                                                    form.halfDayEnd));
        // Kept as they counted: a half day on a weekend took nothing off, and a
        // one-day leave's half day is its first.
        const bool oneDay = form.startDate == form.endDate;
        // A one-day leave marked only as a half end is stored with halfDayStart true and
        // halfDayEnd false. requestedDays gives 0.5 for either form, so the stored flags still
        // yield the stored day count, which daysWithin relies on.
        row.halfDayStart = (form.halfDayStart || (oneDay && form.halfDayEnd)) &&
                           working_days::isWorkingDay(form.startDate);
        row.halfDayEnd = !oneDay && form.halfDayEnd && working_days::isWorkingDay(form.endDate);
        const QString reason = form.reason.trimmed();
        // A reason of only spaces is stored as none, not as empty text.
        row.reason = reason.isEmpty() ? std::nullopt : std::optional<QString>(reason);
        // A new request starts as pending whoever files it, and needs approval before it counts in
        // the balance.
        row.status = QStringLiteral("pending");
        row.createdAt = now;
        row.updatedAt = now;
        row.isPushed = false;
        db.leaveRequests().insert(row);
        // Read back so that the caller gets the request as the table holds it.
        auto stored = db.leaveRequests().selectOne(QStringLiteral("WHERE id = ?"), {row.id.value()});
        AppLogger::i(QStringLiteral("Created leave request ") + row.id.value());
        return LeaveRequest::fromData(*stored);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating leave request"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

LeaveType LeaveService::addLeaveType(const QString& name, const QString& code, std::optional<int> daysPerYear)
{
    const QString cleanName = name.trimmed();
    // Upper case gives codes one form before the uniqueness check: " al " and "AL" are the same
    // code.
    const QString cleanCode = code.trimmed().toUpper();
    if (cleanName.isEmpty()) throw HrRuleError(QStringLiteral("Leave type name is required"));
    if (cleanCode.isEmpty()) throw HrRuleError(QStringLiteral("Leave type code is required"));
    // Zero is a valid allowance and differs from none, which means the type has no yearly figure.
    // The upper limit itself is still accepted.
    if (daysPerYear && *daysPerYear < 0) throw HrRuleError(QStringLiteral("Days per year cannot be negative"));
    if (daysPerYear && *daysPerYear > kMostDaysPerYear)
        throw HrRuleError(QStringLiteral("Days per year cannot be more than %1").arg(kMostDaysPerYear));
    // People-management rights are required here: being someone's line manager is not enough to
    // add a type.
    if (!LeaveDecisionRights(context_).mayFileForEveryone()) throw HrRuleError(QString::fromLatin1(kManageTypes));
    auto& connection = context_.database().connection();
    // The code is unique among every row, soft-deleted ones included.
    if (connection.queryValue("SELECT COUNT(*) FROM leave_types WHERE code = ?", {cleanCode})->integer() > 0)
        throw HrRuleError(QStringLiteral("A leave type with this code already exists"));
    try {
        // The type is inserted as active, so getAllLeaveTypes offers it at once, and as unpushed,
        // so the sync has it to send.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The table has no companion: only this form and the sync write it.
        connection.execute(
            "INSERT INTO leave_types (id, code, name, is_active, max_days_per_year, updated_at, is_pushed) "
            "VALUES (?, ?, ?, 1, ?, ?, 0)",
            {id, cleanCode, cleanName,
             sql::SqlValue(daysPerYear ? std::optional<qint64>(*daysPerYear) : std::nullopt),
             context_.now()});
        AppLogger::i(QStringLiteral("Created leave type ") + id);
        return *getLeaveTypeById(id);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating leave type"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

// Builds one line per leave type in two passes: active types with an allowance get a line even
// when nothing was taken, then approved requests add their days and create lines for other types
// as needed.
std::vector<LeaveBalanceLine> LeaveService::getEmployeeLeaveBalance(const QString& employeeId, int year) const
{
    try {
        auto& connection = context_.database().connection();
        // The year runs from local midnight on 1 January up to, but not including, the next 1
        // January.
        const sql::DateTime first = sql::DateTime::fromLocal(year, 1, 1);
        const sql::DateTime next = sql::DateTime::fromLocal(year + 1, 1, 1);
        std::map<QString, LeaveBalanceLine> byType;
        for (const auto& row : connection.query(
                 "SELECT id, name, max_days_per_year FROM leave_types "
                 "WHERE deleted_at IS NULL AND is_active = 1 AND max_days_per_year IS NOT NULL")) {
            LeaveBalanceLine line;
            line.leaveTypeId = row.value(QStringLiteral("id")).text();
            line.leaveTypeName = row.value(QStringLiteral("name")).text();
            line.allowance = double(row.value(QStringLiteral("max_days_per_year")).integer());
            byType[line.leaveTypeId] = line;
        }
        // Every approved request that touches the year; one that runs over
        // New Year counts in each year for the share of its days that falls
        // there (it counted whole in the year it began).
        struct TypeFacts {
            QString name;
            std::optional<double> allowance;
        };
        // Holds all types, deleted, inactive and unlimited ones included, so leave already taken
        // on a retired type still shows in the balance.
        std::map<QString, TypeFacts> types;
        for (const auto& row : connection.query("SELECT id, name, max_days_per_year FROM leave_types")) {
            const auto allowance = row.value(QStringLiteral("max_days_per_year"));
            types[row.value(QStringLiteral("id")).text()] = {
                row.value(QStringLiteral("name")).text(),
                allowance.isNull() ? std::nullopt : std::optional<double>(double(allowance.integer()))};
        }
        const QDate yearStart(year, 1, 1), yearEnd(year, 12, 31);
        // The second date test keeps a row whose end lies before its start, provided it starts
        // within the year. Such a row is counted below by its stored days.
        for (const auto& row : context_.database().leaveRequests().select(
                 QStringLiteral("WHERE employee_id = ? AND status = 'approved' AND deleted_at IS NULL "
                                "AND start_date < ? AND (end_date >= ? OR start_date >= ?)"),
                 {employeeId, next, first, first})) {
            const auto type = types.find(row.leaveTypeId);
            if (type == types.end()) continue;  // as the join before: a request of no known type
            // try_emplace keeps a line from the first pass with its allowance, and added is true
            // only for a type that had none, whose name and allowance are then filled in.
            auto [it, added] = byType.try_emplace(row.leaveTypeId);
            LeaveBalanceLine& line = it->second;
            if (added) {
                line.leaveTypeId = row.leaveTypeId;
                line.leaveTypeName = type->second.name;
                line.allowance = type->second.allowance;
            }
            const double days = row.daysRequested;
            const QDate from = row.startDate.toLocal().toQDateTime().date();
            const QDate to = row.endDate.toLocal().toQDateTime().date();
            // A request wholly inside the year counts its stored days unchanged. A reversed one
            // has no days to split and counts whole in the year it starts.
            if ((from >= yearStart && to <= yearEnd) || to < from) {
                if (from >= yearStart) line.taken += days;
            } else {
                // Five days from Monday 30 December to Friday 3 January add 2 to the old year and
                // 3 to the new one.
                line.taken += daysWithin(row, from, to, yearStart, yearEnd);
            }
        }
        std::vector<LeaveBalanceLine> out;
        for (auto& [id, line] : byType) out.push_back(line);
        // The map is ordered by type id, so the lines are sorted again by name, following the
        // user's locale.
        std::sort(out.begin(), out.end(),
                  [](const auto& l, const auto& r) { return l.leaveTypeName.localeAwareCompare(r.leaveTypeName) < 0; });
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting the leave balance of employee ") + employeeId,
                     HrServiceContext::safeErrorText(error));
        return {};
    }
}

}  // namespace orvo
