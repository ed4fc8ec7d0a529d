// The texts a stored message leaves in the chat list: its preview by kind, the
// sentences of group membership and name changes, a shared contact's name,
// and the mentioned ids. Pure functions; lengths count UTF-16 units.
#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace orvo::chat {

struct User;

class MessagePreviewTexts {
public:
    // Names of users as the local rows label them; an id without a row is absent.
    using Names = QHash<QString, QString>;

    // "📷 Image", "🎤 Voice message", ... and "Attachment" for any other type name.
    [[nodiscard]] static QString mediaTypeDisplayText(const QString& typeName);
    // The trimmed "name" of a contact's JSON, at most 60 ("..." past it); else "Contact".
    [[nodiscard]] static QString contactPreviewName(const QString& content);
    // The distinct ids of "@[id]" markers in order of first appearance, as a compact JSON array.
    [[nodiscard]] static QString mentionsJsonFromContent(const QString& content);
    // Nickname, else display name (both trimmed), else the user name.
    [[nodiscard]] static QString localLabelFor(const User& user);
    // "📣 " in front unless it is already there.
    [[nodiscard]] static QString announcementPrefixed(const QString& text);

    // The chat list text of a message of this type and content; group system
    // messages are told as sentences with "You" for the current user.
    [[nodiscard]] static QString previewText(const QString& typeName, const QString& content,
                                             const std::optional<QString>& currentUserId, const Names& names);
    [[nodiscard]] static QString memberAddedPreview(const QString& content, const std::optional<QString>& currentUserId,
                                                    const Names& names);
    [[nodiscard]] static QString membershipChangePreview(const QString& content,
                                                         const std::optional<QString>& currentUserId,
                                                         const Names& names);
    [[nodiscard]] static QString groupNameChangedPreview(const QString& content,
                                                         const std::optional<QString>& currentUserId,
                                                         const Names& names);
    // "a member", "A", "A and B", "A, B, and C".
    [[nodiscard]] static QString joinNames(const QStringList& names);
    // The ids a group sentence of this content may name ("by", "added", "removed").
    [[nodiscard]] static QStringList idsNamedBy(const QString& content);
};

}  // namespace orvo::chat
