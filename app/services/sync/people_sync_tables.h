// The people-management tables kept in step with the account's schema `hr`:
// what travels of each (columns, references, date columns), in run order.
// Plain data; people_sync_services builds the sync services from it.
#pragma once

#include "app/services/sync/sync_records.h"
#include "app/services/sync/synced_table.h"

#include <vector>

namespace orvo {

struct PeopleSyncReference {
    const char* column;     // local column holding the id
    const char* label;      // the engine's log lines name the row by it
    const char* entityKey;  // the referenced table's service; nullptr: a look-up of its own, no push
    // Whether the referenced table runs first. A unit's manager does not: the
    // engine pushes the one employee a unit names before the unit, while an
    // employee's department orders the tables.
    bool ordersTables = true;
};

struct PeopleSyncTable {
    const char* table;  // local name; the remote table is "hr.<table>"
    std::vector<const char*> columns;  // local names, in the order they travel
    std::vector<PeopleSyncReference> references;
    // Empty: the engine takes the local table's date-time columns.
    std::vector<const char*> dateColumns;
};

// The 37 tables in the order a people run syncs them. Job history travels
// too: a title typed on one device is the employee's on every device.
[[nodiscard]] const std::vector<PeopleSyncTable>& peopleSyncTables();

// Their declarations for the sync order, under the "hr" switch.
[[nodiscard]] std::vector<SyncedTable> peopleSyncedTables();

// The entity key of a table's service: "hr.<table>".
[[nodiscard]] QString peopleEntityKey(const char* table);

// The remote name of a local column: the employees' photo travels as
// base64 text in "photo_b64"; every other column keeps its name.
[[nodiscard]] QString peopleRemoteColumn(const PeopleSyncTable& table, const char* column);

}  // namespace orvo
