// The administrator's step that keeps an account database's schema current.
// The business's tables, functions and triggers belong to the business's
// role, which nobody logs in as; a user's role holds row rights only, so her
// sign-in cannot run the schema steps. This runs them, on an administrator's
// connection to the account database, acting as that owner, so what they make
// belongs to it (and the users' group gets its row rights by default).
// Blocking; stateless.
#pragma once

#include <QString>

#include <pqxx/connection>

namespace orvo {

class OwnerMaintenance {
public:
    // Acts as `ownerRole` on `connection` and brings the schema up to date
    // (SchemaMigrator, creation and upgrade steps alike); the session acts as
    // the administrator again afterwards. Throws on failure.
    static void run(pqxx::connection& connection, const QString& ownerRole);
};

}  // namespace orvo
