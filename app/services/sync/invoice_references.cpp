/*
 * Translates the links of an invoice between local and server ids, bringing over what the other
 * side lacks. On a push, reachServer walks the references in turn and gives up at the first that
 * cannot be had, leaving the document unsent with its reason recorded. On a pull, the lookups are
 * separate calls that end the open batch before fetching; a document or subscription link that
 * cannot be had is stored empty, while a customer that cannot be had is an error. Referred
 * invoices go back through the callbacks in Documents, so both directions can recurse, bounded by
 * `depth` on a push and by the fetching set on a pull. RunReferences is shared by both directions
 * and keeps questions and syncs from being repeated.
 */
#include "app/services/sync/invoice_references.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/integer_server_ids.h"
#include "app/services/sync/order_sync_services.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/warehouse_sync_service.h"
#include "base/sqlite/connection.h"

#include <stdexcept>

namespace orvo {

// The batch is kept as a reference to the caller's optional, so a batch opened later is seen here
// too. That optional and the database must outlive this object.
InvoiceReferences::InvoiceReferences(AppDatabase& db, Documents documents, std::optional<LocalBatch>& batch)
    : db_(db), documents_(std::move(documents)), batch_(batch)
{
}

// Defined here because the header only forward-declares CatalogueSyncServices, and the unique_ptr
// needs the full type to delete it.
InvoiceReferences::~InvoiceReferences() = default;

std::optional<qint64> InvoiceReferences::localInvoice(qint64 remoteId)
{
    return integer_ids::localIdOf(db_.connection(), QStringLiteral("invoices"), remoteId);
}

std::optional<InvoiceReferences::RemoteNames> InvoiceReferences::reachServer(pqxx::connection& remote, const SyncRow& invoice,
                                                                          const std::vector<SyncRow>& lines, int depth)
{
    const qint64 id = invoice.value(QStringLiteral("id")).toLongLong();
    // A null or empty value names nothing and counts as met, so a line without a product does not
    // hold its document back.
    const auto need = [&](const char* table, const QVariant& value) {
        return value.isNull() || value.toString().isEmpty() || ensureRemote(remote, table, value.toString());
    };
    if (!need("contacts", invoice.value(QStringLiteral("customer_id"))) ||
        !need("warehouses", invoice.value(QStringLiteral("warehouse_id"))))
    {
        (void)holdBack(id, QStringLiteral("its customer or warehouse is not on the server"));
        return std::nullopt;
    }
    // A set, so a product on several lines has its packages looked at once. A line without a
    // product adds an empty string, which the package loop skips.
    QSet<QString> products;
    for (const SyncRow& l : lines) {
        if (!need("products", l.value(QStringLiteral("product_id"))) ||
            !need("warehouses", l.value(QStringLiteral("warehouse_id"))))
        {
            (void)holdBack(id, QStringLiteral("a product or warehouse of its lines is not on the server"));
            return std::nullopt;
        }
        products.insert(l.value(QStringLiteral("product_id")).toString());
    }
    // Whether or not the server keeps the link, a document of a subscription waits for it.
    const auto subscription = remoteSubscription(id, invoice.value(QStringLiteral("subscription_id")));
    if (!subscription) {
        (void)holdBack(id, QStringLiteral("its subscription is not on the server"));
        return std::nullopt;
    }
    // A document waits for the one it refers to: sent without it, the link would be lost for good.
    const auto original = remoteReference(remote, id, invoice.value(QStringLiteral("original_invoice_id")), "original_invoice_id", depth);
    // No holdBack here: remoteReference has already recorded the reason, with the number of the
    // document waited for.
    if (!original) return std::nullopt;
    const auto confirmed = remoteReference(remote, id, invoice.value(QStringLiteral("confirmed_sales_order_id")),
                                           "confirmed_sales_order_id", depth);
    if (!confirmed) return std::nullopt;
    // Packages come after the last early return, so a document that is held back does not push
    // them.
    for (const QString& p : products) {
        if (!p.isEmpty() && seen_.once(QStringLiteral("package:") + p))
            ProductPackageSyncService::ensurePackagePushed(db_, remote, p);
    }
    // Each of these may hold a null QVariant, which means the document goes up without that link.
    return RemoteNames{*original, *confirmed, *subscription};
}

CatalogueSyncServices& InvoiceReferences::catalogue()
{
    // Built at the first missing contact or product and then kept, so a run that lacks none never
    // creates these services.
    if (!catalogue_) catalogue_ = std::make_unique<CatalogueSyncServices>(db_, SyncClashResolver{});
    return *catalogue_;
}

bool InvoiceReferences::ensureRemote(pqxx::connection& remote, const char* table, const QString& id)
{
    // One question per customer, warehouse and product a run; one push of a missing one.
    const QString t = QString::fromLatin1(table);
    return seen_.there(remote, QStringLiteral("public.") + t, id, QStringLiteral("uuid"), [&] {
        AppLogger::w(QStringLiteral("Invoice names %1 %2 not synced to remote yet - pushing it first...").arg(t, id));
        // The results of the pushes are dropped; the answer is what seen_.there returns.
        // Warehouses have no single push here: the first missing one starts the whole warehouse
        // sync, and others missing in the same run do not start it again. Any other table name
        // would also land in that last branch.
        if (t == QLatin1String("contacts")) (void)catalogue().contacts().pushSingle(id);
        else if (t == QLatin1String("products")) (void)catalogue().products().pushSingle(id);
        else if (seen_.once(QStringLiteral("push:warehouses"))) WarehouseSyncService(db_).pullThenPush();
    });
}

bool InvoiceReferences::holdBack(qint64 id, const QString& reason)
{
    // Left unsent and named in the run's result; the next run tries it again.
    AppLogger::w(QStringLiteral("Invoice %1 held back: %2").arg(id).arg(reason));
    SyncRefusals::record(QStringLiteral("invoices"), QString::number(id), reason);
    return false;
}

// The result has two kinds of nothing. A null QVariant inside the optional means the document goes
// up without the link; an empty optional means it must wait.
std::optional<QVariant> InvoiceReferences::remoteReference(pqxx::connection& remote, qint64 id,
                                                                    const QVariant& reference, const char* column, int depth)
{
    if (reference.isNull()) return QVariant();
    const qint64 target = reference.toLongLong();
    // A document naming itself goes up without the link; one it names goes first (a bounded chain).
    if (target == id) {
        AppLogger::w(QStringLiteral("Invoice %1 references itself - skipping reference to avoid circular dependency").arg(id));
        return QVariant();
    }
    // The whole row is read, not just its presence, because the same row is handed to the push
    // below.
    const auto ref = db_.connection().query("SELECT * FROM invoices WHERE id = ?", {sql::SqlValue(target)});
    if (ref.empty()) {
        // Nothing here to link to, now or later: holding the document back would strand it.
        AppLogger::w(QStringLiteral("Invoice %1 has %2 %3 that is not in this file - sent without it")
                         .arg(id)
                         .arg(QString::fromLatin1(column))
                         .arg(target));
        return QVariant();
    }
    const auto up = [&]() -> std::optional<qint64> {
        const auto found = integer_ids::serverIdOf(db_.connection(), QStringLiteral("invoices"), target);
        // A reserved id is no proof: the document it was reserved for may not have gone up yet.
        return found && seen_.there(remote, QStringLiteral("public.invoices"), QString::number(*found),
                                          QStringLiteral("bigint"))
                   ? found
                   : std::nullopt;
    };
    auto found = up();
    // Counting from 0, the document at depth 7 can still push its reference at depth 8, and the
    // one at depth 8 pushes no further. This also ends a loop of two invoices naming each other,
    // where neither would otherwise be first. Past the limit the document is held back unless its
    // reference is already up.
    if (!found && depth < 8) {
        AppLogger::w(QStringLiteral("Invoice %1 has %2 %3 not synced to remote yet - pushing referenced invoice first...")
                         .arg(id)
                         .arg(QString::fromLatin1(column))
                         .arg(target));
        // The end of the run is caught first and passed on, so it is not taken for a failure of
        // this one document. On other errors a closed connection is rethrown, since nothing more
        // can be sent over it; with an open one the failure is recorded against the referred
        // invoice.
        try {
            (void)documents_.push(remote, sync_sql::toSyncRow(ref.front()), depth + 1);
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            if (!remote.is_open()) throw;
            AppLogger::e(QStringLiteral("Failed to push referenced invoice to remote"), error);
            SyncRefusals::record(QStringLiteral("invoices"), QString::number(target), QString::fromUtf8(error.what()));
        }
        // Asked again whatever the push returned or threw: only a server id whose row is there
        // lets the link go up.
        found = up();
    }
    if (found) return QVariant(qlonglong(*found));
    // Wrapped in std::string because comparing two char pointers would compare addresses, not
    // text.
    const QString what = std::string(column) == "original_invoice_id" ? QStringLiteral("its original document")
                                                                        : QStringLiteral("its confirmed sales order");
    (void)holdBack(id, QStringLiteral("%1 (invoice %2) is not on the server yet; sent with it once it is").arg(what).arg(target));
    return std::nullopt;
}

// Goes by the server id recorded locally and does not ask the server for the row, unlike
// remoteReference. It records no refusal itself; reachServer does so when the result is empty.
std::optional<QVariant> InvoiceReferences::remoteSubscription(qint64 id, const QVariant& subscription)
{
    if (subscription.isNull()) return QVariant();
    const auto find = [&] {
        return integer_ids::serverIdOf(db_.connection(), QStringLiteral("subscriptions"), subscription.toLongLong());
    };
    auto found = find();
    // The first subscription without a server id starts a sync of all of them. A later document of
    // the run only looks up what that sync brought, and waits if its subscription is still without
    // an id, even when the sync failed.
    if (!found && seen_.once(QStringLiteral("push:subscriptions"))) {
        AppLogger::i(QStringLiteral("Invoice %1 has subscription ID %2 not synced to remote yet - triggering subscription sync "
                                    "first")
                         .arg(id)
                         .arg(subscription.toLongLong()));
        try {
            SubscriptionSyncService(db_).pullThenPush();
            AppLogger::i(QStringLiteral("Subscription sync triggered successfully"));
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Failed to sync subscriptions: %1 - marking invoice as not pushed and skipping")
                             .arg(error.what()));
            return std::nullopt;
        }
        found = find();
    }
    if (!found) {
        AppLogger::w(QStringLiteral("Subscription ID %1 still not found after sync - marking invoice as not pushed and skipping")
                         .arg(subscription.toLongLong()));
        return std::nullopt;
    }
    return QVariant(qlonglong(*found));
}

