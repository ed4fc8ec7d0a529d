/*
 * Turns a chosen option into a JSON object and back under the same three keys.
 */
#include "app/features/pos/models/selected_attribute_option.h"

#include "app/features/pos/models/json_fields.h"

namespace orvo {

QJsonObject SelectedAttributeOption::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("optionId"), optionId);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("priceAdjustment"), priceAdjustment);
    return o;
}

SelectedAttributeOption SelectedAttributeOption::fromJson(const QJsonObject& object)
{
    SelectedAttributeOption option;
    // Only text is accepted, so an integer id throws here, unlike a product's id.
    option.optionId = JsonFields::requiredString(object, QStringLiteral("optionId"));
    option.name = JsonFields::requiredString(object, QStringLiteral("name"));
    // Absent means no change to the price; an adjustment stored as text still throws.
    option.priceAdjustment = JsonFields::optionalNumber(object, QStringLiteral("priceAdjustment")).value_or(0.0);
    return option;
}

}  // namespace orvo
