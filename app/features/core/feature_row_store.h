// Reads and writes the row of one module in `schema_features`. The column
// `feature_name` has no unique key, so the writes keep one row per module
// themselves: a file that already holds several reads the latest of them, and
// the next write of that module collapses them into one. UI thread (short
// local statements on the open user file).
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/data/tables/settings_tables.h"

#include <QString>

#include <optional>

namespace orvo {

class FeatureRowStore {
public:
    struct Write {
        bool value = false;
        // Set `enabled_at` (now when on, NULL when off); otherwise it is left alone
        // and a new row gets NULL.
        bool stampEnabledAt = true;
        // Insert a row when there is none; otherwise nothing is written then.
        bool insertWhenMissing = true;
    };

    // The module's row: the latest by `updated_at`, then `id`, when there are
    // several (logged as a warning). Throws on a database failure.
    [[nodiscard]] static std::optional<db::SchemaFeature> read(db::AppDatabaseBase& database,
                                                              const QString& featureId);
    // Update-or-insert in one transaction, marking the row for sync (`is_pushed` 0,
    // `updated_at` now); other rows of the same module are deleted. Throws on a
    // database failure, leaving the file unchanged. False when nothing was written.
    static bool write(db::AppDatabaseBase& database, const QString& featureId, const Write& write);
};

}  // namespace orvo
