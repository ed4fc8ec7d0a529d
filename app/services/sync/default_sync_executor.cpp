#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/people_sync_services.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/sync_worker.h"
#include "app/services/sync/table_sync_steps.h"

namespace orvo {

std::shared_ptr<SyncRequestExecutor> makeDefaultSyncExecutor()
{
    auto registry = std::make_unique<SyncServiceRegistry>();
    addTableSyncSteps(*registry);
    addPeopleSyncSteps(*registry);
    return std::make_shared<SyncWorker>(std::move(registry));
}

}  // namespace orvo
