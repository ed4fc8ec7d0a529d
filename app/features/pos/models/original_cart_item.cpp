#include "app/features/pos/models/original_cart_item.h"

#include "app/features/pos/models/json_fields.h"

namespace orvo {

QJsonObject OriginalCartItem::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("productId"), productId);
    o.insert(QStringLiteral("productName"), productName);
    o.insert(QStringLiteral("quantity"), quantity);
    o.insert(QStringLiteral("price"), price);
    o.insert(QStringLiteral("discountPercent"), JsonFields::orNull(discountPercent));
    return o;
}

OriginalCartItem OriginalCartItem::fromJson(const QJsonObject& o)
{
    OriginalCartItem item;
    const auto id = JsonFields::optionalId(o, QStringLiteral("productId"));
    if (!id) throw JsonTypeError(QStringLiteral("\"productId\" of an original line is missing"));
    item.productId = *id;
    item.productName = JsonFields::requiredString(o, QStringLiteral("productName"));
    const auto quantity = JsonFields::optionalInteger(o, QStringLiteral("quantity"));
    if (!quantity) throw JsonTypeError(QStringLiteral("\"quantity\" of an original line is missing"));
    item.quantity = *quantity;
    const auto price = JsonFields::optionalNumber(o, QStringLiteral("price"));
    if (!price) throw JsonTypeError(QStringLiteral("\"price\" of an original line is missing"));
    item.price = *price;
    item.discountPercent = JsonFields::optionalNumber(o, QStringLiteral("discountPercent"));
    return item;
}

}  // namespace orvo
