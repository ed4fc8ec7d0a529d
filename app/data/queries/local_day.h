// A local calendar day as the half-open range of Unix seconds that the day
// counts of the business database use: [start of D, start of D+1). A day is
// not always 24 hours long, and on some dates local midnight does not exist
// (the clocks skip it), so both ends come from QDate::startOfDay.
#pragma once

#include <QDate>
#include <QDateTime>

namespace orvo {

struct LocalDay {
    qint64 start = 0;
    qint64 end = 0;

    // The first moment of the date in local time (01:00 where midnight is skipped).
    [[nodiscard]] static QDateTime startOf(const QDate& date) { return date.startOfDay(); }
    [[nodiscard]] static LocalDay of(const QDate& date)
    {
        return {startOf(date).toSecsSinceEpoch(), startOf(date.addDays(1)).toSecsSinceEpoch()};
    }
    [[nodiscard]] static LocalDay today() { return of(QDate::currentDate()); }
};

}  // namespace orvo
