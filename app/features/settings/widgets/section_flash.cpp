/*
 * Drives one section's flash with two 0-to-1 animations, one for the band's position and one for
 * the loss of strength. The notifier's signal leads to start or stop, and start queues the scroll,
 * the fade and the end on the notifier's timeline. Queued steps cannot be cancelled, so each
 * carries the generation it was queued under and does nothing once that number has moved on.
 * Animation and state changes go out as changed, after which a painter reads isFlashing, intensity
 * and waveProgress.
 */
#include "app/features/settings/widgets/section_flash.h"

#include "app/features/settings/widgets/settings_highlight_notifier.h"
#include "app/features/settings/widgets/settings_timeline.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWidget>

namespace orvo {

namespace {

QVariantAnimation* makeController(int ms, QEasingCurve::Type curve, QObject* parent)
{
    auto* a = new QVariantAnimation(parent);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(ms);
    a->setEasingCurve(curve);
    return a;
}

// Back to 0 without animation.
void rewind(QVariantAnimation* a)
{
    // stop alone leaves the last value standing; the fade must read 0 through its start delay, or
    // a restarted flash would begin faded.
    a->stop();
    a->setCurrentTime(0);
}

}  // namespace

SectionFlash::SectionFlash(QString title, SettingsHighlightNotifier* notifier, QWidget* owner)
    : QObject(owner), title_(std::move(title)), notifier_(notifier), owner_(owner),
      wave_(makeController(kWaveMs, QEasingCurve::InOutQuad, this)),
      fade_(makeController(kFadeMs, QEasingCurve::InOutCubic, this))
{
    for (QVariantAnimation* a : {wave_, fade_}) {
        connect(a, &QVariantAnimation::valueChanged, this, &SectionFlash::changed);
        connect(a, &QAbstractAnimation::stateChanged, this, &SectionFlash::changed);
    }
    if (!notifier_) return;
    connect(notifier_, &SettingsHighlightNotifier::changed, this, &SectionFlash::onHighlightChanged);
    // A page built, or loaded, while its section is already named flashes after its first frame.
    notifier_->timeline().after(0, this, [this] {
        if (notifier_ && notifier_->highlightedSection() == title_ && ownerShown()) start();
    });
}

bool SectionFlash::ownerShown() const
{
    return owner_->isVisible();
}

bool SectionFlash::isFlashing() const
{
    // At rest the fade stands at 0, which the test below would take for a flash, so this check has
    // to come first.
    if (!highlighting_) return false;
    const bool running = wave_->state() == QAbstractAnimation::Running || fade_->state() == QAbstractAnimation::Running;
    return running || wave_->currentValue().toDouble() > 0 || fade_->currentValue().toDouble() < 1;
}

// At 1300 ms the fade is halfway through its 2000 ms, eased 0.5, which gives 0.5.
double SectionFlash::intensity() const
{
    return isFlashing() ? 1.0 - fade_->currentValue().toDouble() : 0.0;
}

double SectionFlash::waveProgress() const
{
    return isFlashing() ? wave_->currentValue().toDouble() : 0.0;
}

void SectionFlash::onHighlightChanged()
{
    if (notifier_ && notifier_->highlightedSection() == title_) {
        // A hidden section skips the flash; a repeated title while shown starts it over.
        if (ownerShown()) start();
        return;
    }
    if (highlighting_) stop();
}

// Needs notifier_ to be set, which both callers check. Raising the generation first turns the
// steps of an earlier start stale.
void SectionFlash::start()
{
    const int generation = ++generation_;
    highlighting_ = true;
    rewind(wave_);
    rewind(fade_);
    emit changed();
    SettingsTimeline& timeline = notifier_->timeline();
    timeline.after(0, this, [this, generation] {
        if (generation == generation_ && ownerShown()) scrollIntoView();
    });
    wave_->start();
    timeline.after(kFadeDelayMs, this, [this, generation] {
        if (generation == generation_ && highlighting_ && ownerShown()) fade_->start();
    });
    timeline.after(kEndMs, this, [this, generation] {
        if (generation == generation_ && highlighting_) stop();
    });
}

void SectionFlash::stop()
{
    ++generation_;
    highlighting_ = false;
    rewind(wave_);
    rewind(fade_);
    emit changed();
}

void SectionFlash::scrollIntoView()
{
    QScrollArea* area = nullptr;
    for (QWidget* w = owner_->parentWidget(); w && !area; w = w->parentWidget()) area = qobject_cast<QScrollArea*>(w);
    if (!area || !area->widget() || !area->widget()->isAncestorOf(owner_)) return;
    QScrollBar* bar = area->verticalScrollBar();
    const int top = owner_->mapTo(area->widget(), QPoint(0, 0)).y();
    // Puts the section's top 30 % down the viewport: top 900 in a viewport 600 high gives 900 -
    // 180 = 720, cut to the bar's range.
    const int target = std::clamp(top - static_cast<int>(0.3 * area->viewport()->height()), bar->minimum(), bar->maximum());
    if (target == bar->value()) return;
    // No start value is set, so it moves from the bar's position at start.
    auto* move = new QPropertyAnimation(bar, "value", bar);
    move->setDuration(kScrollMs);
    move->setEasingCurve(QEasingCurve::OutCubic);
    move->setEndValue(target);
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace orvo

#include "moc_section_flash.cpp"
