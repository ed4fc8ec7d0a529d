// The stored choice of stock export columns: a list of keys under
// "export_preferences_warehouse_stock" in the preferences. UI thread.
#pragma once

#include <QSet>
#include <QString>

namespace orvo {

class ExportPreferencesService {
public:
    // Empty when nothing is stored.
    [[nodiscard]] static QSet<QString> loadSelectedFields();
    // Replaces the stored list; throws when the store cannot be written.
    static void saveSelectedFields(const QSet<QString>& keys);
};

}  // namespace orvo
