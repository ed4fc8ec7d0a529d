// The table sync services this build has, registered under their keys.
#pragma once

namespace orvo {

class SyncServiceRegistry;

void addTableSyncSteps(SyncServiceRegistry& registry);

}  // namespace orvo
