#include "base/sqlite/schema_creator.h"

#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

namespace orvo::sql {

bool SchemaCreator::createIfNew(Connection& connection, const std::vector<SchemaEntity>& entities, int version,
                                const std::function<void(Connection&)>& seed)
{
    Transaction tx(connection, Transaction::Mode::immediate);
    // Checked again under the write lock: another process may have just created it.
    if (connection.userVersion() != 0) return false;
    for (const SchemaEntity& entity : entities) {
        // Tables are CREATE ... IF NOT EXISTS; an index that an interrupted
        // creation by an older release left behind is kept as it is.
        if (entity.kind == SchemaEntity::Kind::index &&
            connection.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {entity.name})) {
            continue;
        }
        connection.exec(entity.sql);
    }
    if (seed) seed(connection);
    connection.setUserVersion(version);
    tx.commit();
    return true;
}

}  // namespace orvo::sql
