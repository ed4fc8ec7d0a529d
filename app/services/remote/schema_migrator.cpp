#include "app/services/remote/schema_migrator.h"

#include "app/core/app_logger.h"
#include "app/services/remote/migration_steps.h"
#include "app/core/env_config.h"
#include "app/services/remote/pg_connection_settings.h"
#include "app/services/remote/named_query.h"
#include "app/services/remote/remote_schema.h"

#include <pqxx/result>
#include <pqxx/connection>
#include <pqxx/nontransaction>
#include <pqxx/transaction>

#include <algorithm>

namespace orvo {

namespace {

// Error texts pass through here before they are logged.
QString describe(const std::exception& error)
{
    return PgConnectionSettings::redact(EnvConfig::current(), QString::fromUtf8(error.what()));
}

QString s(const char* text) { return QString::fromUtf8(text); }

// One maintenance run per account database at a time, across programs.
constexpr const char* kMaintenanceLock = "SELECT pg_advisory_lock(7201084)";
constexpr const char* kMaintenanceUnlock = "SELECT pg_advisory_unlock(7201084)";

}  // namespace

SchemaMigrator::SchemaMigrator() : SchemaMigrator(MigrationSteps::standard(), &RemoteSchema::create) {}

SchemaMigrator::SchemaMigrator(std::vector<MigrationStep> steps, Creation creation)
    : steps_(std::move(steps)), creation_(std::move(creation))
{
}

std::optional<int> SchemaMigrator::readSchemaVersion(pqxx::transaction_base& tx)
{
    if (tx.exec("SELECT 1 FROM information_schema.tables WHERE table_schema = 'public' "
                "AND table_name = 'schema_version'")
            .empty())
        return std::nullopt;
    const pqxx::result r = tx.exec("SELECT version FROM public.schema_version ORDER BY id DESC LIMIT 1");
    if (r.empty() || r[0][0].is_null()) return std::nullopt;
    return r[0][0].as<int>();
}

int SchemaMigrator::getSchemaVersion(pqxx::connection& connection)
{
    try {
        pqxx::work tx(connection);
        const auto version = readSchemaVersion(tx);
        tx.commit();
        return version.value_or(0);
    } catch (const std::exception& error) {
        AppLogger::e(s("Error getting schema version: ") + describe(error));
        return 0;
    }
}

void SchemaMigrator::setSchemaVersion(pqxx::transaction_base& tx, int version)
{
    try {
        tx.exec0("CREATE TABLE IF NOT EXISTS public.schema_version ("
                 "id BIGSERIAL PRIMARY KEY, version INTEGER NOT NULL, applied_at TIMESTAMPTZ NOT NULL DEFAULT now())");
        NamedQuery(s("INSERT INTO public.schema_version (version) VALUES (@version)"))
            .bind(s("version"), version)
            .exec(tx);
    } catch (const std::exception& error) {
        AppLogger::e(s("Error setting schema version"), describe(error));
        throw;
    }
    AppLogger::i(s("Schema version updated to ") + QString::number(version));
}

bool SchemaMigrator::runStep(pqxx::connection& connection, const MigrationStep& step) const
{
    AppLogger::i(QStringLiteral("Running migration to version %1...").arg(step.version));
    if (!step.startLine.isEmpty()) AppLogger::i(step.startLine);
    try {
        pqxx::work tx(connection);
        tx.exec0("SET LOCAL lock_timeout = '30s'");
        tx.exec0("SET LOCAL client_min_messages = warning");
        step.work(tx);
        setSchemaVersion(tx, step.version);
        tx.commit();
    } catch (const std::exception& error) {
        AppLogger::e(step.errorLine, describe(error));
        return false;
    }
    AppLogger::i(step.completionLine);
    return true;
}

int SchemaMigrator::runChain(pqxx::connection& connection, int from) const
{
    int reached = from;
    for (int version = std::max(from + 1, kFirstStep); version <= kTargetVersion; ++version) {
        const auto step = std::find_if(steps_.begin(), steps_.end(),
                                       [version](const MigrationStep& s) { return s.version == version; });
        if (step == steps_.end() || !step->isBuilt()) {
            AppLogger::w(QStringLiteral("Migration %1 is not available in this version; the schema stays at version %2")
                             .arg(version)
                             .arg(reached));
            break;
        }
        // A failed step is retried at the next sign-in; later steps wait for it.
        if (!runStep(connection, *step)) break;
        reached = version;
    }
    return reached;
}

bool SchemaMigrator::hasIntegerProductKeys(pqxx::transaction_base& tx)
{
    const pqxx::result r = tx.exec(
        "SELECT data_type FROM information_schema.columns "
        "WHERE table_schema = 'public' AND table_name = 'products' AND column_name = 'id'");
    return !r.empty() && r[0][0].c_str() != std::string("uuid");
}

void SchemaMigrator::bringUpToDate(pqxx::connection& connection) const
{
    std::optional<int> version;
    bool integerKeys = false;
    {
        // Held until the end of the run or the connection closes.
        pqxx::nontransaction session(connection);
        session.exec0("SET lock_timeout = '60s'");
        session.exec(kMaintenanceLock);
        session.exec0("RESET lock_timeout");
        version = readSchemaVersion(session);
        if (!version) integerKeys = hasIntegerProductKeys(session);
    }
    const int current = version.value_or(0);
    AppLogger::i(s("Current schema version: ") + QString::number(current));
    AppLogger::i(s("Target schema version: ") + QString::number(kTargetVersion));

    if (current > kTargetVersion) {
        AppLogger::i(s("Schema is newer than this program knows; nothing to do"));
    } else if ((!version && !integerKeys) || current == kTargetVersion) {
        // Completes a creation that stopped half-way and adds later parts.
        AppLogger::i(s("Schema is at the current version; completing the schema"));
        creation_(connection);
        if (!version) {
            pqxx::work tx(connection);
            setSchemaVersion(tx, kTargetVersion);
            tx.commit();
        }
    } else {
        AppLogger::i(QStringLiteral("Running migrations from version %1 to %2...").arg(current).arg(kTargetVersion));
        runChain(connection, current);
    }
    pqxx::nontransaction unlock(connection);
    unlock.exec(kMaintenanceUnlock);
}

}  // namespace orvo
