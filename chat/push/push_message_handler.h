// The push path's entry: one push data message is one run. It labels the
// worker's log lines "bg", leaves a message to the foreground receive path
// when the application is resumed, clears a stale foreground sync flag, and
// dispatches on `type` (wake signals, call invites, missed calls, social
// events). It never fails: a failure is logged and kept as
// `last_background_error`. Lives on the push worker's thread.
#pragma once

#include "chat/push/push_ports.h"
#include "chat/push/wake_signal.h"

#include <QFuture>
#include <QObject>

#include <functional>

class QSettings;

namespace orvo::chat {

struct PushRoutes {
    std::function<QFuture<void>(const PushData&)> wake;
    std::function<QFuture<void>(const PushData&)> callInvite;
    std::function<QFuture<void>(const PushData&)> callMissed;
    // The notification service's social events.
    std::function<void(const PushData&)> socialEvent;
};

class PushMessageHandler : public QObject {
    Q_OBJECT
public:
    // `state` may be null: the application counts as closed.
    PushMessageHandler(QSettings& preferences, const ApplicationState* state, PushRoutes routes,
                       QObject* parent = nullptr);

    // Completes when the run is over; never fails.
    QFuture<void> orvoChatFirebaseHandler(const PushData& data);

private:
    [[nodiscard]] QFuture<void> dispatch(const PushData& data);
    void _processSocialEvent(const PushData& data);
    void failed(const QString& error);

    QSettings& preferences_;
    const ApplicationState* state_;
    PushRoutes routes_;
};

}  // namespace orvo::chat
