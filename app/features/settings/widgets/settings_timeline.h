// When the delayed steps of the settings hub and its cards run: after real
// time in the program, after a hand-driven clock in tests. UI thread.
#pragma once

#include <QObject>

#include <functional>

namespace orvo {

class SettingsTimeline {
public:
    virtual ~SettingsTimeline() = default;
    // Runs `step` `ms` milliseconds from now, unless `context` is gone by then.
    virtual void after(int ms, QObject* context, std::function<void()> step) = 0;

    // Real time (single-shot timers).
    [[nodiscard]] static SettingsTimeline& real();
};

}  // namespace orvo
