/*
 * Supplies StoredFeature with the file and the fixed identity, default and log texts of the
 * packaging switch; no behaviour is added here.
 */
#include "app/features/packaging/packaging_feature.h"

#include "app/core/switch_ids.h"

namespace orvo {

// The id comes from switches::packaging, so it stays the same as elsewhere that constant is used,
// and the switch is off by default. Designated initializers must follow the declaration order of
// the base's struct, or C++20 rejects them.
PackagingFeature::PackagingFeature(File file)
    : StoredFeature(std::move(file), {
        .featureId = switches::packaging.name(),
        .displayName = QStringLiteral("Product Packaging"),
        .className = QStringLiteral("PackagingFeature"),
        .defaultValue = false,
        .logRefreshed = true,
        .enablingLines = {QStringLiteral("Enabling packaging feature..."),
                          QStringLiteral("Product packages table is created in PostgresService - no schema migration needed")},
        .enabledLine = QStringLiteral("Packaging feature enabled successfully"),
        .disablingLine = QStringLiteral("Disabling packaging feature..."),
        .disabledLine = QStringLiteral("Packaging feature disabled successfully"),
        .markedOnLine = QStringLiteral("Marked packaging schema as enabled"),
        .markedOffLine = QStringLiteral("Marked packaging schema as disabled"),
        .enableError = QStringLiteral("Error enabling packaging feature"),
        .disableError = QStringLiteral("Error disabling packaging feature"),
        .markError = QStringLiteral("Error marking packaging schema status")
    })
{
}

}  // namespace orvo
