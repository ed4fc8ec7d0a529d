/*
 * Converts product types and custom field types to their stored names and back, one table serving
 * both directions, so a new enumerator needs its row there.
 */
#include "app/models/product.h"

#include "app/models/enum_texts.h"

namespace orvo {

namespace {

constexpr EnumText<ProductType> kProductTypeNames[] = {
    {ProductType::product, "product"},
    {ProductType::service, "service"},
    {ProductType::consumable, "consumable"},
};

constexpr EnumText<CustomFieldType> kFieldTypeNames[] = {
    {CustomFieldType::text, "text"},
    {CustomFieldType::number, "number"},
    {CustomFieldType::boolean, "boolean"},
    {CustomFieldType::date, "date"},
};

}  // namespace

QString productTypeName(ProductType type)
{
    return enumText(kProductTypeNames, type);
}

ProductType productTypeFromString(const QString& text)
{
    // The table's names are lower case, so the text must be lowered before the lookup.
    return enumFromText(kProductTypeNames, text.toLower());
}

QString customFieldTypeName(CustomFieldType type)
{
    return enumText(kFieldTypeNames, type);
}

CustomFieldType parseCustomFieldType(const QString& name)
{
    // Matched as it stands, without lowering the case first.
    return enumFromText(kFieldTypeNames, name);
}

}  // namespace orvo
