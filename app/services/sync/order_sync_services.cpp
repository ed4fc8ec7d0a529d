/*
 * Describes how subscriptions, package relations, order events and delivery orders are synced, and
 * adds what each needs around the common engine. Each config function lists the columns, the
 * references to other tables, a step that reshapes or holds back a pulled row, and a push
 * statement that waits while a reference is unsent. Pulling goes from the named tables to the
 * naming ones: the services pull contacts, products or prices first, a delivery fetches its
 * missing document, and a row whose reference is still absent is put off. The services for other
 * tables are created on first need and then reused.
 */
#include "app/services/sync/order_sync_services.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/sales_tables.h"
#include "app/models/delivery_order.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/integer_server_ids.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "app/services/sync/school_sync_services.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "base/sqlite/connection.h"

#include <pqxx/transaction>

namespace orvo {

namespace {

// Empty text counts as no value, like null, so a blank reference neither blocks a row nor is
// looked up.
bool valueGiven(const QVariant& v)
{
    return v.isValid() && !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// A pulled row whose rows named by these local UUID columns are not here waits for them.
std::optional<SyncRow> waitForRows(sql::Connection& c, const char* waiting, const SyncRow& row,
                                   std::initializer_list<std::pair<const char*, const char*>> columns)
{
    // Stops at the first missing row, so one log entry names one missing reference even if several
    // are absent. The table names join the SQL text directly and must stay literals from this
    // code; the id is bound as text.
    for (const auto& [column, table] : columns) {
        const QVariant id = row.value(QString::fromLatin1(column));
        if (!valueGiven(id)) continue;
        if (!c.queryValue("SELECT 1 FROM " + std::string(table) + " WHERE id = ?", {sql::SqlValue(id.toString())})) {
            AppLogger::w(QStringLiteral("%1 %2 waits for its %3 %4")
                             .arg(QString::fromLatin1(waiting))
                             .arg(row.value(QStringLiteral("remote_id")).toString(), QString::fromLatin1(column),
                                  id.toString()));
            return std::nullopt;
        }
    }
    return row;
}

// Runs while the service's base class is still being constructed, so self may be stored in the
// callbacks but not called here. The same holds for the other config functions that take self.
SyncTableConfig subscriptionConfig(AppDatabase& db, BaseSyncService* self)
{
    SyncTableConfig c = SyncRefusals::engineTable(
        "subscriptions", db::SubscriptionsTable::info(),
        syncColumns({"id=remote_id", "customer_id", "product_id", "start_date", "end_date", "is_active", "paused_at",
                   "cancelled_at", "last_invoice_date", "next_invoice_date", "quantity", "notes", "recurring_price_id",
                   "student_id", "session_limit_override", "updated_at", "deleted_at"}),
        {"start_date", "end_date", "paused_at", "cancelled_at", "last_invoice_date", "next_invoice_date", "updated_at",
         "deleted_at"});
    c.foreignKeys.emplace(QStringLiteral("customer_id"), foreignKeyRef("customer", "contacts"));
    c.foreignKeys.emplace(QStringLiteral("product_id"), foreignKeyRef("product", "products"));
    c.foreignKeys.emplace(QStringLiteral("recurring_price_id"), foreignKeyRef("recurring price", "recurring_prices"));
    c.foreignKeys.emplace(QStringLiteral("student_id"), foreignKeyRef("student", "students"));
    // The callbacks outlive this call and hold this pointer, so the database must outlive the
    // service.
    AppDatabase* database = &db;
    // student_id is not among the columns waitForRows checks. It is given in the keys with its
    // table instead, the way the delivery config treats invoice_id.
    integer_ids::apply(c, db, {c.remoteTable, c.localTableName, {}, {}, {{QStringLiteral("student_id"), QStringLiteral("students")}}},
                       [database](const SyncRow& row) {
                           return waitForRows(database->connection(), "subscriptions", row,
                                              {{"customer_id", "contacts"},
                                               {"product_id", "products"},
                                               {"recurring_price_id", "recurring_prices"}});
                       });
    // Sent without what it names, a subscription would count as sent and the
    // server would never learn its customer, plan or pupil: it waits instead.
    c.buildPushSql = integer_ids::holdBackUnsentReferences(
        [self](const SyncRow& row, const SyncRow& fks) { return self->_buildPushSql(row, fks); },
        {QStringLiteral("customer_id"), QStringLiteral("product_id"), QStringLiteral("recurring_price_id"),
         QStringLiteral("student_id")});
    return c;
}

SyncTableConfig packageConfig(AppDatabase& db, BaseSyncService* self)
{
    SyncTableConfig c = SyncRefusals::engineTable("product_packages", db::ProductPackagesTable::info(),
                                    syncColumns({"id=remote_id", "package_product_id", "base_product_id", "quantity",
                                               "package_barcode", "created_at", "updated_at", "deleted_at"}),
                                    {"created_at", "updated_at", "deleted_at"});
    // Both references lead to products but need separate entries, since either product of the pair
    // may be the one not sent yet.
    c.foreignKeys.emplace(QStringLiteral("package_product_id"), foreignKeyRef("package product", "products"));
    c.foreignKeys.emplace(QStringLiteral("base_product_id"), foreignKeyRef("base product", "products"));
    AppDatabase* database = &db;
    // A relation is one row by its pair of products, here as on the server.
    integer_ids::apply(c, db,
                       {c.remoteTable, c.localTableName,
                        {QStringLiteral("package_product_id"), QStringLiteral("base_product_id")}},
                       [database](const SyncRow& row) {
                           return waitForRows(database->connection(), "product_packages", row,
                                              {{"package_product_id", "products"}, {"base_product_id", "products"}});
                       });
    // A relation sent with one product missing would say nothing useful to the server, so both
    // references must be sent before it goes.
    c.buildPushSql = integer_ids::holdBackUnsentReferences(
        [self](const SyncRow& row, const SyncRow& fks) { return self->_buildPushSql(row, fks); },
        {QStringLiteral("package_product_id"), QStringLiteral("base_product_id")});
    return c;
}

// A pulled delivery's content as this program's writers store it.
std::optional<SyncRow> deliveryAsStoredHere(sql::Connection& c, SyncRow row)
{
    const QString status = QStringLiteral("delivery_status");
    // Reading the text into the enum and writing it back leaves only spellings that
    // deliveryStatusText produces.
    row.insert(status, deliveryStatusText(deliveryStatusFromString(row.value(status).toString())));
    const QString typeColumn = QStringLiteral("delivery_type");
    const auto type = deliveryTypeFromString(row.value(typeColumn).toString());
    // A type that is not recognised is stored as null, not as the server's raw text.
    row.insert(typeColumn, type ? QVariant(deliveryTypeText(*type)) : QVariant());
    const QString attentions = QStringLiteral("attentions");
    DeliveryOrder order;
    const QVariant text = row.value(attentions);
    // Parsed and written again, so the stored JSON has the form local writers give it; missing or
    // empty text goes in as no value.
    order.attentions = DeliveryOrder::attentionsFromJson(valueGiven(text) ? std::optional<QString>(text.toString()) : std::nullopt);
    const auto json = order.attentionsToJson();
    row.insert(attentions, json ? QVariant(*json) : QVariant());
    // No barcode from the server: an existing order keeps its own, a new one gets the default.
    const QString barcode = QStringLiteral("order_barcode");
    if (!valueGiven(row.value(barcode))) {
        const QVariant id = row.value(QStringLiteral("id"));
        // The row carries a local id only when the order is already here. With no id, or no
        // barcode stored under it, the default is built from the row's invoice_id: 42 gives
        // "ORD-42".
        const auto here = valueGiven(id) ? c.queryValue("SELECT order_barcode FROM delivery_orders WHERE id = ?",
                                                    {sql::SqlValue(id.toLongLong())})
                                     : std::nullopt;
        row.insert(barcode, here && !here->isNull()
                                ? QVariant(here->text())
                                : QVariant(QStringLiteral("ORD-%1").arg(row.value(QStringLiteral("invoice_id")).toString())));
    }
    return row;
}

// A delivery made on another device names a document this file may not have pulled yet: it comes first.
void fetchMissingInvoice(AppDatabase& db, const DeliveryOrderSyncService::Documents& documents, const QVariant& serverId)
{
    bool isNumber = false;
    const qint64 id = serverId.toLongLong(&isNumber);
    // An id that is not a number cannot be fetched, and a document already here needs no fetch;
    // both return quietly.
    if (!isNumber || db.connection().queryValue("SELECT 1 FROM invoices WHERE remote_id = ?", {sql::SqlValue(id)})) return;
    AppLogger::w(QStringLiteral("Delivery order names invoice %1 not found locally - fetching from remote...").arg(id));
    try {
        documents.fetch(db, id);
    } catch (const SyncRunEnded&) {
        // The end of the run has to reach the caller, so it is passed on before the general
        // handler can take it. Other failures are only logged, and the row goes on without its
        // document.
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to fetch invoice %1").arg(id), error);
    }
}

SyncTableConfig deliveryConfig(AppDatabase& db, BaseSyncService* self, const DeliveryOrderSyncService::Documents& documents)
{
    SyncTableConfig c = SyncRefusals::engineTable("delivery_orders", db::DeliveryOrdersTable::info(),
                                    syncColumns({"id=remote_id", "invoice_id", "order_barcode", "address2", "custom_request",
                                               "delivery_type", "delivery_date_time_window", "attentions", "number_of_bags",
                                               "delivery_status", "phone_number2", "time_to_receive", "notes",
                                               "updated_at", "deleted_at"}),
                                    {"updated_at", "deleted_at"});
    AppDatabase* database = &db;
    // Documents sync as parents with child tables: the reference reads the document's server id and sends it first.
    ForeignKeyRef invoice = foreignKeyRef("invoice", "");
    // This service is built without a lookup for other entity services, so the reference has no
    // entity key and brings its own query and push below.
    invoice.fkEntityKey.reset();
    invoice.fkTableName = QStringLiteral("invoices");
    // The value sent for the reference is the document's server id, not the local one that
    // invoice_id holds here.
    invoice.getId = [](const SyncRow& r) { return r.value(QStringLiteral("remote_id")); };
    invoice.tableQuery = [database](const QVariant& id) -> std::optional<SyncRow> {
        const auto rows = database->connection().query("SELECT * FROM invoices WHERE id = ?", {sql::SqlValue(id.toLongLong())});
        if (rows.empty()) return std::nullopt;
        return sync_sql::toSyncRow(rows.front());
    };
    // push is copied into the callback because documents is only a reference and may be gone when
    // the push runs.
    invoice.pushEntity = [database, push = documents.push](const QVariant& id) { return push(*database, id.toLongLong()); };
    c.foreignKeys.emplace(QStringLiteral("invoice_id"), invoice);
    // A document has one delivery, here as on the server.
    integer_ids::Keys keys{c.remoteTable, c.localTableName, {QStringLiteral("invoice_id")}, {},
                           {{QStringLiteral("invoice_id"), QStringLiteral("invoices")}}};
    // Here invoice_id is still the server's id, which fetchMissingInvoice looks up in remote_id.
    // Fetching now lets the id be matched to a local document afterwards.
    keys.fromRemote = [database, documents](SyncRow row) {
        fetchMissingInvoice(*database, documents, row.value(QStringLiteral("invoice_id")));
        return row;
    };
    integer_ids::apply(c, db, std::move(keys),
                       [database](const SyncRow& row) { return deliveryAsStoredHere(database->connection(), row); });
    c.buildPushSql = integer_ids::holdBackUnsentReferences(
        [self](const SyncRow& row, const SyncRow& fks) {
            PushStatement statement = self->_buildPushSql(row, fks);
            // A delivery belongs to its document: an update never moves it.
            statement.keepOnUpdate = QStringList{QStringLiteral("invoice_id")};
            return statement;
        },
        {QStringLiteral("invoice_id")});
    return c;
}

// The order of this list matters: orderEventConfig pairs each entry with a parameter position by
// index.
const QStringList& orderLinks()
{
    static const QStringList links{QStringLiteral("original_order_id"), QStringLiteral("postponed_from_order_id")};
    return links;
}

// A pulled order's links (server ids) as the local ids of the orders they
// name; one naming an order not here yet waits for it (an order links only to
// an earlier one, which the pull brings first).
std::optional<SyncRow> linksAsLocalIds(sql::Connection& c, SyncRow row)
{
    for (const QString& column : orderLinks()) {
        const QVariant link = row.value(column);
        if (!valueGiven(link)) continue;
        bool isNumber = false;
        // Text that is not a number finds no order, so such a row waits as well. A link of "17"
        // naming the order with remote_id 17 and local id 5 is stored as "5".
        const qint64 serverId = link.toString().trimmed().toLongLong(&isNumber);
        const auto local = isNumber ? c.queryValue("SELECT id FROM order_events WHERE remote_id = ?", {sql::SqlValue(serverId)})
                                    : std::nullopt;
        if (!local) {
            AppLogger::w(QStringLiteral("order_events %1 waits for the order %2 it names")
                             .arg(row.value(QStringLiteral("remote_id")).toString(), link.toString()));
            // The row is given up whole, including a first link already translated, so no order is
            // stored with half its links.
            return std::nullopt;
        }
        row.insert(column, QString::number(local->integer()));
    }
    return row;
}

SyncTableConfig orderEventConfig(AppDatabase& db, BaseSyncService* self)
{
    SyncTableConfig c = SyncRefusals::engineTable("order_events", db::OrderEventsTable::info(),
                                   syncColumns({"id=remote_id", "title", "event_date_time", "total", "customer_name",
                                                 "customer_id", "items", "details", "is_completed", "is_cancelled",
                                                 "payment_status", "is_postponed", "original_order_id",
                                                 "postponed_from_order_id", "notes", "order_discount_percent",
                                                 "order_number", "created_at", "updated_at", "deleted_at"}),
                                   {"event_date_time", "created_at", "updated_at", "deleted_at"});
    c.foreignKeys.emplace(QStringLiteral("customer_id"), foreignKeyRef("customer", "contacts"));
    AppDatabase* database = &db;
    integer_ids::apply(c, db, {c.remoteTable, c.localTableName},
                       [database](const SyncRow& row) -> std::optional<SyncRow> {
                           // The customer is checked first; the links are looked up only for a row
                           // that is not already waiting.
                           const auto waited = waitForRows(database->connection(), "order_events", row, {{"customer_id", "contacts"}});
                           return waited ? linksAsLocalIds(database->connection(), *waited) : std::nullopt;
                       });
    // Finds each link's place in the column list, which is also its place in the statement's
    // parameters. In the list above, counted from 0, original_order_id is entry 12 and
    // postponed_from_order_id entry 13. The outer loop runs over the links so that at[i] belongs
    // to orderLinks()[i]; both links must therefore stay in the column list.
    std::vector<int> at;
    for (const QString& link : orderLinks())
        for (int i = 0; i < int(c.columns.size()); ++i)
            if (c.columns[i].local == link) at.push_back(i);
    c.buildPushSql = integer_ids::holdBackUnsentReferences(
        [self, database, at](const SyncRow& row, const SyncRow& fks) -> PushStatement {
            // The statement built here still carries local ids in the link parameters; the loop
            // below has to replace them before it is returned.
            PushStatement statement = self->_buildPushSql(row, fks);
            // A link travels as the server id of the order it names (every
            // unsent order has one before a push; the server holds no
            // reference, so the two may arrive in either order).
            for (std::size_t i = 0; i < at.size(); ++i) {
                const QVariant link = row.value(orderLinks()[int(i)]);
                if (!valueGiven(link)) continue;
                const auto server = database->connection().queryValue("SELECT remote_id FROM order_events WHERE id = ?",
                                                                       {sql::SqlValue(link.toLongLong())});
                if (!server) {
                    // The named order no longer exists in this file, so the link goes up as null
                    // rather than as a local id that means something else on the server.
                    statement.params[at[i]] = QVariant();
                } else if (server->isNull()) {
                    AppLogger::w(QStringLiteral("Order %1 held back: the order it names has no server id yet")
                                     .arg(row.value(QStringLiteral("id")).toString()));
                    // An empty statement holds the order back; sending it now would lose the link.
                    return {};
                } else {
                    // The reverse of linksAsLocalIds: local id 5 with remote_id 17 goes up as
                    // "17".
                    statement.params[at[i]] = QString::number(server->integer());
                }
            }
            return statement;
        },
        {QStringLiteral("customer_id")});
    return c;
}

}  // namespace

OrderEventSyncService::OrderEventSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("order_events"), orderEventConfig(db, this),
                      [this](const QString& key) -> BaseSyncService* {
                          // Created on first use, not in the constructor: the base class is built
                          // before this member exists, so the lookup must not be called until
                          // construction is done. this->db() is spelled out because the parameter
                          // db hides the method.
                          if (!catalogue_) catalogue_ = std::make_unique<CatalogueSyncServices>(this->db(), SyncClashResolver{});
                          return catalogue_->serviceForEntity(key);
                      })
{
}

// Defined here, where the full type behind the unique_ptr is known, as deleting it requires.
OrderEventSyncService::~OrderEventSyncService() = default;

SubscriptionSyncService::SubscriptionSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("subscriptions"), subscriptionConfig(db, this),
                      [this](const QString& key) { return serviceFor(key); })
{
}

