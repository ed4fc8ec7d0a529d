#include "app/data/queries/settings_queries.h"

#include "app/models/app_settings.h"
#include "app/data/tables/settings_tables.h"

namespace orvo {

std::vector<db::Setting> SettingsQueries::getSettings() const
{
    return db_.settings().select(QStringLiteral("ORDER BY id"));
}

void SettingsQueries::upsertSettings(db::SettingsCompanion companion)
{
    // An upsert, not a replace: the columns the companion leaves out (the
    // device's own default warehouse when the settings are pulled) keep their values.
    if (!companion.id.present()) companion.id = 1;
    db_.settings().upsert(companion);
}

void SettingsQueries::setDefaultWarehouseId(const QString& warehouseId)
{
    db::SettingsCompanion change;
    change.defaultWarehouseId = std::optional<QString>(warehouseId);
    change.updatedAt = sql::DateTime::currentDateTime();
    change.isPushed = false;
    if (db_.settings().update(change, QStringLiteral("1 = 1")) > 0) return;
    // A first row: the column's own default would read "no session needed",
    // while a missing row reads as the settings' default.
    change.requirePosSessionBeforeSelling = AppSettings{}.requirePosSessionBeforeSelling;
    db_.settings().insert(change);
}

std::optional<db::SyncState> SettingsQueries::getSyncState(const QString& entity) const
{
    return db_.syncStates().findByKey(entity);
}

void SettingsQueries::upsertSyncState(const db::SyncStatesCompanion& companion)
{
    db_.syncStates().insertOrReplace(companion);
}

}  // namespace orvo
