// The people dashboard's figures from the business file: head counts by
// status (on leave: marked so, or on approved leave today), pending leave requests and the change in hiring from last month to
// this one. Months are [1st 00:00, next 1st 00:00) in local time. Any failure
// is logged and gives all zeros. UI thread, over the context's file.
#pragma once

#include "app/features/hr/models/hr_dashboard_stats.h"
#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

namespace sql {
class Connection;
}

class HrDashboardService : public HrService {
public:
    using HrService::HrService;

    [[nodiscard]] HrDashboardStats getDashboardStats() const;

private:
    [[nodiscard]] int onLeaveToday(sql::Connection& c) const;
};

}  // namespace orvo
