// One stored leave request as the people screens read it. A value; any
// thread.
#pragma once

#include "app/data/tables/people_time_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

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
    // Which ends are half days; a one-day leave marks its day as the first.
    bool halfDayStart = false;
    bool halfDayEnd = false;
    std::optional<QString> reason;
    QString status;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;

    [[nodiscard]] static LeaveRequest fromData(const db::LeaveRequest& row)
    {
        return hr_fields::fromRow<LeaveRequest>(row);
    }
    [[nodiscard]] bool isApproved() const { return status == QLatin1String("approved"); }
    // "2.0 days", "1.5 days": always one decimal.
    [[nodiscard]] QString daysText() const;
    // "Half day on the first day", "... on the last day", "... on the first
    // and last days", "Half day" for a one-day leave; empty without one.
    [[nodiscard]] QString halfDaysText() const;
    // "Mar 5, 2026", or "Mar 30, 2026 - Apr 2, 2026" when the local calendar
    // days differ.
    [[nodiscard]] QString dateRange() const;
    // Every local calendar day from the start's to the end's, both included;
    // none when the end's day lies before the start's.
    [[nodiscard]] std::set<QDate> leaveDays() const;

    // Its own columns as stored, by the same name on the record and the row
    // (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.employeeId, b.employeeId);
        f(a.leaveTypeId, b.leaveTypeId);
        f(a.startDate, b.startDate);
        f(a.endDate, b.endDate);
        f(a.daysRequested, b.daysRequested);
        f(a.halfDayStart, b.halfDayStart);
        f(a.halfDayEnd, b.halfDayEnd);
        f(a.reason, b.reason);
        f(a.status, b.status);
    }
};

}  // namespace orvo
