#include "app/services/startup/injection_container.h"

#include "app/core/app_logger.h"
#include "app/core/service_locator.h"
#include "app/data/app_database.h"
#include "app/services/sync/auto_sync_service.h"

namespace orvo {

namespace {
std::function<void()>& featureRefresh()
{
    static std::function<void()> refresh;
    return refresh;
}
}  // namespace

void setupInjector()
{
    ServiceLocator& locator = sl();
    if (locator.isRegistered<AppDatabase>()) return;
    // AppDatabase keeps its one open instance itself; the locator answers
    // whichever instance is open at the moment of asking.
    locator.registerDelegate<AppDatabase>([]() -> AppDatabase& { return AppDatabase::instance(); });
    locator.registerInstanceRef(&AutoSyncService::instance());
    // Writers below the services layer ask for sync through this interface.
    locator.registerInstanceRef<SyncTriggers>(&AutoSyncService::instance());
}

void reinitializeDatabaseForUser(const QString& username)
{
    AppDatabase::reinitializeForUser(username);
    if (!featureRefresh()) return;
    try {
        featureRefresh()();
        AppLogger::i(QStringLiteral("Feature states refreshed after database reinitialization"));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to refresh feature states after database reinitialization"), error);
    }
}

void setFeatureRefreshAfterUserChange(std::function<void()> refresh)
{
    featureRefresh() = std::move(refresh);
}

}  // namespace orvo
