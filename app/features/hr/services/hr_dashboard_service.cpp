#include "app/features/hr/services/hr_dashboard_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/leave_service.h"
#include "base/sqlite/connection.h"

#include <QDate>

namespace orvo {

namespace {

sql::DateTime monthStart(QDate day) { return sql::DateTime::fromLocal(day.year(), day.month(), 1); }

}  // namespace

HrDashboardStats HrDashboardService::getDashboardStats() const
{
    try {
        sql::Connection& c = context_.database().connection();
        auto count = [&c](const char* where, const sql::Args& args = {}) {
            return int(c.queryValue(std::string("SELECT COUNT(*) FROM employees WHERE deleted_at IS NULL") + where,
                                    args)
                           ->integer());
        };
        HrDashboardStats s;
        s.totalEmployees = count("");
        s.activeEmployees = count(" AND employment_status = 'active'");
        s.onLeaveEmployees = count(" AND employment_status = 'on_leave'");
        s.pendingLeaveRequests = int(LeaveService(context_).getPendingLeaveRequests().size());
        const QDate today = context_.now().toLocal().toQDateTime().date();
        const QDate first(today.year(), today.month(), 1);
        const char* between = " AND hire_date IS NOT NULL AND hire_date >= ? AND hire_date < ?";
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
