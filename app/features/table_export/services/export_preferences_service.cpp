/*
 * Loads and saves the chosen column keys through the preferences store, as a set in memory and a
 * sorted list on disk.
 */
#include "app/features/table_export/services/export_preferences_service.h"

#include "app/core/preferences.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace orvo {

namespace {
const QString kKey = QStringLiteral("export_preferences_warehouse_stock");
}

QSet<QString> ExportPreferencesService::loadSelectedFields()
{
    const QStringList stored = Preferences::open()->value(kKey).toStringList();
    return QSet<QString>(stored.begin(), stored.end());
}

void ExportPreferencesService::saveSelectedFields(const QSet<QString>& keys)
{
    QStringList list(keys.begin(), keys.end());
    // A QSet has no fixed order; sorting makes the same choice always store the same list.
    std::sort(list.begin(), list.end());
    std::unique_ptr<QSettings> settings = Preferences::open();
    settings->setValue(kKey, list);
    // Forces the write now, so that status() can report its failure.
    settings->sync();
    if (settings->status() != QSettings::NoError) throw PreferenceStoreError("Cannot store the chosen columns");
}

}  // namespace orvo
