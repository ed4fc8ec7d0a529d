/*
 * Turns the delivery enumerations into their stored texts and back, and writes a delivery order as
 * JSON. Each enumeration has one text table: a value is the index of its text, and findText
 * searches the table for the way back. The attentions list uses the same conversions and becomes
 * one JSON array kept in a string. toJson builds the fields as an ordered list, which toJsonText
 * joins by hand so that the order survives.
 */
#include "app/models/delivery_order.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>

namespace orvo {

namespace {

// In these tables the position is the enumerator's value: packed is 1 and reads kStatusTexts[1].
// Enumerators and texts must keep the same order and count, or texts already stored would change
// meaning.
constexpr std::array<const char*, 3> kStatusTexts = {"new", "packed", "delivered"};
constexpr std::array<const char*, 5> kTypeTexts = {"Normal", "Exchange", "Free", "Fast", "Custom"};
constexpr std::array<const char*, 4> kAttentionTexts = {"Breakable", "Sensitive", "Heavy", "Don't upside"};

template <typename E, std::size_t N>
std::optional<E> findText(const std::array<const char*, N>& texts, const QString& text)
{
    // The comparison is exact, letter case included: "packed" gives index 1, "Packed" gives none.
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
    // Text that does not parse gives a null document, which is no array either, so this one check
    // covers malformed text and a JSON object alike.
    if (!doc.isArray()) return result;
    for (const QJsonValue& v : doc.array()) {
        if (const auto a = deliveryAttentionFromString(v.toVariant().toString())) result.push_back(*a);
    }
    return result;
}

namespace {

template <typename T>
QJsonValue jsonOrNull(const std::optional<T>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// One JSON value as compact text, through a one-element array.
QByteArray jsonValueText(const QJsonValue& value)
{
    // A QJsonDocument holds an array or an object at its top, not a bare value. The text new
    // becomes ["new"], and cutting the first and last character leaves "new" with its quotes and
    // escapes.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

}  // namespace

DeliveryOrder::JsonFields DeliveryOrder::toJson() const
{
    const auto text = [](const char* key) { return QString::fromLatin1(key); };
    // A missing value is written as null, its key kept. The attentions value is a string that
    // itself holds JSON, so its quotes come out escaped in the final text. Times are converted to
    // local time and carry no offset.
    return {
        {text("id"), jsonOrNull(id)},
        {text("remote_id"), jsonOrNull(remoteId)},
        {text("invoice_id"), invoiceId},
        {text("order_barcode"), jsonOrNull(orderBarcode)},
        {text("address2"), jsonOrNull(address2)},
        {text("custom_request"), jsonOrNull(customRequest)},
        {text("delivery_type"), deliveryType ? QJsonValue(deliveryTypeText(*deliveryType)) : QJsonValue()},
        {text("delivery_date_time_window"), jsonOrNull(deliveryDateTimeWindow)},
        {text("attentions"), jsonOrNull(attentionsToJson())},
        {text("number_of_bags"), jsonOrNull(numberOfBags)},
        {text("delivery_status"), deliveryStatusText(deliveryStatus)},
        {text("phone_number2"), jsonOrNull(phoneNumber2)},
        {text("time_to_receive"), jsonOrNull(timeToReceive)},
        {text("notes"), jsonOrNull(notes)},
        {text("updated_at"), updatedAt.toLocalTime().toString(Qt::ISODateWithMs)},
        {text("deleted_at"),
         deletedAt ? QJsonValue(deletedAt->toLocalTime().toString(Qt::ISODateWithMs)) : QJsonValue()},
        {text("is_pushed"), isPushed},
    };
}

QByteArray DeliveryOrder::toJsonText() const
{
    QByteArray out("{");
    for (const auto& [key, value] : toJson()) {
        // Before the first field only the opening brace is there, so a size of 1 means no comma
        // yet.
        if (out.size() > 1) out += ',';
        out += jsonValueText(key) + ':' + jsonValueText(value);
    }
    return out + '}';
}

// Only invoiceId changes; id, remoteId, updatedAt and isPushed are carried over, so a copy meant
// as a new row needs them reset by the caller.
DeliveryOrder DeliveryOrder::copyWith(qint64 newInvoiceId) const
{
    DeliveryOrder copy = *this;
    copy.invoiceId = newInvoiceId;
    return copy;
}

}  // namespace orvo
