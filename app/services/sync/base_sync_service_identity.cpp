// Alignment of local ids with the remote UUIDs of rows that had an integer key.
#include "app/services/sync/base_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/services/remote/named_query.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"

#include <QDateTime>

#include <pqxx/connection>
#include <pqxx/transaction>

#include <algorithm>
#include <stdexcept>

namespace orvo {

namespace {

// The integer key of a remote row, read from its text form. Null or anything that is not wholly a
// number gives nothing: " 42 " gives 42, "42a" gives none.
std::optional<qint64> oldIdOf(const pqxx::field& field)
{
    if (field.is_null()) return std::nullopt;
    bool ok = false;
    const qint64 value = QString::fromUtf8(field.c_str()).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Shared by the check and the alignment, so both judge the same live rows. Callers read the id at
// index 0 and old_id at index 1.
const char* const kPairsSql = "SELECT id, old_id FROM %1 WHERE deleted_at IS NULL AND old_id IS NOT NULL";

// Violations of local references in `tables`.
int referenceViolations(sql::Connection& connection, const QStringList& tables)
{
    int count = 0;
    for (const QString& table : tables)
        count += int(connection.query("PRAGMA foreign_key_check(" + table.toStdString() + ")").size());
    return count;
}

}  // namespace

bool BaseSyncService::hasOldIdColumn(pqxx::transaction_base& tx) const
{
    // A name without a schema is looked up in public: "items" becomes public and items, while
    // "shop.items" is split at the dot.
    const QStringList parts = config_->remoteTable.split(QLatin1Char('.'));
    const QString schema = parts.size() > 1 ? parts.first() : QStringLiteral("public");
    // The catalogue itself: the information schema's view took 12 ms on a
    // run's new connection (2 ms after), before every table's pull.
    return !NamedQuery(QStringLiteral("SELECT 1 FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                      "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = @schema "
                                      "AND c.relname = @table AND a.attname = 'old_id' AND a.attnum > 0 "
                                      "AND NOT a.attisdropped"))
                .bind(QStringLiteral("schema"), schema)
                .bind(QStringLiteral("table"), parts.last())
                .exec(tx)
                .empty();
}

// An empty list stands for no config, nobody signed in, no old_id column or no usable rows alike.
// Connection and query errors are thrown to the caller. The transaction only reads, so it ends
// without a commit.
std::vector<UuidSyncPair> BaseSyncService::fetchUuidSyncPairsFromCloud()
{
    if (!config_ || !SyncConnection::signedInDatabase()) return {};
    const auto remote = SyncConnection::open();
    pqxx::work tx(*remote);
    if (!hasOldIdColumn(tx)) return {};
    std::vector<UuidSyncPair> pairs;
    for (const auto& row : sync_sql::exec(tx, QString::fromLatin1(kPairsSql).arg(config_->remoteTable))) {
        const auto oldId = oldIdOf(row[1]);
        if (row[0].is_null() || !oldId) continue;
        pairs.push_back({QString::fromUtf8(row[0].c_str()), *oldId});
    }
    return pairs;
}

// Maps each integer remote_id of a live row to its local id. Where rows share a remote_id the last
// in the sort order stays, as insert replaces: ids "a" and "b" under 7 leave 7 mapped to "b".
QMap<qint64, QString> BaseSyncService::_loadLocalIdsByRemoteId(const QString& localTable)
{
    QMap<qint64, QString> ids;
    const auto rows = db_.connection().query("SELECT remote_id, id FROM " + localTable.toStdString() +
                                             " WHERE remote_id IS NOT NULL AND deleted_at IS NULL ORDER BY remote_id, id");
    for (const auto& row : rows) {
        const sql::SqlValue remoteId = row.value(QStringLiteral("remote_id"));
        const sql::SqlValue id = row.value(QStringLiteral("id"));
        // SQLite types values one by one, so a remote_id stored as text can turn up here; it is
        // left out of the map.
        if (remoteId.type() != sql::SqlValue::Type::integer) continue;
        // Integer ids become text, 12 turning into "12", so they can be compared with the cloud's
        // UUID text and used as the old id when re-keying.
        ids.insert(remoteId.integer(),
                   id.type() == sql::SqlValue::Type::integer ? QString::number(id.integer()) : id.text());
    }
    return ids;
}

// True means no row held on both sides differs, which includes having nothing to compare. False
// covers a mismatch as well as a check that could not be made: no config, nobody signed in, no
// old_id column, or an error.
bool BaseSyncService::verifyUuidMatching()
{
    if (!config_) {
        AppLogger::w(QStringLiteral("Cannot verify UUIDs: no config available"));
        return false;
    }
    if (!SyncConnection::signedInDatabase()) {
        AppLogger::w(QStringLiteral("Skipping UUID verification: no user logged in"));
        return false;
    }
    AppLogger::i(QStringLiteral("=== VERIFYING %1 UUID MATCHING ===").arg(config_->remoteTable));
    try {
        guardThread();
        const auto remote = SyncConnection::open();
        pqxx::work tx(*remote);
        if (!hasOldIdColumn(tx)) {
            AppLogger::w(QStringLiteral("old_id column not found in %1 - cannot verify UUIDs").arg(config_->remoteTable));
            return false;
        }
        const auto result = sync_sql::exec(tx, QString::fromLatin1(kPairsSql).arg(config_->remoteTable));
        if (result.empty()) {
            AppLogger::i(QStringLiteral("No records in cloud to verify"));
            return true;
        }
        const auto local = _loadLocalIdsByRemoteId(config_->localTableName);
        int matched = 0;
        QStringList mismatches;
        for (const auto& row : result) {
            const auto oldId = oldIdOf(row[1]);
            // Rows unknown to this device count neither as matched nor as mismatched, so a device
            // sharing no rows with the cloud passes with 0 matched.
            if (!oldId || !local.contains(*oldId)) continue;
            const QString cloud = QString::fromUtf8(row[0].c_str());
            if (local.value(*oldId) == cloud)
                ++matched;
            else
                mismatches << QStringLiteral("Record (remote_id=%1): local=%2, cloud=%3").arg(*oldId).arg(local.value(*oldId), cloud);
        }
        if (mismatches.isEmpty()) {
            AppLogger::i(QStringLiteral("UUID verification passed for %1: %2 records matched with same UUID")
                             .arg(config_->remoteTable).arg(matched));
            return true;
        }
        // The total is the rows found on both sides: 3 mismatches beside 5 matches are logged as 3
        // out of 8.
        AppLogger::w(QStringLiteral("UUID verification found %1 mismatches out of %2 matched records for %3:")
                         .arg(mismatches.size()).arg(mismatches.size() + matched).arg(config_->remoteTable));
        // The log lists ten at most; with 12 mismatches the line after the loop says 2 more.
        for (int i = 0; i < std::min<int>(10, mismatches.size()); ++i) AppLogger::w(QStringLiteral("  - ") + mismatches[i]);
        if (mismatches.size() > 10) AppLogger::w(QStringLiteral("  ... and %1 more").arg(mismatches.size() - 10));
        return false;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to verify UUID matching for %1").arg(config_->remoteTable), error);
        return false;
    }
}

// Counts the candidates first, so a table with no old_id values skips the row by row comparison.
// After that, every false from verifyUuidMatching counts as a need. An error here is logged and
// answers no.
bool BaseSyncService::isUuidSyncNeeded()
{
    if (!config_ || !SyncConnection::signedInDatabase()) return false;
    try {
        guardThread();
        const auto remote = SyncConnection::open();
        pqxx::work tx(*remote);
        if (!hasOldIdColumn(tx)) return false;
        const auto r = sync_sql::exec(
            tx, QStringLiteral("SELECT COUNT(*) as count FROM %1 WHERE deleted_at IS NULL AND old_id IS NOT NULL")
                    .arg(config_->remoteTable));
        if (r[0][0].as<long long>() <= 0) return false;
        return !verifyUuidMatching();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to check if UUID sync is needed"), error);
        return false;
    }
}

// Runs the alignment only when the check asks for it. An ordinary failure is logged and goes no
// further, so the sync can continue with the ids as they are; SyncRunEnded is passed on.
void BaseSyncService::alignIds()
{
    if (!config_ || !SyncConnection::signedInDatabase()) return;
    try {
        if (!isUuidSyncNeeded()) return;
        AppLogger::i(QStringLiteral("%1 UUID sync needed \u2013 aligning local ids to cloud UUIDs (old_id)").arg(entityName_));
        syncUuidsFromCloud();
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("%1 UUID sync check failed, continuing with sync").arg(entityName_), error);
    }
}

// Writes one column of a server row in a transaction of its own, so the connection must have none
// open. The column goes by its remote name, and a null value clears it. The stamp comes from the
// server's clock.
void BaseSyncService::reviseServerRow(pqxx::connection& remote, const QVariant& remoteId, const QString& column,
                                      const QVariant& value)
{
    // A column name cannot be a bound parameter and is put into the SQL text, so only names from
    // the table's config are let through.
    if (!config_ || std::none_of(config_->columns.begin(), config_->columns.end(),
                                 [&](const SyncColumn& c) { return c.remote == column; }))
        throw std::invalid_argument("not a synced column: " + column.toStdString());
    pqxx::work tx(remote);
    NamedQuery(QStringLiteral("UPDATE %1 SET %2 = @v, updated_at = now() WHERE id = @id").arg(config_->remoteTable, column))
        .bind(QStringLiteral("v"), value)
        .bind(QStringLiteral("id"), remoteId)
        .exec(tx);
    tx.commit();
}

// The local counterpart, taking the column by its local name. Clearing is_pushed marks the row
// unsent again, so the revised value still has to go up.
void BaseSyncService::reviseLocalRow(const QVariant& localId, const QString& column, const QVariant& value)
{
    if (!config_ || std::none_of(config_->columns.begin(), config_->columns.end(),
                                 [&](const SyncColumn& c) { return c.local == column; }))
        throw std::invalid_argument("not a synced column: " + column.toStdString());
    // updated_at is kept in whole seconds since the epoch, here from this device's clock.
    db_.connection().execute("UPDATE " + config_->localTableName.toStdString() + " SET " + column.toStdString() +
                                 " = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                             {sync_values::toLocal(value), sql::SqlValue(QDateTime::currentSecsSinceEpoch()),
                              sync_sql::localId(localId)});
}

