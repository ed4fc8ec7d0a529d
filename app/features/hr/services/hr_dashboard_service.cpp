/*
 * Computes the dashboard's head counts, pending leave and hiring change in one pass over the
 * context's database. The plain counts come from SQL on employees, while the leave figures go
 * through LeaveService built on the same context.
 */
#include "app/features/hr/services/hr_dashboard_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/leave_service.h"
#include "base/sqlite/connection.h"

#include <QDate>
#include <QSet>

namespace orvo {

namespace {

// Local midnight on the first day of the month that holds the given day.
sql::DateTime monthStart(QDate day) { return sql::DateTime::fromLocal(day.year(), day.month(), 1); }

}  // namespace

// The result can overlap the active count: with 8 active, 2 marked on_leave and one of the active
// on approved leave today, this gives 3 beside 8 active out of 10 in total.
int HrDashboardService::onLeaveToday(sql::Connection& c) const
{
    // Marked on leave, or on approved leave today: the same requests the
    // calendar and the balance read, each person counted once.
    QSet<QString> away;
    for (const auto& row : c.query("SELECT id FROM employees WHERE deleted_at IS NULL AND employment_status = 'on_leave'"))
        away.insert(row.value(QStringLiteral("id")).text());
    const QDate today = context_.now().toLocal().toQDateTime().date();
    const QDate tomorrow = today.addDays(1);
    // Leave requests can name an employee who has since been deleted; this set keeps such a person
    // out of the count.
    QSet<QString> live;
    for (const auto& row : c.query("SELECT id FROM employees WHERE deleted_at IS NULL"))
        live.insert(row.value(QStringLiteral("id")).text());
    // The range runs from today's midnight to tomorrow's and only narrows the requests;
    // leaveDays() then decides whether today itself counts.
    for (const auto& request : LeaveService(context_).getLeaveRequestsForDateRange(
             sql::DateTime::fromLocal(today.year(), today.month(), today.day()),
             sql::DateTime::fromLocal(tomorrow.year(), tomorrow.month(), tomorrow.day())))
        if (request.leaveDays().count(today) && live.contains(request.employeeId)) away.insert(request.employeeId);
    return int(away.size());
}

HrDashboardStats HrDashboardService::getDashboardStats() const
{
    try {
        sql::Connection& c = context_.database().connection();
        // The condition is glued on after the deleted_at test, so it must start with " AND" or be
        // empty.
        auto count = [&c](const char* where, const sql::Args& args = {}) {
            return int(c.queryValue(std::string("SELECT COUNT(*) FROM employees WHERE deleted_at IS NULL") + where,
                                    args)
                           ->integer());
        };
        HrDashboardStats s;
        s.totalEmployees = count("");
        s.activeEmployees = count(" AND employment_status = 'active'");
        s.onLeaveEmployees = onLeaveToday(c);
        s.pendingLeaveRequests = int(LeaveService(context_).getPendingLeaveRequests().size());
        const QDate today = context_.now().toLocal().toQDateTime().date();
        // Starting from the 1st keeps the month steps exact: in January, addMonths(-1) gives 1
        // December of the year before.
        const QDate first(today.year(), today.month(), 1);
        const char* between = " AND hire_date IS NOT NULL AND hire_date >= ? AND hire_date < ?";
        // The upper bound is excluded, so a hire dated 1 March 00:00 counts for March and not
        // February. Status is not asked, and a hire date later this month counts already. With 4
        // hires this month and 6 last month the change is -2.
        const int thisMonth = count(between, {monthStart(first), monthStart(first.addMonths(1))});
        const int lastMonth = count(between, {monthStart(first.addMonths(-1)), monthStart(first)});
        s.monthlyChange = thisMonth - lastMonth;
        return s;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting dashboard stats"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

}  // namespace orvo
