/*
 * Runs steps on Qt's single-shot timers, which need a running event loop, through one shared
 * instance created on first use.
 */
#include "app/features/settings/widgets/settings_timeline.h"

#include <QTimer>

namespace orvo {

namespace {

class RealTimeline : public SettingsTimeline {
public:
    void after(int ms, QObject* context, std::function<void()> step) override
    {
        QTimer::singleShot(ms, context, std::move(step));
    }
};

}  // namespace

SettingsTimeline& SettingsTimeline::real()
{
    static RealTimeline timeline;
    return timeline;
}

}  // namespace orvo
