// The catalogue's table syncs of one run, made over the run's database
// object: contacts, groups, products with vendor links and recurring prices,
// preparation printers, product attributes, the restaurant layout and
// expenses. Their entity resolver finds each other here, and the two
// family runs (restaurant, product attributes) pull every member before the
// first push. Blocking, on the sync worker; lives for one step of a run.
#pragma once

#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/sync_step.h"

#include <QObject>

#include <map>
#include <memory>

namespace orvo {

class PostgresContactsSyncService;
class PostgresExpenseSyncService;
class GroupSyncService;
class PostgresProductSyncService;

// Floors, sections, restaurant tables, then table orders: four pulls, then
// four pushes, then one change event.
class PostgresRestaurantSyncService : public QObject {
    Q_OBJECT
public:
    explicit PostgresRestaurantSyncService(BaseSyncService::ServiceResolver resolver);
    void pullThenPush();

signals:
    void changed();

private:
    BaseSyncService::ServiceResolver resolver_;
};

// Attribute groups, options, then assignments: three pulls, then three pushes.
class PostgresProductAttributeSyncService {
public:
    explicit PostgresProductAttributeSyncService(BaseSyncService::ServiceResolver resolver);
    void pullThenPush();

private:
    BaseSyncService::ServiceResolver resolver_;
};

class CatalogueSyncServices {
public:
    CatalogueSyncServices(AppDatabase& db, SyncClashResolver contactConflictResolver);
    ~CatalogueSyncServices();

    // The declared service of `entityKey` ("contacts", "products", "floors" ...), or null.
    [[nodiscard]] BaseSyncService* serviceForEntity(const QString& entityKey) const;
    [[nodiscard]] BaseSyncService::ServiceResolver resolver() const;

    [[nodiscard]] PostgresContactsSyncService& contacts() const { return *contacts_; }
    [[nodiscard]] GroupSyncService& groups() const { return *groups_; }
    [[nodiscard]] PostgresProductSyncService& products() const { return *products_; }
    [[nodiscard]] PostgresExpenseSyncService& expenses() const { return *expenses_; }
    [[nodiscard]] PostgresRestaurantSyncService& restaurant() const { return *restaurant_; }
    [[nodiscard]] PostgresProductAttributeSyncService& productAttributes() const { return *attributes_; }

private:
    std::map<QString, std::unique_ptr<BaseSyncService>> declared_;
    PostgresContactsSyncService* contacts_ = nullptr;
    PostgresProductSyncService* products_ = nullptr;
    PostgresExpenseSyncService* expenses_ = nullptr;
    std::unique_ptr<GroupSyncService> groups_;
    std::unique_ptr<PostgresRestaurantSyncService> restaurant_;
    std::unique_ptr<PostgresProductAttributeSyncService> attributes_;
};

class SyncServiceRegistry;

// Registers the catalogue's steps ("contacts", "groups", "products",
// "preparation_printers", "product_attributes", "restaurant", "expenses");
// each makes the services over its run's database when it runs.
void addCatalogueSyncSteps(SyncServiceRegistry& registry);

}  // namespace orvo
