// The delivery details of a delivery-order document (one `delivery_orders`
// row per document) with its three enumerations and their stored texts.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvo {

enum class DeliveryStatus { new_, packed, delivered };
enum class DeliveryType { normal, exchange, free, fast, custom };
enum class DeliveryAttention { breakable, sensitive, heavy, dontUpside };

[[nodiscard]] QString deliveryStatusText(DeliveryStatus status);
// Exact match; anything else is new.
[[nodiscard]] DeliveryStatus deliveryStatusFromString(const QString& text);
[[nodiscard]] QString deliveryTypeText(DeliveryType type);
// Exact match; anything else is none.
[[nodiscard]] std::optional<DeliveryType> deliveryTypeFromString(const QString& text);
[[nodiscard]] QString deliveryAttentionText(DeliveryAttention attention);
[[nodiscard]] std::optional<DeliveryAttention> deliveryAttentionFromString(const QString& text);

struct DeliveryOrder {
    std::optional<qint64> id;
    std::optional<qint64> remoteId;
    qint64 invoiceId = 0;
    std::optional<QString> orderBarcode;
    std::optional<QString> address2;
    std::optional<QString> customRequest;
    std::optional<DeliveryType> deliveryType;
    std::optional<QString> deliveryDateTimeWindow;
    std::vector<DeliveryAttention> attentions;
    std::optional<qint64> numberOfBags;
    DeliveryStatus deliveryStatus = DeliveryStatus::new_;
    std::optional<QString> phoneNumber2;
    std::optional<QString> timeToReceive;
    std::optional<QString> notes;
    QDateTime updatedAt = QDateTime::currentDateTime();
    std::optional<QDateTime> deletedAt;
    bool isPushed = false;

    // JSON array of the attention texts; none for an empty list.
    [[nodiscard]] std::optional<QString> attentionsToJson() const;
    // Unknown entries dropped; empty for none, empty or malformed text.
    [[nodiscard]] static std::vector<DeliveryAttention> attentionsFromJson(const std::optional<QString>& text);
    [[nodiscard]] DeliveryOrder copyWith(qint64 newInvoiceId) const;
    // The JSON form as key-value pairs in its fixed key order (a JSON object
    // would sort them); `toJsonText` writes it compactly in that order.
    using JsonFields = std::vector<std::pair<QString, QJsonValue>>;
    [[nodiscard]] JsonFields toJson() const;
    [[nodiscard]] QByteArray toJsonText() const;
    bool operator==(const DeliveryOrder&) const = default;
};

}  // namespace orvo
