// The stand-in stands for the hosted backend, which never runs on the user's
// processors. Once it is started, each of its threads is moved to this
// machine's processors outside the program's own set (as `taskset` gave it):
// a run pinned to N processors then gives the program all N, and the server's
// work for either side, bare or not, none of them. With no processor outside
// the set nothing moves, and the caller keeps its own rule.
#pragma once

#include <QDir>
#include <QString>

#include <algorithm>
#include <sched.h>
#include <unistd.h>

namespace orvo::bench {

// True when the stand-in `pid` now runs outside this program's processors.
inline bool moveOffProgramProcessors(qint64 pid)
{
    cpu_set_t mine;
    if (pid <= 0 || sched_getaffinity(0, sizeof mine, &mine) != 0) return false;
    cpu_set_t outside;
    CPU_ZERO(&outside);
    const long online = std::min<long>(sysconf(_SC_NPROCESSORS_ONLN), CPU_SETSIZE);
    for (int c = 0; c < online; ++c)
        if (!CPU_ISSET(c, &mine)) CPU_SET(c, &outside);
    if (CPU_COUNT(&outside) == 0) return false;
    // Threads it makes later take the set of the thread that makes them.
    bool moved = false;
    const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks)
        if (sched_setaffinity(pid_t(task.toInt()), sizeof outside, &outside) == 0) moved = true;
    return moved;
}

// Whether this machine has processors outside the program's set.
inline bool processorsOutsideProgram()
{
    cpu_set_t mine;
    if (sched_getaffinity(0, sizeof mine, &mine) != 0) return false;
    return CPU_COUNT(&mine) < std::min<long>(sysconf(_SC_NPROCESSORS_ONLN), CPU_SETSIZE);
}

}  // namespace orvo::bench
