// The receipt of an open cart tab as the checkout previews and prints it:
// the tab's lines, customer, note and order discount, the business identity
// from the settings, the number and time of this checkout and the size the
// cashier chose. Values; any thread.
#pragma once

#include "app/features/pos/models/cart_session.h"
#include "app/features/pos/services/receipt.h"
#include "app/features/pos/services/stored_receipt.h"
#include "app/models/delivery_order.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace orvo {

class CheckoutReceipt {
public:
    // Company, server, logo and the two receipt switches of the business
    // settings (an unset switch counts as on).
    [[nodiscard]] static ReceiptIdentity identityFrom(const QVariantMap& settings);

    // `orderTime` later than now marks a scheduled order; `tableName` is
    // none for a tab without a table.
    [[nodiscard]] static Receipt of(const CartSession& tab, const ReceiptIdentity& identity, const QString& number,
                                    const QDateTime& orderTime, ReceiptSize size,
                                    const std::optional<QString>& tableName = std::nullopt);
    // The receipt of a delivery sale as the delivery form made it: a free
    // delivery is stored with the whole order discounted, and prints so.
    [[nodiscard]] static Receipt forDelivery(Receipt receipt, const DeliveryOrder& delivery);
};

}  // namespace orvo
