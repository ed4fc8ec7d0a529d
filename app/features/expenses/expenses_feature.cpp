/*
 * Sets up the expenses switch purely through the id, default and log texts it hands to
 * StoredFeature; the constructor body is empty.
 */
#include "app/features/expenses/expenses_feature.h"

#include "app/core/switch_ids.h"

namespace orvo {

// The switch is off by default. Designated initializers must follow the order in which the options
// struct declares its fields, so a new entry cannot go just anywhere. The second enabling line is
// only a log text: nothing in this constructor creates or checks tables.
ExpensesFeature::ExpensesFeature(File file)
    : StoredFeature(std::move(file), {
        .featureId = switches::expenses.name(),
        .displayName = QStringLiteral("Expenses"),
        .className = QStringLiteral("ExpensesFeature"),
        .defaultValue = false,
        .logRefreshed = true,
        .enablingLines = {QStringLiteral("Enabling expenses feature..."),
                          QStringLiteral("Expenses tables already exist (created during database setup)")},
        .enabledLine = QStringLiteral("Expenses feature enabled successfully"),
        .disablingLine = QStringLiteral("Disabling expenses feature..."),
        .disabledLine = QStringLiteral("Expenses feature disabled successfully"),
        .markedOnLine = QStringLiteral("Expenses schema applied status updated to: true"),
        .markedOffLine = QStringLiteral("Expenses schema applied status updated to: false"),
        .enableError = QStringLiteral("Error enabling expenses feature"),
        .disableError = QStringLiteral("Error disabling expenses feature"),
        .markError = QStringLiteral("Error marking expenses schema as applied")
    })
{
}

}  // namespace orvo