SubscriptionSyncService::~SubscriptionSyncService() = default;

CatalogueSyncServices& SubscriptionSyncService::catalogue()
{
    // Kept for the life of the service, so the lookups and the pulls before it work with the same
    // catalogue services.
    if (!catalogue_) catalogue_ = std::make_unique<CatalogueSyncServices>(db(), SyncClashResolver{});
    return *catalogue_;
}

StudentSyncService& SubscriptionSyncService::students()
{
    if (!students_) students_ = std::make_unique<StudentSyncService>(db());
    return *students_;
}

BaseSyncService* SubscriptionSyncService::serviceFor(const QString& entityKey)
{
    // Pupils have a service of their own outside the catalogue, so their key is caught before the
    // catalogue is asked.
    if (entityKey == QLatin1String("students")) return &students();
    return catalogue().serviceForEntity(entityKey);
}

void SubscriptionSyncService::pullNamedTables()
{
    // Without a signed-in database this does nothing, and no helper services are created.
    if (!SyncConnection::signedInDatabase()) return;
    // The pupils' pull brings the contacts first.
    students().pull();
    // Products come before recurring prices; a key the catalogue has no service for is skipped.
    for (const char* key : {"products", "recurring_prices"})
        if (BaseSyncService* service = catalogue().serviceForEntity(QString::fromLatin1(key))) service->pull();
}

