// The head-count figures of the people dashboard, computed on demand and
// never stored. A value; any thread.
#pragma once

#include <QString>

namespace orvo {

struct HrDashboardStats {
    int totalEmployees = 0;
    int activeEmployees = 0;
    int onLeaveEmployees = 0;
    int pendingLeaveRequests = 0;
    // Hires dated this month minus hires dated last month.
    int monthlyChange = 0;

    [[nodiscard]] QString monthlyChangeText() const
    {
        if (monthlyChange > 0) return QStringLiteral("+%1 this month").arg(monthlyChange);
        if (monthlyChange < 0) return QStringLiteral("%1 this month").arg(monthlyChange);
        return QStringLiteral("No change this month");
    }
    bool operator==(const HrDashboardStats&) const = default;
};

}  // namespace orvo
