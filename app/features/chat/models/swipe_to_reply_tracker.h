// The drag of a bubble to the right that starts a reply: the rules of when a
// drag starts, how far the bubble follows (0 to 80 px), when the haptic tap
// comes (at 40 px for own messages, 60 for others') and whether letting go
// replies. Pure; the view feeds it pointer positions and animates the return.
#pragma once

#include <QPointF>

#include <optional>

namespace orvo {

class SwipeToReplyTracker {
public:
    static constexpr double startDistance = 10;
    static constexpr double maxOffset = 80;
    static constexpr double ownThreshold = 40;
    static constexpr double othersThreshold = 60;

    explicit SwipeToReplyTracker(bool isMe) : threshold_(isMe ? ownThreshold : othersThreshold) {}

    struct Move {
        double offset = 0;
        bool haptic = false;  // the offset just reached the trigger distance
    };

    void down(QPointF at);
    [[nodiscard]] Move move(QPointF at);
    // True when the reply runs; the caller animates the offset back to 0.
    [[nodiscard]] bool up();
    void cancel();

    [[nodiscard]] bool isDragging() const { return dragging_; }
    [[nodiscard]] double offset() const { return offset_; }
    [[nodiscard]] double threshold() const { return threshold_; }

private:
    double threshold_;
    std::optional<QPointF> start_;
    bool dragging_ = false;
    bool reached_ = false;
    double offset_ = 0;
};

}  // namespace orvo
