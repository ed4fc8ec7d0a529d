// What the push path needs of the desktop program that it cannot have here:
// the notifier that shows a notification (the chat notifications service
// plugs in; tests hand a fake) and the application's state. On this desktop
// nothing delivers push messages, so these stay unplugged in the program.
#pragma once

#include "chat/services/incoming_message_ports.h"

#include <optional>

namespace orvo::chat {

class PushNotificationPort {
public:
    virtual ~PushNotificationPort() = default;
    // The shown notification's id, when the notifier gives one.
    virtual std::optional<qint64> showGroupedNotification(const IncomingNotification& notification) = 0;
};

// "Resumed" means the main window is active and the user's realtime channel
// is subscribed: then the foreground receive path owns every message.
class ApplicationState {
public:
    virtual ~ApplicationState() = default;
    [[nodiscard]] virtual bool isResumed() const = 0;
};

}  // namespace orvo::chat
