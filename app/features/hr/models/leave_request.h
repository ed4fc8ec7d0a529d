// One stored leave request as the people screens read it. A value; any
// thread.
#pragma once

#include "app/data/tables/people_time_tables.h"

#include <QDate>
#include <QString>

#include <set>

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
    // "Mar 5, 2026", or "Mar 30, 2026 - Apr 2, 2026" when the local calendar
    // days differ.
    [[nodiscard]] QString dateRange() const;
    // Every local calendar day from the start's to the end's, both included;
    // none when the end's day lies before the start's.
    [[nodiscard]] std::set<QDate> leaveDays() const;
};

}  // namespace orvo
