// The stand-in's timing log (ORVO_STANDIN_TIMING_LOG): per message id the
// moments of its insert and its frame, and its thread's pieces of work.
#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace orvo::bench {

// The stand-in's log: per message id its insert read and committed and its
// frame to bob; and each piece of work of its one thread.
struct StandinMoments {
    qint64 received = 0;
    qint64 committed = 0;
    qint64 framed = 0;
};
struct StandinWork {
    qint64 started = 0;
    qint64 ns = 0;
    QString what;
};
struct StandinLog {
    QHash<QString, StandinMoments> messages;
    std::vector<StandinWork> work;
};

StandinLog readStandinLog(const QString& path, const QString& bobId);

// How much of [from, to] the stand-in's thread worked, and on what most.
double printStandinWork(const std::vector<StandinWork>& work, qint64 from, qint64 to);

}  // namespace orvo::bench
