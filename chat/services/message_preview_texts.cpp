/*
 * Turns a stored message's type name and content into one line of display text. previewText picks
 * the route: for system messages it reads "k" from the JSON content and hands the same unparsed
 * content to one of the sentence builders, which parses it again and checks it in full, so each
 * builder can also be called alone. The builders resolve ids through nameFor and namesFor and
 * string them together with joinNames. Nothing here throws or reports an error: content that
 * cannot be read ends in a generic text such as "System message" or "Contact". No state is kept
 * between calls apart from constants built once.
 */
#include "chat/services/message_preview_texts.h"

#include "chat/database/tables/users_tables.h"
#include "chat/utils/shown_name.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

namespace orvo::chat {

namespace {

// Used when the contact's own name follows; the media table has a separate entry with the same
// symbol for a bare "Contact". The symbol takes two UTF-16 units and the space one, so a contact
// preview can reach 63 units with a name of 60.
const QString kContactPrefix = QStringLiteral("\U0001F464 ");

// Sets *ok on each call, so the pointer must not be null. On a parse error, or for valid JSON that
// is no object such as "[1]", it returns an empty object; callers can therefore look up keys
// before they test ok and just get undefined values.
QJsonObject objectOf(const QString& content, bool* ok)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(content.toUtf8(), &error);
    *ok = error.error == QJsonParseError::NoError && doc.isObject();
    return doc.object();
}

// A missing key or a value that is no array gives an empty list, because toArray falls back to an
// empty array. Elements that are not strings are skipped; order, duplicates and empty strings are
// kept.
QStringList textList(const QJsonValue& value)
{
    QStringList ids;
    for (const QJsonValue& item : value.toArray()) {
        if (item.isString()) ids << item.toString();
    }
    return ids;
}

// "You" for the current user, else the local label, else `fallback`.
QString nameFor(const QString& id, const std::optional<QString>& currentUserId,
                const MessagePreviewTexts::Names& names, const QString& fallback)
{
    // Tested before the lookup, so the current user reads "You" even when the map holds a label
    // for that id. An id missing from the map yields an empty string below and so ends as the
    // fallback.
    if (currentUserId && id == *currentUserId) return QStringLiteral("You");
    const QString name = shownName(names.value(id)).trimmed();
    return name.isEmpty() ? fallback : name;
}

// Gives one name for each id, in the same order, without merging equal ones: two ids with no label
// come out as "Member", "Member".
QStringList namesFor(const QStringList& ids, const std::optional<QString>& currentUserId,
                     const MessagePreviewTexts::Names& names)
{
    QStringList out;
    for (const QString& id : ids) out << nameFor(id, currentUserId, names, QStringLiteral("Member"));
    return out;
}

}  // namespace

QString MessagePreviewTexts::mediaTypeDisplayText(const QString& typeName)
{
    // Built on the first call and shared afterwards. Keys match exactly, case included, so "Image"
    // falls through to "Attachment".
    static const QHash<QString, QString> texts = {
        {QStringLiteral("image"), QStringLiteral("\U0001F4F7 Image")},
        {QStringLiteral("video"), QStringLiteral("\U0001F3AC Video")},
        {QStringLiteral("audio"), QStringLiteral("\U0001F3A4 Voice message")},
        {QStringLiteral("voice"), QStringLiteral("\U0001F3A4 Voice message")},
        {QStringLiteral("voice_note"), QStringLiteral("\U0001F3A4 Voice message")},
        {QStringLiteral("document"), QStringLiteral("\U0001F4C4 Document")},
        {QStringLiteral("gif"), QStringLiteral("\U0001F39E\uFE0F GIF")},
        {QStringLiteral("sticker"), QStringLiteral("\U0001F3A8 Sticker")},
        {QStringLiteral("contact"), QStringLiteral("\U0001F464 Contact")},
    };
    return texts.value(typeName, QStringLiteral("Attachment"));
}

QString MessagePreviewTexts::contactPreviewName(const QString& content)
{
    bool ok = false;
    const QJsonObject object = objectOf(content, &ok);
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (!ok || !name.isString()) return QStringLiteral("Contact");
    const QString trimmed = name.toString().trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("Contact");
    // Up to 60 units the name stays whole; at 61 it becomes its first 57 units plus three dots,
    // which is 60 again.
    return trimmed.size() <= 60 ? trimmed : trimmed.left(57) + QStringLiteral("...");
}

