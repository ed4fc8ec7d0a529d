// A local calendar day as the half-open range of Unix seconds that the day
// counts of the business database use: local midnight plus 86,400 seconds.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace orvo {

struct LocalDay {
    qint64 start = 0;
    qint64 end = 0;

    [[nodiscard]] static LocalDay of(const QDate& date)
    {
        const qint64 start = QDateTime(date, QTime(0, 0)).toSecsSinceEpoch();
        return {start, start + 86400};
    }
    [[nodiscard]] static LocalDay today() { return of(QDate::currentDate()); }
};

}  // namespace orvo
