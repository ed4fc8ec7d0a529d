// The platform's incoming-call screen, which this desktop does not have: it
// rings for a call (the request below), ends a call by its id, and reports
// the user's answer. Nothing in the program registers one; a platform that
// has a call screen implements this, and tests drive a fake. Lives on the
// push worker's thread.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace orvo::chat {

// The incoming-call screen's colours.
struct CallKitTheme {
    QString backgroundColor;
    QString actionColor;
    QString textColor;
};
[[nodiscard]] CallKitTheme resolveCallKitTheme();

struct IncomingCallRequest {
    QString id;
    QString callerName;  // also the handle
    QString appName = QStringLiteral("Orvo");
    std::optional<QString> avatarUrl;
    bool video = false;
    int ringMs = 30000;
    QString acceptText = QStringLiteral("Accept");
    QString declineText = QStringLiteral("Decline");
    QString ringtone = QStringLiteral("system_ringtone_default");
    QString incomingChannelName = QStringLiteral("Incoming Call");
    QString missedChannelName = QStringLiteral("Missed Call");
    CallKitTheme theme;
};

class IncomingCallScreen : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Throws std::runtime_error when the screen cannot be shown.
    virtual void showIncomingCall(const IncomingCallRequest& request) = 0;
    virtual void endCall(const QString& callId) = 0;

signals:
    void accepted(const QString& callId);
    void declined(const QString& callId);
    void timedOut(const QString& callId);
};

}  // namespace orvo::chat
