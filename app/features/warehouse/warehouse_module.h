// Warehouses, their stock and the transfer orders between them; switched by
// "warehouse".
#pragma once

#include "app/features/core/feature_module.h"
#include "app/core/switch_ids.h"
#include "app/features/warehouse/transfer_registration.h"
#include "app/features/warehouse/warehouse_feature.h"
#include "app/features/warehouse/warehouse_registration.h"

namespace orvo {

// Announces the warehouse feature to the application: its id, the table it syncs, its switch, its
// routes and page keys, and its page registration. The state it holds is the set of ports moved in
// at construction, and the methods that need the user's data pass those ports on. No method here
// opens a page or the database.
class WarehouseModule final : public FeatureModule {
public:
    using Needs = WarehousePorts;

    explicit WarehouseModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("warehouse"); }
    // The server moves the stock of a transfer: the stock is pulled again after.
    [[nodiscard]] std::vector<SyncedTable> syncedTables() const override
    {
        return {{.key = QStringLiteral("transfer_orders"),
                 .references = {QStringLiteral("warehouses"), QStringLiteral("products")},
                 .feature = switches::warehouse.name(),
                 .label = QStringLiteral("Transfer Orders: "),
                 .pullAgain = {QStringLiteral("warehouse_stock")},
                 .announces = true}};
    }
    [[nodiscard]] FeatureSwitches makeSwitches() const override
    {
        FeatureSwitches switches;
        // The switch gets the callable behind the port, not a database reference, so making the
        // switches does not ask for the user's file.
        switches.push_back(std::make_unique<WarehouseFeature>(needs_.database.function()));
        return switches;
    }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        return {routes::warehouseStock, routes::warehouseManagement, routes::transferOrders};
    }
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        return {pageKeys::warehouseStock, pageKeys::warehouseManagement, pageKeys::transferOrders};
    }
    void registerPages() const override
    {
        // Both calls take the same ports, so the stock, management and transfer pages all work on
        // one database source.
        registerWarehousePages(needs_);
        registerTransferPages(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
