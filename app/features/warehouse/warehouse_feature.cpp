/*
 * Connects the warehouse switch to the warehouse services. At start, initialize refreshes the
 * state and ensures a default warehouse; enable runs the migration and stores the switch only once
 * that has succeeded. Both reach the services through services(), which prefers a process-wide
 * replacement over the object's own defaults. Errors at start are logged and switch the feature
 * off, while errors in enable reach the caller through the returned future.
 */
#include "app/features/warehouse/warehouse_feature.h"

#include "app/core/app_logger.h"
#include "app/core/switch_ids.h"
#include "app/data/tables/app_database_base.h"
#include "app/features/warehouse/services/warehouse_migration_service.h"
#include "app/features/warehouse/services/warehouse_service.h"

#include <optional>
#include <stdexcept>

namespace orvo {

namespace {

// One slot shared by all WarehouseFeature objects, created on first use. It is empty until
// setServices fills it, and a replacement then also applies to objects that already exist.
std::optional<WarehouseFeature::Services>& replaced()
{
    static std::optional<WarehouseFeature::Services> instance;
    return instance;
}

}  // namespace

// The base class is initialised before own_, so it receives a copy of database and only the last
// use moves it.
WarehouseFeature::WarehouseFeature(std::function<AppDatabase&()> database)
    : StoredFeature(database, {
          .featureId = switches::warehouse.name(),
          .displayName = QStringLiteral("Multi-Warehouse"),
          .className = QStringLiteral("WarehouseFeature"),
          .logRefreshed = true,
          .enabledLine = QStringLiteral("Warehouse feature enabled successfully"),
          .disablingLine = QStringLiteral("Disabling warehouse feature..."),
          .disabledLine = QStringLiteral("Warehouse feature disabled successfully"),
          .markedOnLine = QStringLiteral("Marked warehouse schema as enabled"),
          .markedOffLine = QStringLiteral("Marked warehouse schema as disabled"),
          .enableError = QStringLiteral("Error enabling warehouse feature"),
          .disableError = QStringLiteral("Error disabling warehouse feature"),
          .markError = QStringLiteral("Error marking warehouse schema status"),
      }),
      own_(defaultServices(std::move(database)))
{
}

void WarehouseFeature::setServices(Services value)
{
    replaced() = std::move(value);
}

const WarehouseFeature::Services& WarehouseFeature::services() const
{
    return replaced() ? *replaced() : own_;
}

WarehouseFeature::Services WarehouseFeature::defaultServices(std::function<AppDatabase&()> database)
{
    // The hooks keep their own copy of the accessor and call it on each run, so they work on the
    // file that is current then, not the one at construction.
    return {
        .ensureDefaultWarehouse = [database] { WarehouseService(database()).ensureDefaultWarehouse(); },
        .migrateOnFeatureEnable =
            [database] {
                // The migration runs to its end before the future is returned. Its exception is
                // put into that future, so callers handle a failure the same way as with a
                // migration on a worker.
                try {
                    WarehouseMigrationService(database()).migrateOnFeatureEnable();
                    return finished();
                } catch (...) {
                    return finished(std::current_exception());
                }
            },
    };
}

void WarehouseFeature::initialize()
{
    refreshState();
    try {
        // Calling an empty std::function would throw a bare bad_function_call; this gives the log
        // a readable reason. The catch below handles both a missing hook and a failing one.
        if (!services().ensureDefaultWarehouse) throw std::runtime_error("No warehouse service is registered");
        services().ensureDefaultWarehouse();
    } catch (const std::exception& error) {
        // Without a default warehouse the warehouse screens cannot work.
        AppLogger::e(QStringLiteral("Error initializing WarehouseFeature"), error);
        setEnabled(false);
    }
}

bool WarehouseFeature::isSchemaApplied()
{
    try {
        const bool exists =
            database()
                .connection()
                .queryValue("SELECT name FROM sqlite_master WHERE type='table' AND name='warehouses'")
                .has_value();
        AppLogger::i(QStringLiteral("Warehouses table exists: ") +
                     (exists ? QStringLiteral("true") : QStringLiteral("false")));
        return exists;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error checking warehouse schema"), error);
        return false;
    }
}

QFuture<void> WarehouseFeature::enable(const std::optional<QString>&)
{
    AppLogger::i(QStringLiteral("Enabling warehouse feature..."));
    if (!isSchemaApplied()) {
        // Only noted in the log; the migration is still started and reports its own failure.
        AppLogger::i(QStringLiteral("Warehouse schema not applied - will be created on next app restart"));
    }
    // Remembered now because the migration may finish later, when someone else could be signed in.
    // finishEnable compares the two before it stores anything.
    const std::optional<QString> user = currentUser();
    QFuture<void> migration;
    try {
        if (!services().migrateOnFeatureEnable) throw std::runtime_error("No warehouse migration service is registered");
        migration = services().migrateOnFeatureEnable();
    } catch (...) {
        // A missing hook or one that throws at once becomes a failed future, so every failure
        // passes through the continuation below.
        migration = finished(std::current_exception());
    }
    // Taking the future itself as parameter makes the continuation run after a failure or a
    // cancellation too, not just after success. The context makes it run on that object's thread.
    return migration.then(context(), [this, user](QFuture<void> done) {
        try {
            done.waitForFinished();  // rethrows the migration's failure
            // A cancelled future without an exception passes waitForFinished quietly, and would
            // otherwise count as a finished migration.
            if (done.isCanceled()) throw std::runtime_error("The warehouse migration was cancelled");
            finishEnable(user);
        } catch (const std::exception& error) {
            // A migration that failed half-way is not undone; switching on again runs it again.
            AppLogger::e(QStringLiteral("Error enabling warehouse feature"), error);
            // Rethrowing makes the returned future fail; without it the caller would see a
            // successful switch-on.
            throw;
        }
    });
}

void WarehouseFeature::finishEnable(const std::optional<QString>& user)
{
    // Comes first and throws if the user has changed, so neither the schema mark nor the switch is
    // stored for the wrong user.
    requireSameUser(user);
    markSchemaApplied(true);
    setEnabled(true);
    AppLogger::i(texts().enabledLine);
}

}  // namespace orvo
