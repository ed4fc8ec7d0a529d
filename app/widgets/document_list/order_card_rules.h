// What a document card shows, as plain values: the badges of its first
// line, its detail texts and which action buttons it offers. The card
// delegate paints these; the sales list, the purchase list and the contact
// statement share them. Pure functions, usable on any thread.
#pragma once

#include "app/models/invoice.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

// Light-theme colours of the badges and buttons (opaque ARGB).
namespace order_colors {
inline constexpr quint32 successGreen = 0xFF4CAF50;
inline constexpr quint32 warningOrange = 0xFFFF9800;
inline constexpr quint32 amber = 0xFFF57C00;
inline constexpr quint32 errorRed = 0xFFD32F2F;
inline constexpr quint32 softRed = 0xFFE57373;
inline constexpr quint32 infoBlue = 0xFF1976D2;
inline constexpr quint32 mediumBlue = 0xFF1E88E5;
inline constexpr quint32 lightBlue = 0xFF2196F3;
inline constexpr quint32 purple = 0xFF9C27B0;
inline constexpr quint32 secondaryGrey = 0xFF757575;
inline constexpr quint32 mutedGrey = 0xFF9E9E9E;
inline constexpr quint32 subtleBackground = 0xFFFAFAFA;
inline constexpr quint32 borderGrey = 0xFFEEEEEE;
}  // namespace order_colors

struct OrderBadge {
    QString text;
    quint32 color = 0;
    char16_t icon = 0;            // 0: no icon (compact payment badges)
    QString detail;               // payment method after " • "
    std::optional<qint64> chipId; // the chip of a confirmed quotation: its sales order
    QString chipNumber;           // that order's number, shown "#<number>"
    bool tappable = false;        // the chip opens the sales order
    bool operator==(const OrderBadge&) const = default;
};

enum class OrderCardButton { edit, cancel, confirm, print, addPayment, markAsPaid, receiveProducts };

// Which callbacks the page gave the card, and its busy mark.
struct OrderCardCallbacks {
    bool edit = false;
    bool cancel = false;
    bool confirm = false;
    bool print = false;
    bool addPayment = false;
    bool markAsPaid = false;
    bool receiveProducts = false;
    bool salesOrderTap = false;
};

enum class ReceivingState { received, partiallyReceived, pending };

class OrderCardRules {
public:
    [[nodiscard]] static bool isCancelled(const Invoice& invoice);
    [[nodiscard]] static bool isConfirmed(const Invoice& invoice);
    // Every line has what it ordered; no lines counts as received.
    [[nodiscard]] static ReceivingState receivingState(const Invoice& invoice);

    // The badges after "#<number>", in order; `linkedNumber`: the number of a
    // confirmed quotation's sales order (its id when unknown). A return
    // `held` back from the server reads HELD, not as refunded.
    [[nodiscard]] static std::vector<OrderBadge> lineBadges(const Invoice& invoice, bool salesOrderTapGiven,
                                                            bool compactBadges = false,
                                                            const QString& linkedNumber = {}, bool held = false);
    [[nodiscard]] static OrderBadge paymentBadge(PaymentStatus status, const std::optional<QString>& method,
                                                 bool compactBadges);
    // A return's or credit note's status: "REFUNDED", "PART REFUNDED", "CREDITED".
    [[nodiscard]] static OrderBadge refundBadge(PaymentStatus status, const std::optional<QString>& method,
                                                bool compactBadges);
    // The "CANCELLED" mark after the amount (every cancelled kind but quotations).
    [[nodiscard]] static bool showsTrailingCancelled(const Invoice& invoice);
    [[nodiscard]] static std::vector<OrderCardButton> buttons(const Invoice& invoice,
                                                              const OrderCardCallbacks& given);

    [[nodiscard]] static QString dateText(const Invoice& invoice);       // "2025-03-05"
    // "1 item", "3 items"; in Arabic with its dual and plural forms.
    [[nodiscard]] static QString itemCountText(const Invoice& invoice, bool arabic = false);
    // Quantity-weighted over the discounted lines only; 0 without any.
    [[nodiscard]] static double averageDiscount(const Invoice& invoice);
    // "18% OFF"; "18% خصم" in Arabic.
    [[nodiscard]] static std::optional<QString> discountText(const Invoice& invoice, bool arabic = false);
    // A badge's word ("PAID", "PACKED", "Pending receipt") in the page's language.
    [[nodiscard]] static QString statusWord(const QString& english, bool arabic);
    [[nodiscard]] static std::optional<QString> deliveryCode(const Invoice& invoice);
    // The caption before the amount: "Total"; for a return or credit note
    // "Refunded" once all of it was handed back, else "Credited" (what is
    // not handed back settles what the contact owed).
    [[nodiscard]] static QString amountCaption(const Invoice& invoice, bool arabic);
    // The document's total; a return's or credit note's is negative.
    [[nodiscard]] static QString amountText(const Invoice& invoice, std::optional<double> amountOverride = {});
};

}  // namespace orvo
