// Brings a business's data into the warehouse model when the warehouse module
// is switched on: the default warehouse, a stock row per live product seeded
// from the product's own figures where none exists yet, a warehouse on every
// document and line that has none, and the settings' default. One
// transaction; may run any number of times without touching live stock.
#pragma once

#include <QString>

namespace orvo {

class AppDatabase;

class WarehouseMigrationService {
public:
    explicit WarehouseMigrationService(AppDatabase& db) : db_(db) {}

    // Fails as a whole (nothing written) and passes the error on.
    void migrateOnFeatureEnable();

private:
    int populateWarehouseStockFromProducts(const QString& warehouseId);
    void assignInvoicesToDefaultWarehouse(const QString& warehouseId);
    void setDefaultWarehouseInSettings(const QString& warehouseId);

    AppDatabase& db_;
};

}  // namespace orvo
