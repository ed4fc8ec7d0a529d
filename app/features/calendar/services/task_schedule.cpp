#include "app/features/calendar/services/task_schedule.h"

#include "app/utils/search_text.h"

#include <algorithm>
#include <limits>

namespace orvo {

namespace {

// That day at the hour and minute of `time`; a time skipped by a clock
// change that day is what QDateTime makes of it.
QDateTime onDay(const QDate& day, const QTime& time)
{
    return QDateTime(day, QTime(time.hour(), time.minute()));
}

}  // namespace

QDateTime TaskSchedule::occurrence(const QDateTime& start, int index, const QString& frequency)
{
    const QDate day = start.date();
    if (frequency == QLatin1String("daily")) return onDay(day.addDays(index), start.time());
    if (frequency == QLatin1String("weekly")) return onDay(day.addDays(7 * qint64(index)), start.time());
    // Counted from the series' first day, so a month too short for it takes
    // its last day (31 January: 28 February, then 31 March) instead of
    // rolling into the next month and leaving the series there.
    if (frequency == QLatin1String("monthly")) return onDay(day.addMonths(index), start.time());
    return start;
}

QDateTime TaskSchedule::nextOccurrence(const QDateTime& from, const QString& frequency)
{
    return occurrence(from, 1, frequency);
}

int TaskSchedule::calculateOccurrences(const QDateTime& start, const QDateTime& end, const QString& frequency)
{
    if (frequency != QLatin1String("daily") && frequency != QLatin1String("weekly") &&
        frequency != QLatin1String("monthly"))
        return 1;
    int count = 1;
    // Past the largest series nothing more is stored, so the walk can stop there.
    while (count <= kMaxSeriesTasks) {
        if (occurrence(start, count, frequency) > end) break;
        ++count;
    }
    return count;
}

std::vector<QDateTime> TaskSchedule::weekdayOccurrences(const QDateTime& base, const std::optional<QDateTime>& endDate,
                                                        std::optional<int> weeks, const std::vector<int>& weekdays)
{
    int total = weeks.value_or(52);
    // Up to an end date the walk takes the week that holds it as well: counting
    // whole weeks only lost the in-range days of that last, partial week.
    // Counted in calendar days: a spring clock change makes the span an hour
    // short of whole days, and seconds lost the week that holds the end.
    if (endDate) total = std::max(1, int(base.date().daysTo(endDate->date()) / 7) + 1);
    total = std::min(total, kMaxSeriesWeeks);
    const int w = base.date().dayOfWeek();
    std::vector<QDateTime> result;
    for (int week = 0; week < total; ++week) {
        for (int d : weekdays) {
            if (d < 1 || d > 7) continue;
            const int k = ((d - w) % 7 + 7) % 7;
            const QDateTime candidate = onDay(base.date().addDays(7 * week + k), base.time());
            if (candidate < base) continue;
            // The days are visited in the caller's order, not by date: a later
            // one may still fall before the end.
            if (endDate && candidate > *endDate) continue;
            result.push_back(candidate);
        }
    }
    return result;
}

QDateTime TaskSchedule::initialStart(const QDateTime& initial, const QDateTime& now)
{
    const QTime t = initial.time();
    const QTime nowTime(now.time().hour(), now.time().minute());
    // Today's 09:00 after nine has passed would open on a time the dialog
    // itself refuses: it opens an hour on, as a day without a time does.
    const bool passedToday = initial.date() == now.date() && initial < QDateTime(now.date(), nowTime);
    if ((t.hour() != 0 || t.minute() != 0) && !passedToday) return initial;
    if (initial.date() == now.date()) {
        // An hour on; 23:10 opens at 00:10 of the next day.
        const QDate day = nowTime.hour() == 23 ? initial.date().addDays(1) : initial.date();
        return QDateTime(day, QTime((nowTime.hour() + 1) % 24, nowTime.minute()));
    }
    return QDateTime(initial.date(), nowTime);
}

int TaskSchedule::occurrenceCount(const QString& text)
{
    bool ok = false;
    // Typed on an Arabic or Persian keyboard the digits are the same number.
    const int n = latinNumberText(text.trimmed()).toInt(&ok);
    return ok && n >= 1 ? n : 1;
}

int TaskSchedule::customDuration(const QString& hours, const QString& minutes)
{
    // Read wide, in any of the keyboards' digits: "١" hours read as nothing,
    // and hours past the int's range as none, which the bound made one minute.
    const auto wide = [](const QString& text) {
        bool ok = false;
        const qint64 n = latinNumberText(text.trimmed()).toLongLong(&ok);
        return ok ? std::clamp<qint64>(n, -1'000'000'000LL, 1'000'000'000LL) : 0;
    };
    // Summed wide and held in range: huge hours wrapped past the int into a
    // negative figure, which the duration bound then made one minute.
    const qint64 total = wide(hours) * 60 + wide(minutes);
    return int(std::clamp<qint64>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int TaskSchedule::boundedDuration(int minutes)
{
    return std::clamp(minutes, 1, 24 * 60);
}

}  // namespace orvo
