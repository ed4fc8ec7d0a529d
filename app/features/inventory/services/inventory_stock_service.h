// The reads behind the inventory's products view: the stock figure per
// product (a chosen warehouse, else the settings' default warehouse, else the
// sum over all warehouses) with package products derived from their base
// product, and each service's first active price plan with its plan count.
// Each takes a fixed number of queries whatever the catalogue's size.
// Stateless over the database it is given; used on that database's thread.
#pragma once

#include "app/features/inventory/models/inventory_product_model.h"

#include <QHash>
#include <QString>

#include <optional>

namespace orvo {

class AppDatabase;

class InventoryStockService {
public:
    explicit InventoryStockService(AppDatabase& db) : db_(db) {}

    // Throws on a read failure; package figures that fail are logged and the
    // figures so far kept.
    [[nodiscard]] QHash<QString, qint64> loadStockMap(const std::optional<QString>& chosenWarehouseId) const;
    // Package products: floor(base figure / units per package), 0 for a
    // relation without units; one query over all live relations.
    void applyPackageFigures(QHash<QString, qint64>& stock) const;
    // Services' first plan (period value, unit, price list order) and plan count.
    [[nodiscard]] QHash<QString, ServicePlanSummary> loadServicePlans() const;

private:
    AppDatabase& db_;
};

}  // namespace orvo
