/*
 * Keeps the newest log lines of the process in one in-memory ring behind a mutex: append() stamps
 * a line and pushes out the oldest one beyond kCapacity, and lines() copies the ring under the
 * lock and formats the copy afterwards.
 */
#include "chat/utils/diagnostic_log_buffer.h"

#include "chat/utils/log_time.h"

#include <deque>
#include <mutex>

namespace orvo::chat {

namespace {

// Lines keep their moment; the local time is written out only when read.
struct RingLine {
    LogMoment moment;
    QString text;
};

struct Ring {
    std::mutex mutex;
    std::deque<RingLine> lines;
};

Ring& ring() {
    static Ring instance;
    return instance;
}

}  // namespace

void DiagnosticLogBuffer::append(const QString& line) {
    // Stamped before the lock is taken, so waiting for the mutex does not shift the recorded time.
    RingLine entry{LogMoment::now(), line};
    Ring& r = ring();
    const std::lock_guard lock(r.mutex);
    r.lines.push_back(std::move(entry));
    while (r.lines.size() > static_cast<size_t>(kCapacity)) {
        r.lines.pop_front();
    }
}

QStringList DiagnosticLogBuffer::lines() {
    Ring& r = ring();
    // Formatting up to kCapacity times under the lock would hold up threads that are logging.
    std::deque<RingLine> copy;
    {
        const std::lock_guard lock(r.mutex);
        copy = r.lines;
    }
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(copy.size()));
    for (const RingLine& line : copy) {
        lines << QLatin1Char('[') + isoLocalTime(line.moment.time, line.moment.micros) + QStringLiteral("] ") + line.text;
    }
    return lines;
}

void DiagnosticLogBuffer::clear() {
    Ring& r = ring();
    const std::lock_guard lock(r.mutex);
    r.lines.clear();
}

}  // namespace orvo::chat
