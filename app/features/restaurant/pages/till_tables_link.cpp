/*
 * Counts cart tabs per table id, either from the tabs passed in or from the session rows in the
 * database; tables without a tab get no entry.
 */
#include "app/features/restaurant/pages/till_tables_link.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/tables/sales_tables.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvo {

QHash<QString, int> TillTablesLink::openTabCounts(const std::vector<std::optional<QString>>& tabTables)
{
    QHash<QString, int> counts;
    for (const auto& table : tabTables) {
        // Tabs for T1, no table, T1 and an empty id give one entry, T1 with 2.
        if (table && !table->isEmpty()) ++counts[*table];
    }
    return counts;
}

QHash<QString, int> TillTablesLink::storedTabCounts(AppDatabase& db)
{
    QHash<QString, int> counts;
    try {
        for (const db::DraftCartSession& row : db.draftCartSessions().select()) {
            // Text that is not valid JSON gives an empty object, so that session is skipped and
            // the count goes on.
            const QJsonValue table = QJsonDocument::fromJson(row.sessionData.toUtf8()).object().value(QStringLiteral("selectedTableId"));
            if (table.isString() && !table.toString().isEmpty()) ++counts[table.toString()];
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reading the stored cart tabs"), error);
    }
    return counts;
}

}  // namespace orvo
