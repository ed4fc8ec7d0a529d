/*
 * Sets up the recurring module's switch: its one constructor hands the file and a filled set of
 * options to StoredFeature and adds no behaviour of its own.
 */
#include "app/features/recurring/recurring_feature.h"

#include "app/core/switch_ids.h"

namespace orvo {

// Designated initialisers must keep the order in which the base's struct declares its members, so
// a new entry goes in its declared place and not simply at the end. The module is off by default,
// and its id comes from the shared switch list and is not spelled out again here.
RecurringFeature::RecurringFeature(File file)
    : StoredFeature(std::move(file), {
        .featureId = switches::recurringSubscriptions.name(),
        .displayName = QStringLiteral("Recurring Products & Subscriptions"),
        .className = QStringLiteral("RecurringFeature"),
        .defaultValue = false,
        .logRefreshed = true,
        .enablingLines = {QStringLiteral("Enabling recurring subscriptions feature..."),
                          QStringLiteral("Subscriptions tables already exist (created during database setup)")},
        .enabledLine = QStringLiteral("Recurring subscriptions feature enabled successfully"),
        .disablingLine = QStringLiteral("Disabling recurring subscriptions feature..."),
        .disabledLine = QStringLiteral("Recurring subscriptions feature disabled successfully"),
        .markedOnLine = QStringLiteral("Marked recurring subscriptions schema as enabled"),
        .markedOffLine = QStringLiteral("Marked recurring subscriptions schema as disabled"),
        .enableError = QStringLiteral("Error enabling recurring subscriptions feature"),
        .disableError = QStringLiteral("Error disabling recurring subscriptions feature"),
        .markError = QStringLiteral("Error marking recurring subscriptions schema status")
    })
{
}

}  // namespace orvo
