// A restartable one-shot timer: start() (re)arms it, so a burst of starts
// fires once, `ms` after the last. CartTabs uses a QTimer behind it; tests
// hand in a timer driven by a clock of their own.
#pragma once

#include <functional>

namespace orvo {

class DebounceTimer {
public:
    virtual ~DebounceTimer() = default;
    // Cancels a pending shot and arms a new one.
    virtual void start(int ms, std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
};

}  // namespace orvo
