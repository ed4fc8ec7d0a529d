#include "app/models/delivery_order.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>

namespace orvo {

namespace {

constexpr std::array<const char*, 3> kStatusTexts = {"new", "packed", "delivered"};
constexpr std::array<const char*, 5> kTypeTexts = {"Normal", "Exchange", "Free", "Fast", "Custom"};
constexpr std::array<const char*, 4> kAttentionTexts = {"Breakable", "Sensitive", "Heavy", "Don't upside"};

template <typename E, std::size_t N>
std::optional<E> findText(const std::array<const char*, N>& texts, const QString& text)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (text == QString::fromUtf8(texts[i])) return static_cast<E>(i);
    }
    return std::nullopt;
}

}  // namespace

QString deliveryStatusText(DeliveryStatus status)
{
    return QString::fromLatin1(kStatusTexts[static_cast<std::size_t>(status)]);
}

DeliveryStatus deliveryStatusFromString(const QString& text)
{
    return findText<DeliveryStatus>(kStatusTexts, text).value_or(DeliveryStatus::new_);
}

QString deliveryTypeText(DeliveryType type)
{
    return QString::fromLatin1(kTypeTexts[static_cast<std::size_t>(type)]);
}

std::optional<DeliveryType> deliveryTypeFromString(const QString& text)
{
    return findText<DeliveryType>(kTypeTexts, text);
}

QString deliveryAttentionText(DeliveryAttention attention)
{
    return QString::fromUtf8(kAttentionTexts[static_cast<std::size_t>(attention)]);
}

std::optional<DeliveryAttention> deliveryAttentionFromString(const QString& text)
{
    return findText<DeliveryAttention>(kAttentionTexts, text);
}

std::optional<QString> DeliveryOrder::attentionsToJson() const
{
    if (attentions.empty()) return std::nullopt;
    QJsonArray array;
    for (const DeliveryAttention a : attentions) array.append(deliveryAttentionText(a));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::vector<DeliveryAttention> DeliveryOrder::attentionsFromJson(const std::optional<QString>& text)
{
    std::vector<DeliveryAttention> result;
    if (!text || text->isEmpty()) return result;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isArray()) return result;
    for (const QJsonValue& v : doc.array()) {
        if (const auto a = deliveryAttentionFromString(v.toVariant().toString())) result.push_back(*a);
    }
    return result;
}

DeliveryOrder DeliveryOrder::copyWith(qint64 newInvoiceId) const
{
    DeliveryOrder copy = *this;
    copy.invoiceId = newInvoiceId;
    return copy;
}

}  // namespace orvo
