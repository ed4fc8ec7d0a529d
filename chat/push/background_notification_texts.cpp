/*
 * Turns a message's type and content into the one line a notification shows. `messageBody` is the
 * main path: it tests for a group membership payload first, then goes by type, and adds the edit
 * prefix last. Membership payloads are JSON objects whose "k" names the change, and the same
 * parsing serves both to recognise them and to word them. `fallbackBody` stands apart and needs
 * only a type, for when there is no message to describe. The functions keep no state beyond
 * constant tables.
 */
#include "chat/push/background_notification_texts.h"

#include "chat/services/message_preview_texts.h"
#include "chat/utils/shown_name.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvo::chat {

namespace {

const QStringList& membershipKinds()
{
    static const QStringList kinds{QStringLiteral("group_member_added"), QStringLiteral("group_member_removed"),
                                   QStringLiteral("group_member_left"), QStringLiteral("group_member_joined")};
    return kinds;
}

// Gives nothing both for text that is not JSON and for valid JSON that is not an object, such as
// "[1]", so callers need a single test.
std::optional<QJsonObject> objectOf(const QString& content)
{
    QJsonParseError error{};
    const QJsonDocument decoded = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !decoded.isObject()) return std::nullopt;
    return decoded.object();
}

bool arrayHolds(const QJsonObject& object, const char* key, const QString& id)
{
    // A missing key or a value that is not an array reads as an empty array, so the answer is then
    // false. Elements that are not strings never match.
    for (const QJsonValue& value : object.value(QLatin1String(key)).toArray())
        if (value.isString() && value.toString() == id) return true;
    return false;
}

bool isMediaLabel(const QString& typeName)
{
    static const QStringList kinds{QStringLiteral("voice"), QStringLiteral("image"), QStringLiteral("video"),
                                   QStringLiteral("document"), QStringLiteral("gif"), QStringLiteral("sticker")};
    return kinds.contains(typeName);
}

}  // namespace

QString BackgroundNotificationTexts::_notificationLineForGroupSystem(const QString& content,
                                                                    const std::optional<QString>& me,
                                                                    const QString& sender)
{
    const QString senderName = shownName(sender);
    const std::optional<QJsonObject> object = objectOf(content);
    // Stays empty when the content is no object. The branches below dereference `object` only
    // after a non-empty kind has matched, which proves that it is there.
    const QString kind = object ? object->value(QStringLiteral("k")).toString() : QString();
    // Must be called only once a kind has matched, since it dereferences `object` unchecked.
    // Without a signed-in user it answers false, and the line names the sender.
    const auto isMe = [&](const char* key) {
        const QJsonValue value = object->value(QLatin1String(key));
        return me && value.isString() && value.toString() == *me;
    };
    // With "added" holding u1 and u2, the user u2 reads that the sender added him, while anyone
    // else reads that a member was added.
    if (kind == QLatin1String("group_member_added"))
        return me && arrayHolds(*object, "added", *me) ? senderName + QStringLiteral(" added you to the group")
                                                       : senderName + QStringLiteral(" added a member");
    if (kind == QLatin1String("group_member_removed"))
        return me && arrayHolds(*object, "removed", *me) ? senderName + QStringLiteral(" removed you from the group")
                                                         : senderName + QStringLiteral(" removed a member");
    // Here the payload names one person and not a list: "user_id" for who left, and "by" for who
    // joined in the next case.
    if (kind == QLatin1String("group_member_left"))
        return isMe("user_id") ? QStringLiteral("You left the group") : senderName + QStringLiteral(" left the group");
    if (kind == QLatin1String("group_member_joined"))
        return isMe("by") ? QStringLiteral("You joined the group") : senderName + QStringLiteral(" joined the group");
    // Also reached by a message of type "system" whose content is plain text or an unknown kind.
    return senderName + QStringLiteral(" updated the group");
}

bool BackgroundNotificationTexts::_contentIsGroupSystemPayload(const QString& content)
{
    // Spares ordinary text the JSON parse. Text that starts with a brace but does not parse is
    // still refused below and shown as written.
    if (!content.trimmed().startsWith(QLatin1Char('{'))) return false;
    const std::optional<QJsonObject> object = objectOf(content);
    return object && membershipKinds().contains(object->value(QStringLiteral("k")).toString());
}

QString BackgroundNotificationTexts::_contactNameFromJson(const QString& content)
{
    return MessagePreviewTexts::contactPreviewName(content);
}

QString BackgroundNotificationTexts::_resolveMentionsForNotification(const QString& text, const Names& names)
{
    if (!NotificationTexts::hasMentions(text)) return text;
    return NotificationTexts::stripMentionMarkup(text, names);
}

bool BackgroundNotificationTexts::isSystemMessage(const QString& typeName, const QString& content)
{
    // The notifier sets its system flag by this same test, so the flag and the wording of the body
    // agree.
    return typeName == QLatin1String("system") || _contentIsGroupSystemPayload(content);
}

QString BackgroundNotificationTexts::messageBody(const QString& typeName, const QString& content, bool edited,
                                                 const std::optional<QString>& me, const QString& senderName,
                                                 const Names& mentionNames)
{
    QString body;
    // Tested before the type, so a membership payload that arrives under another type, such as
    // "text", is worded and not shown as raw JSON.
    if (isSystemMessage(typeName, content)) body = _notificationLineForGroupSystem(content, me, senderName);
    else if (isMediaLabel(typeName)) body = NotificationTexts::notificationBody(typeName, QString(), QString(), {}, {});
    else if (typeName == QLatin1String("contact")) body = QStringLiteral("\U0001F464 ") + _contactNameFromJson(content);
    else if (typeName == QLatin1String("reaction"))
        body = content.isEmpty() ? QStringLiteral("Reacted to your message") : content;
    else body = content.isEmpty() ? QStringLiteral("New message") : _resolveMentionsForNotification(content, mentionNames);
    if (!edited) return body;
    // Content of blanks only passes through as the body, and the prefix alone would say nothing,
    // hence the separate sentence. An edited "hi" gives "Edited: hi".
    return body.trimmed().isEmpty() ? QStringLiteral("Edited a message") : QStringLiteral("Edited: ") + body;
}

QString BackgroundNotificationTexts::fallbackBody(const QString& messageType)
{
    static const QHash<QString, QString> bodies = {
        {QStringLiteral("voice"), QStringLiteral("\U0001F3A4 Voice message")},
        {QStringLiteral("audio"), QStringLiteral("\U0001F3A4 Voice message")},
        {QStringLiteral("image"), QStringLiteral("\U0001F4F7 Photo")},
        {QStringLiteral("document"), QStringLiteral("\U0001F4C4 Document")},
        {QStringLiteral("file"), QStringLiteral("\U0001F4C4 Document")},
        {QStringLiteral("video"), QStringLiteral("\U0001F3AC Video")},
        {QStringLiteral("gif"), QStringLiteral("\U0001F39E\uFE0F GIF")},
        {QStringLiteral("sticker"), QStringLiteral("\U0001F3A8 Sticker")},
        {QStringLiteral("contact"), QStringLiteral("\U0001F464 Contact")},
        {QStringLiteral("system"), QStringLiteral("Member added")},
    };
    // Types without an entry, plain text among them, get the general line.
    return bodies.value(messageType, QStringLiteral("New message"));
}

}  // namespace orvo::chat
