// The working week of people management: Monday to Friday. The timesheet
// greys Saturday and Sunday out and leave costs neither of them; both ask
// here, so the two never disagree. Pure functions, any thread.
#pragma once

#include <QDate>

namespace orvo::working_days {

[[nodiscard]] inline bool isWorkingDay(const QDate& day)
{
    return day.isValid() && day.dayOfWeek() <= Qt::Friday;
}

// The working days from `first` to `last`, both included; zero when `last` lies before `first`.
[[nodiscard]] inline int between(const QDate& first, const QDate& last)
{
    if (!first.isValid() || !last.isValid() || last < first) return 0;
    const qint64 span = first.daysTo(last) + 1;
    int days = int(span / 7) * 5;
    for (QDate day = first.addDays(span - span % 7); day <= last; day = day.addDays(1))
        if (isWorkingDay(day)) ++days;
    return days;
}

}  // namespace orvo::working_days