void SubscriptionSyncService::pull()
{
    // Subscriptions name contacts, products, prices and pupils. Pulled first, they would find
    // those rows missing and be put off.
    pullNamedTables();
    BaseSyncService::pull();
}

void SubscriptionSyncService::syncSingleSubscriptionByRemoteId(qint64 remoteId)
{
    // A row not here yet may name what this file lacks too.
    if (!db().connection().queryValue("SELECT 1 FROM subscriptions WHERE remote_id = ?", {sql::SqlValue(remoteId)}))
        pullNamedTables();
    // A row that could not be pulled is only logged; the caller gets no sign of it.
    if (!integer_ids::pullOne(*this, db(), remoteId))
        AppLogger::w(QStringLiteral("Subscription with remote_id %1 not found in PostgreSQL").arg(remoteId));
}

void SubscriptionSyncService::pushSingleSubscription(qint64 localId)
{
    // Checked first so an unknown id ends in a clear log entry. The result of the push itself is
    // dropped, so a caller that needs the outcome has to look at the row.
    if (!db().connection().queryValue("SELECT 1 FROM subscriptions WHERE id = ?", {sql::SqlValue(localId)})) {
        AppLogger::w(QStringLiteral("Subscription not found: %1").arg(localId));
        return;
    }
    (void)pushSingle(QVariant(localId));
}

