// Keeps the business's module switches (local `schema_features`, one row per
// feature id) equal to the account's remote `public.schema_features`. Pull:
// the rows the server changed since the stored change-mark cursor; a remote
// row replaces the local one only when strictly newer, except on this
// device's first pull, where the business's switches replace local switches
// that are off (a new device's defaults never switch the business's modules
// off); duplicates of a feature are removed. Push: every unpushed switch; one
// that is on (or "pos") is inserted or updated, one that is off updates the
// remote row if there is one. Blocking; runs on the sync worker.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <functional>

namespace orvo {

class PostgresSchemaFeaturesSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    // `afterPull` runs after every pull that finished (switches re-read, event published).
    explicit PostgresSchemaFeaturesSyncService(AppDatabase& db, std::function<void()> afterPull = {});

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    // Applies one remote row; false when the local row was kept.
    bool applyRow(const QString& feature, bool enabled, const QVariant& enabledAt, const QVariant& createdAt,
                  const QDateTime& updatedAt, bool firstPull);
    void repairNullStamps();

    std::function<void()> afterPull_;
};

}  // namespace orvo
