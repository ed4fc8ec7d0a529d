#include "app/services/sync/core_synced_tables.h"

namespace orvo {

std::vector<SyncedTable> coreSyncedTables()
{
    // The switches come first: the modules' tables run by what they bring.
    return {
        {.key = QStringLiteral("schema_features"), .label = QStringLiteral("Schema Features: ")},
        // The business's settings (the till's rules) before the catalogue, so
        // a new device never sells under a new file's defaults while the rest
        // comes in; they name the default warehouse, so the warehouses' rows
        // (they name nothing) come before them.
        {.key = QStringLiteral("warehouses"), .label = QStringLiteral("Warehouses: "), .announces = true},
        {.key = QStringLiteral("settings"),
         .references = {QStringLiteral("warehouses")},
         .label = QStringLiteral("Settings: "),
         .announces = true},
        {.key = QStringLiteral("groups"), .label = QStringLiteral("Groups: ")},
        {.key = QStringLiteral("contacts"), .references = {QStringLiteral("groups")}, .announces = true},
        // A product names its vendors.
        {.key = QStringLiteral("products"),
         .references = {QStringLiteral("contacts")},
         .label = QStringLiteral("Products: "),
         .announces = true,
         .asksClashes = true},
        {.key = QStringLiteral("product_packages"),
         .references = {QStringLiteral("products")},
         .label = QStringLiteral("Product Packages: ")},
        // The stock of each warehouse's products.
        {.key = QStringLiteral("warehouse_stock"),
         .references = {QStringLiteral("warehouses"), QStringLiteral("products")},
         .label = QStringLiteral("Warehouse Stock: ")},
        // The server books a sale's stock: the products are pulled again after.
        {.key = QStringLiteral("invoices"),
         .references = {QStringLiteral("contacts"), QStringLiteral("products"), QStringLiteral("warehouses")},
         .optionalReferences = {QStringLiteral("subscriptions")},
         .label = QStringLiteral("Invoices: "),
         .pullAgain = {QStringLiteral("products")},
         .announces = true},
        {.key = QStringLiteral("product_attributes"), .references = {QStringLiteral("products")}},
        {.key = QStringLiteral("preparation_printers")},
    };
}

}  // namespace orvo
