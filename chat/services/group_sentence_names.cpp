/*
 * Decides which users a group sentence, a JSON text, names and which display name each of them
 * gets. The kind read from "k" steers the rest: it selects the ids, the test for a usable local
 * name and whether names are worth keeping. The functions work on their arguments alone, so the
 * caller fetches the profiles between wantProfiles and merge, and passes the names from toRemember
 * back to a later merge.
 */
#include "chat/services/group_sentence_names.h"

#include "chat/services/message_preview_texts.h"

#include <QJsonDocument>

namespace orvo::chat {

namespace {

// Text that is not a JSON object gives an empty object, so its kind comes out as none and no id is
// named.
QJsonObject sentenceObject(const QString& content)
{
    const QJsonDocument doc = QJsonDocument::fromJson(content.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

QString actingId(const QString& content)
{
    const QJsonValue by = sentenceObject(content).value(QStringLiteral("by"));
    return by.isString() ? by.toString() : QString();
}

const QString kMemberWord = QStringLiteral("Member");

}  // namespace

GroupSentenceNames::Kind GroupSentenceNames::kindOf(const QString& content)
{
    const QString k = sentenceObject(content).value(QStringLiteral("k")).toString();
    if (k == QLatin1String("group_member_added") || k == QLatin1String("group_member_removed")) return Kind::listed;
    if (k == QLatin1String("group_member_left") || k == QLatin1String("group_member_joined")) return Kind::acting;
    if (k == QLatin1String("group_name_changed")) return Kind::rename;
    return Kind::none;
}

QStringList GroupSentenceNames::idsNamed(const QString& content)
{
    switch (kindOf(content)) {
    case Kind::none: return {};
    case Kind::listed: return MessagePreviewTexts::idsNamedBy(content);
    case Kind::acting:
    case Kind::rename: {
        const QString by = actingId(content);
        return by.isEmpty() ? QStringList() : QStringList{by};
    }
    }
    return {};
}

QStringList GroupSentenceNames::wantProfiles(const QString& content, const Names& local,
                                             const std::optional<QString>& currentUserId)
{
    const Kind kind = kindOf(content);
    QStringList wanted;
    for (const QString& id : idsNamed(content)) {
        if (currentUserId && id == *currentUserId) continue;  // told as "You"
        // A member who left or joined is looked up also when his local label is empty.
        const bool named = kind == Kind::acting ? !local.value(id).trimmed().isEmpty() : local.contains(id);
        if (!named) wanted << id;
    }
    return wanted;
}

QString GroupSentenceNames::profileName(const QJsonObject& row)
{
    const QString display = row.value(QStringLiteral("display_name")).toString().trimmed();
    return display.isEmpty() ? row.value(QStringLiteral("username")).toString().trimmed() : display;
}

GroupSentenceNames::Names GroupSentenceNames::merge(const QString& content, const Names& local, const Names& profiles,
                                                    const Names& remembered)
{
    const Kind kind = kindOf(content);
    Names names;
    for (const QString& id : idsNamed(content)) {
        // The same test as in wantProfiles. The two must agree, or a profile would be fetched and
        // then ignored.
        const bool localFirst = kind == Kind::acting ? !local.value(id).trimmed().isEmpty() : local.contains(id);
        if (localFirst) {
            names.insert(id, local.value(id));
            continue;
        }
        const QString profile = profiles.value(id);
        // The remembered name steps in only when the profile gives none; an id without any name is
        // left out of the result.
        const QString name = profile.isEmpty() ? remembered.value(id).trimmed() : profile;
        if (!name.isEmpty()) names.insert(id, name);
    }
    return names;
}

GroupSentenceNames::Names GroupSentenceNames::toRemember(const QString& content, const Names& names)
{
    Names kept;
    const Kind kind = kindOf(content);
    if (kind == Kind::none || kind == Kind::rename) return kept;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const QString name = it.value().trimmed();
        // The general word is not kept, because merge would later use it as if it were the
        // member's real name.
        if (!name.isEmpty() && name != kMemberWord) kept.insert(it.key(), name);
    }
    return kept;
}

}  // namespace orvo::chat
