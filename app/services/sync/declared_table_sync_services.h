// The declared table syncs that need no SQL of their own: product vendor
// links and recurring prices (ids aligned before each pull), preparation
// printers, product attribute groups, options and assignments, restaurant
// floors, sections, tables and table orders (the invoice reference
// translated between local and server ids both ways), and expenses (a run
// with alignment and progress). Each is a BaseSyncService whose constructor
// builds its configuration. Blocking, on the sync worker; one per run.
#pragma once

#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/sync_step.h"

namespace orvo {

class PostgresProductVendorsSyncService : public BaseSyncService {
    Q_OBJECT
public:
    PostgresProductVendorsSyncService(AppDatabase& db, ServiceResolver getSyncServiceForEntity);
    void pull() override;
};

class PostgresRecurringPricesSyncService : public BaseSyncService {
    Q_OBJECT
public:
    PostgresRecurringPricesSyncService(AppDatabase& db, ServiceResolver getSyncServiceForEntity);
    void pull() override;
    [[nodiscard]] std::optional<QList<ChildKeyRef>> uuidSyncChildFkRefs() const override;
};

// The services with nothing of their own but their configuration.
class DeclaredTableSyncService : public BaseSyncService {
    Q_OBJECT
public:
    using BaseSyncService::BaseSyncService;
};

[[nodiscard]] std::unique_ptr<DeclaredTableSyncService> makePreparationPrintersSyncService(AppDatabase& db);
[[nodiscard]] std::unique_ptr<DeclaredTableSyncService> makeProductAttributeGroupsSyncService(
    AppDatabase& db, BaseSyncService::ServiceResolver resolver);
[[nodiscard]] std::unique_ptr<DeclaredTableSyncService> makeProductAttributeOptionsSyncService(
    AppDatabase& db, BaseSyncService::ServiceResolver resolver);
[[nodiscard]] std::unique_ptr<DeclaredTableSyncService> makeProductAttributeAssignmentsSyncService(
    AppDatabase& db, BaseSyncService::ServiceResolver resolver);
[[nodiscard]] std::unique_ptr<DeclaredTableSyncService> makeFloorsSyncService(AppDatabase& db,
                                                                              BaseSyncService::ServiceResolver resolver);
[[nodiscard]] std::unique_ptr<DeclaredTableSyncService> makeSectionsSyncService(
    AppDatabase& db, BaseSyncService::ServiceResolver resolver);
[[nodiscard]] std::unique_ptr<DeclaredTableSyncService> makeRestaurantTablesSyncService(
    AppDatabase& db, BaseSyncService::ServiceResolver resolver);

class PostgresTableOrdersSyncService : public BaseSyncService {
    Q_OBJECT
public:
    // `getId` gives the value to send from an invoice row (its server id);
    // `tableQuery` reads an invoice row by local id. Both default to the
    // local invoices table.
    PostgresTableOrdersSyncService(AppDatabase& db, ServiceResolver getSyncServiceForEntity,
                                   std::function<QVariant(const SyncRow&)> getId = {},
                                   std::function<std::optional<SyncRow>(const QVariant&)> tableQuery = {});

private:
    [[nodiscard]] static SyncTableConfig makeConfig(PostgresTableOrdersSyncService* self,
                                                    std::function<QVariant(const SyncRow&)> getId,
                                                    std::function<std::optional<SyncRow>(const QVariant&)> tableQuery);
};

class PostgresExpenseSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit PostgresExpenseSyncService(AppDatabase& db);
    using BaseSyncService::pullThenPush;
    void pullThenPush(const SyncProgressCallback& onProgress);
    [[nodiscard]] bool _isUuidSyncNeeded();

signals:
    void changed();
};

}  // namespace orvo
