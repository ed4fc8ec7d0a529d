#include "app/services/startup/injection_container.h"

#include "app/core/app_logger.h"
#include "app/core/service_locator.h"
#include "app/data/app_database.h"
#include "app/services/money/money_settings_loader.h"
#include "app/services/money/pos_display_settings.h"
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
    // The signed-in user's file, as AppDatabase::getInstance answers it at the
    // moment of asking: one accessor, and none at all while nobody is signed in.
    locator.registerDelegate<AppDatabase>([]() -> AppDatabase& { return AppDatabase::getInstance(); });
    locator.registerInstanceRef(&AutoSyncService::instance());
}

void reinitializeDatabaseForUser(const QString& username)
{
    AppDatabase::reinitializeForUser(username);
    try {
        // A file written by an older version may lack columns; added before anything reads it.
        AppDatabase& file = AppDatabase::getInstance();
        file.ensureProductsTableSchema();
        file.ensureSettingsTableSchema();
        AppLogger::i(QStringLiteral("Database schema verified successfully"));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Database schema verification failed"), error);
    }
    try {
        // The first statement opens the file: a file this program refuses fails here, not later.
        MoneySettingsLoader::loadAndFollow(AppDatabase::getInstance());
        // The till's grid look of this user, read before the till is made.
        PosDisplaySettings::initialize(AppDatabase::getInstance());
    } catch (...) {
        AppDatabase::closeDatabase();  // no half-open session stays behind
        throw;
    }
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
