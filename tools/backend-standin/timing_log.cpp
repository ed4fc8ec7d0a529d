/*
 * Appends one line per event to a file opened once, when instance() is first called; while that
 * file isn't open, write() and busy() return before building a line.
 */
#include "tools/backend-standin/timing_log.h"

#include <time.h>

namespace orvo::standin {

TimingLog& TimingLog::instance()
{
    static TimingLog log;
    return log;
}

TimingLog::TimingLog()
{
    const QString path = qEnvironmentVariable("ORVO_STANDIN_TIMING_LOG");
    if (path.isEmpty()) return;
    file_.setFileName(path);
    // Unbuffered hands each line to the system at once, and Append keeps the lines of earlier
    // runs.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        qWarning("timing log %s not opened", qPrintable(path));
}

qint64 TimingLog::now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void TimingLog::write(const char* event, qint64 ns, const QString& id, const QString& user)
{
    if (!enabled()) return;
    QByteArray line = QByteArray(event) + ' ' + QByteArray::number(ns) + ' ' + id.toUtf8();
    if (!user.isEmpty()) line += ' ' + user.toUtf8();
    const std::lock_guard lock(writing_);
    file_.write(line + '\n');
}

void TimingLog::busy(qint64 started, const QString& what)
{
    if (!enabled()) return;
    // The end is read before the lock is taken, so waiting for another writer isn't counted as
    // work.
    const QByteArray line = "busy " + QByteArray::number(started) + ' ' + QByteArray::number(now() - started) + ' ' + what.toUtf8() + '\n';
    const std::lock_guard lock(writing_);
    file_.write(line);
}

}  // namespace orvo::standin
