/*
 * Runs a small state machine around one channel: a status, heartbeat silence or a direct call
 * leads to reconnect(), which closes the channel, waits, and lets rebuildNow() open the next one.
 * A failed rebuild goes to failRebuild(), which schedules another reconnect(). The generation
 * number ties a status to the channel it came from, reconnecting_ keeps a second rebuild from
 * starting, and attempts_ sets the length of both waits. open() does not start the heartbeat:
 * startHeartbeat() has to be called for the first channel, while a rebuild calls it itself.
 */
#include "chat/services/channel_keeper.h"

#include "chat/utils/logger.h"

#include <QPointer>

#include <algorithm>

namespace orvo::chat {

namespace {
QString keeperText(const char* text) { return QString::fromUtf8(text); }
}  // namespace

ChannelKeeper::ChannelKeeper(Port port, StatusClock& clock, ChannelTimings timings, QObject* parent)
    : QObject(parent), port_(std::move(port)), clock_(clock), timings_(timings)
{
}

ChannelKeeper::~ChannelKeeper() = default;

QString ChannelKeeper::statusName(KeptChannelStatus status)
{
    switch (status) {
    case KeptChannelStatus::subscribed: return keeperText("SUBSCRIBED");
    case KeptChannelStatus::closed: return keeperText("CLOSED");
    case KeptChannelStatus::channelError: return keeperText("CHANNEL_ERROR");
    case KeptChannelStatus::timedOut: return keeperText("TIMED_OUT");
    }
    return {};
}

void ChannelKeeper::open()
{
    stopped_ = false;
    port_.open(++generation_, false);
}

void ChannelKeeper::markActive()
{
    lastActivity_ = clock_.nowMs();
    attempts_ = 0;
}

void ChannelKeeper::onStatus(int generation, KeptChannelStatus status, const QString& error)
{
    // A channel already replaced (or left at dispose) says nothing any more.
    if (stopped_ || generation != generation_) return;
    // The first open() gives generation 1, so a higher number means a later channel; it only
    // changes the log wording.
    const bool rebuilt = generation > 1;
    Logger::info(keeperText("📡 REALTIME STATUS: ") + statusName(status));
    if (!error.isEmpty()) Logger::error(keeperText("❌ REALTIME ERROR: ") + error);
    switch (status) {
    case KeptChannelStatus::subscribed:
        Logger::info(keeperText("✅ REALTIME: Subscribed — message INSERTs (RLS-scoped, DMs + groups)"));
        break;
    case KeptChannelStatus::closed:
        Logger::warning(rebuilt ? keeperText("⚠️ REALTIME: Channel closed — reconnecting")
                                : keeperText("⚠️ REALTIME: Channel closed — reconnecting immediately"));
        reconnect();
        break;
    case KeptChannelStatus::channelError:
        Logger::error(rebuilt ? keeperText("❌ REALTIME: Channel error — reconnecting")
                              : keeperText("❌ REALTIME: Channel error — reconnecting immediately"));
        reconnect();
        break;
    case KeptChannelStatus::timedOut:
        break;
    }
}

void ChannelKeeper::startHeartbeat()
{
    heartbeat_.reset();
    lastActivity_ = clock_.nowMs();
    attempts_ = 0;
    Logger::info(keeperText("💓 Starting subscription heartbeat monitoring"));
    heartbeat_ = clock_.start(timings_.heartbeatMs, this, [this] { onHeartbeat(); });
}

void ChannelKeeper::onHeartbeat()
{
    // Armed again before any check, so monitoring goes on through an early return, an offline
    // backend or a probe that has not answered.
    heartbeat_ = clock_.start(timings_.heartbeatMs, this, [this] { onHeartbeat(); });
    const qint64 elapsedMs = lastActivity_ ? clock_.nowMs() - *lastActivity_ : 0;
    const QString seconds = QString::number(elapsedMs / 1000);
    // With the default 75000 ms, silence of exactly 75 s still counts as healthy; 75001 ms starts
    // the probe.
    if (elapsedMs <= timings_.heartbeatMs) {
        Logger::info(keeperText("💚 HEARTBEAT: Subscription healthy (last activity ") + seconds + keeperText("s ago)"));
        return;
    }
    Logger::warning(keeperText("⚠️ HEARTBEAT: No subscription activity for ") + seconds + keeperText("s"));
    QPointer<ChannelKeeper> self(this);
    port_.probe([self](bool reachable) {
        if (!self || self->stopped_) return;
        if (reachable) {
            Logger::info(keeperText("🌐 HEARTBEAT: Connection test successful - reconnecting subscription"));
            self->reconnect();
        } else {
            Logger::info(keeperText("📵 HEARTBEAT: Offline - will retry when connection restored"));
        }
    });
}

void ChannelKeeper::reconnect()
{
    if (stopped_) return;
    if (reconnecting_) {
        Logger::info(keeperText("🔄 RECONNECT: Already reconnecting, skipping duplicate call"));
        return;
    }
    reconnecting_ = true;
    retry_.reset();
    const int attempt = ++attempts_;
    Logger::info(keeperText("🔄 RECONNECT: Attempting reconnection (attempt %1)").arg(attempt));
    ++generation_;  // statuses of the old channel are ignored from now on
    // The number has already moved on, so a closed status caused by this call cannot start another
    // rebuild.
    port_.close();
    // Grows by one step per attempt up to the cap: with the defaults attempt 1 waits 2 s, attempt
    // 3 waits 6 s, and from attempt 15 on it is 30 s.
    const qint64 waitMs = std::min(timings_.rebuildStepMs * attempt, timings_.rebuildMaxMs);
    wait_ = clock_.start(waitMs, this, [this, attempt] { rebuildNow(attempt); });
}

void ChannelKeeper::refreshNow()
{
    if (stopped_) return;
    // A retry waiting after a failed rebuild does not count as under way: it is cancelled below
    // and replaced by this rebuild.
    if (reconnecting_ || wait_) {
        Logger::info(keeperText("🔄 RECONNECT: Already reconnecting, skipping duplicate call"));
        return;
    }
    reconnecting_ = true;
    retry_.reset();
    ++generation_;
    port_.close();
    rebuildNow(++attempts_);
}

void ChannelKeeper::rebuildNow(int attempt)
{
    wait_.reset();
    try {
        // Raised a second time since the close: a channel of generation 1 is followed by
        // generation 3.
        port_.open(++generation_, true);
    } catch (const std::exception& error) {
        return failRebuild(attempt, QString::fromUtf8(error.what()));
    }
    startHeartbeat();
    if (port_.rebuilt) port_.rebuilt();
    Logger::info(keeperText("✅ RECONNECT: Subscription successfully reconnected"));
    attempts_ = 0;
    reconnecting_ = false;
}

void ChannelKeeper::failRebuild(int attempt, const QString& error)
{
    Logger::error(keeperText("❌ RECONNECT: Failed to reconnect (attempt %1): %2").arg(attempt).arg(error));
    // Cleared here, or the retry's own reconnect() would be skipped as a duplicate.
    reconnecting_ = false;
    // This delay comes before reconnect()'s own wait, so the two add up: with the defaults, when
    // attempt 1 fails, 5 s pass here and attempt 2 then waits 4 s more.
    const qint64 delayMs = std::min(timings_.retryStepMs * attempts_, timings_.retryMaxMs);
    Logger::info(keeperText("🔄 RECONNECT: Will retry in %1s").arg(delayMs / 1000));
    retry_ = clock_.start(delayMs, this, [this] {
        retry_.reset();
        reconnect();
    });
}

void ChannelKeeper::stop()
{
    stopped_ = true;
    ++generation_;
    heartbeat_.reset();
    wait_.reset();
    retry_.reset();
    reconnecting_ = false;
    if (port_.close) port_.close();
}

}  // namespace orvo::chat
