#include "app/models/product.h"

namespace orvo {

QString productTypeName(ProductType type)
{
    switch (type) {
    case ProductType::service: return QStringLiteral("service");
    case ProductType::consumable: return QStringLiteral("consumable");
    case ProductType::product: break;
    }
    return QStringLiteral("product");
}

ProductType productTypeFromString(const QString& text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("service")) return ProductType::service;
    if (lower == QLatin1String("consumable")) return ProductType::consumable;
    return ProductType::product;
}

QString customFieldTypeName(CustomFieldType type)
{
    switch (type) {
    case CustomFieldType::number: return QStringLiteral("number");
    case CustomFieldType::boolean: return QStringLiteral("boolean");
    case CustomFieldType::date: return QStringLiteral("date");
    case CustomFieldType::text: break;
    }
    return QStringLiteral("text");
}

CustomFieldType parseCustomFieldType(const QString& name)
{
    if (name == QLatin1String("number")) return CustomFieldType::number;
    if (name == QLatin1String("boolean")) return CustomFieldType::boolean;
    if (name == QLatin1String("date")) return CustomFieldType::date;
    return CustomFieldType::text;
}

}  // namespace orvo
