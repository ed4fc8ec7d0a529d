// The tables of recurring and delivered orders through the one engine:
// subscriptions, delivery orders (one per document) and package relations
// (`product_packages`) and scheduled orders (`order_events`), all keyed on the server by integer ids
// (integer_server_ids maps them). Each is a declared table: guarded push,
// per-field merge with conflict records, the unsent fields kept over a pull.
// What each needs beyond that, as its hooks:
// - a subscription names its customer, product, price plan and pupil: those
//   are pulled first and sent first, and a row waits (unsent, or parked when
//   pulled) while one of them cannot be had on the other side;
// - a delivery order is one row by its document on every device, and its
//   content is stored as this program's writers store it (known statuses and
//   types only, attentions by the names known here, a barcode when none came);
// - a package relation is one row by its pair of products;
// - a scheduled order's links name other orders by server id there.
// Blocking, on the sync worker; one per run or per single-row call.
#pragma once

#include "app/services/sync/base_sync_service.h"

#include <functional>
#include <memory>

namespace orvo {

class CatalogueSyncServices;
class StudentSyncService;

class SubscriptionSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit SubscriptionSyncService(AppDatabase& db);
    ~SubscriptionSyncService() override;

    // A subscription made on another device names its customer, product, plan and pupil: they come first.
    void pull() override;
    // Stores the server's subscription `remoteId`; a missing server row changes nothing.
    // Throws when the server has it but it cannot be stored here yet.
    void syncSingleSubscriptionByRemoteId(qint64 remoteId);
    // Sends the local subscription `localId` with what it names; callers re-read `remote_id`.
    void pushSingleSubscription(qint64 localId);

private:
    [[nodiscard]] BaseSyncService* serviceFor(const QString& entityKey);
    [[nodiscard]] CatalogueSyncServices& catalogue();
    [[nodiscard]] StudentSyncService& students();
    // What a subscription names, pulled so a row from another device can be stored.
    void pullNamedTables();

    std::unique_ptr<CatalogueSyncServices> catalogue_;
    std::unique_ptr<StudentSyncService> students_;
};

class ProductPackageSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit ProductPackageSyncService(AppDatabase& db);
    ~ProductPackageSyncService() override;

    // A relation made on another device names its products: they come first.
    void pull() override;

    // When `productId` is a package product, sends its relation unless the
    // server (reached through `remote`) has it already. Never throws (failures are logged).
    static void ensurePackagePushed(AppDatabase& db, pqxx::connection& remote, const QString& productId);

private:
    [[nodiscard]] CatalogueSyncServices& catalogue();

    std::unique_ptr<CatalogueSyncServices> catalogue_;
};

class DeliveryOrderSyncService : public BaseSyncService {
    Q_OBJECT
public:
    // What a delivery needs of its document's sync, which the composition of the steps gives:
    // the document fetched by its server id, and sent by its local id (true once on the server).
    struct Documents {
        std::function<void(AppDatabase&, qint64 serverId)> fetch;
        std::function<bool(AppDatabase&, qint64 localId)> push;
    };
    DeliveryOrderSyncService(AppDatabase& db, Documents documents);
};

// Scheduled orders. Their customer is sent first (one whose customer cannot
// reach the server waits); the links to the order one was postponed from are
// local ids here and server ids there.
class OrderEventSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit OrderEventSyncService(AppDatabase& db);
    ~OrderEventSyncService() override;

private:
    std::unique_ptr<CatalogueSyncServices> catalogue_;
};

}  // namespace orvo
