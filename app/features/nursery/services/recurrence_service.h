// Turns a recurrence pattern into the days it occurs on within a range. The
// one place recurrence rules are evaluated. Works on calendar dates: a step
// moves to another date, never by a count of hours, so days that skip or
// repeat an hour (summer time) neither repeat nor drop an occurrence.
// Stateless; any thread.
#pragma once

#include "app/features/nursery/models/recurrence_pattern.h"

#include <QDate>
#include <QDateTime>

#include <vector>

namespace orvo {

class RecurrenceService {
public:
    static constexpr int kMaxInstances = 10000;

    // The occurrence days within [first, last], both inclusive, ascending,
    // counting from `start` (the first candidate day). At most kMaxInstances
    // (then a warning is logged). Empty when none or when the pattern's
    // options are of the wrong kind (logged).
    //
    // Steps: daily one day; weekly seven days, or the listed weekdays;
    // monthly the start's day of the month (months too short for it are
    // skipped), or with "monthlyType" "dayOfMonth" day N (the month's last
    // day when shorter) or "special" the k-th weekday (5 = last), never
    // before the start; custom "interval" days, weeks or months (a month's
    // last day when shorter), one day for another unit. The pattern's
    // endDate (its date) and occurrences limit the series.
    [[nodiscard]] static std::vector<QDate> generateEventDates(const RecurrencePattern& pattern, QDate start,
                                                               QDate first, QDate last);
    // The same days as the local date-times their days start at.
    [[nodiscard]] static std::vector<QDateTime> generateEventInstances(const RecurrencePattern& pattern,
                                                                       const QDateTime& start, const QDateTime& first,
                                                                       const QDateTime& last);
};

}  // namespace orvo
