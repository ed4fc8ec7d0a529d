/*
 * Syncs the links between package products and their base products with the server, where the
 * product pair, not a row id, identifies a link on both sides. A pull reads the rows changed since
 * the stored cursor and applies each in its own local transaction, first fetching a product the
 * link needs. A push sends the rows whose is_pushed is 0 through an upsert, then marks each as
 * sent if it did not change meanwhile. Both directions soft-delete by way of deleted_at. The
 * cursor moves on only when no row was held back, so applying the same row twice has to be
 * harmless.
 */
#include "app/services/sync/postgres_product_packages_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/features/packaging/services/packaging_service.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"

#include <pqxx/transaction>

#include <stdexcept>

namespace orvo {

namespace {

// The pair is the conflict key, so sending a link again updates the same row and RETURNING yields
// its existing id. On conflict created_at keeps the server's value, while deleted_at is
// overwritten even with null, which brings a deleted link back.
const char* const kRelationUpsert =
    "INSERT INTO product_packages (package_product_id, base_product_id, quantity, package_barcode, created_at, "
    "updated_at, deleted_at)\n"
    "VALUES ($1, $2, $3, $4, coalesce($5::timestamptz, now()), coalesce($6::timestamptz, now()), $7)\n"
    "ON CONFLICT (package_product_id, base_product_id) DO UPDATE SET\n"
    "quantity = EXCLUDED.quantity,\n"
    "package_barcode = EXCLUDED.package_barcode,\n"
    "updated_at = EXCLUDED.updated_at,\n"
    "deleted_at = EXCLUDED.deleted_at\n"
    "RETURNING id";

// An absent date stays empty, which suits all three uses: the upsert falls back to now() for
// created_at and updated_at, and an empty deleted_at means the link is live.
QVariant ppUtc(const QVariant& local)
{
    const auto date = sync_values::localDate(local);
    return date ? QVariant(date->toUTC()) : QVariant();
}

// Local dates are stored as whole seconds, so a server time of 12:00:00.900 is kept as 12:00:00.
sql::SqlValue ppStamp(const std::optional<QDateTime>& date)
{
    return date ? sql::SqlValue(qint64(date->toSecsSinceEpoch())) : sql::SqlValue();
}

// Sends one local relation row (as read) and marks it when unchanged since.
qint64 sendRelation(AppDatabase& db, pqxx::connection& remote, const SyncRow& r)
{
    // The order must match $1 to $7 in kRelationUpsert.
    const QVariantList params{r.value(QStringLiteral("package_product_id")), r.value(QStringLiteral("base_product_id")),
                              r.value(QStringLiteral("quantity")),           r.value(QStringLiteral("package_barcode")),
                              ppUtc(r.value(QStringLiteral("created_at"))), ppUtc(r.value(QStringLiteral("updated_at"))),
                              ppUtc(r.value(QStringLiteral("deleted_at")))};
    qint64 remoteId = 0;
    {
        // The server commit comes before the local mark. If the run stops between the two, the row
        // still has is_pushed 0 and the next push repeats the upsert on the same pair; the reverse
        // order could mark a row that never arrived.
        pqxx::work tx(remote);
        remoteId = sync_sql::exec(tx, QString::fromLatin1(kRelationUpsert), sync_sql::remoteParams(params))[0][0]
                       .as<long long>();
        tx.commit();
    }
    // The row is marked only if it still holds the values that were sent. If quantity 6 was sent
    // and the user made it 12 meanwhile, nothing matches, is_pushed stays 0 and the next push
    // sends 12. IS is used because = is never true between nulls, so a link without a barcode
    // would never be marked.
    db.connection().execute("UPDATE product_packages SET remote_id = ?, is_pushed = 1 WHERE id = ? AND quantity IS ? "
                            "AND package_barcode IS ? AND updated_at IS ? AND deleted_at IS ?",
                            {sql::SqlValue(remoteId), sync_sql::localId(r.value(QStringLiteral("id"))),
                             sync_values::toLocal(r.value(QStringLiteral("quantity"))),
                             sync_values::toLocal(r.value(QStringLiteral("package_barcode"))),
                             sync_values::toLocal(r.value(QStringLiteral("updated_at"))),
                             sync_values::toLocal(r.value(QStringLiteral("deleted_at")))});
    return remoteId;
}

}  // namespace

// productSync is borrowed and has to outlive its use here. It may be null, in which case
// ensureLocalProduct creates an own service when one is first needed.
PostgresProductPackagesSyncService::PostgresProductPackagesSyncService(AppDatabase& db, BaseSyncService* productSync)
    : HandWrittenSyncService(db, QStringLiteral("product_packages"),
                             {QStringLiteral("Skipping sync: no user logged in"),
                              QStringLiteral("Product packages pull failed"), QStringLiteral("Product packages push failed")}),
      productSync_(productSync)
{
}

// Defined here, where the included header makes the product service a complete type, as a
// unique_ptr needs for deleting it.
PostgresProductPackagesSyncService::~PostgresProductPackagesSyncService() = default;

// Returns true only when the product row is in the local table, pulling it once if needed.
// Failures are logged and returned as false; role only words the log messages.
bool PostgresProductPackagesSyncService::ensureLocalProduct(const QString& productId, const char* role)
{
    auto& c = db().connection();
    // Asked again after the pull, because the result of pullSingle is ignored: what counts is
    // whether the row is now here.
    const auto here = [&] { return c.queryValue("SELECT 1 FROM products WHERE id = ?", {productId}).has_value(); };
    if (here()) return true;
    AppLogger::w(QStringLiteral("%1 product %2 not found locally - syncing product first")
                     .arg(QString::fromLatin1(role), productId));
    try {
        if (!productSync_) {
            ownProductSync_ = std::make_unique<PostgresProductSyncService>(db());
            productSync_ = ownProductSync_.get();
        }
        (void)productSync_->pullSingle(productId);
    } catch (const SyncRunEnded&) {
        // Caught ahead of std::exception so that the end of the run is passed on and not taken for
        // a product that failed.
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error syncing %1 product %2").arg(QString::fromLatin1(role).toLower(), productId),
                     error);
        return false;
    }
    if (here()) return true;
    AppLogger::e(QStringLiteral("Failed to sync %1 product %2 - skipping package relationship")
                     .arg(QString::fromLatin1(role).toLower(), productId));
    return false;
}

