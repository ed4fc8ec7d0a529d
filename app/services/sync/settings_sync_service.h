// The business settings row (local row 1 of `settings`, server row 1 of
// `public.settings`) through the one engine: guarded push, per-field merge
// with conflict records, the unsent fields kept over a pull. Its hooks: every
// server row lands on row 1; a device that never pulled its settings takes
// the business's row whole (its own are the defaults a new file was born
// with); payment methods that say nothing become "Cash"; a logo the server
// sends empty is none. Blocking, on the sync worker.
#pragma once

#include "app/services/sync/base_sync_service.h"

#include <QJsonArray>

namespace orvo {

class SettingsSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit SettingsSyncService(AppDatabase& db);

    void pull() override;

    // The methods of a stored JSON list, each as text; ["Cash"] for none or unreadable.
    [[nodiscard]] static QJsonArray paymentMethodsList(const QString& json);
};

}  // namespace orvo
