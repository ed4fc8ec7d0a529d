// Waits in the event loop until `done` holds, checking between events (never
// sleeping), at most `timeoutMs`. The benchmarks' one wait. `checkMs` spaces
// the checks where a spinning loop would take the thread from what is timed.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace orvo::bench {

template <typename Done>
bool waitUntil(Done done, int timeoutMs, int checkMs = 0)
{
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(checkMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return done();
}

}  // namespace orvo::bench
