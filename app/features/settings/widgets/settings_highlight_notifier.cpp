/*
 * Sets or clears the highlighted title and announces both through the same signal, so listeners
 * read the title to tell which; delays run on real timers if no timeline is given.
 */
#include "app/features/settings/widgets/settings_highlight_notifier.h"

#include "app/features/settings/widgets/settings_timeline.h"

namespace orvo {

SettingsHighlightNotifier::SettingsHighlightNotifier(SettingsTimeline* timeline, QObject* parent)
    : QObject(parent), timeline_(timeline ? timeline : &SettingsTimeline::real())
{
}

void SettingsHighlightNotifier::highlightSection(const QString& title)
{
    section_ = title;
    emit changed();
    timeline_->after(kClearAfterMs, this, [this] {
        section_.reset();
        emit changed();
    });
}

}  // namespace orvo

#include "moc_settings_highlight_notifier.cpp"
