/*
 * Writes a cart tab as a JSON object and rebuilds it, leaving the lines to CartItem, the customer
 * to ContactJson and the original lines to OriginalCartItem. On the way back, products and the
 * contact are looked up afresh, with the copies in the draft as the fallback. fromJson gathers the
 * larger parts in locals and builds the tab late, because a CartSession cannot be constructed
 * without its id; a throw on the way hands the caller no half-filled tab.
 */
#include "app/features/pos/models/cart_session.h"

#include "app/features/pos/models/contact_json.h"
#include "app/features/pos/models/json_fields.h"

#include <QJsonArray>

namespace orvo {

QJsonObject CartSession::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("createdAt"), JsonFields::dateTimeText(createdAt));
    QJsonArray lines;
    // The pointer is followed without a test, so the cart must hold no null line. fromJson keeps
    // to this by skipping the null results of CartItem::fromJson.
    for (const CartLine& line : cart) lines.append(line->toJson());
    o.insert(QStringLiteral("cart"), lines);
    o.insert(QStringLiteral("customer"), customer ? QJsonValue(ContactJson::toJson(*customer)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("orderType"), orderTypeName(orderType));
    o.insert(QStringLiteral("orderDiscountPercent"), JsonFields::orNull(orderDiscountPercent));
    o.insert(QStringLiteral("orderNote"), JsonFields::orNull(orderNote));
    o.insert(QStringLiteral("scheduledTime"), JsonFields::orNull(scheduledTime));
    o.insert(QStringLiteral("editingInvoiceId"), JsonFields::orNull(editingInvoiceId));
    QJsonObject originals;
    for (const auto& [productId, item] : originalItems) originals.insert(productId, item.toJson());
    o.insert(QStringLiteral("originalItems"), originals);
    o.insert(QStringLiteral("warehouseId"), JsonFields::orNull(warehouseId));
    o.insert(QStringLiteral("selectedTableId"), JsonFields::orNull(selectedTableId));
    // Null and false differ: null leaves the decision to goesToKitchen, while false keeps the
    // order from the kitchen.
    o.insert(QStringLiteral("sendToKitchenDisplay"),
             sendToKitchenDisplay ? QJsonValue(*sendToKitchenDisplay) : QJsonValue(QJsonValue::Null));
    return o;
}

std::optional<CartSession> CartSession::fromJson(const QJsonObject& o, const ContactLookup& contactLookup,
                                                 const ProductLookup& productLookup)
{
    CartLines lines;
    const qsizetype storedLines = JsonFields::forEachObject(o, QStringLiteral("cart"), "a cart line",
                                                            [&](const QJsonObject& element) {
        if (CartLine line = CartItem::fromJson(element, productLookup)) lines.push_back(std::move(line));
    });
    // Of three stored lines with one product gone, two are restored; with all three gone there is
    // no tab. A cart that was stored empty passes, since a draft may be kept for its table alone.
    // Returning here also means that the members below are not read, so a wrong type among them
    // does not throw.
    if (storedLines > 0 && lines.empty()) return std::nullopt;  // every product is gone

    std::optional<Contact> customer;
    const QString customerKey = QStringLiteral("customer");
    if (!JsonFields::isAbsent(o, customerKey)) {
        const QJsonValue value = o.value(customerKey);
        if (!value.isObject()) throw JsonTypeError(QStringLiteral("\"customer\" must be an object"));
        const QJsonObject stored = value.toObject();
        const auto contactId = JsonFields::optionalString(stored, QStringLiteral("id"));
        // The current contact wins over the stored one. The stored copy serves when the contact is
        // not found, has no id, or no lookup was given.
        if (contactId && contactLookup) customer = contactLookup(*contactId);
        if (!customer) customer = ContactJson::fromJson(stored);
    }

    const auto typeName = JsonFields::optionalString(o, QStringLiteral("orderType"));
    // A missing type and a name that is not recognised both become a POS order, so neither costs
    // the cashier the draft.
    const OrderType type = typeName ? orderTypeFromName(*typeName).value_or(OrderType::posOrder) : OrderType::posOrder;

    std::map<QString, OriginalCartItem> originals;
    const QString originalsKey = QStringLiteral("originalItems");
    if (!JsonFields::isAbsent(o, originalsKey)) {
        const QJsonValue value = o.value(originalsKey);
        if (!value.isObject()) throw JsonTypeError(QStringLiteral("\"originalItems\" must be an object"));
        const QJsonObject map = value.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            // One entry of the wrong kind gives up the whole draft, not just that entry.
            if (!it.value().isObject()) throw JsonTypeError(QStringLiteral("an original line must be an object"));
            originals.emplace(it.key(), OriginalCartItem::fromJson(it.value().toObject()));
        }
    }

    const QString id = JsonFields::requiredString(o, QStringLiteral("id"));
    // A creation time that is missing or unreadable is the moment of restoring.
    QDateTime created = QDateTime::currentDateTime();
    if (const auto text = JsonFields::optionalString(o, QStringLiteral("createdAt"))) {
        const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
        if (parsed.isValid()) created = parsed;
    }
    CartSession tab(id, created);
    tab.cart = std::move(lines);
    tab.customer = std::move(customer);
    tab.orderType = type;
    tab.orderDiscountPercent = JsonFields::optionalNumber(o, QStringLiteral("orderDiscountPercent"));
    tab.orderNote = JsonFields::optionalString(o, QStringLiteral("orderNote"));
    // Unlike the creation time, an unreadable schedule is not replaced by the current moment:
    // scheduledTime stays unset.
    if (const auto text = JsonFields::optionalString(o, QStringLiteral("scheduledTime"))) {
        const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
        if (parsed.isValid()) tab.scheduledTime = parsed;
    }
    tab.editingInvoiceId = JsonFields::optionalInteger(o, QStringLiteral("editingInvoiceId"));
    tab.originalItems = std::move(originals);
    tab.warehouseId = JsonFields::optionalString(o, QStringLiteral("warehouseId"));
    tab.selectedTableId = JsonFields::optionalString(o, QStringLiteral("selectedTableId"));
    tab.sendToKitchenDisplay = JsonFields::optionalBool(o, QStringLiteral("sendToKitchenDisplay"));
    return tab;
}

}  // namespace orvo
