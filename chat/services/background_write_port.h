// Named ports through which background workers of the chat (received
// messages stored off the service's thread, media downloads) tell the message
// service that they wrote to the chat database. One receiver per name at a
// time; a signal is delivered on the receiver's thread, and dropped when the
// receiver is gone. Any thread.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

namespace orvo::chat {

class BackgroundWritePort {
public:
    static constexpr const char* kMainPortName = "orvo_chat_bg_writes_main";
    using Handler = std::function<void(const QVariant& message)>;

    // False when another receiver holds the name.
    static bool registerPortWithName(const QString& name, QObject* receiver, Handler handler);
    // Frees the name when `receiver` holds it.
    static void removePortNameMapping(const QString& name, QObject* receiver);
    // False when nobody listens under the name.
    static bool send(const QString& name, const QVariant& message);
};

}  // namespace orvo::chat
