#pragma once

#include <QDateTime>
#include <QString>

namespace orvo::chat {

// ISO-8601 with milliseconds; the microseconds are appended only when not zero.
// `micros` is the sub-millisecond part (0-999).
QString isoLocalTime(const QDateTime& local, int micros = 0);
QString isoUtcTime(const QDateTime& utc, int micros = 0);

// The current moment with its microseconds (0-999 beyond the milliseconds).
struct LogMoment {
    QDateTime time;
    int micros = 0;
    static LogMoment now();
};

}  // namespace orvo::chat
