/*
 * Sets up the school module's on/off switch by giving the shared stored-switch base class its id,
 * default state and log lines; the behaviour itself comes from that base.
 */
#include "app/features/nursery/nursery_feature.h"

#include "app/core/switch_ids.h"

namespace orvo {

// The id is read from switches::nursery, which NurseryModule also uses for its synced tables, so
// the two cannot drift apart. Designated initialisers must stay in the order the base's struct
// declares them, or this does not compile.
NurseryFeature::NurseryFeature(File file)
    : StoredFeature(std::move(file), {
        .featureId = switches::nursery.name(),
        .displayName = QStringLiteral("Nursery"),
        .className = QStringLiteral("NurseryFeature"),
        .defaultValue = false,
        .logRefreshed = true,
        .enablingLines = {QStringLiteral("Enabling nursery feature..."),
                          QStringLiteral("Nursery tables already exist (created during database setup)")},
        .enabledLine = QStringLiteral("Nursery feature enabled successfully"),
        .disablingLine = QStringLiteral("Disabling nursery feature..."),
        .disabledLine = QStringLiteral("Nursery feature disabled successfully"),
        .markedOnLine = QStringLiteral("Marked nursery schema as enabled"),
        .markedOffLine = QStringLiteral("Marked nursery schema as disabled"),
        .enableError = QStringLiteral("Error enabling nursery feature"),
        .disableError = QStringLiteral("Error disabling nursery feature"),
        .markError = QStringLiteral("Error marking nursery schema status")
    })
{
}

}  // namespace orvo
