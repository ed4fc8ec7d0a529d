// The English texts the receive path shows for a new message and leaves in a
// chat's preview after a reaction: notification bodies by type, mentions
// resolved to names, group membership events told as sentences, a shared
// contact's name, reaction previews and their snippets. Pure functions; the
// callers look the names up. Lengths count UTF-16 units.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvo::chat {

class NotificationTexts {
public:
    // User id to a shown name; ids without a name are absent.
    using Names = QHash<QString, QString>;

    // Mention markers "@[<id>]": whether any, the distinct ids in order, each
    // marker as "@everyone" ("all"), "@<name>" or "@member".
    [[nodiscard]] static bool hasMentions(const QString& text);
    [[nodiscard]] static QStringList mentionedUserIds(const QString& text);
    [[nodiscard]] static QString stripMentionMarkup(const QString& text, const Names& names);
    // A marker of the user or of "all".
    [[nodiscard]] static bool contentMentionsUser(const QString& text, const QString& userId);

    // `names` for the mentioned ids; the text unchanged without markers.
    [[nodiscard]] static QString _notificationBodyWithMentionsResolved(const QString& text, const Names& names);
    // `memberNames`: the group's cached member names.
    [[nodiscard]] static QString _notificationTextForGroupSystemMessage(const QString& body, const QString& me,
                                                                       const Names& memberNames);
    [[nodiscard]] static QString _contactNotificationName(const QString& body);
    // The body of a new message's notification by its stored type name.
    [[nodiscard]] static QString notificationBody(const QString& typeName, const QString& content, const QString& me,
                                                  const Names& mentionNames, const Names& memberNames);

    [[nodiscard]] static QString _mediaTypeDisplayText(const QString& typeName);
    // A text's first 30 characters and "…"; other types by their label.
    [[nodiscard]] static QString _previewSnippetForMessage(const QString& typeName, const QString& content);
    // The chat preview of a reaction, at most 200 characters.
    [[nodiscard]] static QString reactionPreview(const QString& emoji, const QString& snippet, bool group,
                                                 bool reactorIsMe);
    // The preview restored from a message after a reaction is withdrawn.
    [[nodiscard]] static QString restoredPreview(const QString& typeName, const QString& content);
    static constexpr const char* kNoMessages = "No messages yet";
};

}  // namespace orvo::chat
