#include "app/services/sync/postgres_product_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/product_data_service.h"
#include "app/data/queries/stock_queries.h"
#include "base/sqlite/connection.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/services/remote/named_query.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"

#include <pqxx/transaction>

namespace orvo {

namespace {

const char* const kProductColumns[][2] = {
    {"id", "id"},         {"barcode", "barcode"},     {"qr_code", "qr_code"},
    {"name", "name"},     {"price", "price"},         {"cost", "cost"},
    {"category", "category_name"}, {"subcategory", "subcategory_name"}, {"stock_qty", "stock_qty"},
    {"is_active", "is_active"}, {"vendor_ids", "vendor_ids"}, {"image_b64", "image"},
    {"is_recurring", "is_recurring"}, {"type", "type"}, {"updated_at", "updated_at"},
    {"deleted_at", "deleted_at"}};

using sync_values::nonBlank;
using sync_values::present;

bool truthy(const QVariant& v)
{
    if (!present(v)) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    return v.toLongLong() == 1;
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
    for (const auto& pair : kProductColumns)
        c.columns << SyncColumn{QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1])};
    c.dateColumns = QSet<QString>{QStringLiteral("updated_at"), QStringLiteral("deleted_at")};
    c.base64Columns = QSet<QString>{QStringLiteral("image")};
    c.pushDefaults = QVariantMap{{QStringLiteral("vendor_ids"), QStringLiteral("[]")},
                                 {QStringLiteral("category_name"), QString()},
                                 {QStringLiteral("subcategory_name"), QString()}};
    // A pulled product shows its synced stock and is clean.
    c.mapRemoteRow = [self](const SyncRow& row) -> std::optional<SyncRow> {
        SyncRow out = row;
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
    c.buildPushSql = [self](const SyncRow& row, const SyncRow& fks) { return self->buildProductPush(row, fks); };
    c.onPushRecordError = [self](pqxx::connection& remote, const SyncRow& row, const std::exception& error,
                                 const QString&) -> std::optional<PushErrorAction> {
        // A barcode or a name the server holds already: the clash dialog's case.
        if (SyncRefusals::isUniqueClash(error)) return self->_handlePushError(remote, row, error);
        // No answer to the clash dialog mends any other refusal (an id from an
        // older file that is no UUID, a check): that row is set aside and the
        // other products still sync, instead of every run failing on it.
        return SyncRefusals::setAside(QStringLiteral("products"), row, error);
    };
    return c;
}

PushStatement PostgresProductSyncService::buildProductPush(const SyncRow& row, const SyncRow& foreignKeys)
{
    PushStatement statement = _buildPushSql(row, foreignKeys);
    // A blank barcode is no barcode (the server's unique barcode would make
    // every blank one clash).
    QVariant& barcode = statement.params[1];
    if (present(barcode) && barcode.toString().trimmed().isEmpty()) barcode = QVariant();
    // The server books stock from document lines: an existing product's
    // stock is overwritten only by a count made by hand.
    if (!truthy(row.value(QStringLiteral("stock_manually_adjusted")))) statement.keepOnUpdate << QStringLiteral("stock_qty");
    return statement;
}

void PostgresProductSyncService::pull()
{
    unbooked_ = StockQueries(db().connection()).unbookedByProduct();
    try {
        BaseSyncService::pull();
    } catch (...) {
        unbooked_.clear();
        throw;
    }
    unbooked_.clear();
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
    conflictResolver_ = conflictResolver;
    onProgress_ = onProgress;
    try {
        BaseSyncService::push();
    } catch (...) {
        conflictResolver_ = {};
        throw;
    }
    conflictResolver_ = {};
    if (vendors_) vendors_->push();
    if (prices_) prices_->push();
}

std::optional<QList<ChildKeyRef>> PostgresProductSyncService::uuidSyncChildFkRefs() const
{
    return QList<ChildKeyRef>{{QStringLiteral("product_id"), QStringLiteral("product_vendors")},
                              {QStringLiteral("product_id"), QStringLiteral("product_custom_fields")},
                              {QStringLiteral("product_id"), QStringLiteral("recurring_prices")},
                              {QStringLiteral("product_id"), QStringLiteral("subscriptions")},
                              {QStringLiteral("product_id"), QStringLiteral("invoice_lines")},
                              {QStringLiteral("product_id"), QStringLiteral("transfer_order_lines")},
                              {QStringLiteral("product_id"), QStringLiteral("warehouse_stock")},
                              {QStringLiteral("package_product_id"), QStringLiteral("product_packages")},
                              {QStringLiteral("base_product_id"), QStringLiteral("product_packages")},
                              {QStringLiteral("product_id"), QStringLiteral("product_attribute_assignments")}};
}

std::optional<PushErrorAction> PostgresProductSyncService::_handlePushError(pqxx::connection& remote,
                                                                             const SyncRow& row,
                                                                             const std::exception& error)
{
    if (!conflictResolver_ || !SyncRefusals::isUniqueClash(error)) return std::nullopt;
    const auto barcode = nonBlank(row.value(QStringLiteral("barcode")));
    const QString name = row.value(QStringLiteral("name")).toString();
    const auto lookup = [&](const QString& sql, const QString& key, const QString& value) {
        pqxx::work tx(remote);
        const pqxx::result r = NamedQuery(sql).bind(key, value).exec(tx);
        tx.commit();
        return r;
    };
    QString kind;
    pqxx::result found;
    if (barcode) {
        found = lookup(QStringLiteral("SELECT id, name, barcode FROM public.products WHERE barcode = @b LIMIT 1"),
                       QStringLiteral("b"), *barcode);
        if (!found.empty()) kind = QStringLiteral("barcode");
    }
    if (kind.isEmpty() && !name.isEmpty()) {
        found = lookup(QStringLiteral("SELECT id, name, barcode FROM public.products WHERE name = @n LIMIT 1"),
                       QStringLiteral("n"), name);
        if (!found.empty()) kind = QStringLiteral("name");
    }
    if (kind.isEmpty()) return std::nullopt;
    const auto local = ProductDataService(db()).loadProduct(row.value(QStringLiteral("id")).toString());
    if (!local) return PushErrorAction::skip;  // gone from the file meanwhile
    ProductConflictInfo info;
    info.localProduct = *local;
    const QVariant remoteName = sync_values::fromRemote(found[0][1]);
    const QVariant remoteBarcode = sync_values::fromRemote(found[0][2]);
    info.remoteName = present(remoteName) ? remoteName.toString() : QStringLiteral("Unknown");
    if (present(remoteBarcode)) info.remoteBarcode = remoteBarcode.toString();
    info.conflictType = kind;
    info.message = kind == QLatin1String("barcode")
                       ? QStringLiteral("Barcode \"%1\" conflicts with existing product \"%2\"").arg(*barcode, info.remoteName)
                       : QStringLiteral("Name \"%1\" conflicts with existing product \"%2\"").arg(name, info.remoteName);
    const std::optional<QVariantMap> answer = conflictResolver_(info.toVariantMap());
    if (!answer) return PushErrorAction::skip;
    const auto result = ProductConflictResolutionResult::fromVariantMap(*answer);
    if (!result) return PushErrorAction::skip;
    return act(remote, row, kind, sync_values::fromRemote(found[0][0]), *result);
}

PushErrorAction PostgresProductSyncService::act(pqxx::connection& remote, const SyncRow& row, const QString& kind,
                                                const QVariant& remoteId,
                                                const ProductConflictResolutionResult& result)
{
    using R = ProductConflictResolution;
    const QVariant localId = row.value(QStringLiteral("id"));
    const auto remoteUpdate = [&](const char* column, const QVariant& value) {
        reviseServerRow(remote, remoteId, QString::fromLatin1(column), value);
    };
    const auto localUpdate = [&](const char* column, const QString& value) {
        reviseLocalRow(localId, QString::fromLatin1(column), value);
    };
    const auto newLocalBarcode = nonBlank(result.newLocalBarcode);
    const auto newLocalName = nonBlank(result.newLocalName);
    const auto newRemoteBarcode = nonBlank(result.newRemoteBarcode);
    const auto newRemoteName = nonBlank(result.newRemoteName);
    const bool hasId = present(localId);
    switch (result.resolution) {
    case R::cancelled: return PushErrorAction::skip;
    case R::keepBoth: {
        if (kind == QLatin1String("name")) {
            // Two products without barcodes may not share a name on the
            // server: clearing a barcode would settle nothing.
            const QString why = QStringLiteral("Keep Both cannot settle a name clash: product \"%1\" stays unsent "
                                               "until one of the two names changes")
                                    .arg(row.value(QStringLiteral("name")).toString());
            AppLogger::w(why);
            if (onProgress_) onProgress_(SyncOperation::push, 0, 0, row.value(QStringLiteral("name")).toString(), why);
            return PushErrorAction::skip;
        }
        remoteUpdate("barcode", QVariant());
        return PushErrorAction::retry;
    }
    case R::changedLocalBarcode:
        if (!newLocalBarcode || !hasId) return PushErrorAction::skip;
        localUpdate("barcode", *newLocalBarcode);
        return PushErrorAction::retry;
    case R::changedLocalName:
        if (!newLocalName || !hasId) return PushErrorAction::skip;
        localUpdate("name", *newLocalName);
        return PushErrorAction::retry;
    case R::changedRemoteBarcode:
        if (!newRemoteBarcode) return PushErrorAction::skip;
        remoteUpdate("barcode", *newRemoteBarcode);
        return PushErrorAction::retry;
    case R::changedRemoteName:
        if (!newRemoteName) return PushErrorAction::skip;
        remoteUpdate("name", *newRemoteName);
        return PushErrorAction::retry;
    case R::changedBoth: {
        bool applied = false;
        if (newLocalBarcode && hasId) {
            localUpdate("barcode", *newLocalBarcode);
            applied = true;
        }
        if (newLocalName && hasId) {
            localUpdate("name", *newLocalName);
            applied = true;
        }
        if (newRemoteBarcode) {
            remoteUpdate("barcode", *newRemoteBarcode);
            applied = true;
        }
        if (newRemoteName) {
            remoteUpdate("name", *newRemoteName);
            applied = true;
        }
        return applied ? PushErrorAction::retry : PushErrorAction::skip;
    }
    }
    return PushErrorAction::skip;
}

}  // namespace orvo

#include "moc_postgres_product_sync_service.cpp"
