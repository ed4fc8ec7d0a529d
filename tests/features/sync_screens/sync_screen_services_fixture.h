// The sync screens' services as the running program hands them over.
#pragma once

#include "app/features/sync_screens/services/sync_screen_services.h"
#include "app/l10n/locale_service.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_completion_service.h"
#include "app/services/sync/sync_progress_service.h"
#include "app/services/sync/sync_status_service.h"

namespace orvo::test {

// Builds the services struct that the sync widgets take from the process-wide singletons, in the
// order of its members, so state left there by one test is met by the next unless a fixture resets
// it.
inline SyncScreenServices syncScreenServices()
{
    return {AutoSyncService::instance(),       SyncStatusService::instance(), SyncProgressService::instance(),
            SyncCompletionService::instance(), PostgresService::instance(),   LocaleService::instance()};
}

}  // namespace orvo::test