// Sorts the cloud's pairs into already matching, not held here and to be changed, then hands the
// last group to rekeyAll in one go. Failures are logged and rethrown; alignIds decides whether the
// sync goes on.
void BaseSyncService::syncUuidsFromCloud()
{
    if (!config_) {
        AppLogger::w(QStringLiteral("Cannot sync UUIDs: no config available"));
        return;
    }
    if (!SyncConnection::signedInDatabase()) {
        AppLogger::w(QStringLiteral("Skipping UUID sync: no user logged in"));
        return;
    }
    guardThread();
    AppLogger::i(QStringLiteral("=== SYNCING %1 UUIDs FROM CLOUD ===").arg(config_->remoteTable));
    try {
        const auto pairs = fetchUuidSyncPairsFromCloud();
        if (pairs.empty()) {
            AppLogger::i(QStringLiteral("No records in cloud with old_id to sync UUIDs"));
            return;
        }
        AppLogger::i(QStringLiteral("Found %1 records in cloud with old_id").arg(pairs.size()));
        const auto local = _loadLocalIdsByRemoteId(config_->localTableName);
        int matched = 0, notFound = 0;
        std::vector<std::pair<QString, QString>> changes;  // (old local id, cloud UUID)
        for (const UuidSyncPair& pair : pairs) {
            if (!local.contains(pair.oldIdInt)) {
                AppLogger::d(QStringLiteral("No local record found with remote_id=%1 for cloud UUID=%2")
                                 .arg(pair.oldIdInt).arg(pair.cloudUuid));
                ++notFound;
            } else if (local.value(pair.oldIdInt) == pair.cloudUuid) {
                ++matched;
            } else {
                // Only collected here. Nothing is written until the whole list is known, so an
                // error while comparing leaves the local ids untouched.
                changes.emplace_back(local.value(pair.oldIdInt), pair.cloudUuid);
                AppLogger::d(QStringLiteral("Updated %1 UUID: %2 -> %3 (matched by remote_id=%4)")
                                 .arg(config_->remoteTable, local.value(pair.oldIdInt), pair.cloudUuid)
                                 .arg(pair.oldIdInt));
            }
        }
        // One timestamp serves every row re-keyed in this pass.
        if (!changes.empty()) rekeyAll(changes, QDateTime::currentSecsSinceEpoch());
        AppLogger::i(QStringLiteral("UUID sync complete for %1: %2 already matched, %3 updated, %4 not found locally")
                         .arg(config_->remoteTable)
                         .arg(matched)
                         .arg(changes.size())
                         .arg(notFound));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to sync UUIDs from cloud for %1").arg(config_->remoteTable), error);
        throw;
    }
}

