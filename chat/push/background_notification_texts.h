// What the push path's notifications say: the body of a stored, edited or
// reacted message, the line for a group membership change, a shared
// contact's name, mentions turned into names, and the body of the fallback
// notification shown when a wake-up sync failed or found nothing. Pure; the
// callers look the names up. Lengths count UTF-16 units.
#pragma once

#include "chat/services/notification_texts.h"

#include <QString>

#include <optional>

namespace orvo::chat {

class BackgroundNotificationTexts {
public:
    using Names = NotificationTexts::Names;

    // "<N> added you to the group", "You left the group" ...; "<N> updated the group" otherwise.
    [[nodiscard]] static QString _notificationLineForGroupSystem(const QString& content, const std::optional<QString>& me,
                                                                 const QString& senderName);
    // Content that starts with "{" and is a membership change object.
    [[nodiscard]] static bool _contentIsGroupSystemPayload(const QString& content);
    // The trimmed "name"; "Contact" when there is none; 57 characters and "..." past 60.
    [[nodiscard]] static QString _contactNameFromJson(const QString& content);
    // `names`: the mentioned ids' shown names (display name, else user name).
    [[nodiscard]] static QString _resolveMentionsForNotification(const QString& text, const Names& names);

    // A message's body by its type, with the edit prefix when `edited`.
    [[nodiscard]] static QString messageBody(const QString& typeName, const QString& content, bool edited,
                                             const std::optional<QString>& me, const QString& senderName,
                                             const Names& mentionNames);
    // Whether the result counts as a system message: the type or the content says so.
    [[nodiscard]] static bool isSystemMessage(const QString& typeName, const QString& content);
    // The fallback notification's body by the wake's message type.
    [[nodiscard]] static QString fallbackBody(const QString& messageType);
};

}  // namespace orvo::chat
