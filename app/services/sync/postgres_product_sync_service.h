// Products between the local `products` table and `public.products`, with
// their vendor links and recurring prices: the run aligns ids, pulls the
// three tables, then pushes them. A pulled product shows its synced stock
// and counts as clean; only products changed here are pushed (a pulled copy
// sent back would undo a change made on the server since, a clash repair
// among them). The push never overwrites the stock the server books
// from document lines: stock goes only with a new product or a manual count
// (the count's flag is cleared once it is on the server). A clash on barcode
// or name asks the resolver of the running run. Blocking, on the sync
// worker; one per run (bare instances inside other runs have no resolver).
#pragma once

#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/sync_step.h"

#include <optional>

namespace orvo {

class PostgresProductSyncService : public BaseSyncService {
    Q_OBJECT
public:
    PostgresProductSyncService(AppDatabase& db, ServiceResolver getSyncServiceForEntity = {},
                               BaseSyncService* productVendorsSyncService = nullptr,
                               BaseSyncService* recurringPricesSyncService = nullptr);

    using BaseSyncService::pullThenPush;
    // A pulled product's stock on the shelf adds what documents of this
    // device moved that the server has not booked yet.
    void pull() override;
    // The run; `conflictResolver` answers clashes of this run's product push.
    void pullThenPush(const SyncProgressCallback& onProgress, const SyncClashResolver& conflictResolver);

private:
    [[nodiscard]] static SyncTableConfig makeConfig(PostgresProductSyncService* self);
    [[nodiscard]] static UniqueClashRule clashRule(PostgresProductSyncService* self);

    BaseSyncService* vendors_;
    BaseSyncService* prices_;
    SyncProgressCallback onProgress_;
    QHash<QString, qint64> unbooked_;  // product id -> stock moved here, not booked there (during a pull)
    std::optional<qint64> unbookedVersion_;  // the file's data version unbooked_ was read at (during a pull)
    // unbooked_ read again when another connection (a sale) committed since.
    void refreshUnbooked();
};

}  // namespace orvo