// Applies one server row, read by position in the order _pull selects. False means a product is
// still missing and the row must come again; true also covers rows that needed no local write.
bool PostgresProductPackagesSyncService::applyRemoteRelation(const pqxx::row& row)
{
    const qint64 remoteId = row[0].as<long long>();
    const QString packageId = QString::fromUtf8(row[1].c_str());
    const QString baseId = QString::fromUtf8(row[2].c_str());
    // A null quantity throws here, and _pull then treats the row as held back.
    const qint64 quantity = row[3].as<long long>();
    const QVariant barcode = sync_values::fromRemote(row[4]);
    const auto created = sync_values::parseRemoteDate(sync_values::fromRemote(row[5]));
    const auto updated = sync_values::parseRemoteDate(sync_values::fromRemote(row[6]));
    const auto deleted = sync_values::parseRemoteDate(sync_values::fromRemote(row[7]));
    // Done before the transaction opens, so that it is not held during a product pull. If the
    // package product is missing, the base product is not tried.
    if (!ensureLocalProduct(packageId, "Package") || !ensureLocalProduct(baseId, "Base")) return false;
    auto& c = db().connection();
    sql::Transaction transaction(c);
    // Looked up by pair, so a link created here that has no remote_id yet is matched and takes
    // over the server's id instead of being duplicated.
    const auto local = c.query("SELECT id, updated_at, deleted_at, is_pushed FROM product_packages WHERE "
                               "package_product_id = ? AND base_product_id = ? LIMIT 1",
                               {packageId, baseId});
    if (!local.empty()) {
        // Newer wins: a local change not sent yet that is as new stays for the push.
        const auto& l = local.front();
        // A deletion counts as a change too. With updated_at 10:00 and deleted_at 10:05 the local
        // change dates from 10:05, and beats a server change from 10:03.
        const auto localChange =
            sync_values::maxDate(sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("updated_at")))),
                                 sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("deleted_at")))));
        const auto remoteChange = sync_values::maxDate(updated, deleted);
        if (l.value(QStringLiteral("is_pushed")).integer() != 1 && remoteChange &&
            sync_values::unsentLocalEditWins(localChange, remoteChange)) {
            AppLogger::i(QStringLiteral("Kept newer local package relationship: package_product=%1, base_product=%2")
                             .arg(packageId, baseId));
            // Reported as handled, so the kept local row does not hold the cursor back. Leaving
            // without a commit loses nothing, as only a read was done.
            return true;
        }
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!deleted) {
        // Pulled rows are stored with is_pushed 1, which keeps _push from sending them back.
        if (local.empty())
            c.execute("INSERT INTO product_packages (remote_id, package_product_id, base_product_id, quantity, "
                      "package_barcode, created_at, updated_at, deleted_at, is_pushed) VALUES (?, ?, ?, ?, ?, ?, ?, NULL, 1)",
                      {sql::SqlValue(remoteId), packageId, baseId, sql::SqlValue(quantity), sync_values::toLocal(barcode),
                       ppStamp(created ? created : now), ppStamp(updated ? updated : now)});
        else
            c.execute("UPDATE product_packages SET remote_id = ?, quantity = ?, package_barcode = ?, updated_at = ?, "
                      "deleted_at = NULL, is_pushed = 1 WHERE package_product_id = ? AND base_product_id = ?",
                      {sql::SqlValue(remoteId), sql::SqlValue(quantity), sync_values::toLocal(barcode),
                       ppStamp(updated ? updated : now), packageId, baseId});
        AppLogger::d(QStringLiteral("Synced package relationship: package_product=%1, base_product=%2, remote=%3")
                         .arg(packageId, baseId)
                         .arg(remoteId));
    } else if (!local.empty() && local.front().value(QStringLiteral("deleted_at")).isNull()) {
        // Only a link that is live here gets marked as deleted. A deleted pair unknown here is not
        // inserted, and one already deleted keeps its own dates.
        c.execute("UPDATE product_packages SET remote_id = ?, deleted_at = ?, updated_at = ?, is_pushed = 1 "
                  "WHERE package_product_id = ? AND base_product_id = ?",
                  {sql::SqlValue(remoteId), ppStamp(deleted), ppStamp(updated ? updated : deleted), packageId, baseId});
        AppLogger::d(QStringLiteral("Soft deleted package relationship: package_product=%1, base_product=%2")
                         .arg(packageId, baseId));
    }
    transaction.commit();
    return true;
}

