#include "app/services/connectivity/session_clock.h"

#include <QDateTime>

namespace orvo {

namespace {
std::function<qint64()>& testClock()
{
    static std::function<qint64()> clock;
    return clock;
}
}  // namespace

qint64 SessionClock::nowMs()
{
    if (const auto& clock = testClock()) return clock();
    return QDateTime::currentMSecsSinceEpoch();
}

void SessionClock::setForTesting(std::function<qint64()> clock)
{
    testClock() = std::move(clock);
}

}  // namespace orvo
