#include "app/features/calendar/models/time_slot.h"

#include <QTime>

#include <algorithm>

namespace orvo {

QString TimeSlot::clockText(int minutes)
{
    const int m = ((minutes % 1440) + 1440) % 1440;
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QDateTime TimeSlot::atClock(const QDate& day, int minutes)
{
    const QDate date = day.addDays(minutes / 1440);
    const int m = minutes % 1440;
    const QDateTime at(date, QTime(m / 60, m % 60));
    if (at.isValid()) return at;
    // A reading the clocks skip (put forward at midnight, say) is no moment:
    // a task made or moved there had no time at all. The first reading after it.
    for (int later = m + 1; later < 1440; ++later) {
        const QDateTime resumed(date, QTime(later / 60, later % 60));
        if (resumed.isValid()) return resumed;
    }
    return date.addDays(1).startOfDay();
}

std::vector<TimeSlot> generateTimeSlotsForDay(const QDateTime& day, int slotDurationMinutes, int startHour,
                                              int endHour)
{
    const int length = slotDurationMinutes > 0 ? slotDurationMinutes : 30;
    const int first = std::clamp(startHour, 0, 24) * 60;
    const int last = std::clamp(endHour, 0, 24) * 60;
    const QDate date = day.toLocalTime().date();
    std::vector<TimeSlot> daySlots;
    for (int current = first; current + length <= last; current += length) {
        daySlots.push_back(TimeSlot{TimeSlot::atClock(date, current), TimeSlot::atClock(date, current + length), current,
                                 current + length});
    }
    return daySlots;
}

}  // namespace orvo
