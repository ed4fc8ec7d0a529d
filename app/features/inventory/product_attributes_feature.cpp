/*
 * Supplies the stored-module base with this module's id, names and error texts, and leaves it off
 * by default.
 */
#include "app/features/inventory/product_attributes_feature.h"

#include "app/core/switch_ids.h"

namespace orvo {

// The designated initializers must stay in the order in which the base's settings struct declares
// its fields, or this does not compile.
ProductAttributesFeature::ProductAttributesFeature(File file)
    : StoredFeature(std::move(file), {
        .featureId = switches::productAttributes.name(),
        .displayName = QStringLiteral("Product Attributes"),
        .className = QStringLiteral("ProductAttributesFeature"),
        .defaultValue = false,
        .logRefreshed = false,
        .enableError = QStringLiteral("Error enabling product_attributes feature"),
        .disableError = QStringLiteral("Error disabling product_attributes feature"),
        .markError = QStringLiteral("Error marking product_attributes schema status")
    })
{
}

}  // namespace orvo
