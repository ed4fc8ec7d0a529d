// The kinds of stored business documents and how each kind moves stock.
// Plain values, usable on any thread.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

// Declaration order is fixed: the stored text of each value is its name.
enum class OrderType {
    posOrder,
    salesOrder,
    purchaseOrder,
    quotation,
    subscriptionOrder,
    deliveryOrder,
    salesReturn,
    purchaseReturn,
    creditNote,
    stockAdjustment,
};

inline constexpr const char* kCancelledSuffix = "_CANCELLED";
inline constexpr const char* kConfirmedSuffix = "_CONFIRMED";

[[nodiscard]] QString orderTypeName(OrderType type);
// The value whose name equals `name` exactly.
[[nodiscard]] std::optional<OrderType> orderTypeFromName(const QString& name);
// The one reading of a stored `order_type` text for every reader: the
// "_CANCELLED" and "_CONFIRMED" marks are removed, an unknown name is posOrder.
[[nodiscard]] OrderType parseStoredOrderType(const QString& stored);
[[nodiscard]] bool isCancelledOrderText(const QString& stored);

// The fixed English name of a kind ("Sales Return"), the same in both languages.
[[nodiscard]] QString orderTypeLabel(OrderType type);
// The kind's name on Arabic screens ("مرتجع مبيعات").
[[nodiscard]] QString orderTypeLabelArabic(OrderType type);
// Opaque ARGB of the kind's markers and badges.
[[nodiscard]] quint32 orderTypeColor(OrderType type);
// Material icon name shown beside the label.
[[nodiscard]] QString orderTypeIcon(OrderType type);

// Returns and credit notes: money goes back, so their receipts and lists show
// what was refunded rather than what was paid.
[[nodiscard]] bool isRefundKind(OrderType type);

// Units one line adds to its warehouse (negative takes away): purchases add
// the received quantity, returns to us and adjustments add the quantity,
// credit notes and subscription invoices (of services) nothing, every other
// kind takes the quantity.
[[nodiscard]] qint64 signedStockQuantity(OrderType type, qint64 quantity, qint64 receivedQuantity);

// Whether creating a document of this kind moves stock at once. Quotations and
// credit notes never do; a delivery order moves it when it is packed or
// delivered; a purchase order that must be received first moves it on receipt.
[[nodiscard]] bool movesStockOnCreation(OrderType type, bool requireReceivingBeforeStocking);

}  // namespace orvo
