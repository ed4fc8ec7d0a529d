// One open order at the till (a cart tab): its lines, customer, order type,
// order discount, note, schedule, warehouse, table, kitchen flag and, for a tab
// that edits a stored document, that document's id and its lines as loaded.
// Its JSON form is the stored draft of the tab (one row per tab in
// draft_cart_sessions) and must stay readable by later versions.
// UI thread; owned by CartTabs.
#pragma once

#include "app/features/pos/models/cart_item.h"
#include "app/features/pos/models/original_cart_item.h"
#include "app/models/contact.h"
#include "app/models/order_type.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace orvo {

using ContactLookup = std::function<std::optional<Contact>(const QString& contactId)>;

struct CartSession {
    explicit CartSession(QString label, QDateTime created = QDateTime::currentDateTime())
        : id(std::move(label)), createdAt(std::move(created))
    {
    }

    QString id;  // the tab's label, "Order 7", and the key of its draft row
    QDateTime createdAt;
    CartLines cart;
    std::optional<Contact> customer;
    OrderType orderType = OrderType::posOrder;
    std::optional<double> orderDiscountPercent;
    std::optional<QString> orderNote;
    std::optional<QDateTime> scheduledTime;
    std::optional<qint64> editingInvoiceId;
    std::optional<QString> warehouseId;
    std::optional<QString> selectedTableId;
    // The cashier's choice of sending the order to the kitchen; none: the
    // order's own (goesToKitchen).
    std::optional<bool> sendToKitchenDisplay;
    std::map<QString, OriginalCartItem> originalItems;  // by product id

    [[nodiscard]] bool isEditTab() const { return editingInvoiceId.has_value(); }
    // Whether the order goes to the kitchen display: as the cashier chose,
    // else an order at a table does, and while tables are not in use every
    // order does; a counter sale without a table is no kitchen order.
    [[nodiscard]] bool goesToKitchen(bool tablesInUse) const
    {
        return sendToKitchenDisplay.value_or(!tablesInUse || selectedTableId.has_value());
    }
    // What a draft is kept for: a tab with lines or a table.
    [[nodiscard]] bool holdsSomething() const { return !cart.empty() || selectedTableId.has_value(); }

    // The draft document, keys in their fixed order.
    [[nodiscard]] QJsonObject toJson() const;
    // The tab of a draft document, its lines and customer rebuilt against the
    // current catalogue and contacts. nullopt when the cart had lines and none
    // of their products exists any more. Throws JsonTypeError on a member of
    // the wrong type (the caller decides what happens to that draft).
    [[nodiscard]] static std::optional<CartSession> fromJson(const QJsonObject& object,
                                                             const ContactLookup& contactLookup,
                                                             const ProductLookup& productLookup);
};

}  // namespace orvo
