#include "app/data/queries/settings_queries.h"

namespace orvo {

std::vector<db::Setting> SettingsQueries::getSettings() const
{
    return db_.settings().select(QStringLiteral("ORDER BY id"));
}

void SettingsQueries::upsertSettings(const db::SettingsCompanion& companion)
{
    db_.settings().insertOrReplace(companion);
}

void SettingsQueries::setDefaultWarehouseId(const QString& warehouseId)
{
    db::SettingsCompanion change;
    change.defaultWarehouseId = std::optional<QString>(warehouseId);
    change.updatedAt = sql::DateTime::currentDateTime();
    change.isPushed = false;
    if (db_.settings().update(change, QStringLiteral("1 = 1")) == 0) db_.settings().insert(change);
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
