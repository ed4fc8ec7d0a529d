/*
 * Builds notification and chat preview texts from a message's type name and stored content; no
 * state passes between calls except constants built on first use. notificationBody() picks the
 * route: a fixed label for media, a contact's name, a sentence decoded from a system message's
 * JSON, or the text with its mention markers replaced. One regular expression defines a marker for
 * detection, id collection and replacement alike, so the three agree on what counts as a mention.
 * In membership sentences and resolved mentions, an id without a usable name becomes a neutral
 * word, not the raw id.
 */
#include "chat/services/notification_texts.h"

#include "chat/services/message_preview_texts.h"
#include "chat/utils/shown_name.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace orvo::chat {

namespace {

// The capture is the id between the brackets and needs at least one character, so "@[]" is
// ordinary text. The expression is built once and shared by later calls.
const QRegularExpression& marker()
{
    static const QRegularExpression expression(QStringLiteral("@\\[([^\\]]+)\\]"));
    return expression;
}

// `limit` decides whether to cut and `keep` how much stays, which lets a caller leave room for the
// tail: with 197, 200 and "..." a text of 201 units becomes 200, while one of exactly 200 is
// untouched.
QString cut(const QString& text, int keep, int limit, const QString& tail)
{
    return text.size() > limit ? text.left(keep) + tail : text;
}

// A missing key or a value that is not an array gives an empty list, and entries that are not
// strings are skipped.
QStringList idsOf(const QJsonValue& value)
{
    QStringList ids;
    for (const QJsonValue& id : value.toArray())
        if (id.isString()) ids << id.toString();
    return ids;
}

// The reader's own id is tested first, so an entry for it in `names` has no effect. A name that is
// blank after trimming counts as missing.
QString nameOf(const QString& id, const QString& me, const NotificationTexts::Names& names)
{
    if (id == me) return QStringLiteral("You");
    const QString name = shownName(names.value(id)).trimmed();
    return name.isEmpty() ? QStringLiteral("a member") : name;
}

QString namesOf(const QStringList& ids, const QString& me, const NotificationTexts::Names& names)
{
    QStringList shown;
    for (const QString& id : ids) shown << nameOf(id, me, names);
    return MessagePreviewTexts::joinNames(shown);
}

// "group_member_added" and "group_member_removed" share one table of sentences.
QString changedText(const QJsonObject& body, const QString& me, const NotificationTexts::Names& names, bool added)
{
    const QStringList ids = idsOf(body.value(QLatin1String(added ? "added" : "removed")));
    const QJsonValue by = body.value(QStringLiteral("by"));
    const bool hasBy = by.isString();
    // Being in the list outranks who made the change: with added ["u1", me] and by "u2" the text
    // is u2's name and " added you to the group", and u1 is not mentioned.
    if (ids.contains(me)) {
        if (!hasBy) return added ? QStringLiteral("You were added to the group") : QStringLiteral("You were removed from the group");
        return added ? nameOf(by.toString(), me, names) + QStringLiteral(" added you to the group")
                     : QStringLiteral("You were removed by ") + nameOf(by.toString(), me, names);
    }
    const QString verb = added ? QStringLiteral(" added ") : QStringLiteral(" removed ");
    if (hasBy && by.toString() == me) return QStringLiteral("You") + verb + namesOf(ids, me, names);
    // Without a "by" string the sentence names nobody, even when the ids are there.
    if (!hasBy) return added ? QStringLiteral("Member added") : QStringLiteral("Member removed");
    return nameOf(by.toString(), me, names) + verb + namesOf(ids, me, names);
}

}  // namespace

bool NotificationTexts::hasMentions(const QString& text)
{
    // The search alone is not enough: "@[" without an id and a closing bracket is no marker.
    return text.contains(QLatin1String("@[")) && marker().match(text).hasMatch();
}

QStringList NotificationTexts::mentionedUserIds(const QString& text)
{
    QStringList ids;
    // Every mention holds "@[": most texts have none, and the search costs a fraction of the match.
    if (!text.contains(QLatin1String("@["))) return ids;
    for (auto it = marker().globalMatch(text); it.hasNext();) {
        const QString id = it.next().captured(1);
        // The first occurrence sets the place: "@[b] @[a] @[b]" gives b, a.
        if (!ids.contains(id)) ids << id;
    }
    return ids;
}

QString NotificationTexts::stripMentionMarkup(const QString& text, const Names& names)
{
    QString out;
    qsizetype from = 0;
    for (auto it = marker().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Positions refer to `text`, not to `out`, so names of other lengths shift nothing and a
        // name that looks like a marker is not expanded again. In "Hi @[u1]!" the marker spans 3
        // to 8: "Hi " is copied, the name appended, and the "!" from 8 on is added by the return.
        out += text.mid(from, match.capturedStart() - from);
        const QString id = match.captured(1);
        const QString name = shownName(names.value(id)).trimmed();
        out += id == QLatin1String("all") ? QStringLiteral("@everyone")
               : name.isEmpty()           ? QStringLiteral("@member")
                                          : QStringLiteral("@") + name;
        from = match.capturedEnd();
    }
    return out + text.mid(from);
}

