// Named receivers that any thread can post a small map of texts to: a
// background writer (the transfer thread, a push worker) tells the UI thread
// that rows changed without sharing anything else with it. A post is a
// queued, one-way call; nobody waits for it or learns of its handling.
// Process-wide and thread-safe; a receiver leaves the registry when it is
// destroyed.
#pragma once

#include <QMap>
#include <QString>

#include <functional>

class QObject;

namespace orvo::chat {

using PortMessage = QMap<QString, QString>;

class WorkerPorts {
public:
    // The UI thread's receiver of background chat writes.
    static constexpr const char* kBgWritesMain = "orvo_chat_bg_writes_main";

    // `handler` runs on `receiver`'s thread for every later post to `name`;
    // replaces an earlier registration of that name.
    static void registerPort(const QString& name, QObject* receiver, std::function<void(const PortMessage&)> handler);
    // Removes `name` when `receiver` is the one registered under it.
    static void removePort(const QString& name, const QObject* receiver);
    // Queues `message` for the receiver of `name`; false when none is registered.
    static bool post(const QString& name, const PortMessage& message);
};

}  // namespace orvo::chat
