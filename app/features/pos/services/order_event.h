// A scheduled order as every screen sees it: one row of order_events read
// into a plain value (a changed order is read again, never edited in place).
// The calendar also dresses tasks and attendance events as OrderEvent values;
// those are never stored. Any thread.
#pragma once

#include "app/features/pos/models/cart_item.h"
#include "app/models/contact.h"
#include "app/models/order_type.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvo {

struct OrderEvent {
    // Status colours (ARGB) chosen when a row is read.
    static constexpr quint32 kPendingColor = 0xFF2196F3;
    static constexpr quint32 kCompletedColor = 0xFF4CAF50;
    static constexpr quint32 kCancelledColor = 0xFFD32F2F;
    static constexpr quint32 kPostponedColor = 0xFFFF9800;

    QString id;  // a stored order's row id in decimal
    QString title;
    QDateTime dateTime;
    double total = 0.0;  // USD
    // The ordered lines rebuilt from the stored items: free-standing products
    // priced at the stored unit price (USD), carrying the catalogue id when
    // the item has one.
    CartLines items;
    std::optional<Contact> customer;
    quint32 color = kPendingColor;
    QString description;  // the order's history, newest line first
    bool isCompleted = false;
    bool isCancelled = false;
    QString paymentStatus = QStringLiteral("unpaid");
    bool isPostponed = false;
    std::optional<QString> originalOrderId;
    std::optional<QString> postponedFromOrderId;
    std::optional<int> durationMinutes;
    std::optional<QString> notes;
    double orderDiscountPercent = 0.0;
    std::optional<QString> orderNumber;
    // The order type chosen at the till, as stored with the order; rows
    // written before it was stored give none (see effectiveOrderType).
    std::optional<OrderType> orderType;
    // The warehouse the till's tab had chosen, when it had one.
    std::optional<QString> warehouseId;
    // Marked for the kitchen at the till: on the kitchen display from its
    // time (or its completion, if earlier) as one ticket with its document.
    bool sendToKitchen = false;

    [[nodiscard]] bool isPending() const { return !isCompleted && !isCancelled; }
    // The stored type, else the one the title names.
    [[nodiscard]] OrderType effectiveOrderType() const;

    // "09:07" (24-hour clock).
    [[nodiscard]] QString formattedTime() const;
    // "05/03/2025 at 09:07".
    [[nodiscard]] QString formattedDateTime() const;
    // "", "59m", "1h", "2h 15m".
    [[nodiscard]] QString formattedDuration() const;

    // POS Order, else Sales Order, else Purchase Order by what the title
    // contains (case-sensitive, in this order); POS Order otherwise.
    [[nodiscard]] static OrderType orderTypeFromTitle(const QString& title);
};

}  // namespace orvo
