#include "app/services/remote/schema_migrator.h"

#include "app/core/utf8.h"
#include "app/services/remote/remote_text.h"
#include "app/core/app_logger.h"
#include "app/services/remote/migration_steps.h"
#include "app/core/env_config.h"
#include "app/services/remote/pg_connection_settings.h"
#include "app/services/remote/named_query.h"
#include "app/services/remote/remote_schema.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

#include <pqxx/except>
#include <pqxx/result>
#include <pqxx/connection>
#include <pqxx/nontransaction>
#include <pqxx/transaction>

#include <algorithm>

namespace orvo {

namespace {

// Error texts pass through here before they are logged.
using remote_text::describe;

using utf8::s;

// One maintenance run per account database at a time, across programs: a
// claim with an end time, taken and given back in short transactions of
// their own. A lock of the session would be left behind by a pooler that
// hands the next statement another server connection, and one a user holds
// would stop every sign-in; a claim someone keeps only skips the maintenance.
// Its own schema, left out of the inventory of what the creation made.
constexpr const char* kClaimTable =
    "CREATE SCHEMA IF NOT EXISTS orvo_maintenance; "
    "CREATE TABLE IF NOT EXISTS orvo_maintenance.claim ("
    "only_row BOOLEAN PRIMARY KEY DEFAULT true CHECK (only_row), holder TEXT, until TIMESTAMPTZ)";
// Only the owner of the tables runs the maintenance: whoever else has rights
// on tables by default (the users' group) gets none on its claim or its
// version record (they may read them), so no user can hold it off or say
// it is done.
void keepForOwner(pqxx::transaction_base& tx, const char* table)
{
    // A DO block takes no parameters: the table's name goes by a setting of this transaction.
    tx.exec_params("SELECT set_config('orvo.kept_table', $1, true)", std::string(table));
    tx.exec0(
        "DO $$ DECLARE g RECORD; BEGIN "
        "FOR g IN SELECT DISTINCT a.grantee::regrole AS grantee FROM pg_class c, aclexplode(c.relacl) a "
        "WHERE c.oid = current_setting('orvo.kept_table')::regclass AND a.grantee <> c.relowner "
        "AND a.grantee <> 0 LOOP "
        "EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER ON %s FROM %s', "
        "current_setting('orvo.kept_table')::regclass, g.grantee); "
        "END LOOP; END $$");
}

constexpr const char* kClaim =
    "UPDATE orvo_maintenance.claim SET holder = $1, until = clock_timestamp() + INTERVAL '10 minutes' "
    "WHERE until IS NULL OR until < clock_timestamp() OR until > clock_timestamp() + INTERVAL '10 minutes' "
    "RETURNING 1";
constexpr const char* kRelease =
    "UPDATE orvo_maintenance.claim SET holder = NULL, until = NULL WHERE holder = $1";
// How long a sign-in waits for another device's maintenance, and how often
// it looks: long enough for a first creation on a server at work, short
// enough that a claim someone keeps costs a colleague's sign-in little.
constexpr int kClaimWaitMs = 5000;
constexpr unsigned long kClaimPollMs = 250;

// Takes the claim; false when another run holds it.
bool tryClaim(pqxx::connection& connection, const std::string& token)
{
    try {
        pqxx::work tx(connection);
        // A claim row (or the first run's lock) another transaction holds counts as claimed: nobody waits on it.
        tx.exec0("SET LOCAL lock_timeout = '1s'");
        if (tx.exec1("SELECT to_regclass('orvo_maintenance.claim') IS NULL")[0].as<bool>()) {
            // Orders two first runs' creation of the table; released with this transaction.
            tx.exec("SELECT pg_advisory_xact_lock(7201084)");
            tx.exec0(kClaimTable);
            keepForOwner(tx, "orvo_maintenance.claim");
        }
        tx.exec0("INSERT INTO orvo_maintenance.claim DEFAULT VALUES ON CONFLICT DO NOTHING");
        const bool claimed = !tx.exec_params(kClaim, token).empty();
        tx.commit();
        return claimed;
    } catch (const pqxx::sql_error& error) {
        // 55P03: a lock time-out (the library names no class of its own for it).
        if (error.sqlstate() != "55P03" && !QString::fromUtf8(error.what()).contains(QStringLiteral("lock timeout")))
            throw;
        return false;
    }
}

// Whether the connected role owns the database's tables (its public schema):
// the business's role, or the administrator acting as it. A user's own role
// holds row rights only.
bool ownsSchema(pqxx::connection& connection)
{
    pqxx::nontransaction tx(connection);
    const auto r = tx.exec("SELECT pg_has_role(current_user, n.nspowner, 'USAGE') FROM pg_namespace n "
                           "WHERE n.nspname = 'public'");
    return r.empty() || r[0][0].as<bool>();
}

// Gives the claim back when the run ends, however it ends.
struct Claim {
    pqxx::connection& connection;
    std::string token;
    bool held = false;
    ~Claim()
    {
        if (!held) return;
        try {
            pqxx::work tx(connection);
            tx.exec_params(kRelease, token);
            tx.commit();
        } catch (const std::exception& error) {
            AppLogger::w(s("Could not give back the schema maintenance claim; it ends by itself: ") + describe(error));
        }
    }
};

// Every object of the database's own schemas as one line of text, with a
// digest of its definition where one can change in place (a replaced
// function body, a disabled trigger, a loosened policy). Lines, not oids, so
// the creation's drop-and-create of the same object gives the same line.
constexpr const char* kInventory = R"SQL(
  inventory_ns AS (
    SELECT oid, nspname FROM pg_namespace
    WHERE nspname NOT IN ('pg_catalog', 'information_schema', 'orvo_maintenance') AND nspname NOT LIKE 'pg\_%'
  ),
  inventory_rel AS (
    SELECT c.oid, c.relkind, c.relrowsecurity, n.nspname || '.' || c.relname AS name
    FROM pg_class c JOIN inventory_ns n ON n.oid = c.relnamespace
  ),
  inventory(name) AS (
    SELECT 'relation ' || name || ' ' || relkind::text || CASE WHEN relrowsecurity THEN ' row security' ELSE '' END
      FROM inventory_rel
    UNION ALL
    SELECT 'column ' || r.name || '.' || a.attname || ' ' || format_type(a.atttypid, a.atttypmod)
           || CASE WHEN a.attnotnull THEN ' not null' ELSE '' END
           || coalesce(' default ' || pg_get_expr(d.adbin, d.adrelid), '')
      FROM pg_attribute a JOIN inventory_rel r ON r.oid = a.attrelid
      LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
      WHERE a.attnum > 0 AND NOT a.attisdropped
    UNION ALL
    SELECT 'index ' || r.name || ' ' || md5(pg_get_indexdef(i.indexrelid))
      FROM pg_index i JOIN inventory_rel r ON r.oid = i.indexrelid
    UNION ALL
    SELECT 'constraint ' || n.nspname || '.' || coalesce(c.relname, '') || '.' || con.conname || ' '
           || md5(pg_get_constraintdef(con.oid))
      FROM pg_constraint con JOIN inventory_ns n ON n.oid = con.connamespace
      LEFT JOIN pg_class c ON c.oid = con.conrelid
    UNION ALL
    SELECT 'trigger ' || r.name || '.' || tg.tgname || ' ' || tg.tgenabled::text || ' ' || md5(pg_get_triggerdef(tg.oid))
      FROM pg_trigger tg JOIN inventory_rel r ON r.oid = tg.tgrelid WHERE NOT tg.tgisinternal
    UNION ALL
    SELECT 'policy ' || r.name || '.' || p.polname || ' '
           || md5(p.polcmd::text || ' ' || p.polpermissive::text || ' ' || coalesce(pg_get_expr(p.polqual, p.polrelid), '')
                  || ' ' || coalesce(pg_get_expr(p.polwithcheck, p.polrelid), ''))
      FROM pg_policy p JOIN inventory_rel r ON r.oid = p.polrelid
    UNION ALL
    SELECT 'function ' || n.nspname || '.' || p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ') '
           || md5(coalesce(p.prosrc, ''))
      FROM pg_proc p JOIN inventory_ns n ON n.oid = p.pronamespace
    UNION ALL
    SELECT 'view ' || name || ' ' || md5(pg_get_viewdef(oid)) FROM inventory_rel WHERE relkind IN ('v', 'm')
    UNION ALL
    SELECT 'type ' || n.nspname || '.' || ty.typname
      FROM pg_type ty JOIN inventory_ns n ON n.oid = ty.typnamespace WHERE ty.typtype IN ('e', 'd')
  ))SQL";

constexpr const char* kRecordColumns =
    "ALTER TABLE public.schema_version ADD COLUMN IF NOT EXISTS creation_checksum TEXT, "
    "ADD COLUMN IF NOT EXISTS creation_objects TEXT[]";

}  // namespace

