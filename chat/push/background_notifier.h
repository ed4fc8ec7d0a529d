// Raises the push path's notifications: one per stored, edited or reacted
// message of a wake (the texts of BackgroundNotificationTexts), held back for
// the chat on screen and, unless it mentions the user or is an announcement,
// for a muted chat; and the fallback notification of a failed or empty sync.
// The log names a message by its id only, never by its text. Lives on the push
// worker's thread beside its DatabaseService.
#pragma once

#include "chat/push/push_ports.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace orvo::chat {

class DatabaseService;

class BackgroundNotifier : public QObject {
    Q_OBJECT
public:
    // `me`: the signed-in chat user, none when nobody is; `state` may be null (not resumed).
    BackgroundNotifier(DatabaseService& store, PushNotificationPort& port, const ApplicationState* state,
                       std::optional<QString> me, QObject* parent = nullptr);

    // Completes `pauseMs` after the request (or at once when it was held back).
    [[nodiscard]] QFuture<void> _createNotificationForMessage(const QString& conversationId, const QVariantMap& result,
                                                              const QString& senderName);
    // The fallback: no flags, the present time in milliseconds in place of a message id.
    void showFallback(const QString& messageType, const QString& conversationId, const QString& senderId,
                      const QString& senderName);

    void setPauseMs(int ms) { pauseMs_ = ms; }
    // The signed-in chat user from now on (none: nobody).
    void setUser(std::optional<QString> me) { me_ = std::move(me); }

private:
    void request(const IncomingNotification& notification, const QVariantMap& result,
                 const std::shared_ptr<QPromise<void>>& promise);

    DatabaseService& store_;
    PushNotificationPort& port_;
    const ApplicationState* state_;
    std::optional<QString> me_;
    int pauseMs_ = 100;
};

}  // namespace orvo::chat
