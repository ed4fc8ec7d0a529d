/*
 * Reads the backend's user JSON into a ChatUser and chooses names by trying candidates in order.
 * The helpers report a missing value as a null QString, and firstOf takes the first candidate that
 * is not null, so the difference between null and empty decides the outcome. Both name functions
 * end in a fixed fallback and thus give a non-null text.
 */
#include "chat/services/chat_user.h"

namespace orvo::chat {

namespace {

// A missing or non-object "user_metadata" becomes an empty object, so it ends as null just like a
// missing key or a value that is no string.
QString metadataText(const QJsonObject& user, const char* key)
{
    const QJsonValue value = user.value(QStringLiteral("user_metadata")).toObject().value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// The e-mail address before its first at sign; null without an address.
QString emailName(const QJsonObject& user)
{
    const QJsonValue email = user.value(QStringLiteral("email"));
    if (!email.isString()) return {};
    const QString text = email.toString();
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    return at < 0 ? text : text.left(at);
}

// Tests for null, not for emptiness: an empty but non-null candidate wins over the later ones.
QString firstOf(std::initializer_list<QString> candidates)
{
    for (const QString& c : candidates)
        if (!c.isNull()) return c;
    return {};
}

}  // namespace

QString ChatUser::toString() const
{
    return QStringLiteral("ChatUser(id: %1, displayName: %2)").arg(id, displayName);
}

std::optional<ChatUser> ChatUser::fromBackendUser(const QJsonObject& user)
{
    // An id that is not a JSON string reads as empty here and gives none too.
    const QString id = user.value(QStringLiteral("id")).toString();
    if (id.isEmpty()) return std::nullopt;
    return ChatUser{id, displayNameOf(user)};
}

QString ChatUser::displayNameOf(const QJsonObject& user)
{
    const QString name = firstOf({metadataText(user, "display_name"), metadataText(user, "full_name"), emailName(user)});
    return name.isNull() ? QStringLiteral("User") : name;
}

QString ChatUser::userNameOf(const QJsonObject& user)
{
    const QString name = firstOf({metadataText(user, "username"), metadataText(user, "display_name"), emailName(user)});
    // An id shorter than 8 characters is used whole.
    return name.isNull() ? QStringLiteral("user_") + user.value(QStringLiteral("id")).toString().left(8) : name;
}

// The text carries the type's prefix, while mediaAutoDownloadNetworkFromName compares with the
// bare name, so the two are not inverses.
QString mediaAutoDownloadNetworkText(MediaAutoDownloadNetwork value)
{
    return value == MediaAutoDownloadNetwork::wifiAndMobile ? QStringLiteral("MediaAutoDownloadNetwork.wifiAndMobile")
                                                            : QStringLiteral("MediaAutoDownloadNetwork.wifiOnly");
}

MediaAutoDownloadNetwork mediaAutoDownloadNetworkFromName(const QString& name)
{
    return name == QLatin1String("wifiAndMobile") ? MediaAutoDownloadNetwork::wifiAndMobile
                                                  : MediaAutoDownloadNetwork::wifiOnly;
}

}  // namespace orvo::chat