QString MessagePreviewTexts::mentionsJsonFromContent(const QString& content)
{
    // Most texts name nobody: no match and no JSON to write for them.
    if (!content.contains(QLatin1String("@["))) return QStringLiteral("[]");
    // An id is one or more characters up to the next "]", so "@[]" matches nothing. For "@[u1] hi
    // @[u2] @[u1]" the loop captures u1, u2, u1 and the result is ["u1","u2"].
    static const QRegularExpression marker(QStringLiteral("@\\[([^\\]]+)\\]"));
    QStringList ids;
    for (auto it = marker.globalMatch(content); it.hasNext();) {
        const QString id = it.next().captured(1);
        if (!ids.contains(id)) ids << id;
    }
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
}

// Each candidate is trimmed before it is tested, so a nickname of blanks does not hide the display
// name. The user name is the last resort and is returned without trimming or an emptiness test.
QString MessagePreviewTexts::localLabelFor(const User& user)
{
    const QString nickname = shownName(user.nickname.value_or(QString())).trimmed();
    if (!nickname.isEmpty()) return nickname;
    const QString displayName = shownName(user.displayName).trimmed();
    return displayName.isEmpty() ? shownName(user.username) : displayName;
}

QString MessagePreviewTexts::announcementPrefixed(const QString& text)
{
    const QString prefix = QStringLiteral("\U0001F4E3 ");
    return text.startsWith(prefix) ? text : prefix + text;
}

// The comma before "and" appears from three names on: four names give "A, B, C, and D", two give
// "A and B". The sentence builders return earlier on an empty list, so "a member" serves direct
// callers.
QString MessagePreviewTexts::joinNames(const QStringList& names)
{
    if (names.isEmpty()) return QStringLiteral("a member");
    if (names.size() == 1) return names.front();
    if (names.size() == 2) return names[0] + QStringLiteral(" and ") + names[1];
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(", and ") + names.back();
}

// Collects the ids that the sentence builders may pass to nameFor, without looking at "k". The
// actor comes first and repeats are dropped: by "u1" with added ["u2","u1"] gives u1, u2.
// Unreadable content gives an empty list through objectOf's empty object.
QStringList MessagePreviewTexts::idsNamedBy(const QString& content)
{
    bool ok = false;
    const QJsonObject object = objectOf(content, &ok);
    QStringList ids;
    if (object.value(QStringLiteral("by")).isString()) ids << object.value(QStringLiteral("by")).toString();
    for (const QString& id : textList(object.value(QStringLiteral("added"))) + textList(object.value(QStringLiteral("removed")))) {
        if (!ids.contains(id)) ids << id;
    }
    return ids;
}

QString MessagePreviewTexts::memberAddedPreview(const QString& content, const std::optional<QString>& currentUserId,
                                                const Names& names)
{
    bool ok = false;
    const QJsonObject object = objectOf(content, &ok);
    const QJsonValue by = object.value(QStringLiteral("by"));
    const QStringList added = textList(object.value(QStringLiteral("added")));
    // The kind is checked here as well because this method is public and may be called without
    // previewText. If the kind, the actor or the list of added ids is missing, no sentence can be
    // built and the generic text stands in.
    if (!ok || object.value(QStringLiteral("k")).toString() != QLatin1String("group_member_added") || !by.isString() ||
        added.isEmpty()) {
        return QStringLiteral("Member added");
    }
    const QString byName = nameFor(by.toString(), currentUserId, names, QStringLiteral("Member"));
    // Tested before the general sentence because it tells the current user's own part and leaves
    // out the others who were added at the same time.
    if (currentUserId && added.contains(*currentUserId)) return QStringLiteral("You were added by ") + byName;
    if (currentUserId && by.toString() == *currentUserId) {
        return QStringLiteral("You added ") + joinNames(namesFor(added, currentUserId, names));
    }
    // Reached only when the current user is unknown or takes no part, so each name here is a label
    // or "Member". With u1 labelled Ann and u2 without a label, u1 adding u2 reads "Ann added
    // Member".
    return byName + QStringLiteral(" added ") + joinNames(namesFor(added, currentUserId, names));
}

