/*
 * Describes a set of tables to BaseSyncService as data: columns, references, date fields and, for
 * two of them, a natural key. One helper, declared(), turns such a description into a config, and
 * the factories hand that config to a plain DeclaredTableSyncService. The classes here exist where
 * a table needs more than a description: ids aligned before a pull, an invoice id translated both
 * ways, or a pull and push run as one guarded sequence. References are given as string keys and
 * resolved through the ServiceResolver passed in, so no service here holds another directly.
 */
#include "app/services/sync/declared_table_sync_services.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/planning_tables.h"
#include "app/data/tables/restaurant_tables.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_refusals.h"

#include <stdexcept>

namespace orvo {

namespace {

// One foreign key as written in the declarations below: the referring column, a name for the
// entity it points to, and the key under which the target is looked up.
struct Reference {
    const char* column;
    const char* entity;
    // Where the target is declared in this file, this is the same string as that service's own
    // name, such as "floors" for sections.floor_id. The two must stay alike.
    const char* key;
};

// Builds the config shared by the tables here. The remote table is the local name under "public.",
// and references, natural key and created are optional extras. Only the address of info is kept,
// so it must outlive the config. A caller may still change the result before handing it on, as the
// expenses and table orders do.
SyncTableConfig declared(const char* table, const sql::TableInfo& info, std::initializer_list<const char*> columns,
                         std::initializer_list<Reference> references = {},
                         std::initializer_list<const char*> naturalKey = {}, bool created = false)
{
    SyncTableConfig c;
    c.localTableName = QString::fromLatin1(table);
    c.remoteTable = QStringLiteral("public.") + c.localTableName;
    c.localTable = &info;
    // Each name serves for both sides. The list's order is kept and counts: the expenses reach one
    // column by its position to give it another local name.
    for (const char* column : columns) c.columns << SyncColumn{QString::fromLatin1(column), QString::fromLatin1(column)};
    for (const Reference& r : references) {
        ForeignKeyRef ref;
        ref.entityName = QString::fromLatin1(r.entity);
        ref.fkEntityKey = QString::fromLatin1(r.key);
        c.foreignKeys.emplace(QString::fromLatin1(r.column), std::move(ref));
    }
    QSet<QString> dates{QStringLiteral("updated_at"), QStringLiteral("deleted_at")};
    // Needs created set by the caller: listing created_at among the columns does not by itself
    // make it a date. Both tables that list it pass true.
    if (created) dates.insert(QStringLiteral("created_at"));
    c.dateColumns = dates;
    // The same columns serve for matching uuids and for local conflicts, so the two lists can't
    // drift apart. Without a natural key neither field is touched.
    if (naturalKey.size() > 0) {
        QStringList key;
        for (const char* k : naturalKey) key << QString::fromLatin1(k);
        c.uuidMatchColumns = key;
        c.localConflictColumns = key;
    }
    // One row the server refuses is set aside; the rest of the sync goes on.
    c.onPushRecordError = SyncRefusals::setAsideHook(c.localTableName);
    return c;
}

// True only for signed 32 and 64 bit values. Anything else, a number held as text included, is
// left for the caller to read through its text form.
bool isInteger(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
}

}  // namespace

// The server's tables of vendor links and recurring prices carry an
// `is_pushed` of their own; it is not exchanged: a row that went up was sent
// with this device's 0, and a device pulling that back would hold the row as
// unsent for good.
PostgresProductVendorsSyncService::PostgresProductVendorsSyncService(AppDatabase& db, ServiceResolver resolver)
    : BaseSyncService(db, QStringLiteral("product_vendors"),
                      declared("product_vendors", db::ProductVendorsTable::info(),
                               {"id", "product_id", "contact_id", "created_at", "updated_at", "deleted_at"},
                               {{"product_id", "product", "products"}, {"contact_id", "contact", "contacts"}},
                               {"product_id", "contact_id"}, true),
                      std::move(resolver))
{
}

void PostgresProductVendorsSyncService::pull()
{
    // Both tables declared with a natural key take this step, and it comes before the base pull;
    // if it throws, nothing is pulled.
    alignIds();
    BaseSyncService::pull();
}

// The natural key takes five columns because one product can have many prices. For product 7, a
// price for 1 month and one for 3 months are different rows, and so are two monthly prices in the
// same list with session limits 10 and 20. Leaving a column out of the key would make such rows
// count as one.
PostgresRecurringPricesSyncService::PostgresRecurringPricesSyncService(AppDatabase& db, ServiceResolver resolver)
    : BaseSyncService(db, QStringLiteral("recurring_prices"),
                      declared("recurring_prices", db::RecurringPricesTable::info(),
                               {"id", "product_id", "period_value", "period_unit", "price_list", "price", "is_active",
                                "notes", "session_limit", "created_at", "updated_at", "deleted_at"},
                               {{"product_id", "product", "products"}},
                               {"product_id", "period_value", "period_unit", "price_list", "session_limit"}, true),
                      std::move(resolver))
{
}

void PostgresRecurringPricesSyncService::pull()
{
    alignIds();
    BaseSyncService::pull();
}

// Names the column elsewhere that holds ids of this table: subscriptions.recurring_price_id. When
// a price's id is replaced, its subscriptions refer to it through that column.
std::optional<QList<ChildKeyRef>> PostgresRecurringPricesSyncService::uuidSyncChildFkRefs() const
{
    return QList<ChildKeyRef>{{QStringLiteral("recurring_price_id"), QStringLiteral("subscriptions")}};
}

// Takes no resolver, as this table declares no references.
std::unique_ptr<DeclaredTableSyncService> makePreparationPrintersSyncService(AppDatabase& db)
{
    return std::make_unique<DeclaredTableSyncService>(
        db, QStringLiteral("preparation_printers"),
        declared("preparation_printers", db::PreparationPrintersTable::info(),
                 {"id", "name", "paper_width", "category_filter", "auto_print", "display_order", "system_printer_url",
                  "updated_at", "deleted_at"}));
}

std::unique_ptr<DeclaredTableSyncService> makeProductAttributeGroupsSyncService(AppDatabase& db,
                                                                                 BaseSyncService::ServiceResolver resolver)
{
    return std::make_unique<DeclaredTableSyncService>(
        db, QStringLiteral("product_attribute_groups"),
        declared("product_attribute_groups", db::ProductAttributeGroupsTable::info(),
                 {"id", "name", "type", "selection_type", "required", "min_selections", "max_selections",
                  "display_order", "updated_at", "deleted_at"}),
        std::move(resolver));
}

// An option belongs to a group through attribute_group_id, the one column here that is declared as
// a reference.
std::unique_ptr<DeclaredTableSyncService> makeProductAttributeOptionsSyncService(
    AppDatabase& db, BaseSyncService::ServiceResolver resolver)
{
    return std::make_unique<DeclaredTableSyncService>(
        db, QStringLiteral("product_attribute_options"),
        declared("product_attribute_options", db::ProductAttributeOptionsTable::info(),
                 {"id", "attribute_group_id", "name", "price_adjustment", "default_selected", "display_order",
                  "updated_at", "deleted_at"},
                 {{"attribute_group_id", "group", "product_attribute_groups"}}),
        std::move(resolver));
}

std::unique_ptr<DeclaredTableSyncService> makeProductAttributeAssignmentsSyncService(
    AppDatabase& db, BaseSyncService::ServiceResolver resolver)
{
    return std::make_unique<DeclaredTableSyncService>(
        db, QStringLiteral("product_attribute_assignments"),
        declared("product_attribute_assignments", db::ProductAttributeAssignmentsTable::info(),
                 {"id", "product_id", "category_name", "attribute_group_id", "updated_at", "deleted_at"},
                 {{"attribute_group_id", "group", "product_attribute_groups"}}),
        std::move(resolver));
}

std::unique_ptr<DeclaredTableSyncService> makeFloorsSyncService(AppDatabase& db,
                                                                BaseSyncService::ServiceResolver resolver)
{
    return std::make_unique<DeclaredTableSyncService>(
        db, QStringLiteral("floors"),
        declared("floors", db::FloorsTable::info(), {"id", "name", "display_order", "updated_at", "deleted_at"}),
        std::move(resolver));
}

std::unique_ptr<DeclaredTableSyncService> makeSectionsSyncService(AppDatabase& db,
                                                                  BaseSyncService::ServiceResolver resolver)
{
    return std::make_unique<DeclaredTableSyncService>(
        db, QStringLiteral("sections"),
        declared("sections", db::SectionsTable::info(), {"id", "floor_id", "name", "display_order", "updated_at", "deleted_at"},
                 {{"floor_id", "floor", "floors"}}),
        std::move(resolver));
}

// Last link of a chain: a table names its section, a section its floor. The table orders below in
// turn name a restaurant table.
std::unique_ptr<DeclaredTableSyncService> makeRestaurantTablesSyncService(AppDatabase& db,
                                                                          BaseSyncService::ServiceResolver resolver)
{
    return std::make_unique<DeclaredTableSyncService>(
        db, QStringLiteral("restaurant_tables"),
        declared("restaurant_tables", db::RestaurantTablesTable::info(),
                 {"id", "section_id", "name", "capacity", "shape", "position_x", "position_y", "status", "updated_at",
                  "deleted_at"},
                 {{"section_id", "section", "sections"}}),
        std::move(resolver));
}

PostgresTableOrdersSyncService::PostgresTableOrdersSyncService(
    AppDatabase& db, ServiceResolver resolver, std::function<QVariant(const SyncRow&)> getId,
    std::function<std::optional<SyncRow>(const QVariant&)> tableQuery)
    : BaseSyncService(db, QStringLiteral("table_orders"), makeConfig(this, std::move(getId), std::move(tableQuery)),
                      std::move(resolver))
{
}

// Called while the base class is still being constructed from its result, so self may only be
// captured here, not used. The lambdas use it later, when the service exists. The invoice
// reference is added by hand because it resolves to the invoice's remote_id: local invoice 12 with
// remote_id 90 goes up as 90, and mapRemoteRow turns 90 back into 12.
SyncTableConfig PostgresTableOrdersSyncService::makeConfig(
    PostgresTableOrdersSyncService* self, std::function<QVariant(const SyncRow&)> getId,
    std::function<std::optional<SyncRow>(const QVariant&)> tableQuery)
{
    SyncTableConfig c = declared("table_orders", db::TableOrdersTable::info(),
                                 {"id", "table_id", "invoice_id", "updated_at", "deleted_at"},
                                 {{"table_id", "table", "restaurant_tables"}});
    ForeignKeyRef invoice;
    invoice.entityName = QStringLiteral("invoice");
    invoice.fkTableName = QStringLiteral("invoices");
    // The caller's functions win; these defaults apply only where an empty one was given. Here the
    // id sent is the invoice row's remote_id, not its local id.
    invoice.getId = getId ? std::move(getId) : [](const SyncRow& row) { return row.value(QStringLiteral("remote_id")); };
    // Finds the invoice by its local id in this device's database. No row gives nullopt, and so no
    // server id for the order.
    invoice.tableQuery = tableQuery ? std::move(tableQuery) : [self](const QVariant& id) -> std::optional<SyncRow> {
        const auto rows =
            self->db().connection().query("SELECT * FROM invoices WHERE id = ? LIMIT 1", {sql::SqlValue(id.toLongLong())});
        if (rows.empty()) return std::nullopt;
        return sync_sql::toSyncRow(rows.front());
    };
    c.foreignKeys.emplace(QStringLiteral("invoice_id"), std::move(invoice));
    // The row still holds the local invoice id, while fks holds the resolved one. The check has to
    // read fks: row would look valid even for an invoice that never went up.
    c.buildPushSql = [self](const SyncRow& row, const SyncRow& fks) -> PushStatement {
        // A local invoice id is no server id: an order whose invoice is not
        // on the server yet is held back (still unpushed, sent by a later run).
        const QVariant invoice = fks.value(QStringLiteral("invoice_id"));
        if (!invoice.isValid() || invoice.isNull()) {
            AppLogger::w(QStringLiteral("Table order %1 held back: its invoice %2 is not on the server yet")
                             .arg(row.value(QStringLiteral("id")).toString(),
                                  row.value(QStringLiteral("invoice_id")).toString()));
            return {};
        }
        return self->_buildPushSql(row, fks);
    };
    // The opposite direction of the push: the server's invoice id is looked up among the local
    // invoices' remote_id and replaced by the local id.
    c.mapRemoteRow = [self](const SyncRow& row) -> std::optional<SyncRow> {
        const QVariant remote = row.value(QStringLiteral("invoice_id"));
        // An order without an invoice has nothing to translate and is taken as it came.
        if (!remote.isValid() || remote.isNull()) return row;
        bool ok = false;
        const qint64 remoteId = isInteger(remote) ? remote.toLongLong() : remote.toString().trimmed().toLongLong(&ok);
        const auto local = self->db().connection().queryValue("SELECT id FROM invoices WHERE remote_id = ? LIMIT 1",
                                                              {sql::SqlValue(remoteId)});
        if (!local || local->isNull()) return std::nullopt;  // comes again with a later pull
        SyncRow mapped = row;
        mapped.insert(QStringLiteral("invoice_id"), sync_values::fromLocal(*local));
        return mapped;
    };
    return c;
}

PostgresExpenseSyncService::PostgresExpenseSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("expenses"),
                      [] {
                          SyncTableConfig c = declared("expenses", db::ExpensesTable::info(),
                                                       {"id", "title", "description", "amount", "category", "date_time",
                                                        "color", "notes", "updated_at", "deleted_at"});
                          // Position 5 is date_time in the list above (id is 0). Only the local
                          // name changes, the remote one stays date_time. Inserting a column
                          // before it would rename the wrong one.
                          c.columns[5].local = QStringLiteral("expense_date_time");
                          // The date set goes by the local name, so the renamed column is entered
                          // under its new one.
                          c.dateColumns->insert(QStringLiteral("expense_date_time"));
                          return c;
                      }())
{
}

