// The settings row and the sync engine's watermark rows of the business
// database. Works on the connection of the given database's thread.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/data/tables/settings_tables.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class SettingsQueries {
public:
    explicit SettingsQueries(db::AppDatabaseBase& db) : db_(db) {}

    // Every settings row (in practice one or none).
    [[nodiscard]] std::vector<db::Setting> getSettings() const;
    // Inserts the row (id 1 unless given) or sets the companion's present
    // columns on it; absent columns keep their stored values.
    void upsertSettings(db::SettingsCompanion companion);
    // Writes only `default_warehouse_id` and the sync marks, inserting a row
    // that holds just that when the table is empty.
    void setDefaultWarehouseId(const QString& warehouseId);

    [[nodiscard]] std::optional<db::SyncState> getSyncState(const QString& entity) const;
    // Replaces the row of the entity whole: pass both watermarks.
    void upsertSyncState(const db::SyncStatesCompanion& companion);

private:
    db::AppDatabaseBase& db_;
};

}  // namespace orvo
