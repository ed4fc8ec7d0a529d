#include "chat/state/state_synchronization_utils.h"

#include "chat/utils/logger.h"

#include <exception>

namespace orvo::chat {

StateSynchronizationUtils::StateSynchronizationUtils(StatusClock& clock, QObject* parent)
    : QObject(parent), clock_(clock)
{
}

StateSynchronizationUtils::~StateSynchronizationUtils() = default;

StateSynchronizationUtils& StateSynchronizationUtils::instance()
{
    static StateSynchronizationUtils* shared = new StateSynchronizationUtils;  // lives for the process
    return *shared;
}

void StateSynchronizationUtils::queueUpdate(const QString& key, std::function<void()> update)
{
    queued_[key].push_back(std::move(update));
    if (timers_.contains(key)) return;
    timers_.insert(key, std::shared_ptr<StatusTimer>(clock_.start(tickMs, this, [this, key] { processUpdateQueue(key); })));
}

void StateSynchronizationUtils::processUpdateQueue(const QString& key)
{
    // Both taken first: an action queued while these run waits for a new tick.
    const std::vector<std::function<void()>> updates = queued_.take(key);
    const std::shared_ptr<StatusTimer> fired = timers_.take(key);
    for (const auto& update : updates) {
        try {
            update();
        } catch (const std::exception& error) {
            Logger::debug(QStringLiteral("STATE SYNC: Error executing queued update for %1: %2")
                              .arg(key, QString::fromUtf8(error.what())));
        } catch (...) {
            Logger::debug(QStringLiteral("STATE SYNC: Error executing queued update for %1: unknown error").arg(key));
        }
    }
}

}  // namespace orvo::chat