SchemaMigrator::SchemaMigrator() : SchemaMigrator(MigrationSteps::standard(), &RemoteSchema::create) {}

SchemaMigrator::SchemaMigrator(std::vector<MigrationStep> steps, Creation creation)
    : SchemaMigrator(std::move(steps), std::move(creation), RemoteSchema::checksum())
{
}

SchemaMigrator::SchemaMigrator(std::vector<MigrationStep> steps, Creation creation, QString creationChecksum)
    : steps_(std::move(steps)), creation_(std::move(creation)), creationChecksum_(std::move(creationChecksum))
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
                 "id BIGSERIAL PRIMARY KEY, version INTEGER NOT NULL, applied_at TIMESTAMPTZ NOT NULL DEFAULT now(), "
                 "creation_checksum TEXT, creation_objects TEXT[])");
        keepForOwner(tx, "public.schema_version");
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

QString SchemaMigrator::creationDueReason(pqxx::transaction_base& tx, const QString& checksum)
{
    if (tx.exec("SELECT 1 FROM information_schema.columns WHERE table_schema = 'public' "
                "AND table_name = 'schema_version' AND column_name = 'creation_objects'")
            .empty())
        return s("no creation is recorded");
    const pqxx::row r = tx.exec1(std::string("WITH") + kInventory + R"SQL(,
          newest AS (SELECT creation_checksum, creation_objects FROM public.schema_version ORDER BY id DESC LIMIT 1),
          missing AS (SELECT unnest(creation_objects) AS name FROM newest EXCEPT SELECT name FROM inventory)
        SELECT (SELECT creation_checksum FROM newest),
               (SELECT creation_objects IS NULL FROM newest),
               (SELECT count(*) FROM missing),
               (SELECT string_agg(name, '; ') FROM (SELECT name FROM missing ORDER BY name LIMIT 3) shown))SQL");
    if (r[0].is_null() || r[1].as<bool>(true)) return s("no creation is recorded");
    if (QString::fromUtf8(r[0].c_str()) != checksum) return s("the program's schema texts changed");
    if (const auto missing = r[2].as<long long>(); missing > 0)
        return QStringLiteral("%1 recorded objects are missing or changed (%2)").arg(missing).arg(QString::fromUtf8(r[3].c_str()));
    return {};
}

