// Package relations (`product_packages`) between the local file and the
// account's database. A relation is known on both sides by its pair of
// products, named by the products' shared UUIDs (the local product id is the
// server's). A pulled relation whose product is not here yet fetches that
// product first and is retried while it cannot be stored; a newer local
// change not sent yet is kept; a deletion travels as `deleted_at`. The
// single-relation writer serves the invoice and transfer-order pushes.
// Blocking, on the sync worker; one per run.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <pqxx/connection>

namespace orvo {

class BaseSyncService;

class PostgresProductPackagesSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    // `productSync` fetches a missing product by id; a bare product sync when null.
    explicit PostgresProductPackagesSyncService(AppDatabase& db, BaseSyncService* productSync = nullptr);
    ~PostgresProductPackagesSyncService() override;

    // When `productId` is a package product, writes its live relation remotely
    // unless the server already has it. Never throws (failures are logged).
    static void ensurePackagePushed(AppDatabase& db, pqxx::connection& remote, const QString& productId);

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    // Stores one pulled relation; false when it must come again (a product missing).
    bool applyRemoteRelation(const pqxx::row& row);
    [[nodiscard]] bool ensureLocalProduct(const QString& productId, const char* role);

    BaseSyncService* productSync_;
    std::unique_ptr<BaseSyncService> ownProductSync_;
};

}  // namespace orvo
