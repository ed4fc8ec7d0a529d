/*
 * Follows one press at a time: down() sets the start, move() turns positions into an offset and a
 * haptic flag, and up() or cancel() clears everything but the threshold. Without a start, move()
 * changes nothing.
 */
#include "app/features/chat/models/swipe_to_reply_tracker.h"

#include <algorithm>
#include <cmath>

namespace orvo {

void SwipeToReplyTracker::down(QPointF at)
{
    start_ = at;
    dragging_ = false;
}

SwipeToReplyTracker::Move SwipeToReplyTracker::move(QPointF at)
{
    if (!start_) return {offset_, false};
    const double dx = at.x() - start_->x();
    const double dy = at.y() - start_->y();
    if (!dragging_) {
        // Leftward or mostly vertical moves belong to the list's scrolling.
        if (!(std::abs(dx) > startDistance && std::abs(dx) > std::abs(dy) && dx > 0)) return {offset_, false};
        dragging_ = true;
    }
    // Once the drag has begun, vertical movement no longer matters, and a pointer left of the
    // start holds the offset at 0.
    offset_ = std::clamp(dx, 0.0, maxOffset);
    bool haptic = false;
    // `reached_` gives one tap per crossing; falling back below the threshold arms it again.
    if (offset_ >= threshold_ && !reached_) {
        reached_ = true;
        haptic = true;
    } else if (offset_ < threshold_) {
        reached_ = false;
    }
    return {offset_, haptic};
}

bool SwipeToReplyTracker::up()
{
    // Decided before the resets below, which would make it false.
    const bool reply = dragging_ && offset_ >= threshold_;
    start_.reset();
    dragging_ = false;
    offset_ = 0;
    reached_ = false;
    return reply;
}

void SwipeToReplyTracker::cancel()
{
    start_.reset();
    dragging_ = false;
    offset_ = 0;
    reached_ = false;
}

}  // namespace orvo
