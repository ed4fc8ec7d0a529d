/*
 * Words a leave request for display and lists the days it covers. Start and end are first reduced
 * to local calendar days, so the half-day wording, the date range and the day set agree on which
 * days are meant.
 */
#include "app/features/hr/models/leave_request.h"

namespace orvo {

QString LeaveRequest::daysText() const { return QString::number(daysRequested, 'f', 1) + QStringLiteral(" days"); }

namespace {

QDate localDay(const sql::DateTime& value) { return value.toLocal().toQDateTime().date(); }

QString dayText(const QDate& day)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Needs a valid date: month() counts from 1, so March (3) reads index 2.
    return QStringLiteral("%1 %2, %3").arg(QLatin1String(months[day.month() - 1])).arg(day.day()).arg(day.year());
}

}  // namespace

QString LeaveRequest::halfDaysText() const
{
    if (!halfDayStart && !halfDayEnd) return {};
    // Tested before the two ends are told apart, so a one-day leave reads the same whichever flag
    // is set.
    if (localDay(startDate) == localDay(endDate)) return QStringLiteral("Half day");
    if (halfDayStart && halfDayEnd) return QStringLiteral("Half day on the first and last days");
    return halfDayStart ? QStringLiteral("Half day on the first day") : QStringLiteral("Half day on the last day");
}

QString LeaveRequest::dateRange() const
{
    const QDate first = localDay(startDate);
    const QDate last = localDay(endDate);
    return first == last ? dayText(first) : dayText(first) + QStringLiteral(" - ") + dayText(last);
}

std::set<QDate> LeaveRequest::leaveDays() const
{
    std::set<QDate> days;
    const QDate last = localDay(endDate);
    // Start March 30 and end April 2 give four days; a start after the end skips the loop and
    // leaves the set empty.
    for (QDate day = localDay(startDate); day <= last; day = day.addDays(1)) days.insert(day);
    return days;
}

}  // namespace orvo
