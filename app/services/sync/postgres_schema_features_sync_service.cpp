/*
 * Syncs feature switches both ways between the local `schema_features` table and
 * `public.schema_features`, matching rows by feature name. The pull reads the server rows changed
 * since the stored cursor and hands them one at a time to applyRow, which weighs each against the
 * local row in its own transaction. The push then sends the rows whose `is_pushed` is 0, one
 * server transaction per row. That flag ties the two together: a row stored by the pull is written
 * with 1, so it is not sent back. One failing row is logged and the loop goes on, while the end of
 * the run or a lost push connection stops it.
 */
#include "app/services/sync/postgres_schema_features_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"
#include "app/services/sync/push_mark.h"

#include <pqxx/transaction>

namespace orvo {

namespace {

QString ft(const char* text)
{
    return QString::fromUtf8(text);
}

sql::SqlValue localStamp(const QVariant& remote)
{
    const auto date = sync_values::parseRemoteDate(remote);
    return date ? sql::SqlValue(date->toSecsSinceEpoch()) : sql::SqlValue();
}

}  // namespace

PostgresSchemaFeaturesSyncService::PostgresSchemaFeaturesSyncService(AppDatabase& db, std::function<void()> afterPull)
    : HandWrittenSyncService(db, QStringLiteral("schema_features"),
                             {ft("Skipping schema features sync: no user logged in"), ft("Schema features pull failed"),
                              ft("Schema features push failed")}),
      afterPull_(std::move(afterPull))
{
}

// Gives rows without a stamp the current time. In applyRow an unsent switch with a NULL stamp
// cannot win against the server's row; once repaired it is weighed as an edit made just now. That
// is why the pull calls this before applying rows. A failure here is only logged, so callers must
// still cope with NULL.
void PostgresSchemaFeaturesSyncService::repairNullStamps()
{
    try {
        db().connection().execute("UPDATE schema_features SET updated_at = ? WHERE updated_at IS NULL",
                                  {QDateTime::currentSecsSinceEpoch()});
        AppLogger::d(ft("Fixed any null updatedAt values in schema_features"));
    } catch (const std::exception& error) {
        AppLogger::w(ft("Could not fix null updatedAt values: ") + QString::fromUtf8(error.what()));
    }
}

// A missing cursor means a first pull: every row is read, and applyRow is told so because it then
// treats unsent local switches differently. The new cursor is stored only after the loop, so an
// exception that leaves this method keeps the old one and the same rows are read again.
void PostgresSchemaFeaturesSyncService::_pull(const ProgressCallback& onProgress)
{
    AppLogger::i(ft("=== SCHEMA FEATURES PULL SYNC START ==="));
    const std::optional<PullCursor> cursor = watermarks().pullCursor();
    AppLogger::i(ft("Current schema features pull sync state: ") + (cursor ? cursor->toText() : ft("null (first sync)")));
    const auto remote = openTenantConnection();
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.schema_features"));
    repairNullStamps();
    pqxx::result rows;
    qint64 xmin = 0;
    {
        // One snapshot: its xmin is where the next pull starts, so a switch
        // committed late, whatever its stamp, is never passed over.
        pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(*remote);
        // The xmin is the lowest transaction id still running, or the next id to be given out when
        // none is. If 100 is still open when 102 has committed, this yields 100: the pull sees the
        // row of 102 now, and the next one, starting from 100, also finds the row of 100.
        xmin = tx.exec1("SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint")[0].as<long long>();
        sync_sql::RemoteParams params;
        QString filter;
        if (cursor) {
            AppLogger::i(ft("Applied filter: schema features modified since last pull"));
            // The comparison includes the mark itself, since the transaction with that id had not
            // finished when the mark was taken. Rows may therefore arrive twice, which is
            // harmless: applying the same row to a clean switch writes the same values.
            filter = QStringLiteral("WHERE sync_xid >= $1::bigint\n");
            params.push_back(std::to_string(cursor->mark));
        } else {
            AppLogger::i(ft("No filter applied: will pull all schema features (first sync)"));
        }
        // The loop below reads these columns by position, 0 to 4, so the order of this list must
        // not change alone.
        rows = sync_sql::exec(tx,
                              QStringLiteral("SELECT feature_name, is_enabled, enabled_at, created_at, updated_at\n"
                                             "FROM public.schema_features\n") +
                                  filter + QStringLiteral("ORDER BY updated_at ASC"),
                              params);
    }
    const int n = int(rows.size());
    bool failed = false;
    if (n == 0) {
        AppLogger::i(ft("No new or updated schema features to pull"));
    } else {
        AppLogger::i(QStringLiteral("Pulled %1 schema features from PostgreSQL").arg(n));
        if (onProgress) onProgress(SyncOperation::pull, 0, n, std::nullopt, ft("Processing schema features..."));
        int c = 0;
        for (const auto& row : rows) {
            try {
                const QString feature = QString::fromUtf8(row[0].c_str());
                // A server row without a usable `updated_at` is treated as changed now.
                const auto updated = sync_values::parseRemoteDate(sync_values::fromRemote(row[4]));
                applyRow(feature, sync_values::fromRemote(row[1]).toBool(), sync_values::fromRemote(row[2]),
                         sync_values::fromRemote(row[3]), updated.value_or(QDateTime::currentDateTimeUtc()),
                         !cursor.has_value());
                // Counts rows handled without an error, including those where applyRow kept the
                // local switch. With 12 rows, progress is reported at 5 and 10, then once more at
                // the end.
                ++c;
                if (c % 5 == 0 && onProgress)
                    onProgress(SyncOperation::pull, c, n, ft("Feature: ") + feature,
                               QStringLiteral("Processed %1 of %2 features").arg(c).arg(n));
            } catch (const SyncRunEnded&) {
                throw;
            } catch (const std::exception& error) {
                failed = true;
                AppLogger::e(ft("Error processing schema feature row"), error);
            }
        }
        const QString done = QStringLiteral("Completed pulling %1 schema features").arg(c);
        if (onProgress) onProgress(SyncOperation::pull, c, n, std::nullopt, done);
        AppLogger::i(done);
    }
    // A switch that failed to apply keeps the cursor where it was: the next pull retries it.
    if (!failed) watermarks().storePullCursor({xmin, std::nullopt});
    AppLogger::i(ft("=== SCHEMA FEATURES PULL SYNC COMPLETE ==="));
    // Runs after every pull that gets this far, even with no rows or with failed ones. The cursor
    // is already settled, so an error in the callback is logged without undoing the pull.
    try {
        if (afterPull_) afterPull_();
        AppLogger::i(ft("Feature states refreshed after sync"));
    } catch (const std::exception& error) {
        AppLogger::e(ft("Error refreshing feature states"), error);
    }
}

// Returns true when the server's row was stored and false when an unsent local switch was kept.
// Reading, removing duplicates and writing share one transaction, and each return commits first.
bool PostgresSchemaFeaturesSyncService::applyRow(const QString& feature, bool enabled, const QVariant& enabledAt,
                                                 const QVariant& createdAt, const QDateTime& updatedAt, bool firstPull)
{
    auto& c = db().connection();
    sql::Transaction transaction(c);
    const auto local = c.query("SELECT id, is_enabled, updated_at, is_pushed FROM schema_features "
                               "WHERE feature_name = ? ORDER BY id",
                               {feature});
    if (local.size() > 1) {
        AppLogger::w(QStringLiteral("Found %1 duplicate entries for feature: %2. Cleaning up...")
                         .arg(local.size())
                         .arg(feature));
        // The lowest id survives, because the query orders by id: of 3, 7 and 9, rows 7 and 9 go
        // and row 3 is the one compared below.
        c.execute("DELETE FROM schema_features WHERE feature_name = ? AND id <> ?",
                  {feature, local.front().value(QStringLiteral("id"))});
        AppLogger::i(QStringLiteral("Removed %1 duplicate entries for feature: %2").arg(local.size() - 1).arg(feature));
    }
    const qint64 remoteSecs = updatedAt.toSecsSinceEpoch();
    if (local.empty()) {
        c.execute("INSERT INTO schema_features (feature_name, is_enabled, enabled_at, created_at, updated_at, is_pushed) "
                  "VALUES (?, ?, ?, ?, ?, 1)",
                  {feature, enabled, localStamp(enabledAt), localStamp(createdAt), remoteSecs});
        AppLogger::d(QStringLiteral("Created local feature: %1 (enabled: %2)").arg(feature).arg(enabled));
        transaction.commit();
        return true;
    }
    const sql::ResultRow& row = local.front();
    const sql::SqlValue localUpdated = row.value(QStringLiteral("updated_at"));
    // A device joining the business takes its switches; its own switches that
    // are off never turn the business's modules off.
    const bool adopt = firstPull && row.value(QStringLiteral("is_enabled")).integer() == 0 &&
                       row.value(QStringLiteral("is_pushed")).integer() == 0;
    // A pushed (clean) switch holds nothing the server lacks: the server's row,
    // restamped on its own clock, always applies. Only an unsent switch is
    // weighed against it, both stamps on the server's clock (the local one,
    // made on this device's clock, moved by the offset the engine measured).
    const bool clean = row.value(QStringLiteral("is_pushed")).integer() != 0;
    const bool localNewer =
        !clean && !localUpdated.isNull() &&
        sync_values::unsentLocalEditWins(sync_values::localDate(sync_values::fromLocal(localUpdated)), updatedAt);
    // An unsent switch that is off gives way on a first pull even if its stamp is newer; on later
    // pulls the same switch is kept when it wins on time. An unsent switch that is on is weighed
    // by time in both cases.
    if (!adopt && localNewer) {
        AppLogger::d(QStringLiteral("Skipped update for feature: %1 (local updated_at is newer or equal)").arg(feature));
        // Nothing was updated, but this commit still stores the removal of duplicates above.
        transaction.commit();
        return false;
    }
    // Setting `is_pushed` also drops the losing local edit from the next push. `created_at` keeps
    // its local value.
    c.execute("UPDATE schema_features SET is_enabled = ?, enabled_at = ?, updated_at = ?, is_pushed = 1 WHERE id = ?",
              {enabled, localStamp(enabledAt), remoteSecs, row.value(QStringLiteral("id"))});
    AppLogger::d(QStringLiteral("Updated local feature: %1 (enabled: %2)").arg(feature).arg(enabled));
    transaction.commit();
    return true;
}

void PostgresSchemaFeaturesSyncService::_push(const ProgressCallback& onProgress)
{
    AppLogger::i(ft("=== SCHEMA FEATURES PUSH SYNC START ==="));
    // Taken before the rows are read, so the watermark written at the end does not cover switches
    // changed during the push.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    repairNullStamps();
    // A switch pulled from the server is already there: only local changes go up.
    const auto rows = db().connection().query(
        "SELECT id, feature_name, is_enabled, enabled_at, created_at, updated_at FROM schema_features "
        "WHERE is_pushed = 0 ORDER BY id");
    AppLogger::i(QStringLiteral("Query executed: found %1 features matching filter criteria").arg(rows.size()));
    if (rows.empty()) {
        // With nothing to send, no connection is opened and the push watermark stays as it was.
        AppLogger::i(ft("No schema features to push"));
        return;
    }
    const int n = int(rows.size());
    const auto remote = openTenantConnection();
    if (onProgress) onProgress(SyncOperation::push, 0, n, std::nullopt, ft("Pushing schema features..."));
    int c = 0;
    for (const sql::ResultRow& row : rows) {
        const QString feature = row.value(QStringLiteral("feature_name")).text();
        try {
            const bool enabled = row.value(QStringLiteral("is_enabled")).integer() != 0;
            const auto date = [&row](const char* column) -> std::optional<std::string> {
                const auto d = sync_values::localDate(sync_values::fromLocal(row.value(QString::fromLatin1(column))));
                return d ? sync_values::toRemoteParam(*d) : std::nullopt;
            };
            {
                pqxx::work tx(*remote);
                // A switch named "pos" gets a server row even when it is off. For any other switch
                // that is off, an UPDATE matching no row is no error, and the switch still counts
                // as sent.
                if (enabled || feature == QLatin1String("pos")) {
                    // An existing row keeps its `created_at`; a new one without a local date gets
                    // the server's now(). The conflict clause relies on `feature_name` being
                    // unique on the server.
                    sync_sql::exec(tx,
                                   QStringLiteral("INSERT INTO public.schema_features (feature_name, is_enabled, "
                                                  "enabled_at, created_at)\nVALUES ($1, $2::boolean, $3::timestamptz, "
                                                  "COALESCE($4::timestamptz, now()))\nON CONFLICT (feature_name)\n"
                                                  "DO UPDATE SET\nis_enabled = EXCLUDED.is_enabled,\n"
                                                  "enabled_at = EXCLUDED.enabled_at"),
                                   {feature.toStdString(), std::string(enabled ? "true" : "false"), date("enabled_at"),
                                    date("created_at")});
                } else {
                    // Switched off here: the business's row goes off; none is made for it.
                    sync_sql::exec(tx,
                                   QStringLiteral("UPDATE public.schema_features SET is_enabled = false, "
                                                  "enabled_at = NULL WHERE feature_name = $1"),
                                   {feature.toStdString()});
                }
                // The server commits before the local mark is set. If the run stops between the
                // two, the switch is sent again, and both statements can be repeated with the same
                // outcome.
                tx.commit();
            }
            AppLogger::d(QStringLiteral("Pushed feature to PostgreSQL: %1 (enabled: %2)").arg(feature).arg(enabled));
            // Marked only if not switched again while it was on its way.
            push_mark::markIfUnchanged(db().connection(), QStringLiteral("schema_features"), row);
            ++c;
            if (c % 5 == 0 && onProgress)
                onProgress(SyncOperation::push, c, n, ft("Feature: ") + feature,
                           QStringLiteral("Pushed %1 of %2 features").arg(c).arg(n));
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            // On a closed connection the remaining rows would fail too, so the push ends here.
            // Rows already marked stay marked, and the watermark is not written.
            if (!remote->is_open()) throw;
            // Left unsent and named in the run's result: the next run sends it again.
            AppLogger::e(ft("Error pushing schema feature: ") + feature, error);
            SyncRefusals::record(QStringLiteral("schema_features"), QString::number(row.value(QStringLiteral("id")).integer()),
                                 QString::fromUtf8(error.what()));
        }
    }
    if (onProgress)
        onProgress(SyncOperation::push, c, n, std::nullopt, QStringLiteral("Completed pushing %1 schema features").arg(c));
    AppLogger::i(QStringLiteral("Pushed %1 schema features to remote").arg(c));
    // The pull time is read back and passed along so that writing the push time does not replace
    // it with nothing. The watermark is written even when some rows failed; they are not lost,
    // since rows are chosen by `is_pushed` and not by this time.
    const auto state = watermarks().read();
    watermarks().writeWithRetry(WatermarkStore::Kind::push, state ? state->lastPulledAt : std::nullopt,
                                sync_values::watermarkText(start));
    // With 7 switches found and 5 sent, this reports 2 of 7 left unsent.
    if (c < n)
        AppLogger::w(QStringLiteral("=== SCHEMA FEATURES PUSH SYNC ENDED: %1 of %2 switches left unsent ===").arg(n - c).arg(n));
    else
        AppLogger::i(ft("=== SCHEMA FEATURES PUSH SYNC COMPLETE ==="));
}

}  // namespace orvo

#include "moc_postgres_schema_features_sync_service.cpp"
