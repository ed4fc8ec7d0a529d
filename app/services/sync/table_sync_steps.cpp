#include "app/services/sync/table_sync_steps.h"

#include "app/services/sync/sync_service_registry.h"

namespace orvo {

void addTableSyncSteps(SyncServiceRegistry& registry)
{
    (void)registry;
}

}  // namespace orvo
