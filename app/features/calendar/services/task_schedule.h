// The schedule rules of task series: the step from one occurrence to the
// next, the count walk of a date range, the weekday walk of a custom-day
// series, the start a new task opens with, and the typed counts and custom
// durations. Steps add calendar days (not 24 h) so an occurrence keeps its
// wall-clock time across a daylight-saving change. Plain functions of local
// date-times; no database.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class TaskSchedule {
public:
    // A custom-day series walks at most this many weeks.
    static constexpr int kMaxSeriesWeeks = 104;
    // The longest series one creation stores, so a typo cannot fill the file:
    // what a custom-day series of every weekday holds, 104 weeks of daily tasks.
    static constexpr int kMaxSeriesTasks = 7 * kMaxSeriesWeeks;

    // The start of occurrence `index` (0 the first) of a "daily", "weekly" or
    // "monthly" series from `start`; a monthly one keeps the first day's
    // number, or the month's last day when it is shorter. Any other frequency
    // answers `start`.
    [[nodiscard]] static QDateTime occurrence(const QDateTime& start, int index, const QString& frequency);
    // The occurrence after `from`, as the second of a series starting there.
    [[nodiscard]] static QDateTime nextOccurrence(const QDateTime& from, const QString& frequency);
    // Occurrences from `start` to `end` inclusive, the start counting 1.
    [[nodiscard]] static int calculateOccurrences(const QDateTime& start, const QDateTime& end,
                                                  const QString& frequency);
    // The start of each occurrence of a custom-day series of `base`, in walk
    // order: weeks 0 .. n-1 (n the given number, 52 when none; with an end
    // date the whole weeks up to it, at least 1; never more than 104), the
    // weekdays (1 Monday .. 7 Sunday) of each week in the given order; the
    // base's own weekday falls on the base start in week 0.
    [[nodiscard]] static std::vector<QDateTime> weekdayOccurrences(const QDateTime& base,
                                                                   const std::optional<QDateTime>& endDate,
                                                                   std::optional<int> weeks,
                                                                   const std::vector<int>& weekdays);
    // The start the creation dialog opens with: `initial` when it has a time
    // of day still ahead; a day without one (or today at a time gone by)
    // opens at now's time, one hour on when the day is today.
    [[nodiscard]] static QDateTime initialStart(const QDateTime& initial,
                                                const QDateTime& now = QDateTime::currentDateTime());
    // The typed number of occurrences: blanks trimmed; not a number or below 1 gives 1.
    [[nodiscard]] static int occurrenceCount(const QString& text);
    // Hours and minutes typed for a custom duration; text that is not a number counts 0.
    [[nodiscard]] static int customDuration(const QString& hours, const QString& minutes);
    // The durations one task may have: 1 minute to 24 hours.
    [[nodiscard]] static int boundedDuration(int minutes);
};

}  // namespace orvo
