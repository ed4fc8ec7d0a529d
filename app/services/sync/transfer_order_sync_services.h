// Transfer orders (`transfer_orders`, keyed by the same UUID on every side)
// and their lines (`transfer_order_lines`, keyed on the server by integer ids
// that integer_server_ids maps) through the one engine: guarded push,
// per-field merge with conflict records, the unsent fields kept over a pull.
// What they need beyond that, as their hooks:
// - an order names two warehouses and a line its order and product: those
//   are fetched when a pulled row names one not here (the row waits while
//   it cannot be had) and sent first (a line whose order or product cannot
//   reach the server waits unsent);
// - a line of a package product books its base product on the server, so
//   the package relation goes up before the lines;
// - an order takes the server's id where it was known here by an older integer key;
// - the stock moves a transfer made here (`sync_unbooked_stock`) are the
//   server's once the rows they were made with are on it (settleBookedMoves).
// Blocking, on the sync worker; one per run.
#pragma once

#include "app/services/sync/base_sync_service.h"

#include <memory>

namespace orvo {

class CatalogueSyncServices;
class WarehouseSyncService;

class TransferOrderSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit TransferOrderSyncService(AppDatabase& db);
    ~TransferOrderSyncService() override;

    // Orders once keyed by an integer take the server's UUID first.
    void pull() override;
    [[nodiscard]] std::optional<QList<ChildKeyRef>> uuidSyncChildFkRefs() const override;

    // One run of the transfers: the orders, their lines, then the moves the server booked.
    static void syncOrdersAndLines(AppDatabase& db);
    // Moves recorded up to `upTo` whose rows went up as they were made are the
    // server's now: they leave `sync_unbooked_stock`. A line's moves go once
    // the line and its order are sent; an order's own (named by the order)
    // once it and every line of it are.
    static void settleBookedMoves(AppDatabase& db, qint64 upTo);

private:
    [[nodiscard]] static SyncTableConfig makeConfig(TransferOrderSyncService* self, AppDatabase& db);
    [[nodiscard]] WarehouseSyncService& warehouses();
    // True when the warehouse is here, the warehouses pulled once per run to find it.
    [[nodiscard]] bool warehouseHere(const QString& id);

    std::unique_ptr<WarehouseSyncService> warehouses_;
    bool warehousesPulled_ = false;
};

class TransferOrderLineSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit TransferOrderLineSyncService(AppDatabase& db);
    ~TransferOrderLineSyncService() override;

private:
    [[nodiscard]] static SyncTableConfig makeConfig(TransferOrderLineSyncService* self, AppDatabase& db);
    [[nodiscard]] BaseSyncService* serviceFor(const QString& entityKey);
    [[nodiscard]] CatalogueSyncServices& catalogue();
    // True when the product is here, fetched from the server when it is not.
    [[nodiscard]] bool productHere(const QString& id);
    // The package relations of the products of unsent lines, sent unless the server has them.
    void sendPackageRelations(const std::optional<QVariant>& only);

    std::unique_ptr<TransferOrderSyncService> orders_;
    std::unique_ptr<CatalogueSyncServices> catalogue_;
};

}  // namespace orvo
