/*
 * Turns an original line into a JSON object and back; both directions must use the same keys, or
 * stored drafts lose the value.
 */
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
    // No discount is written as null and read back as none, which stays distinct from a stored
    // discount of 0.
    o.insert(QStringLiteral("discountPercent"), JsonFields::orNull(discountPercent));
    return o;
}

OriginalCartItem OriginalCartItem::fromJson(const QJsonObject& o)
{
    OriginalCartItem item;
    const char* const owner = "an original line";
    // An integer id such as 12 is accepted and becomes "12"; toJson then writes it as text.
    item.productId = JsonFields::requiredId(o, QStringLiteral("productId"), owner);
    item.productName = JsonFields::requiredString(o, QStringLiteral("productName"));
    item.quantity = JsonFields::requiredInteger(o, QStringLiteral("quantity"), owner);
    item.price = JsonFields::requiredNumber(o, QStringLiteral("price"), owner);
    item.discountPercent = JsonFields::optionalNumber(o, QStringLiteral("discountPercent"));
    return item;
}

}  // namespace orvo
