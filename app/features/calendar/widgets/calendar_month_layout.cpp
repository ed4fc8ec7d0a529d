/*
 * Works out the month grid's dates from the first of the month and sizes a cell's pills to the
 * height they share.
 */
#include "app/features/calendar/widgets/calendar_month_layout.h"

namespace orvo::calendar_month {

std::vector<QDate> gridDays(const QDate& inMonth)
{
    const QDate first(inMonth.year(), inMonth.month(), 1);
    // A first on a Wednesday is day 3, so the grid starts 2 days before it.
    const QDate start = first.addDays(1 - first.dayOfWeek());
    std::vector<QDate> days;
    days.reserve(kDays);
    for (int i = 0; i < kDays; ++i) days.push_back(start.addDays(i));
    return days;
}

QDate previousMonth(const QDate& inMonth)
{
    return QDate(inMonth.year(), inMonth.month(), 1).addMonths(-1);
}

QDate nextMonth(const QDate& inMonth)
{
    return QDate(inMonth.year(), inMonth.month(), 1).addMonths(1);
}

// In 100 units, 3 entries get 28, 4 get 23.5 with factor 0.55, and 6 would get 15, so they stay at
// 18 and scroll.
PillLayout pillLayout(double available, int count)
{
    if (count <= 0) return {};
    const double h = (available - kPillGap * (count - 1)) / count;
    if (h >= kFullPill) return {kFullPill, 1, false};
    if (h >= kCompactPill) return {h, (h - kCompactPill) / (kFullPill - kCompactPill), false};
    return {kCompactPill, 0, true};
}

}  // namespace orvo::calendar_month
