/*
 * Answers how many subscriptions are due from one process-wide cache, going to the database only
 * when the kept count can't be used. Both count overloads end in the AppDatabase one, which
 * compares age and user before it asks SubscriptionService, then keeps the result. The boolean
 * checks compare that same count with zero, so they share the cache and its refresh.
 */
#include "app/features/recurring/services/subscription_alert_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/recurring/services/recurring_clock.h"
#include "app/features/recurring/services/subscription_service.h"

#include <optional>

namespace orvo {

namespace {

struct DueCountCache {
    qint64 count = 0;
    std::optional<qint64> checkedAt;  // ms since the epoch: a zone change moves nothing
    std::optional<QString> user;  // whose file the count was read from
};

DueCountCache& dueCountCache()
{
    static DueCountCache cache;
    return cache;
}

}  // namespace

qint64 SubscriptionAlertService::getDueSubscriptionsCount(AppDatabase& db)
{
    auto& cache = dueCountCache();
    const QDateTime now = RecurringClock::now();
    const std::optional<QString> user = AppDatabase::currentUsername();
    if (cache.checkedAt && cache.user == user) {
        const qint64 age = now.toMSecsSinceEpoch() - *cache.checkedAt;
        // Ages 0 to 299999 ms return the kept count; 300000, or -1 after the clock was set back,
        // falls through to the query.
        if (age >= 0 && age < kCacheSeconds * 1000) return cache.count;
    }
    try {
        const qint64 count = SubscriptionService(db).countDueForInvoicing(now);
        // Reached only once the query has succeeded, so the 0 returned on failure is never kept
        // and the next call tries again.
        cache = {count, now.toMSecsSinceEpoch(), user};
        AppLogger::i(QStringLiteral("Due subscriptions count: %1").arg(count));
        return count;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting due subscriptions count"), error);
        return 0;
    }
}

qint64 SubscriptionAlertService::getDueSubscriptionsCount(const std::function<AppDatabase&()>& signedInFile)
{
    try {
        return getDueSubscriptionsCount(signedInFile());
    } catch (const NoOpenDatabaseError&) {
        return 0;  // nobody signed in: nothing is due
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting due subscriptions count"), error);
        return 0;
    }
}

bool SubscriptionAlertService::hasDueSubscriptions(AppDatabase& db) { return getDueSubscriptionsCount(db) > 0; }

bool SubscriptionAlertService::hasDueSubscriptions(const std::function<AppDatabase&()>& signedInFile)
{
    return getDueSubscriptionsCount(signedInFile) > 0;
}

void SubscriptionAlertService::clearCache() { dueCountCache() = {}; }

}  // namespace orvo
