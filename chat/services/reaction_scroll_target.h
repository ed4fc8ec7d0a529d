// For a shown reaction notification, the message that was reacted to, so that
// opening the notification scrolls there. Kept in the preference entry
// "reaction_scroll_targets_v2" (the 50 newest, each useful for 30 minutes and
// gone once consumed). Any thread; calls take their turn on the whole entry.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace orvo::chat {

class ReactionScrollTarget {
public:
    static constexpr const char* kKey = "reaction_scroll_targets_v2";
    static constexpr int kMaxTargets = 50;
    static constexpr qint64 kLifetimeMs = 1800000;

    // Never fails; an empty message id does nothing.
    static void set(qint64 notificationId, const QString& messageId);
    // The stored message id once, while it is at most 30 minutes old.
    [[nodiscard]] static std::optional<QString> consume(const std::optional<qint64>& notificationId);
    // Milliseconds since the epoch; tests move it.
    static void setClockForTests(std::function<qint64()> now);
};

}  // namespace orvo::chat
