// The settings pages' services as the running program hands them over: the
// open business file and the program's own services.
#pragma once

#include "app/data/app_database.h"
#include "app/features/core/feature_manager.h"
#include "app/features/restaurant/services/restaurant_table_settings_service.h"
#include "app/features/settings/pages/settings_services.h"
#include "app/l10n/locale_service.h"
#include "app/services/printing/printer_service.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_progress_service.h"
#include "app/services/sync/sync_status_service.h"

namespace orvo::test {

inline SettingsServices settingsServices()
{
    // Read and written by the settings pages; the same store as any other's.
    static RestaurantTableSettingsService tables;
    return {[]() -> AppDatabase& { return AppDatabase::getInstance(); },
            FeatureManager::instance(),
            PostgresService::instance(),
            PrinterService::instance(),
            tables,
            LocaleService::instance(),
            {AutoSyncService::instance(), SyncStatusService::instance(), SyncProgressService::instance()}};
}

}  // namespace orvo::test
