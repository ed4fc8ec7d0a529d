// The wall clock the session rules read (offline window, last successful
// connection), in milliseconds since the epoch. Tests move it to check the
// 48-hour boundaries. UI thread.
#pragma once

#include <QtGlobal>

#include <functional>

namespace orvo {

class SessionClock {
public:
    [[nodiscard]] static qint64 nowMs();
    // Tests only: an empty function restores the system clock.
    static void setForTesting(std::function<qint64()> clock);
};

}  // namespace orvo