void PostgresProductPackagesSyncService::_pull(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== PRODUCT_PACKAGES PULL START ==="));
    // Without a stored cursor no filter is added and the whole table is read, deleted links
    // included.
    const std::optional<PullCursor> cursor = watermarks().pullCursor();
    const auto remote = openTenantConnection();
    // Comes before the query because its filter reads sync_xid.
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.product_packages"));
    pqxx::result rows;
    qint64 xmin = 0;
    {
        // Repeatable read gives both statements one snapshot, so the new cursor fits exactly the
        // rows that were read.
        pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(*remote);
        // The oldest transaction still running becomes the next cursor, not the newest one seen.
        // If 100 is still open while 105 has committed, 100 is stored: the next pull reads 105
        // again but also finds the rows of 100, which a cursor of 105 would skip.
        xmin = tx.exec1("SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint")[0].as<long long>();
        sync_sql::RemoteParams params;
        QString filter;
        if (cursor) {
            // Must include the mark itself, since that transaction may have been unfinished at the
            // last pull.
            filter = QStringLiteral("WHERE sync_xid >= $1::bigint\n");
            params.push_back(std::to_string(cursor->mark));
        }
        rows = sync_sql::exec(tx,
                              QStringLiteral("SELECT pp.id, pp.package_product_id::text, pp.base_product_id::text, "
                                             "pp.quantity,\npp.package_barcode, pp.created_at, pp.updated_at, "
                                             "pp.deleted_at\nFROM product_packages pp\n") +
                                  filter + QStringLiteral("ORDER BY pp.updated_at ASC, pp.id"),
                              params);
    }
    const int n = int(rows.size());
    if (n == 0) AppLogger::i(QStringLiteral("No product_packages to pull"));
    else AppLogger::i(QStringLiteral("Pulling %1 product_package relationships from remote").arg(n));
    bool held = false;
    int count = 0;
    for (const auto& row : rows) {
        try {
            if (!applyRemoteRelation(row)) held = true;
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            // One failing row does not stop the rest, but it keeps the cursor in place.
            held = true;
            AppLogger::e(QStringLiteral("Error applying remote product package"), error);
        }
        ++count;
        // With 25 rows, progress is reported at 10, 20 and 25.
        if (onProgress && (count % 10 == 0 || count == n))
            onProgress(SyncOperation::pull, count, n, QStringLiteral("Package %1/%2").arg(count).arg(n),
                       QStringLiteral("Pulling product packages..."));
    }
    // A relation held back keeps the cursor where it was: the next pull retries it.
    if (!held) watermarks().storePullCursor({xmin, std::nullopt});
    AppLogger::i(QStringLiteral("=== PRODUCT_PACKAGES PULL COMPLETE === (processed: %1)").arg(count));
}

