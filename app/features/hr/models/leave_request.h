// One stored leave request as the people screens read it; decisions are
// made elsewhere. A value; any thread.
#pragma once

#include "app/data/tables/people_time_tables.h"

#include <QString>

namespace orvo {

struct LeaveRequest {
    QString id;
    std::optional<qint64> remoteId;
    QString employeeId;
    QString leaveTypeId;
    sql::DateTime startDate;
    sql::DateTime endDate;
    double daysRequested = 0;
    std::optional<QString> reason;
    QString status;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;

    [[nodiscard]] static LeaveRequest fromData(const db::LeaveRequest& row);
    [[nodiscard]] bool isApproved() const { return status == QLatin1String("approved"); }
    // "2.0 days", "1.5 days": always one decimal.
    [[nodiscard]] QString daysText() const;
};

}  // namespace orvo
