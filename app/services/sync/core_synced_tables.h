// The tables every business syncs, whatever modules it runs: the module
// switches, the catalogue, contacts, sales, stock and settings. The
// composition puts them before the modules' own declarations.
#pragma once

#include "app/services/sync/synced_table.h"

#include <vector>

namespace orvo {

[[nodiscard]] std::vector<SyncedTable> coreSyncedTables();

}  // namespace orvo