void PostgresProductPackagesSyncService::_push(const ProgressCallback& onProgress)
{
    // Taken before the rows are read, so the stored watermark is not later than a change made
    // during the push.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    AppLogger::i(QStringLiteral("=== PRODUCT_PACKAGES PUSH START ==="));
    auto& c = db().connection();
    // Only relations changed here: a pulled copy sent back would bounce between devices.
    std::vector<SyncRow> relations;
    // Deleted links are included; they go out through the same upsert with deleted_at set.
    for (const auto& r : c.query("SELECT * FROM product_packages WHERE is_pushed = 0 ORDER BY id"))
        relations.push_back(sync_sql::toSyncRow(r));
    const int n = int(relations.size());
    if (n == 0) {
        AppLogger::i(QStringLiteral("No local product_packages to push - all packages are up to date"));
        return;
    }
    const auto remote = openTenantConnection();
    if (onProgress) onProgress(SyncOperation::push, 0, n, std::nullopt, QStringLiteral("Starting push operation..."));
    int count = 0;
    for (const SyncRow& r : relations) {
        const QString packageId = r.value(QStringLiteral("package_product_id")).toString();
        const QString baseId = r.value(QStringLiteral("base_product_id")).toString();
        try {
            const qint64 remoteId = sendRelation(db(), *remote, r);
            AppLogger::i(QStringLiteral("Synced package relationship: localId=%1, remoteId=%2")
                             .arg(r.value(QStringLiteral("id")).toString())
                             .arg(remoteId));
            ++count;
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            // A product not on the server yet: the relation stays to be sent.
            if (!remote->is_open()) throw;
            // Reached only while the connection is open. A lost connection ends the push instead
            // of failing once for each remaining row.
            AppLogger::w(QStringLiteral("Package relationship %1/%2 not pushed, retried next push: %3")
                             .arg(packageId, baseId, QString::fromUtf8(error.what())));
        }
        if (onProgress && (count % 10 == 0 || count == n))
            onProgress(SyncOperation::push, count, n, QStringLiteral("Package %1/%2").arg(count).arg(n),
                       QStringLiteral("Pushing product packages..."));
        // Sits between rows, after the server commit and the local mark, so a run ending here
        // leaves no link half sent.
        SyncRun::checkpoint();
    }
    // Stored even if some links failed: rows are chosen by is_pushed, so those are still picked up
    // next time.
    watermarks().update(WatermarkStore::Kind::push, start);
    AppLogger::i(QStringLiteral("=== PRODUCT_PACKAGES PUSH COMPLETE === (processed: %1)").arg(count));
}

// Makes sure the link of one package product is on the server; other products are left alone.
// Errors are logged, not thrown. The connection must have no open transaction, as this starts its
// own and pqxx allows one at a time.
void PostgresProductPackagesSyncService::ensurePackagePushed(AppDatabase& db, pqxx::connection& remote,
                                                             const QString& productId)
{
    if (productId.isEmpty()) return;
    try {
        const auto relation = PackagingService(db).getBaseProductForPackage(productId);
        if (!relation) return;
        AppLogger::i(QStringLiteral("Product %1 is a package product - ensuring product_packages row is pushed")
                         .arg(productId));
        const auto rows = db.connection().query("SELECT * FROM product_packages WHERE id = ?",
                                                {sql::SqlValue(relation->id)});
        if (rows.empty()) {
            AppLogger::w(QStringLiteral("Product package relationship %1 not found locally").arg(relation->id));
            return;
        }
        const SyncRow r = sync_sql::toSyncRow(rows.front());
        const QVariant known = r.value(QStringLiteral("remote_id"));
        // A row marked as sent is still checked on the server; one never sent or changed since
        // goes straight to the upsert.
        if (known.isValid() && !known.isNull() && r.value(QStringLiteral("is_pushed")).toLongLong() == 1) {
            pqxx::work tx(remote);
            // Id and pair must both match, so an id that now belongs to another link does not
            // count.
            const bool there = !sync_sql::exec(tx, QStringLiteral("SELECT id FROM product_packages WHERE id = $1 AND "
                                                                  "package_product_id = $2 AND base_product_id = $3"),
                                               {std::to_string(known.toLongLong()), relation->packageProductId.toStdString(),
                                                relation->baseProductId.toStdString()})
                                    .empty();
            tx.commit();
            if (there) {
                AppLogger::i(QStringLiteral("Product package relationship already exists in PostgreSQL (remote_id: %1)")
                                 .arg(known.toLongLong()));
                return;
            }
        }
        // If the local remote_id is 41 but the server has no such row, the upsert may return 57,
        // which then replaces 41 locally.
        const qint64 remoteId = sendRelation(db, remote, r);
        AppLogger::i(QStringLiteral("Pushed product_packages row: local_id=%1, remote_id=%2").arg(relation->id).arg(remoteId));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error ensuring product_packages row is pushed for product %1").arg(productId), error);
    }
}

}  // namespace orvo

#include "moc_postgres_product_packages_sync_service.cpp"
