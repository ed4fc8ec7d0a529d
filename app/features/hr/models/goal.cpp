/*
 * Computes a goal's progress and compares it with the share of its period gone by, counted in
 * whole local days.
 */
#include "app/features/hr/models/goal.h"

#include <QDateTime>

#include <algorithm>

namespace orvo {

double Goal::progressPercentage() const
{
    if (!targetValue || *targetValue == 0.0) return 0.0;
    return std::clamp(currentValue / *targetValue, 0.0, 1.0) * 100.0;
}

qint64 Goal::wholeDays(const sql::DateTime& from, const sql::DateTime& to)
{
    const QDateTime a = from.toLocal().toQDateTime().toLocalTime();
    const QDateTime b = to.toLocal().toQDateTime().toLocalTime();
    qint64 days = a.date().daysTo(b.date());
    // Monday 10:00 to Wednesday 09:00 is 2 dates apart but 1 whole day; the next line mirrors this
    // for negative spans.
    if (days > 0 && b.time() < a.time()) --days;
    if (days < 0 && b.time() > a.time()) ++days;
    return days;
}

bool Goal::isOnTrack(const sql::DateTime& now) const
{
    if (status != QLatin1String("active")) return false;
    const double progress = progressPercentage();
    const qint64 span = wholeDays(startDate, endDate);
    const qint64 elapsed = wholeDays(startDate, now);
    const double expected = span < 1 ? 0.0 : double(elapsed) / double(span) * 100.0;
    // Halfway through, 40 % is enough. Late in an overrun period the second test could ask for
    // over 100 %, so 80 % passes by itself.
    return progress >= 80.0 || progress >= 0.8 * expected;
}

}  // namespace orvo