ProductPackageSyncService::ProductPackageSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("product_packages"), packageConfig(db, this),
                      [this](const QString& key) { return catalogue().serviceForEntity(key); })
{
}

ProductPackageSyncService::~ProductPackageSyncService() = default;

CatalogueSyncServices& ProductPackageSyncService::catalogue()
{
    if (!catalogue_) catalogue_ = std::make_unique<CatalogueSyncServices>(db(), SyncClashResolver{});
    return *catalogue_;
}

void ProductPackageSyncService::pull()
{
    // Both sides of a relation are products, so these are pulled before the relations that would
    // otherwise wait for them.
    if (SyncConnection::signedInDatabase()) catalogue().products().pull();
    BaseSyncService::pull();
}

void ProductPackageSyncService::ensurePackagePushed(AppDatabase& db, pqxx::connection& remote, const QString& productId)
{
    // Meant to run before a product is sent. It does nothing for a product without a package
    // relation, sends the relation if the server lacks it, and turns standard exceptions into log
    // entries so the caller can carry on.
    if (productId.isEmpty()) return;
    try {
        // A product with more than one live relation is treated as no package,
        // as the packaging rules do.
        const auto relations = db.productPackages().select(
            QStringLiteral("WHERE package_product_id = ? AND deleted_at IS NULL ORDER BY id"), {productId});
        // Zero relations is the usual case of a plain product and leaves here too.
        if (relations.size() != 1) return;
        const qint64 relationId = relations.front().id;
        // Only a relation marked as pushed and holding a server id is looked up on the server;
        // otherwise it is sent straight away.
        const auto known = db.connection().queryValue("SELECT remote_id FROM product_packages WHERE id = ? AND is_pushed = 1",
                                                      {sql::SqlValue(relationId)});
        if (known && !known->isNull()) {
            // The local mark alone is not enough: the row may be gone from the server. With a
            // stored id of 8 and no row 8 there, the relation is sent again.
            pqxx::read_transaction tx(remote);
            const bool there = !sync_sql::exec(tx, QStringLiteral("SELECT 1 FROM public.product_packages WHERE id = $1"),
                                               {std::to_string(known->integer())})
                                    .empty();
            // Ends the read before the push starts, so no transaction stays open on this
            // connection meanwhile.
            tx.commit();
            if (there) return;
        }
        AppLogger::i(QStringLiteral("Product %1 is a package product - sending its relation first").arg(productId));
        // Uses a service made for this one push; a refusal is logged and not raised.
        if (!ProductPackageSyncService(db).pushSingle(QVariant(relationId)))
            AppLogger::w(QStringLiteral("Package relation %1 did not reach the server").arg(relationId));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error ensuring product_packages row is pushed for product %1").arg(productId), error);
    }
}

// No lookup for other services is passed, because the only reference, the document, is sent
// through the push function in documents.
DeliveryOrderSyncService::DeliveryOrderSyncService(AppDatabase& db, Documents documents)
    : BaseSyncService(db, QStringLiteral("delivery_orders"), deliveryConfig(db, this, documents))
{
}

}  // namespace orvo

#include "moc_order_sync_services.cpp"
