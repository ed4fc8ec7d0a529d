// Transfer orders and their lines between the local file and the account's
// database, keyed by the same UUID on both sides (lines by the server's
// line id). The server's stock triggers move the remote stock; this service
// moves none. A pulled order whose warehouse or product is not here yet
// fetches it first and is kept back whole (retried) while it cannot be
// stored; a newer local change is kept. An order goes up with its lines in
// one remote transaction, its products and package relations first; line
// ids are reserved before sending, so a lost acknowledgement writes no
// second line. Local orders still known by an older integer key are
// re-keyed to the server's UUID. Blocking, on the sync worker; one per run.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <QMap>

#include <pqxx/connection>
#include <pqxx/result>

#include <memory>

namespace orvo {

class BaseSyncService;

class PostgresTransferOrderSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    explicit PostgresTransferOrderSyncService(AppDatabase& db);
    ~PostgresTransferOrderSyncService() override;

    // True when every remote order with an `old_id` is known here by the same id (or not at all).
    [[nodiscard]] bool verifyUuidMatching(pqxx::connection& remote);
    void syncUuidsFromCloud(pqxx::connection& remote);
    // Local `remote_id` -> `id` (the greater id wins a shared remote id).
    [[nodiscard]] QMap<qint64, QString> _loadTransferOrderIdsByRemoteId(bool includeDeleted = false);
    // A remote quantity: whole part of a number or numeric text, 0 when unusable.
    [[nodiscard]] static qint64 _parseQuantity(const QVariant& value);

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    void alignIds();
    // Stores one pulled order with its lines; false when it must come again.
    bool applyPulled(const pqxx::row& order, const pqxx::result& lines);
    [[nodiscard]] bool ensureWarehouse(const QString& id);
    [[nodiscard]] bool ensureProduct(const QString& id);
    // True when the order went up whole.
    bool pushOrder(pqxx::connection& remote, const SyncRow& order);
    [[nodiscard]] bool productsKnownRemotely(pqxx::connection& remote, const QString& orderId, const QStringList& products);
    [[nodiscard]] BaseSyncService& productSync();

    std::unique_ptr<BaseSyncService> productSync_;
    bool warehousesFetched_ = false;
};

}  // namespace orvo
