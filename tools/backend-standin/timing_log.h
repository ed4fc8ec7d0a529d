// Moments of the stand-in's message inserts (request read, committed) and of
// the realtime frames it sends for them, on CLOCK_MONOTONIC, one line each
// ("<event> <ns> <id> [<user>]") in the file ORVO_STANDIN_TIMING_LOG names:
// what a delivery benchmark sets its clients' moments against; and how long
// each request and each realtime delivery kept the server's one thread. Without the
// variable it is off and costs one test per request. Lines come whole from any thread.
#pragma once

#include <QFile>
#include <QString>

#include <mutex>

namespace orvo::standin {

class TimingLog {
public:
    static TimingLog& instance();

    [[nodiscard]] bool enabled() const { return file_.isOpen(); }
    [[nodiscard]] static qint64 now();
    // `user` is whom a frame went to.
    void write(const char* event, qint64 ns, const QString& id, const QString& user = {});
    // How long one piece of work took, from `started` to now: "busy <started> <ns> <what>".
    void busy(qint64 started, const QString& what);

private:
    TimingLog();
    QFile file_;
    std::mutex writing_;
};

}  // namespace orvo::standin