// Moves local rows to new ids together with the child columns pointing at them. A failed step
// undoes every change in the list, not just the row it happened on.
void BaseSyncService::rekeyAll(const std::vector<std::pair<QString, QString>>& changes, qint64 now)
{
    // All or nothing: enforcement is off for the transaction (SQLite ignores
    // the switch inside one), and the references are checked before commit.
    sql::Connection& connection = db_.connection();
    const QList<ChildKeyRef> children = uuidSyncChildFkRefs().value_or(QList<ChildKeyRef>{});
    // Each table is listed once even if several of its columns refer to this one; listed twice,
    // its violations would be counted double. The table itself is included for references it
    // holds.
    QStringList tables{config_->localTableName};
    for (const ChildKeyRef& child : children)
        if (!tables.contains(child.table)) tables << child.table;
    // Broken references already present do not block the change. With 2 before, 2 after still
    // commits, while 3 rolls everything back.
    const int violationsBefore = referenceViolations(connection, tables);
    connection.exec("PRAGMA foreign_keys = OFF");
    try {
        // IMMEDIATE takes the write lock at the start, so another writer makes this fail before
        // any id has changed. That failure skips the inner ROLLBACK, as no transaction was begun.
        connection.exec("BEGIN IMMEDIATE");
        try {
            const std::string table = config_->localTableName.toStdString();
            for (const auto& [oldId, newId] : changes) {
                connection.execute("UPDATE " + table + " SET id = ?, updated_at = ? WHERE id = ?",
                                   {newId, sql::SqlValue(now), oldId});
                // Children follow their parent within the same pass. Between the two updates they
                // point at an id that no longer exists, which is why enforcement has to be off.
                for (const ChildKeyRef& child : children)
                    connection.execute("UPDATE " + child.table.toStdString() + " SET " + child.column.toStdString() +
                                           " = ? WHERE " + child.column.toStdString() + " = ?",
                                       {newId, oldId});
            }
            if (referenceViolations(connection, tables) > violationsBefore)
                throw std::runtime_error("re-keying would leave local references dangling");
            connection.exec("COMMIT");
        } catch (...) {
            connection.exec("ROLLBACK");
            throw;
        }
    } catch (...) {
        connection.exec("PRAGMA foreign_keys = ON");
        throw;
    }
    connection.exec("PRAGMA foreign_keys = ON");
    // Reached only after the commit, so a rolled back attempt marks no table as changed.
    for (const ChildKeyRef& child : children) connection.markChanged(child.table);
    connection.markChanged(config_->localTableName);
}

}  // namespace orvo
