// A record of which auto-released view-state entries are alive and since
// when; once more than 100 are recorded it forgets those older than 30
// minutes. Feeds only its own log lines and disposes nothing. One per
// process, on the UI thread; tests make their own over a hand-driven clock.
#pragma once

#include "chat/services/status_clock.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace orvo::chat {

class ProviderMemoryManager {
public:
    static constexpr int maxRecorded = 100;
    static constexpr qint64 maxAgeMs = 30LL * 60 * 1000;

    explicit ProviderMemoryManager(StatusClock& clock = StatusClock::system()) : clock_(clock) {}

    [[nodiscard]] static ProviderMemoryManager& instance();

    void registerProvider(const QString& key);
    void unregisterProvider(const QString& key);
    // Keys recorded more than 30 minutes ago, oldest first.
    [[nodiscard]] QStringList getProvidersForCleanup() const;
    [[nodiscard]] int count() const { return int(registered_.size()); }
    [[nodiscard]] bool contains(const QString& key) const { return registered_.contains(key); }

private:
    void performCleanup();

    StatusClock& clock_;
    QHash<QString, qint64> registered_;  // key -> milliseconds since the epoch
};

}  // namespace orvo::chat
