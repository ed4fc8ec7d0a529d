#include "app/services/remote/owner_maintenance.h"

#include "app/services/remote/pg_connection_settings.h"
#include "app/services/remote/schema_migrator.h"

#include <pqxx/nontransaction>

#include <stdexcept>

namespace orvo {

void OwnerMaintenance::run(pqxx::connection& connection, const QString& ownerRole)
{
    if (ownerRole.isEmpty()) throw std::invalid_argument("no owner role");
    {
        pqxx::nontransaction tx(connection);
        // An upgrade of a large database may take long: no statement limit here.
        tx.exec0(PgConnectionSettings::sessionStatements(0));
        tx.exec0("SET ROLE " + tx.quote_name(ownerRole.toStdString()));
    }
    struct ActAsAdministratorAgain {
        pqxx::connection& connection;
        ~ActAsAdministratorAgain()
        {
            try {
                pqxx::nontransaction(connection).exec0("RESET ROLE");
            } catch (const std::exception&) {
                // A broken connection acts as nobody.
            }
        }
    } reset{connection};
    SchemaMigrator().bringUpToDate(connection);
}

}  // namespace orvo
