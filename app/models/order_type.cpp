/*
 * Answers what a document kind is called, how it looks and how it moves stock. Names and looks sit
 * in two tables indexed by the enum's numeric value, while the stock rules are switches. Stored
 * text is read by stripping its marks and then looking up the bare name, so whether a document is
 * cancelled has to be asked of the stored text, not of the parsed kind.
 */
#include "app/models/order_type.h"

#include <array>

namespace orvo {

namespace {

// Row order must match the enum: salesReturn has the value 6 and takes kNames[6]. These texts are
// also what stored documents are read by, so renaming one would make older rows read as posOrder.
constexpr std::array<const char*, 10> kNames = {
    "posOrder",    "salesOrder",  "purchaseOrder",  "quotation",  "subscriptionOrder",
    "deliveryOrder", "salesReturn", "purchaseReturn", "creditNote", "stockAdjustment",
};

struct TypeLook {
    const char* label;
    const char* arabicLabel;
    quint32 color;
    const char* icon;
};

// Same row order as the enum. The size is fixed at 10, so a table with too few rows still compiles
// and leaves null texts at its end.
constexpr std::array<TypeLook, 10> kLooks = {{
    {"POS Order", "طلب نقطة البيع", 0xFF424242, "point_of_sale"},
    {"Sales Order", "طلب مبيعات", 0xFF4CAF50, "sell"},
    {"Purchase Order", "أمر شراء", 0xFFFF9800, "shopping_cart_outlined"},
    {"Quotation", "عرض سعر", 0xFF9C27B0, "description"},
    {"Subscription Order", "طلب اشتراك", 0xFF3F51B5, "subscriptions"},
    {"Delivery Order", "طلب توصيل", 0xFF1E88E5, "local_shipping"},
    {"Sales Return", "مرتجع مبيعات", 0xFFE57373, "assignment_return"},
    {"Purchase Return", "مرتجع مشتريات", 0xFFE57373, "remove_shopping_cart"},
    {"Credit Note", "إشعار دائن", 0xFF009688, "receipt_long"},
    {"Stock Adjustment", "تعديل المخزون", 0xFF009688, "inventory_2_outlined"},
}};

}  // namespace

QString orderTypeLabel(OrderType type)
{
    return QString::fromLatin1(kLooks[static_cast<std::size_t>(type)].label);
}

QString orderTypeLabelArabic(OrderType type)
{
    return QString::fromUtf8(kLooks[static_cast<std::size_t>(type)].arabicLabel);
}

quint32 orderTypeColor(OrderType type)
{
    return kLooks[static_cast<std::size_t>(type)].color;
}

QString orderTypeIcon(OrderType type)
{
    return QString::fromLatin1(kLooks[static_cast<std::size_t>(type)].icon);
}

bool isRefundKind(OrderType type)
{
    return type == OrderType::salesReturn || type == OrderType::purchaseReturn || type == OrderType::creditNote;
}

QString orderTypeName(OrderType type)
{
    return QString::fromLatin1(kNames[static_cast<std::size_t>(type)]);
}

std::optional<OrderType> orderTypeFromName(const QString& name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (name == QLatin1String(kNames[i])) return static_cast<OrderType>(i);
    }
    return std::nullopt;
}

// The marks are removed wherever they stand and in either order, so
// "salesOrder_CONFIRMED_CANCELLED" reads as salesOrder.
OrderType parseStoredOrderType(const QString& stored)
{
    QString name = stored;
    name.remove(QLatin1String(kCancelledSuffix));
    name.remove(QLatin1String(kConfirmedSuffix));
    return orderTypeFromName(name).value_or(OrderType::posOrder);
}

bool isCancelledOrderText(const QString& stored)
{
    return stored.contains(QLatin1String(kCancelledSuffix));
}

// Says how much a line moves, not whether it moves now: a quotation gets -quantity here too, so
// movesStockOnCreation has to be asked as well. A purchase of 10 with 4 received gives 4, and an
// adjustment of -3 keeps its sign and takes 3 away.
qint64 signedStockQuantity(OrderType type, qint64 quantity, qint64 receivedQuantity)
{
    switch (type) {
    case OrderType::purchaseOrder: return receivedQuantity;
    case OrderType::salesReturn:
    case OrderType::stockAdjustment: return quantity;
    case OrderType::creditNote:
    // A subscription bills a service, which keeps no stock; the server books
    // none for it either, so a unit taken here would never be set back.
    case OrderType::subscriptionOrder: return 0;
    default: return -quantity;
    }
}

bool movesStockOnCreation(OrderType type, bool requireReceivingBeforeStocking)
{
    switch (type) {
    case OrderType::quotation:
    case OrderType::creditNote:
    case OrderType::deliveryOrder: return false;
    case OrderType::purchaseOrder: return !requireReceivingBeforeStocking;
    // A subscription order lands here as well, but its signed quantity is 0, so no stock changes.
    // A kind added to the enum without its own case would move stock at once and take units away.
    default: return true;
    }
}

}  // namespace orvo
