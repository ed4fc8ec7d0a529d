/*
 * Reads the active warehouses, picks a preferred one and empties layouts, keeping no state between
 * calls.
 */
#include "app/widgets/warehouse_choice.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/warehouse_queries.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace orvo {

std::vector<db::Warehouse> readActiveWarehouses(AppDatabase& db)
{
    try {
        return WarehouseQueries(db).getActiveWarehouses();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading warehouses"), error);
        return {};
    }
}

std::optional<QString> preferredWarehouseId(const std::vector<db::Warehouse>& warehouses)
{
    if (warehouses.empty()) return std::nullopt;
    // The first flagged row wins: with A, B and C listed and B and C both flagged, the result is
    // B's id.
    const auto def = std::find_if(warehouses.begin(), warehouses.end(), [](const auto& w) { return w.isDefault; });
    return (def != warehouses.end() ? *def : warehouses.front()).id;
}

void clearWarehouseRow(QLayout* layout)
{
    // takeAt(0) shifts the rest down and returns null once the layout is empty, which ends the
    // loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
}

}  // namespace orvo
