// The list of warehouses and the one default warehouse. Stateless over the
// database it is given; used on that database's thread. Every write asks for
// a warehouse sync.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/data/tables/stock_tables.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class WarehouseService {
public:
    explicit WarehouseService(AppDatabase& db) : db_(db) {}

    // The live warehouse flagged default; without one, the built-in warehouse
    // flagged again or created.
    [[nodiscard]] db::Warehouse getDefaultWarehouse();
    // Keeps a default the user chose; flags or creates the built-in warehouse
    // only when no live warehouse is flagged.
    db::Warehouse createDefaultWarehouseIfNotExists();
    db::Warehouse ensureDefaultWarehouse() { return createDefaultWarehouseIfNotExists(); }
    [[nodiscard]] std::vector<db::Warehouse> getActiveWarehouses() const;
    [[nodiscard]] std::optional<db::Warehouse> getWarehouseById(const QVariant& id) const;
    // Throws BusinessRuleError "Warehouse code already exists", or the deleted
    // warehouse's message when a deleted one holds the code; needs id and code.
    QString createWarehouse(const db::WarehousesCompanion& companion);
    // Writes the given fields; "Warehouse ID is required for update",
    // "Cannot deactivate default warehouse", the code messages of createWarehouse.
    // Making one the default clears the flag on the others, in one transaction.
    bool updateWarehouse(const db::WarehousesCompanion& companion);
    // Every live warehouse, active or not, by name.
    [[nodiscard]] std::vector<db::Warehouse> getAllWarehouses() const;
    // Makes the warehouse the only one flagged default and the settings'
    // default warehouse (a settings row is made when there is none), in one
    // transaction; the warehouses and the settings row go to sync. Throws
    // BusinessRuleError "Warehouse not found" or, for an inactive one,
    // "Cannot set inactive warehouse as default. Please activate it first."
    void setDefaultWarehouse(const QString& warehouseId);

private:
    AppDatabase& db_;
};

}  // namespace orvo
