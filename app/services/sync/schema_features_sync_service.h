// The business's module switches (local `schema_features`, one row per
// feature; the server keys them by its own integer ids, kept here in
// `remote_id`, and a feature's name is the key both sides share) through the
// one engine: guarded push, per-field merge with conflict records, the unsent
// fields kept over a pull. Its hooks: a device's first pull takes the
// business's switches over its own that are off (a new file's defaults never
// turn the business's modules off); a switch turned off here that the server
// has no row of makes none there (except "pos"); duplicates of a feature
// collapse into one row before the switches move; the switches are read
// again after every pull. Blocking, on the sync worker.
#pragma once

#include "app/services/sync/base_sync_service.h"

#include <functional>

namespace orvo {

class SchemaFeaturesSyncService : public BaseSyncService {
    Q_OBJECT
public:
    // `afterPull` runs after every pull that finished (switches re-read, event published).
    explicit SchemaFeaturesSyncService(AppDatabase& db, std::function<void()> afterPull = {});

    void pull() override;
    // Every unsent switch: a switch row has no deletion to look for.
    [[nodiscard]] std::vector<SyncRow> getLocalRecordsToPush(const std::optional<QDateTime>& watermark) override;

private:
    std::function<void()> afterPull_;
};

}  // namespace orvo
