/*
 * Builds each English phrase from fixed text and the caller's values, keeping no state, so an
 * override can replace any single phrase without touching the others.
 */
#include "chat/notifications/notification_wording.h"

namespace orvo::chat {

QString NotificationWording::groupChat() const { return QStringLiteral("Group chat"); }

QString NotificationWording::countedTitle(const QString& title, qsizetype count) const
{
    return QStringLiteral("%1 (%2 messages)").arg(title).arg(count);
}

QString NotificationWording::latest(const QString& body) const { return QStringLiteral("Latest: ") + body; }

QString NotificationWording::messageCount(qsizetype count) const { return QStringLiteral("%1 messages").arg(count); }

QString NotificationWording::announcement(const QString& body) const
{
    return QString::fromUtf8("📣 Announcement · ") + body;
}

QString NotificationWording::mention(const QString& body) const { return QString::fromUtf8("↪ Mentioned you · ") + body; }

// Hands the text back untouched; an override that translates fixed lines must likewise let a
// message's own text through.
QString NotificationWording::body(const QString& written) const { return written; }

QString NotificationWording::open() const { return QStringLiteral("Open"); }

QString NotificationWording::friendRequest() const { return QStringLiteral("sent you a friend request"); }

QString NotificationWording::friendAccepted() const { return QStringLiteral("accepted your friend request"); }

QString NotificationWording::groupInvite(const QString& group) const
{
    // An empty name takes its own sentence, so no empty pair of quotes appears; "Chess" gives:
    // invited you to "Chess".
    return group.isEmpty() ? QStringLiteral("invited you to a group") : QStringLiteral("invited you to \"%1\"").arg(group);
}

QString NotificationWording::someone() const { return QStringLiteral("Someone"); }

}  // namespace orvo::chat
