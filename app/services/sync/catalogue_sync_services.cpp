/*
 * Builds the catalogue's sync services over one database and runs them in a fixed order. A
 * registry step makes a fresh set for each run, hands it to its body, which starts one service or
 * family, and drops the set on return. The services find each other by entity key through a
 * resolver that reads the shared map at call time, so one may look up another that was added after
 * it was built. The two family runs resolve their members first and do nothing unless the full set
 * is there.
 */
#include "app/services/sync/catalogue_sync_services.h"

#include "app/core/app_logger.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/declared_table_sync_services.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "app/services/sync/group_sync_service.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_service_registry.h"

#include <stdexcept>

namespace orvo {

namespace {

// Resolves `keys` in order; empty when any is missing.
std::vector<BaseSyncService*> members(const BaseSyncService::ServiceResolver& resolver, const QStringList& keys)
{
    std::vector<BaseSyncService*> out;
    for (const QString& key : keys) {
        // Calling an empty std::function would throw, so a missing resolver counts as a missing
        // service.
        BaseSyncService* service = resolver ? resolver(key) : nullptr;
        // Drops the members found so far, so no caller runs half a family: with "sections"
        // missing, the floors service is not run either.
        if (!service) return {};
        out.push_back(service);
    }
    return out;
}

}  // namespace

PostgresRestaurantSyncService::PostgresRestaurantSyncService(BaseSyncService::ServiceResolver resolver)
    : resolver_(std::move(resolver))
{
}

void PostgresRestaurantSyncService::pullThenPush()
{
    if (!SyncConnection::signedInDatabase()) {
        AppLogger::w(QStringLiteral("Skipping restaurant sync: no user logged in"));
        return;
    }
    try {
        // The order of the keys is the order of both loops below, so floors are pulled and pushed
        // ahead of sections.
        const auto services = members(resolver_, {QStringLiteral("floors"), QStringLiteral("sections"),
                                                  QStringLiteral("restaurant_tables"), QStringLiteral("table_orders")});
        if (services.empty()) {
            AppLogger::w(QStringLiteral("Restaurant sync: one or more services not registered"));
            return;
        }
        // An exception ends the run at that member: if the pull of sections throws, the later
        // pulls, all four pushes and the change event are skipped.
        for (BaseSyncService* service : services) service->pull();
        for (BaseSyncService* service : services) service->push();
        emit changed();
    } catch (const SyncRunEnded&) {
        // Rethrown ahead of the general handler, so the end of a run is not logged as a restaurant
        // failure.
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Restaurant sync failed"), error);
        throw;
    }
}

PostgresProductAttributeSyncService::PostgresProductAttributeSyncService(BaseSyncService::ServiceResolver resolver)
    : resolver_(std::move(resolver))
{
}

// Unlike the restaurant run, this one sends no event and logs no exception; whatever a member
// throws goes straight to the caller.
void PostgresProductAttributeSyncService::pullThenPush()
{
    if (!SyncConnection::signedInDatabase()) {
        AppLogger::w(QStringLiteral("Skipping product attribute sync: no user logged in"));
        return;
    }
    const auto services =
        members(resolver_, {QStringLiteral("product_attribute_groups"), QStringLiteral("product_attribute_options"),
                            QStringLiteral("product_attribute_assignments")});
    if (services.empty()) {
        AppLogger::w(QStringLiteral("Product attribute sync: one or more services not registered"));
        return;
    }
    for (BaseSyncService* service : services) service->pull();
    for (BaseSyncService* service : services) service->push();
}

CatalogueSyncServices::CatalogueSyncServices(AppDatabase& db, SyncClashResolver contactConflictResolver)
{
    // The resolver captures `this` and searches `declared_` only when called, so it can be handed
    // out while the map is still filling; a lookup made too early gets null. Its copies must not
    // outlive this object.
    const BaseSyncService::ServiceResolver resolve = resolver();
    auto contacts = std::make_unique<PostgresContactsSyncService>(db, resolve, std::move(contactConflictResolver));
    // Taken before the move, because the map keeps the service only as its base type. The pointer
    // stays valid as long as the map entry does.
    contacts_ = contacts.get();
    declared_[QStringLiteral("contacts")] = std::move(contacts);
    // Vendors and prices come before products, which takes both as raw pointers. Moving the
    // unique_ptrs into the map later leaves the objects where they are, so those pointers still
    // hold.
    auto vendors = std::make_unique<PostgresProductVendorsSyncService>(db, resolve);
    auto prices = std::make_unique<PostgresRecurringPricesSyncService>(db, resolve);
    auto products = std::make_unique<PostgresProductSyncService>(db, resolve, vendors.get(), prices.get());
    products_ = products.get();
    declared_[QStringLiteral("products")] = std::move(products);
    declared_[QStringLiteral("product_vendors")] = std::move(vendors);
    declared_[QStringLiteral("recurring_prices")] = std::move(prices);
    declared_[QStringLiteral("preparation_printers")] = makePreparationPrintersSyncService(db);
    declared_[QStringLiteral("product_attribute_groups")] = makeProductAttributeGroupsSyncService(db, resolve);
    declared_[QStringLiteral("product_attribute_options")] = makeProductAttributeOptionsSyncService(db, resolve);
    declared_[QStringLiteral("product_attribute_assignments")] = makeProductAttributeAssignmentsSyncService(db, resolve);
    declared_[QStringLiteral("floors")] = makeFloorsSyncService(db, resolve);
    declared_[QStringLiteral("sections")] = makeSectionsSyncService(db, resolve);
    declared_[QStringLiteral("restaurant_tables")] = makeRestaurantTablesSyncService(db, resolve);
    declared_[QStringLiteral("table_orders")] = std::make_unique<PostgresTableOrdersSyncService>(db, resolve);
    auto expenses = std::make_unique<PostgresExpenseSyncService>(db);
    expenses_ = expenses.get();
    declared_[QStringLiteral("expenses")] = std::move(expenses);
    // Contacts and groups need each other: groups get the contacts pointer here, and contacts get
    // their way back through the links set below, once both exist. Groups are not in `declared_`,
    // so the resolver returns null for "groups".
    groups_ = std::make_unique<GroupSyncService>(db, contacts_);
    GroupSyncService* groups = groups_.get();
    // A contact's group goes first; its coach is not pushed from there, since
    // that may be the very contact being sent (pushed again on its own, its
    // server copy would meet the running push as another device's edit).
    contacts_->setGroupLinks({[groups](qint64 id) { return groups->pushSingleGroup(id, false); },
                              [groups](qint64 id) { return groups->pullSingleGroup(id); }});
    restaurant_ = std::make_unique<PostgresRestaurantSyncService>(resolve);
    attributes_ = std::make_unique<PostgresProductAttributeSyncService>(resolve);
}

// Defined here because the header only forward declares GroupSyncService, and its unique_ptr needs
// the complete type to delete it.
CatalogueSyncServices::~CatalogueSyncServices() = default;

BaseSyncService* CatalogueSyncServices::serviceForEntity(const QString& entityKey) const
{
    const auto found = declared_.find(entityKey);
    return found == declared_.end() ? nullptr : found->second.get();
}

BaseSyncService::ServiceResolver CatalogueSyncServices::resolver() const
{
    return [this](const QString& key) { return serviceForEntity(key); };
}

namespace {

// One registry step: the services made over the run's database, then `body`.
class CatalogueStep : public SyncStep {
public:
    using Body = std::function<void(CatalogueSyncServices&, const SyncProgressCallback&, const SyncClashResolver&)>;
    CatalogueStep(QString signedOutWarning, Body body)
        : signedOutWarning_(std::move(signedOutWarning)), body_(std::move(body))
    {
    }
    void pullThenPush(const SyncProgressCallback& onProgress, const SyncClashResolver& resolver) override
    {
        // Without a current run or its database the step logs its own warning and returns
        // normally, so its caller sees no error.
        SyncRun* run = SyncRun::current();
        if (!run || !run->database()) {
            AppLogger::w(signedOutWarning_);
            return;
        }
        // Lives only for this call, so a body must not keep a pointer or resolver taken from it.
        // The whole set is made even when the body uses one service, so the resolver can answer
        // for the others.
        CatalogueSyncServices services(*run->database(), AutoSyncService::instance().contactClashResolver());
        // Of the bodies registered below, only the one for products uses `resolver`; contacts get
        // their clash resolver from AutoSyncService in the constructor above.
        body_(services, onProgress, resolver);
    }

private:
    QString signedOutWarning_;
    Body body_;
};

}  // namespace

void addCatalogueSyncSteps(SyncServiceRegistry& registry)
{
    using S = CatalogueSyncServices;
    const auto add = [&](const char* key, const char* warning, CatalogueStep::Body body) {
        registry.add(QString::fromLatin1(key),
                     std::make_unique<CatalogueStep>(QString::fromLatin1(warning), std::move(body)));
    };
    add("contacts", "Skipping pull: no user logged in",
        [](S& s, const SyncProgressCallback&, const SyncClashResolver&) { s.contacts().pullThenPush(); });
    add("groups", "Skipping group sync: no user logged in",
        [](S& s, const SyncProgressCallback&, const SyncClashResolver&) { s.groups().pullThenPush(); });
    add("products", "Skipping sync: no user logged in",
        [](S& s, const SyncProgressCallback& p, const SyncClashResolver& r) { s.products().pullThenPush(p, r); });
    add("preparation_printers", "Skipping pull: no user logged in",
        [](S& s, const SyncProgressCallback&, const SyncClashResolver&) {
            // Used without a null check because the constructor fills this key; rename it in both
            // places together.
            s.serviceForEntity(QStringLiteral("preparation_printers"))->pullThenPush();
        });
    // This key names a step, not an entry of `declared_`, whose keys are the three attribute
    // tables. The same holds for "restaurant" and its four tables.
    add("product_attributes", "Skipping product attribute sync: no user logged in",
        [](S& s, const SyncProgressCallback&, const SyncClashResolver&) { s.productAttributes().pullThenPush(); });
    add("restaurant", "Skipping restaurant sync: no user logged in",
        [](S& s, const SyncProgressCallback&, const SyncClashResolver&) { s.restaurant().pullThenPush(); });
    add("expenses", "Skipping pull: no user logged in",
        [](S& s, const SyncProgressCallback& p, const SyncClashResolver&) { s.expenses().pullThenPush(p); });
}

}  // namespace orvo

#include "moc_catalogue_sync_services.cpp"
