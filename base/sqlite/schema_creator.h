// Builds a new database file from its schema entity list in one transaction,
// so a failure half-way leaves the file as it was (version 0, creatable again).
// Runs on the connection's thread, usually inside its setup.
#pragma once

#include "base/sqlite/table_info.h"

#include <functional>
#include <vector>

namespace orvo::sql {

class Connection;

class SchemaCreator {
public:
    // When the file's user_version is 0: creates every entity in list order,
    // runs `seed` (default rows), and sets user_version to `version`, all in one
    // write transaction. Returns false when another connection created it first.
    // Any failure rolls everything back and is rethrown.
    static bool createIfNew(Connection& connection, const std::vector<SchemaEntity>& entities, int version,
                            const std::function<void(Connection&)>& seed = {});
};

}  // namespace orvo::sql
