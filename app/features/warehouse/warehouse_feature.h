// The multi-warehouse module's switch. At every start it makes sure a default
// warehouse exists; switching it on first moves the existing stock and
// documents into the default warehouse (the migration), then stores the switch.
// The warehouse services are reached through hooks set at start-up, so this
// class does not depend on how and on which thread they run. UI thread.
#pragma once

#include "app/features/core/stored_feature.h"

#include <functional>

namespace orvo {

class WarehouseFeature : public StoredFeature {
public:
    struct Services {
        // Creates the default warehouse when missing; throws on failure. UI thread.
        std::function<void()> ensureDefaultWarehouse;
        // Runs the migration of the switch-on (may run on a worker); the future
        // fails with the error when it failed.
        std::function<QFuture<void>()> migrateOnFeatureEnable;
    };

    WarehouseFeature();

    // Shared by every warehouse module object; set once at start-up.
    static void setServices(Services services);
    [[nodiscard]] static bool hasServices();

    void initialize() override;
    [[nodiscard]] QFuture<void> enable(const std::optional<QString>& databaseName) override;

    // Whether the local `warehouses` table exists; false (logged) on a failure.
    [[nodiscard]] bool isSchemaApplied();

private:
    void finishEnable(const std::optional<QString>& user);
};

}  // namespace orvo