// Covers three kinds of two shapes: leaving and joining name just the actor in "by", while a
// removal names the actor and the ids in "removed". Another kind, or content that is no JSON
// object, gives "System message".
QString MessagePreviewTexts::membershipChangePreview(const QString& content,
                                                     const std::optional<QString>& currentUserId, const Names& names)
{
    bool ok = false;
    const QJsonObject object = objectOf(content, &ok);
    if (!ok) return QStringLiteral("System message");
    const QString kind = object.value(QStringLiteral("k")).toString();
    const QJsonValue by = object.value(QStringLiteral("by"));
    const bool left = kind == QLatin1String("group_member_left");
    if (left || kind == QLatin1String("group_member_joined")) {
        const QString verb = left ? QStringLiteral(" left the group") : QStringLiteral(" joined the group");
        // Without an actor, leaving and joining still make a full sentence, whereas a removal
        // falls back to "Member removed" below.
        if (!by.isString()) return QStringLiteral("A member") + verb;
        return nameFor(by.toString(), currentUserId, names, QStringLiteral("A member")) + verb;
    }
    if (kind != QLatin1String("group_member_removed")) return QStringLiteral("System message");
    const QStringList removed = textList(object.value(QStringLiteral("removed")));
    if (!by.isString() || removed.isEmpty()) return QStringLiteral("Member removed");
    const QString byName = nameFor(by.toString(), currentUserId, names, QStringLiteral("Member"));
    if (currentUserId && removed.contains(*currentUserId)) return QStringLiteral("You were removed by ") + byName;
    if (currentUserId && by.toString() == *currentUserId) {
        return QStringLiteral("You removed ") + joinNames(namesFor(removed, currentUserId, names));
    }
    return byName + QStringLiteral(" removed ") + joinNames(namesFor(removed, currentUserId, names));
}

QString MessagePreviewTexts::groupNameChangedPreview(const QString& content,
                                                     const std::optional<QString>& currentUserId, const Names& names)
{
    bool ok = false;
    const QJsonObject object = objectOf(content, &ok);
    const QJsonValue by = object.value(QStringLiteral("by"));
    // A "to" that is missing, not a string or only blanks becomes empty here and leads to the
    // generic text. Otherwise " Trip " from an actor labelled Ann reads: Ann renamed the group to
    // 'Trip'.
    const QString to = object.value(QStringLiteral("to")).toString().trimmed();
    if (!ok || object.value(QStringLiteral("k")).toString() != QLatin1String("group_name_changed") || !by.isString() ||
        to.isEmpty()) {
        return QStringLiteral("Group renamed");
    }
    return nameFor(by.toString(), currentUserId, names, QStringLiteral("A member")) +
           QStringLiteral(" renamed the group to '") + to + QLatin1Char('\'');
}

QString MessagePreviewTexts::previewText(const QString& typeName, const QString& content,
                                         const std::optional<QString>& currentUserId, const Names& names)
{
    if (typeName == QLatin1String("system")) {
        bool ok = false;
        // ok is not consulted: unreadable content gives an empty kind, which matches no branch and
        // ends at "System message".
        const QString kind = objectOf(content, &ok).value(QStringLiteral("k")).toString();
        if (kind == QLatin1String("group_member_added")) return memberAddedPreview(content, currentUserId, names);
        if (kind == QLatin1String("group_member_removed") || kind == QLatin1String("group_member_left") ||
            kind == QLatin1String("group_member_joined")) {
            return membershipChangePreview(content, currentUserId, names);
        }
        if (kind == QLatin1String("group_name_changed")) return groupNameChangedPreview(content, currentUserId, names);
        return QStringLiteral("System message");
    }
    // For these three types the content is ignored. For types that reach the end, such as "image",
    // non-empty content is shown in place of the label.
    if (typeName == QLatin1String("voice") || typeName == QLatin1String("gif") || typeName == QLatin1String("sticker")) {
        return mediaTypeDisplayText(typeName);
    }
    if (typeName == QLatin1String("contact")) return kContactPrefix + contactPreviewName(content);
    if (content.isEmpty()) return mediaTypeDisplayText(typeName);
    // Past this test there are at least 101 units, so index 99 exists. The cut text has 103 units
    // with its dots, or 102 when unit 99 is the first half of a pair.
    if (content.size() <= 100) return content;
    // An emoji across the cut is left out whole rather than split.
    return content.left(content.at(99).isHighSurrogate() ? 99 : 100) + QStringLiteral("...");
}

}  // namespace orvo::chat
