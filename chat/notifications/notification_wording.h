// The words the chat's desktop notifications are made of: their titles, the
// summary of a conversation's messages, the prefixes of announcements and
// mentions, the bodies the receive path writes for media and group changes,
// and the social events. This one says them in English; the program hands
// the service one that follows its language. Called on the UI thread only.
#pragma once

#include <QString>

namespace orvo::chat {

class NotificationWording {
public:
    virtual ~NotificationWording() = default;

    // The title of a group conversation without a name.
    [[nodiscard]] virtual QString groupChat() const;
    // The title of a conversation's notification once it holds `count` messages (2 or more).
    [[nodiscard]] virtual QString countedTitle(const QString& title, qsizetype count) const;
    // The first line of the summary: the newest message.
    [[nodiscard]] virtual QString latest(const QString& body) const;
    // The summary's last line when it holds more messages than it lists.
    [[nodiscard]] virtual QString messageCount(qsizetype count) const;
    [[nodiscard]] virtual QString announcement(const QString& body) const;
    [[nodiscard]] virtual QString mention(const QString& body) const;
    // A body as the receive path wrote it (a media label, a fixed line, or
    // the message's own text, which stays as it is).
    [[nodiscard]] virtual QString body(const QString& written) const;
    // The button that opens the notification's conversation.
    [[nodiscard]] virtual QString open() const;

    [[nodiscard]] virtual QString friendRequest() const;
    [[nodiscard]] virtual QString friendAccepted() const;
    // `group` is trimmed; empty when the invitation names none.
    [[nodiscard]] virtual QString groupInvite(const QString& group) const;
    // The title of a social notification whose sender has no name.
    [[nodiscard]] virtual QString someone() const;
};

}  // namespace orvo::chat
