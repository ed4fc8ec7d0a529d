/*
 * Supplies the stored-feature base with the HR switch's identity, its off-by-default value and the
 * texts for its log and errors; the switching itself is left to the base class.
 */
#include "app/features/hr/hr_feature.h"

#include "app/core/switch_ids.h"

namespace orvo {

// Designated initializers must follow the order in which the base's struct declares its fields, so
// a new entry belongs at its declared place.
HrFeature::HrFeature(File file)
    : StoredFeature(std::move(file), {
        .featureId = switches::hr.name(),
        .displayName = QStringLiteral("Human Resources"),
        .className = QStringLiteral("HrFeature"),
        .defaultValue = false,
        .logRefreshed = true,
        .enablingLines = {QStringLiteral("Enabling HR feature...")},
        .enabledLine = QStringLiteral("HR feature enabled successfully"),
        .disablingLine = QStringLiteral("Disabling HR feature..."),
        .disabledLine = QStringLiteral("HR feature disabled successfully"),
        .markedOnLine = QStringLiteral("Marked HR schema as enabled"),
        .markedOffLine = QStringLiteral("Marked HR schema as disabled"),
        .enableError = QStringLiteral("Error enabling HR feature"),
        .disableError = QStringLiteral("Error disabling HR feature"),
        .markError = QStringLiteral("Error marking HR schema status")
    })
{
}

}  // namespace orvo
