// "9:05 PM": the till's clock time in its English twelve-hour form, the one
// receipts print and the schedule picker shows. Any thread.
#pragma once

#include <QString>
#include <QTime>

namespace orvo {

[[nodiscard]] inline QString twelveHourClock(const QTime& time)
{
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

}  // namespace orvo
