/*
 * Turns a QDateTime and its leftover microseconds into log text, in local time or in UTC with a
 * closing Z, and reads the clock in the split form those functions take.
 */
#include "chat/utils/log_time.h"

#include <chrono>

namespace orvo::chat {

namespace {

QString withMicros(const QDateTime& t, int micros) {
    QString text = t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros > 0) {
        // Padded to three digits, so .123 with micros 7 reads .123007 and not .1237.
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    }
    return text;
}

}  // namespace

QString isoLocalTime(const QDateTime& local, int micros) { return withMicros(local.toLocalTime(), micros); }

QString isoUtcTime(const QDateTime& utc, int micros) {
    return withMicros(utc.toUTC(), micros) + QLatin1Char('Z');
}

LogMoment LogMoment::now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    // 1234567 us splits into 1234 ms and 567.
    return {QDateTime::fromMSecsSinceEpoch(us / 1000, Qt::UTC), static_cast<int>(us % 1000)};
}

}  // namespace orvo::chat
