// The chat's desktop notifications in the program's language: Arabic while
// the program runs in Arabic, else the chat's English. The language is read
// at each notification, so a change of it shows from the next one on. The
// message's own text and the group sentences with names stay as written.
// UI thread.
#pragma once

#include "chat/notifications/notification_wording.h"

namespace orvo {

class ProgramNotificationWording : public chat::NotificationWording {
public:
    [[nodiscard]] QString groupChat() const override;
    [[nodiscard]] QString countedTitle(const QString& title, qsizetype count) const override;
    [[nodiscard]] QString latest(const QString& body) const override;
    [[nodiscard]] QString messageCount(qsizetype count) const override;
    [[nodiscard]] QString announcement(const QString& body) const override;
    [[nodiscard]] QString mention(const QString& body) const override;
    [[nodiscard]] QString body(const QString& written) const override;
    [[nodiscard]] QString open() const override;
    [[nodiscard]] QString friendRequest() const override;
    [[nodiscard]] QString friendAccepted() const override;
    [[nodiscard]] QString groupInvite(const QString& group) const override;
    [[nodiscard]] QString someone() const override;
};

}  // namespace orvo
