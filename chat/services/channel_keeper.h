// Keeps the one live channel of a message service: marks activity, watches
// for silence with a heartbeat, and rebuilds the channel after it closed,
// failed, or stayed silent while the backend answers. At most one rebuild
// runs at a time, and statuses of a channel that was already replaced are
// ignored, so a user never has two live channels. The realtime client itself
// only reconnects its socket and rejoins a channel whose join timed out;
// every other rebuild is this keeper's. Lives on the message service's
// thread; time comes from a `StatusClock`.
#pragma once

#include "chat/services/status_clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvo::chat {

struct ChannelTimings {
    qint64 heartbeatMs = 75000;
    qint64 rebuildStepMs = 2000;   // wait before the n-th rebuild: n times this,
    qint64 rebuildMaxMs = 30000;   // at most this
    qint64 retryStepMs = 5000;     // after a failed rebuild: n times this,
    qint64 retryMaxMs = 60000;     // at most this
    qint64 reconciliationMs = 30000;
    qint64 periodicSyncMs = 45000;
};

enum class KeptChannelStatus { subscribed, closed, channelError, timedOut };

class ChannelKeeper : public QObject {
    Q_OBJECT
public:
    struct Port {
        // Opens the channel with its listeners and subscribes; throws when it
        // cannot. `generation` comes back with every status of that channel.
        std::function<void(int generation, bool rebuilt)> open;
        // Leaves the current channel without waiting and forgets it.
        std::function<void()> close;
        // A forced reachability check of the backend.
        std::function<void(std::function<void(bool reachable)>)> probe;
        // After a successful rebuild (the rekey signal catch-up).
        std::function<void()> rebuilt;
    };

    ChannelKeeper(Port port, StatusClock& clock, ChannelTimings timings = {}, QObject* parent = nullptr);
    ~ChannelKeeper() override;

    // Opens the first channel; throws as `Port::open` does.
    void open();
    // Any event of the channel: it is alive, and rebuild waits start over.
    void markActive();
    void onStatus(int generation, KeptChannelStatus status, const QString& error);
    void startHeartbeat();
    void reconnect();
    // Rebuilds the channel now, without the wait (a conversation came back to
    // the front); nothing when a rebuild is already under way.
    void refreshNow();
    // Stops everything and leaves the channel; later statuses are ignored.
    void stop();

    [[nodiscard]] int reconnectAttempts() const { return attempts_; }
    [[nodiscard]] bool isReconnecting() const { return reconnecting_; }
    [[nodiscard]] int generation() const { return generation_; }
    [[nodiscard]] bool hasTimers() const { return heartbeat_ || wait_ || retry_; }
    [[nodiscard]] static QString statusName(KeptChannelStatus status);

private:
    void onHeartbeat();
    void rebuildNow(int attempt);
    void failRebuild(int attempt, const QString& error);

    Port port_;
    StatusClock& clock_;
    ChannelTimings timings_;
    std::unique_ptr<StatusTimer> heartbeat_;
    std::unique_ptr<StatusTimer> wait_;
    std::unique_ptr<StatusTimer> retry_;
    std::optional<qint64> lastActivity_;
    int attempts_ = 0;
    int generation_ = 0;
    bool reconnecting_ = false;
    bool stopped_ = false;
};

}  // namespace orvo::chat
