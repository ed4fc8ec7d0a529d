// The schema version record of an account database (`public.schema_version`)
// and what a sign-in does with it: a database at the current version, or one
// without a record, gets the idempotent creation (which completes half-made
// databases and brings later parts); an older one takes the migration chain,
// one transaction per step, stopping at the first failing or missing step so
// it runs again at the next sign-in. Blocking; call off the UI thread. Holds
// only its step list; one instance per run.
#pragma once

#include "app/services/remote/migration_step.h"

#include <functional>
#include <optional>
#include <vector>

#include <pqxx/connection>

namespace pqxx {
class transaction_base;
}

namespace orvo {

class SchemaMigrator {
public:
    static constexpr int kTargetVersion = 84;
    static constexpr int kFirstStep = 71;

    using Creation = std::function<void(pqxx::connection&)>;

    // The standard steps and the creation of RemoteSchema.
    SchemaMigrator();
    SchemaMigrator(std::vector<MigrationStep> steps, Creation creation);

    // The newest record's version (highest id), nullopt when the table or a
    // row is missing. Throws when the read fails.
    [[nodiscard]] static std::optional<int> readSchemaVersion(pqxx::transaction_base& tx);
    // As readSchemaVersion, but 0 for no record and for a failed read (logged).
    [[nodiscard]] static int getSchemaVersion(pqxx::connection& connection);
    // Appends a record of `version`, making the table when missing. Throws.
    static void setSchemaVersion(pqxx::transaction_base& tx, int version);

    // Runs the steps above `from`, each with its record in one transaction.
    // Returns the version reached; never throws.
    int runChain(pqxx::connection& connection, int from) const;

    // The whole sign-in maintenance of one account database. Throws only
    // when the version cannot be read or the connection fails.
    void bringUpToDate(pqxx::connection& connection) const;

private:
    [[nodiscard]] static bool hasIntegerProductKeys(pqxx::transaction_base& tx);
    bool runStep(pqxx::connection& connection, const MigrationStep& step) const;

    std::vector<MigrationStep> steps_;
    Creation creation_;
};

}  // namespace orvo
