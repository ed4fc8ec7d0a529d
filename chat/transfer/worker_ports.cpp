#include "chat/transfer/worker_ports.h"

#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QObject>

namespace orvo::chat {

namespace {

struct Port {
    QObject* receiver = nullptr;
    std::function<void(const PortMessage&)> handler;
    QMetaObject::Connection destroyedConnection;
};

struct PortTable {
    QMutex mutex;
    QHash<QString, Port> ports;
};

PortTable& table()
{
    static PortTable instance;
    return instance;
}

}  // namespace

void WorkerPorts::registerPort(const QString& name, QObject* receiver, std::function<void(const PortMessage&)> handler)
{
    PortTable& t = table();
    QMutexLocker lock(&t.mutex);
    if (auto it = t.ports.find(name); it != t.ports.end()) QObject::disconnect(it->destroyedConnection);
    Port port{receiver, std::move(handler), {}};
    // Direct: runs before the receiver is gone, and waits for a post in progress.
    port.destroyedConnection = QObject::connect(receiver, &QObject::destroyed, [name, receiver] {
        removePort(name, receiver);
    });
    t.ports.insert(name, std::move(port));
}

void WorkerPorts::removePort(const QString& name, const QObject* receiver)
{
    PortTable& t = table();
    QMutexLocker lock(&t.mutex);
    auto it = t.ports.find(name);
    if (it == t.ports.end() || it->receiver != receiver) return;
    QObject::disconnect(it->destroyedConnection);
    t.ports.erase(it);
}

bool WorkerPorts::post(const QString& name, const PortMessage& message)
{
    PortTable& t = table();
    QMutexLocker lock(&t.mutex);
    const auto it = t.ports.constFind(name);
    if (it == t.ports.cend()) return false;
    // Under the lock the receiver cannot finish its destruction; a post that
    // arrives after it is dropped by Qt with the object's pending events.
    QMetaObject::invokeMethod(
        it->receiver, [handler = it->handler, message] { handler(message); }, Qt::QueuedConnection);
    return true;
}

}  // namespace orvo::chat