bool NotificationTexts::contentMentionsUser(const QString& text, const QString& userId)
{
    const QStringList ids = mentionedUserIds(text);
    return ids.contains(QStringLiteral("all")) || (!userId.isEmpty() && ids.contains(userId));
}

QString NotificationTexts::_notificationBodyWithMentionsResolved(const QString& text, const Names& names)
{
    return hasMentions(text) ? stripMentionMarkup(text, names) : text;
}

QString NotificationTexts::_notificationTextForGroupSystemMessage(const QString& body, const QString& me,
                                                                  const Names& memberNames)
{
    QJsonParseError error{};
    const QJsonDocument decoded = QJsonDocument::fromJson(body.toUtf8(), &error);
    // An empty body fails to parse too and ends here.
    if (error.error != QJsonParseError::NoError || !decoded.isObject()) return QStringLiteral("New activity");
    const QJsonObject object = decoded.object();
    const QString kind = object.value(QStringLiteral("k")).toString();
    if (kind == QLatin1String("group_member_added")) return changedText(object, me, memberNames, true);
    if (kind == QLatin1String("group_member_removed")) return changedText(object, me, memberNames, false);
    const bool left = kind == QLatin1String("group_member_left");
    // Only "left" and "joined" events pass this point; a missing or unknown "k" gets the neutral
    // text.
    if (!left && kind != QLatin1String("group_member_joined")) return QStringLiteral("New activity");
    const QJsonValue by = object.value(QStringLiteral("by"));
    if (by.isString() && by.toString() == me)
        return left ? QStringLiteral("You left the group") : QStringLiteral("You joined the group");
    const QString verb = left ? QStringLiteral(" left the group") : QStringLiteral(" joined the group");
    if (!by.isString()) return QStringLiteral("A member") + verb;
    return nameOf(by.toString(), me, memberNames) + verb;
}

QString NotificationTexts::_contactNotificationName(const QString& body)
{
    return MessagePreviewTexts::contactPreviewName(body);
}

QString NotificationTexts::notificationBody(const QString& typeName, const QString& content, const QString& me,
                                            const Names& mentionNames, const Names& memberNames)
{
    static const QHash<QString, QString> media = {
        {QStringLiteral("voice"), QStringLiteral("\U0001F3A4 Voice message")},
        {QStringLiteral("image"), QStringLiteral("\U0001F4F7 Photo")},
        {QStringLiteral("video"), QStringLiteral("\U0001F3AC Video")},
        {QStringLiteral("document"), QStringLiteral("\U0001F4C4 Document")},
        {QStringLiteral("gif"), QStringLiteral("\U0001F39E\uFE0F GIF")},
        {QStringLiteral("sticker"), QStringLiteral("\U0001F3A8 Sticker")},
    };
    // The type alone settles a media message, so empty content does not turn it into "New
    // message".
    if (media.contains(typeName)) return media.value(typeName);
    if (typeName == QLatin1String("contact")) return QStringLiteral("\U0001F464 ") + _contactNotificationName(content);
    if (typeName == QLatin1String("system")) return _notificationTextForGroupSystemMessage(content, me, memberNames);
    if (content.isEmpty()) return QStringLiteral("New message");
    // "text" and type names not handled above both end here, with their content shown.
    return _notificationBodyWithMentionsResolved(content, mentionNames);
}

QString NotificationTexts::_mediaTypeDisplayText(const QString& typeName)
{
    // Previews give a contact this general label, while notificationBody() shows the contact's
    // name.
    if (typeName == QLatin1String("contact")) return QStringLiteral("Attachment");
    return MessagePreviewTexts::mediaTypeDisplayText(typeName);
}

QString NotificationTexts::_previewSnippetForMessage(const QString& typeName, const QString& content)
{
    if (typeName != QLatin1String("text")) return _mediaTypeDisplayText(typeName);
    // The ellipsis comes on top of the 30: a text of 31 units keeps 30 and is 31 long again.
    return cut(content, 30, 30, QStringLiteral("\u2026"));
}

QString NotificationTexts::reactionPreview(const QString& emoji, const QString& snippet, bool group, bool reactorIsMe)
{
    // `group` outranks `reactorIsMe`, and the last form leaves the snippet out. The two-argument
    // arg() fills both places in one pass, so a "%1" typed in the snippet stays as it is.
    const QString text = group         ? QStringLiteral("reacted %1 to: '%2'").arg(emoji, snippet)
                         : reactorIsMe ? QStringLiteral("You reacted %1 to: '%2'").arg(emoji, snippet)
                                       : QStringLiteral("Reacted %1 to your message").arg(emoji);
    return cut(text, 197, 200, QStringLiteral("..."));
}

QString NotificationTexts::restoredPreview(const QString& typeName, const QString& content)
{
    if (typeName != QLatin1String("text")) return _mediaTypeDisplayText(typeName);
    // The dots are added to the 100 kept, so a cut preview is 103 units long.
    return cut(content, 100, 100, QStringLiteral("..."));
}

}  // namespace orvo::chat