// These ids are the same on both sides, so the id comes back unchanged; what the result adds is
// that the row is here.
std::optional<QString> InvoiceReferences::local(const char* table, const QString& id)
{
    if (id.isEmpty()) return std::nullopt;
    // Most documents of a pull name the same customers and products again.
    const QString t = QString::fromLatin1(table);
    const bool here = seen_.here(db_.connection(), t, id, [&] {
        // The services below store what they fetch in this same database, so the pull's open batch
        // has to be ended first.
        if (batch_) batch_->end();
        AppLogger::w(QStringLiteral("Invoice names %1 %2 not found locally - fetching from remote...").arg(t, id));
        if (t == QLatin1String("contacts")) (void)catalogue().contacts().pullSingle(id);
        else if (t == QLatin1String("products")) (void)catalogue().products().pullSingle(id);
        else if (seen_.once(QStringLiteral("pull:warehouses"))) WarehouseSyncService(db_).pullThenPush();
    });
    return here ? std::optional<QString>(id) : std::nullopt;
}

// If invoices 7 and 9 name each other, storing 9 fetches 7, and 7's link back finds 9 marked as
// being fetched and does not fetch it again. This relies on the caller pairing startFetching and
// endFetching around each document. That inner link stays empty if 9 has no local row yet.
sql::SqlValue InvoiceReferences::localReference(const pqxx::field& reference, qint64 remoteId)
{
    if (reference.is_null()) return {};
    const qint64 target = reference.as<long long>();
    // A document naming itself, or one of a chain still being fetched, is linked only when already here.
    if (target != remoteId && !fetching(target) && !localInvoice(target)) {
        if (batch_) batch_->end();
        AppLogger::w(QStringLiteral("Invoice %1 refers to invoice %2 not found locally - fetching from remote...")
                         .arg(remoteId)
                         .arg(target));
        // A failed fetch does not stop the document: the error is logged and the lookup below
        // decides, at worst storing it without the link.
        try {
            documents_.fetch(target);
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to fetch missing invoice from remote"), error);
        }
    }
    // Looked up again in every case. A document naming itself gets its own local id if it was
    // stored before; otherwise it gets an empty link, without a warning.
    const auto local = localInvoice(target);
    if (!local && target != remoteId)
        AppLogger::w(QStringLiteral("Failed to fetch invoice %1 - continuing without reference").arg(target));
    return local ? sql::SqlValue(*local) : sql::SqlValue();
}

