// The schema version record of an account database (`public.schema_version`)
// and what a sign-in does with it. A database at the current version, or one
// without a record, gets the idempotent creation (which completes half-made
// databases and brings later parts) only when it is due: the newest record
// keeps, beside the version, the checksum of the creation texts that made it
// and the objects present after that run, and the creation runs again only
// when the program's texts differ or one of those objects is gone or changed.
// An older database takes the migration chain, one transaction per step,
// stopping at the first failing or missing step so it runs again at the next
// sign-in; once the chain reaches the current version the creation completes
// the database in the same run. Blocking; call off the UI thread. Holds only its step list; one
// instance per run.
#pragma once

#include "app/services/remote/migration_step.h"

#include <QString>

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
    static constexpr int kTargetVersion = 87;
    static constexpr int kFirstStep = 71;

    // Runs the creation; false when it finished without every part.
    using Creation = std::function<bool(pqxx::connection&)>;

    // The standard steps and the creation of RemoteSchema.
    SchemaMigrator();
    // `creationChecksum` stands for the texts `creation` runs (RemoteSchema::checksum()
    // when not given).
    SchemaMigrator(std::vector<MigrationStep> steps, Creation creation);
    SchemaMigrator(std::vector<MigrationStep> steps, Creation creation, QString creationChecksum);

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

    // The whole sign-in maintenance of one account database, one run at a
    // time per database (an advisory lock of its own transaction). Throws
    // when the version cannot be read, a required creation part fails or the
    // connection fails.
    void bringUpToDate(pqxx::connection& connection) const;

private:
    // Why the creation is due on a database recorded at the current version
    // ("" when it is not): no creation record, other texts, or an object the
    // record lists that is missing or changed. Throws when the read fails.
    [[nodiscard]] static QString creationDueReason(pqxx::transaction_base& tx, const QString& checksum);
    [[nodiscard]] static bool hasIntegerProductKeys(pqxx::transaction_base& tx);
    // Stores the checksum and the objects now present in the newest record.
    static void recordCreation(pqxx::transaction_base& tx, const QString& checksum);
    bool runStep(pqxx::connection& connection, const MigrationStep& step) const;
    void runCreation(pqxx::connection& connection, bool recorded) const;

    std::vector<MigrationStep> steps_;
    Creation creation_;
    QString creationChecksum_;
};

}  // namespace orvo
