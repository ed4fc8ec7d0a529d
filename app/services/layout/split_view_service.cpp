/*
 * Keeps the pages, titles, ratio and blink of the two panes and reports changes through one
 * signal. Each setter writes its fields before it emits changed(), so a slot that reads the
 * getters finds ids and titles that belong together. The signal carries no detail and is also sent
 * when the new values equal the old ones. A blink is the one state that ends by itself: a
 * single-shot timer clears it and emits again.
 */
#include "app/services/layout/split_view_service.h"

#include <algorithm>
#include <cmath>

namespace orvo {

SplitViewService& SplitViewService::instance()
{
    static SplitViewService service;
    return service;
}

SplitViewService::SplitViewService()
{
    blinkTimer_.setSingleShot(true);
    blinkTimer_.setInterval(kBlinkMs);
    connect(&blinkTimer_, &QTimer::timeout, this, [this] {
        // Cleared before the signal, so that a slot reading blinkingPane() finds none and stops
        // drawing the blink.
        blinkingPane_.reset();
        emit changed();
    });
}

double SplitViewService::clampRatio(double ratio)
{
    return std::clamp(ratio, kMinRatio, kMaxRatio);
}

void SplitViewService::enableSplit(Qt::Orientation direction, const std::optional<QString>& leftPageId,
                                   const std::optional<QString>& leftPageTitle,
                                   const std::optional<QString>& rightPageId,
                                   const std::optional<QString>& rightPageTitle)
{
    splitEnabled_ = true;
    direction_ = direction;
    leftPageId_ = leftPageId;
    leftPageTitle_ = leftPageTitle;
    rightPageId_ = rightPageId;
    rightPageTitle_ = rightPageTitle;
    // Enabling starts from equal halves, also when a split is already on and its ratio had been
    // moved.
    ratio_ = 0.5;
    emit changed();
}

void SplitViewService::disableSplit()
{
    splitEnabled_ = false;
    leftPageId_.reset();
    rightPageId_.reset();
    leftPageTitle_.reset();
    rightPageTitle_.reset();
    emit changed();
}

void SplitViewService::toggleSplitDirection()
{
    direction_ = direction_ == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
    emit changed();
}

void SplitViewService::swapPanes()
{
    // Id and title move together, or a pane would show the other page's title. The ratio and the
    // blinking pane belong to the side, not to the page, and stay.
    std::swap(leftPageId_, rightPageId_);
    std::swap(leftPageTitle_, rightPageTitle_);
    emit changed();
}

void SplitViewService::updateLeftPane(const std::optional<QString>& pageId, const std::optional<QString>& title)
{
    leftPageId_ = pageId;
    leftPageTitle_ = title;
    emit changed();
}

void SplitViewService::updateRightPane(const std::optional<QString>& pageId, const std::optional<QString>& title)
{
    rightPageId_ = pageId;
    rightPageTitle_ = title;
    emit changed();
}

void SplitViewService::updateSplitRatio(double ratio)
{
    // A NaN would pass the clamp unchanged and collapse both panes.
    if (!std::isfinite(ratio)) return;
    // 0.9 is stored as 2/3 and 0.1 as 1/3; listeners should read splitRatio() back rather than
    // rely on the value passed in.
    ratio_ = clampRatio(ratio);
    emit changed();
}

void SplitViewService::blinkPane(const QString& pane)
{
    blinkingPane_ = pane;
    emit changed();
    // Restarted so that a second blink lasts its full time instead of being
    // cut short by the first one's timer.
    blinkTimer_.start();
}

std::optional<QString> SplitViewService::getPageLocation(const QString& pageId) const
{
    // The optional is tested before it is dereferenced, as a pane may be empty. A page open in
    // both panes is reported as "left".
    if (leftPageId_ && *leftPageId_ == pageId) return QStringLiteral("left");
    if (rightPageId_ && *rightPageId_ == pageId) return QStringLiteral("right");
    return std::nullopt;
}

void SplitViewService::resetForTesting()
{
    // Stopped first: a blink still running would otherwise time out later and emit changed() in
    // the middle of the next test.
    blinkTimer_.stop();
    splitEnabled_ = false;
    direction_ = Qt::Horizontal;
    ratio_ = 0.5;
    leftPageId_.reset();
    rightPageId_.reset();
    leftPageTitle_.reset();
    rightPageTitle_.reset();
    blinkingPane_.reset();
}

}  // namespace orvo

#include "moc_split_view_service.cpp"