// Wraps the check so that its failure doesn't stop the sync: an error is logged and answered with
// false, and pullThenPush goes on to a normal pull and push.
bool PostgresExpenseSyncService::_isUuidSyncNeeded()
{
    try {
        return isUuidSyncNeeded();
    } catch (const SyncRunEnded&) {
        // An ended run is not a failed check. It has to reach the caller instead of becoming
        // false, which would let the sync carry on.
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to check if expenses UUID sync is needed"), error);
        return false;
    }
}

// Runs the steps in a fixed order: uuids where needed, then pull, then push. A throw in one skips
// those after it, so nothing is pushed after a failed pull.
void PostgresExpenseSyncService::pullThenPush(const SyncProgressCallback& onProgress)
{
    // Each phase counts as a single step: it reports 0 of 1 at its start and 1 of 1 at its end.
    // The callback may be empty.
    const auto report = [&](SyncOperation op, int done, const char* message) {
        if (onProgress) onProgress(op, done, 1, std::nullopt, QString::fromLatin1(message));
    };
    try {
        if (_isUuidSyncNeeded()) {
            AppLogger::i(QStringLiteral("Expenses UUID sync needed - syncing UUIDs from cloud before normal sync"));
            syncUuidsFromCloud();
            AppLogger::i(QStringLiteral("Expenses UUID sync completed - proceeding with normal sync"));
        } else {
            AppLogger::d(QStringLiteral("Expenses UUID sync not needed - proceeding with normal sync"));
        }
        report(SyncOperation::pull, 0, "Starting expenses pull...");
        pull();
        report(SyncOperation::pull, 1, "Expenses pull complete");
        report(SyncOperation::push, 0, "Starting expenses push...");
        push();
        report(SyncOperation::push, 1, "Expenses push complete");
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        // A conflict is recognised by the error's text alone, so rewording that message where it
        // is thrown would send it down the general path below. The caller gets a new error
        // starting with EXPENSE_SYNC_CONFLICT; the original text goes only to the log.
        if (QString::fromUtf8(error.what()).contains(QLatin1String("Expense sync conflict detected"))) {
            AppLogger::e(QStringLiteral("Expense sync conflict detected - may need retry"), error);
            throw std::runtime_error("EXPENSE_SYNC_CONFLICT: Expense sync requires retry");
        }
        AppLogger::e(QStringLiteral("Expense sync failed"), error);
        throw;
    }
    // Reached only when both pull and push returned, and then emitted once for the two.
    emit changed();
}

}  // namespace orvo

#include "moc_declared_table_sync_services.cpp"
