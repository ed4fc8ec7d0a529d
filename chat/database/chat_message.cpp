#include "chat/database/chat_message.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <array>
#include <cmath>

namespace orvo::chat {

namespace {

bool isIntegerType(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isRealType(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

}  // namespace

QString downloadStatusName(DownloadStatus status)
{
    static constexpr std::array<const char*, 6> names = {"pending", "downloading", "paused",
                                                         "completed", "failed", "cancelled"};
    return QString::fromLatin1(names[std::size_t(status)]);
}

bool ChatMessage::serverFlag(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (isIntegerType(value)) return value.toLongLong() == 1;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        return text == QLatin1String("true") || text == QLatin1String("1");
    }
    return false;
}

std::optional<sql::DateTime> ChatMessage::_parseEditedAt(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    return sql::DateTime::fromMSecsSinceEpoch(parsed.toMSecsSinceEpoch(), parsed.timeSpec() != Qt::LocalTime);
}

std::optional<QString> ChatMessage::_forwardedFromString(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
    }
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash) {
        const QVariantMap map = value.toMap();
        for (const QVariant& entry : map) {
            // A value JSON cannot hold would come out as null or undefined.
            const QJsonValue json = QJsonValue::fromVariant(entry);
            if (json.isUndefined() || (json.isNull() && !entry.isNull())) return std::nullopt;
        }
        return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
    }
    if (value.canConvert<QString>()) return value.toString();
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

ChatMessage::EditMetadata ChatMessage::editMetadataFromServerMap(const QVariantMap& row)
{
    return {_parseEditedAt(row.value(QStringLiteral("edited_at"))), serverFlag(row.value(QStringLiteral("is_edited")))};
}

ChatMessage::ForwardMetadata ChatMessage::forwardMetadataFromServerMap(const QVariantMap& row)
{
    ForwardMetadata metadata;
    metadata.isForwarded = serverFlag(row.value(QStringLiteral("is_forwarded")));
    const QVariant count = row.value(QStringLiteral("forward_count"));
    if (isIntegerType(count)) {
        metadata.forwardCount = count.toLongLong();
    } else if (isRealType(count) && std::isfinite(count.toDouble()) && std::fabs(count.toDouble()) < 9.0e18) {
        metadata.forwardCount = qint64(std::trunc(count.toDouble()));
    }
    metadata.forwardedFrom = _forwardedFromString(row.value(QStringLiteral("forwarded_from")));
    return metadata;
}

QJsonObject ChatMessage::toJson() const
{
    return QJsonObject{{QStringLiteral("conversation_id"), conversationId},
                       {QStringLiteral("sender_id"), senderId},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("message_type"), messageType.name()}};
}

}  // namespace orvo::chat
