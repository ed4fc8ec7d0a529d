// Warehouses through the one engine (guarded push, per-field merge with
// conflict records, the unsent fields kept over a pull); the rows only, so
// the settings that name one can follow them before the catalogue (the stock
// is a step of its own, WarehouseStockSyncService). Its hooks: the account ends with one
// built-in default warehouse under one id everywhere (before a pull and
// before a push, a local built-in default the server does not know takes the
// id of the server's built-in warehouse, else of its oldest default, with
// every child column); a pulled live default takes the flag from the local
// one; rows losing the flag go up before the one gaining it (the server
// allows one live default). Blocking, on the sync worker; one per run.
#pragma once

#include "app/services/sync/base_sync_service.h"

namespace orvo {

class WarehouseSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit WarehouseSyncService(AppDatabase& db);

    // Alignment, pull, push.
    void pullThenPush() override;
    void pull() override;
    // The unsent rows, those losing the default flag first.
    [[nodiscard]] std::vector<SyncRow> getLocalRecordsToPush(const std::optional<QDateTime>& watermark) override;
    [[nodiscard]] std::optional<QList<ChildKeyRef>> uuidSyncChildFkRefs() const override;

    // "DEFAULT_WAREHOUSE", or the built-in code of one device ("DEFAULT_WAREHOUSE-<id>").
    [[nodiscard]] static bool isBuiltInCode(const QString& code);
    // Moves a local warehouse and its child columns to `newId` (all or
    // nothing) and makes it the one live default, as the server has it.
    void rekeyWarehouse(const QString& oldId, const QString& newId);
    // A local built-in default the server does not know takes the id of the
    // server's built-in warehouse, else of its oldest live default (before a
    // pull and before a push); a failure other than the run's end is logged.
    void adoptServerDefault();
};

}  // namespace orvo
