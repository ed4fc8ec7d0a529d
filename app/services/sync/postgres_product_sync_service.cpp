#include "app/services/sync/postgres_product_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/product_data_service.h"
#include "app/data/queries/stock_queries.h"
#include "base/sqlite/connection.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_conflict_records.h"
#include "app/services/sync/sync_values.h"

#include <pqxx/transaction>

namespace orvo {

using sync_values::nonBlank;
using sync_values::present;

namespace {

// What deleting a product takes with it in one stroke (ProductDataService::
// softDeleteProduct): the package products built on it, its packages and its
// recurring price plans, all stamped with the product's deletion time. When a
// later edit brings the product back, the rows of that stamp come back with
// it; a package or plan deleted on its own before stays deleted.
void reviveOnServer(pqxx::transaction_base& tx, const std::string& productId, const std::optional<std::string>& deletedAt)
{
    const char* const deletion = "coalesce($2::timestamptz, (SELECT deleted_at FROM public.products WHERE id = $1::uuid))";
    const sync_sql::RemoteParams params{productId, deletedAt};
    sync_sql::exec(tx,
                   QStringLiteral("UPDATE public.products SET deleted_at = NULL WHERE deleted_at = %1 AND id IN "
                                  "(SELECT package_product_id FROM public.product_packages WHERE base_product_id = $1::uuid "
                                  "AND (deleted_at IS NULL OR deleted_at = %1))")
                       .arg(QLatin1String(deletion)),
                   params);
    sync_sql::exec(tx,
                   QStringLiteral("UPDATE public.product_packages SET deleted_at = NULL WHERE deleted_at = %1 AND "
                                  "(package_product_id = $1::uuid OR base_product_id = $1::uuid)")
                       .arg(QLatin1String(deletion)),
                   params);
    sync_sql::exec(tx,
                   QStringLiteral("UPDATE public.recurring_prices SET deleted_at = NULL WHERE deleted_at = %1 AND "
                                  "product_id = $1::uuid")
                       .arg(QLatin1String(deletion)),
                   params);
}

// The same here, for a deletion made here that lost before it went up: the
// rows stay unsent, and go up as they were before it.
void reviveHere(sql::Connection& c, const QString& productId, const sql::SqlValue& deletedAt)
{
    const sql::Args args{deletedAt, productId};
    c.execute("UPDATE products SET deleted_at = NULL WHERE deleted_at = ?1 AND id IN (SELECT package_product_id FROM "
              "product_packages WHERE base_product_id = ?2 AND (deleted_at IS NULL OR deleted_at = ?1))",
              args);
    c.execute("UPDATE product_packages SET deleted_at = NULL WHERE deleted_at = ?1 AND "
              "(package_product_id = ?2 OR base_product_id = ?2)",
              args);
    c.execute("UPDATE recurring_prices SET deleted_at = NULL WHERE deleted_at = ?1 AND product_id = ?2", args);
}

}  // namespace

PostgresProductSyncService::PostgresProductSyncService(AppDatabase& db, ServiceResolver getSyncServiceForEntity,
                                                       BaseSyncService* productVendorsSyncService,
                                                       BaseSyncService* recurringPricesSyncService)
    : BaseSyncService(db, QStringLiteral("products"), makeConfig(this), std::move(getSyncServiceForEntity)),
      vendors_(productVendorsSyncService),
      prices_(recurringPricesSyncService)
{
}

SyncTableConfig PostgresProductSyncService::makeConfig(PostgresProductSyncService* self)
{
    SyncTableConfig c;
    c.remoteTable = QStringLiteral("public.products");
    c.localTable = &db::ProductsTable::info();
    c.localTableName = QStringLiteral("products");
    c.childKeys = childKeys({"product_vendors.product_id", "product_custom_fields.product_id",
                             "recurring_prices.product_id", "subscriptions.product_id", "invoice_lines.product_id",
                             "transfer_order_lines.product_id", "warehouse_stock.product_id",
                             "product_packages.package_product_id", "product_packages.base_product_id",
                             "product_attribute_assignments.product_id"});
    c.columns = syncColumns({"id", "barcode", "qr_code", "name", "price", "cost", "category=category_name",
                             "subcategory=subcategory_name", "stock_qty", "is_active", "vendor_ids", "image_b64=image",
                             "is_recurring", "type", "updated_at", "deleted_at"});
    c.base64Columns = QSet<QString>{QStringLiteral("image")};
    c.pushDefaults = QVariantMap{{QStringLiteral("vendor_ids"), QStringLiteral("[]")},
                                 {QStringLiteral("category_name"), QString()},
                                 {QStringLiteral("subcategory_name"), QString()}};
    // A pulled product shows its synced stock and is clean.
    c.mapRemoteRow = [self](const SyncRow& row) -> std::optional<SyncRow> {
        SyncRow out = row;
        self->refreshUnbooked();
        const qint64 unbooked = self->unbooked_.value(row.value(QStringLiteral("id")).toString());
        out.insert(QStringLiteral("display_stock_qty"),
                   unbooked == 0 ? row.value(QStringLiteral("stock_qty"))
                                 : QVariant(row.value(QStringLiteral("stock_qty")).toLongLong() + unbooked));
        out.insert(QStringLiteral("stock_manually_adjusted"), false);
        out.insert(QStringLiteral("is_pushed"), true);
        return out;
    };
    c.pulledLocalColumns = QStringList{QStringLiteral("display_stock_qty"), QStringLiteral("stock_manually_adjusted"),
                                       QStringLiteral("is_pushed")};
    c.clearedAfterPush = QStringList{QStringLiteral("stock_manually_adjusted")};
    c.pushesUnsentOnly = true;
    c.uniqueClash = clashRule(self);
    // A blank barcode is no barcode (the server's unique barcode would make every blank one clash).
    c.blankAsNone = QStringList{QStringLiteral("barcode")};
    // The server books stock from document lines: an existing product's
    // stock is overwritten only by a count made by hand.
    c.keptOnUpdateUnless = {{QStringLiteral("stock_qty"), QStringLiteral("stock_manually_adjusted")}};
    c.revivedOnServer = reviveOnServer;
    c.revivedHere = [self](const QString& id, const sql::SqlValue& deletedAt) {
        reviveHere(self->db().connection(), id, deletedAt);
    };
    c.onPushRecordError = [](pqxx::connection&, const SyncRow& row, const std::exception& error,
                             const QString&) -> std::optional<PushErrorAction> {
        // A clash nobody could be asked about fails the run. No answer to the
        // clash dialog mends any other refusal (an id from an older file that
        // is no UUID, a check): that row is set aside and the other products
        // still sync, instead of every run failing on it.
        if (SyncRefusals::isUniqueClash(error)) return std::nullopt;
        return SyncRefusals::setAside(QStringLiteral("products"), row, error);
    };
    return c;
}

void PostgresProductSyncService::pull()
{
    unbookedVersion_ = db().connection().dataVersion();
    unbooked_ = StockQueries(db().connection()).unbookedByProduct();
    try {
        BaseSyncService::pull();
    } catch (...) {
        unbooked_.clear();
        unbookedVersion_.reset();
        throw;
    }
    unbooked_.clear();
    unbookedVersion_.reset();
}

void PostgresProductSyncService::refreshUnbooked()
{
    // A row is stored inside the page's write transaction: a sale committed
    // since the last read is counted there, not overwritten by the server's figure.
    if (!unbookedVersion_) return;
    auto& c = db().connection();
    const qint64 version = c.dataVersion();
    if (version == *unbookedVersion_) return;
    unbookedVersion_ = version;
    unbooked_ = StockQueries(c).unbookedByProduct();
}

void PostgresProductSyncService::pullThenPush(const SyncProgressCallback& onProgress,
                                              const SyncClashResolver& conflictResolver)
{
    if (!SyncConnection::signedInDatabase()) {
        AppLogger::w(QStringLiteral("Skipping sync: no user logged in"));
        return;
    }
    alignIds();
    pull();
    if (vendors_) vendors_->pull();
    if (prices_) prices_->pull();
    setClashResolver(conflictResolver);
    onProgress_ = onProgress;
    try {
        BaseSyncService::push();
    } catch (...) {
        setClashResolver({});
        throw;
    }
    setClashResolver({});
    if (vendors_) vendors_->push();
    if (prices_) prices_->push();
}

UniqueClashRule PostgresProductSyncService::clashRule(PostgresProductSyncService* self)
{
    const auto revision = [](const char* key, bool onServer, const char* column, const char* resolution) {
        return UniqueClashRule::Revision{QString::fromLatin1(key), onServer, QString::fromLatin1(column),
                                         {QString::fromLatin1(resolution), QStringLiteral("changedBoth")}};
    };
    UniqueClashRule rule;
    rule.columns = QStringList{QStringLiteral("barcode"), QStringLiteral("name")};
    rule.shown = QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("barcode")};
    rule.revisions = {revision("newLocalBarcode", false, "barcode", "changedLocalBarcode"),
                      revision("newLocalName", false, "name", "changedLocalName"),
                      revision("newRemoteBarcode", true, "barcode", "changedRemoteBarcode"),
                      revision("newRemoteName", true, "name", "changedRemoteName")};
    rule.question = [self](const SyncRow& row, const QString& kind, const SyncRow& other) -> std::optional<QVariantMap> {
        const auto local = ProductDataService(self->db()).loadProduct(row.value(QStringLiteral("id")).toString());
        if (!local) return std::nullopt;  // gone from the file meanwhile
        ProductConflictInfo info;
        info.localProduct = *local;
        const QVariant remoteName = other.value(QStringLiteral("name"));
        info.remoteName = present(remoteName) ? remoteName.toString() : QStringLiteral("Unknown");
        if (present(other.value(QStringLiteral("barcode")))) info.remoteBarcode = other.value(QStringLiteral("barcode")).toString();
        info.conflictType = kind;
        info.message = QStringLiteral("%1 \"%2\" conflicts with existing product \"%3\"")
                           .arg(kind == QLatin1String("barcode") ? QStringLiteral("Barcode") : QStringLiteral("Name"),
                                nonBlank(row.value(kind)).value_or(QString()), info.remoteName);
        return info.toVariantMap();
    };
    rule.keepBoth = [self](pqxx::connection& remote, const SyncRow& row, const QString& kind, const SyncRow& other) {
        if (kind == QLatin1String("barcode")) {
            self->reviseServerRow(remote, other.value(QStringLiteral("id")), QStringLiteral("barcode"), QVariant());
            return PushErrorAction::retry;
        }
        // Two products without barcodes may not share a name on the server:
        // clearing a barcode would settle nothing.
        const QString name = row.value(QStringLiteral("name")).toString();
        const QString why = QStringLiteral("Keep Both cannot settle a name clash: product \"%1\" stays unsent "
                                           "until one of the two names changes").arg(name);
        AppLogger::w(why);
        if (self->onProgress_) self->onProgress_(SyncOperation::push, 0, 0, name, why);
        return PushErrorAction::skip;
    };
    return rule;
}

}  // namespace orvo

#include "moc_postgres_product_sync_service.cpp"
