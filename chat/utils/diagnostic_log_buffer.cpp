#include "chat/utils/diagnostic_log_buffer.h"

#include "chat/utils/log_time.h"

#include <deque>
#include <mutex>

namespace orvo::chat {

namespace {

struct Ring {
    std::mutex mutex;
    std::deque<QString> lines;
};

Ring& ring() {
    static Ring instance;
    return instance;
}

}  // namespace

void DiagnosticLogBuffer::append(const QString& line) {
    const LogMoment moment = LogMoment::now();
    QString entry = QLatin1Char('[') + isoLocalTime(moment.time, moment.micros) + QStringLiteral("] ") + line;
    Ring& r = ring();
    const std::lock_guard lock(r.mutex);
    r.lines.push_back(std::move(entry));
    while (r.lines.size() > static_cast<size_t>(kCapacity)) {
        r.lines.pop_front();
    }
}

QStringList DiagnosticLogBuffer::lines() {
    Ring& r = ring();
    const std::lock_guard lock(r.mutex);
    return {r.lines.begin(), r.lines.end()};
}

void DiagnosticLogBuffer::clear() {
    Ring& r = ring();
    const std::lock_guard lock(r.mutex);
    r.lines.clear();
}

}  // namespace orvo::chat
