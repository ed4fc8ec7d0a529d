// The count of subscriptions due for invoicing behind the point-of-sale
// badge: one query, kept for 300 seconds of wall-clock age. A clock that went
// back (negative age), another signed-in user or clearCache makes the next
// count read again. Process-wide state; UI thread.
#pragma once

#include <QDateTime>

#include <functional>

namespace orvo {

class AppDatabase;

class SubscriptionAlertService {
public:
    static constexpr qint64 kCacheSeconds = 300;

    // 0 on failure, the kept count left as it was.
    [[nodiscard]] static qint64 getDueSubscriptionsCount(AppDatabase& db);
    // The signed-in user's file, which throws NoOpenDatabaseError without one:
    // then nothing is due.
    [[nodiscard]] static qint64 getDueSubscriptionsCount(const std::function<AppDatabase&()>& signedInFile);
    [[nodiscard]] static bool hasDueSubscriptions(AppDatabase& db);
    [[nodiscard]] static bool hasDueSubscriptions(const std::function<AppDatabase&()>& signedInFile);
    static void clearCache();
};

}  // namespace orvo
