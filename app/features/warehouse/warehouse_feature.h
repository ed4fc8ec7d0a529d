// The multi-warehouse module's switch. At every start it makes sure a default
// warehouse exists; switching it on first moves the existing stock and
// documents into the default warehouse (the migration), then stores the switch.
// It calls the warehouse services of the file it is handed through
// replaceable hooks (tests, or a migration moved to a worker later). UI thread.
#pragma once

#include "app/features/core/stored_feature.h"

#include <functional>

namespace orvo {

class AppDatabase;

class WarehouseFeature : public StoredFeature {
public:
    struct Services {
        // Creates the default warehouse when missing; throws on failure. UI thread.
        std::function<void()> ensureDefaultWarehouse;
        // Runs the migration of the switch-on (may run on a worker); the future
        // fails with the error when it failed.
        std::function<QFuture<void>()> migrateOnFeatureEnable;
    };

    // `database` is the signed-in user's file, asked at each use.
    explicit WarehouseFeature(std::function<AppDatabase&()> database);

    // The warehouse services over `database`: the migration runs on the UI
    // thread, since it asks for syncs through the UI-thread service locator.
    [[nodiscard]] static Services defaultServices(std::function<AppDatabase&()> database);
    // Tests: replaces the services of every warehouse module object (each one's
    // defaults over its file until then).
    static void setServices(Services services);

    void initialize() override;
    [[nodiscard]] QFuture<void> enable(const std::optional<QString>& databaseName) override;

    // Whether the local `warehouses` table exists; false (logged) on a failure.
    [[nodiscard]] bool isSchemaApplied();

private:
    [[nodiscard]] const Services& services() const;
    void finishEnable(const std::optional<QString>& user);

    Services own_;
};

}  // namespace orvo