void SchemaMigrator::recordCreation(pqxx::transaction_base& tx, const QString& checksum)
{
    tx.exec0(kRecordColumns);
    NamedQuery(QString::fromUtf8(std::string("UPDATE public.schema_version SET creation_checksum = @checksum, "
                                             "creation_objects = ARRAY(WITH") +
                                 kInventory +
                                 " SELECT name FROM inventory ORDER BY name) "
                                 "WHERE id = (SELECT max(id) FROM public.schema_version)"))
        .bind(s("checksum"), checksum)
        .exec(tx);
}

void SchemaMigrator::runCreation(pqxx::connection& connection, bool recorded) const
{
    const bool complete = creation_(connection);
    pqxx::work tx(connection);
    if (!recorded) setSchemaVersion(tx, kTargetVersion);
    // A run that left a part out records nothing, so the next sign-in runs it again.
    if (complete) recordCreation(tx, creationChecksum_);
    tx.commit();
    if (!complete) AppLogger::w(s("The schema creation finished without every part; it runs again at the next sign-in"));
}

void SchemaMigrator::bringUpToDate(pqxx::connection& connection) const
{
    std::optional<int> version;
    bool integerKeys = false;
    QString creationDue;
    if (!ownsSchema(connection)) {
        // A user's role may only read and write rows: the schema is the
        // owner's, brought up to date by the administrator's step.
        pqxx::nontransaction session(connection);
        version = readSchemaVersion(session);
        if (version == kTargetVersion) creationDue = creationDueReason(session, creationChecksum_);
        if (version != kTargetVersion || !creationDue.isEmpty())
            AppLogger::w(QStringLiteral("The schema of this database is at version %1 (this program's: %2)%3; its "
                                        "maintenance is the administrator's step, run as the owner of its tables")
                             .arg(version.value_or(0))
                             .arg(kTargetVersion)
                             .arg(creationDue.isEmpty() ? QString() : s(", ") + creationDue));
        return;
    }
    Claim claim{connection, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()};
    QElapsedTimer waited;
    waited.start();
    while (!(claim.held = tryClaim(connection, claim.token))) {
        if (waited.elapsed() > kClaimWaitMs) {
            AppLogger::w(s("Another device's schema maintenance is still running; skipped it this time"));
            return;
        }
        QThread::msleep(kClaimPollMs);
    }
    {
        pqxx::nontransaction session(connection);
        version = readSchemaVersion(session);
        if (!version) integerKeys = hasIntegerProductKeys(session);
        if (version == kTargetVersion) creationDue = creationDueReason(session, creationChecksum_);
    }
    const int current = version.value_or(0);
    AppLogger::i(s("Current schema version: ") + QString::number(current));
    AppLogger::i(s("Target schema version: ") + QString::number(kTargetVersion));

    if (current > kTargetVersion) {
        AppLogger::i(s("Schema is newer than this program knows; nothing to do"));
    } else if (current == kTargetVersion && creationDue.isEmpty()) {
        // The creation drops and re-creates policies and triggers under
        // exclusive locks that hold up every other till of the business.
        AppLogger::i(s("Schema is at the current version and complete"));
    } else if ((!version && !integerKeys) || current == kTargetVersion) {
        // Completes a creation that stopped half-way and adds later parts.
        AppLogger::i(version ? s("Schema is at the current version; completing the schema: ") + creationDue
                             : s("Schema has no version record; running the creation"));
        runCreation(connection, version.has_value());
    } else {
        AppLogger::i(QStringLiteral("Running migrations from version %1 to %2...").arg(current).arg(kTargetVersion));
        // At the current version the creation completes what the steps do
        // not make (the people-management schema, later tables), so the next
        // sign-in finds nothing to do.
        if (runChain(connection, current) == kTargetVersion) {
            AppLogger::i(s("Migrations reached the current version; completing the schema"));
            runCreation(connection, true);
        }
    }
}

}  // namespace orvo