sql::SqlValue InvoiceReferences::localSubscription(const pqxx::field& subscription)
{
    if (subscription.is_null()) return {};
    const qint64 remoteId = subscription.as<long long>();
    const auto find = [&] { return integer_ids::localIdOf(db_.connection(), QStringLiteral("subscriptions"), remoteId); };
    auto local = find();
    // The key holds the subscription's id, so each missing one gets its own single fetch, where a
    // push runs one sync for all. After a failed fetch, later documents naming it are stored
    // without the link and it is not asked for again in that run.
    if (!local && seen_.once(QStringLiteral("pull:subscription:") + QString::number(remoteId))) {
        if (batch_) batch_->end();
        AppLogger::w(QStringLiteral("Invoice has subscription ID %1 not found locally - fetching from remote...").arg(remoteId));
        try {
            SubscriptionSyncService(db_).syncSingleSubscriptionByRemoteId(remoteId);
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to fetch missing subscription from remote"), error);
        }
        local = find();
    }
    if (!local) AppLogger::w(QStringLiteral("Failed to fetch subscription %1 - continuing without subscription reference").arg(remoteId));
    return local ? sql::SqlValue(*local) : sql::SqlValue();
}

// A customer is the one reference a pulled document cannot do without. Column 1 of the row is
// customer_id, so the order of the pull's columns matters here.
QString InvoiceReferences::customer(const pqxx::row& r, qint64 remoteId)
{
    std::optional<QString> customer;
    if (r[1].is_null()) {
        AppLogger::w(QStringLiteral("Invoice %1 has no customer on the server - stored under the walk-in customer").arg(remoteId));
        customer = ContactDataService(db_).getOrCreateWalkInCustomer().id;
    } else {
        customer = local("contacts", QString::fromUtf8(r[1].c_str()));
    }
    // Reached only with an id from the server, since the walk-in branch always sets a customer;
    // the text of r[1] is therefore not null here. The exception leaves it to the caller to deal
    // with the document.
    if (!customer) throw std::runtime_error("customer with remote ID " + std::string(r[1].c_str()) + " not found locally after sync");
    return *customer;
}

}  // namespace orvo
