/*
 * Maps each port name to a receiver and its handler in one process-wide table, and every access to
 * the table holds the same mutex. Sending looks the name up and queues the handler on the
 * receiver's event loop, so the handler never runs inside the sender's call or under the lock.
 */
#include "chat/services/background_write_port.h"

#include <QHash>
#include <QMutex>
#include <QPointer>

namespace orvo::chat {

namespace {

struct Entry {
    QPointer<QObject> receiver;
    // Shared with each queued call, so a message already posted still has its handler after the
    // name is freed or taken over.
    std::shared_ptr<BackgroundWritePort::Handler> handler;
};

QMutex& lock()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, Entry>& ports()
{
    static QHash<QString, Entry> map;
    return map;
}

}  // namespace

bool BackgroundWritePort::registerPortWithName(const QString& name, QObject* receiver, Handler handler)
{
    QMutexLocker guard(&lock());
    auto it = ports().find(name);
    if (it != ports().end() && it->receiver) return false;
    ports().insert(name, Entry{receiver, std::make_shared<Handler>(std::move(handler))});
    return true;
}

void BackgroundWritePort::removePortNameMapping(const QString& name, QObject* receiver)
{
    QMutexLocker guard(&lock());
    auto it = ports().find(name);
    if (it != ports().end() && (it->receiver == receiver || !it->receiver)) ports().erase(it);
}

bool BackgroundWritePort::send(const QString& name, const QVariant& message)
{
    // Posted under the lock: a receiver frees its name before it goes, so it
    // cannot be deleted between the look-up and the post.
    QMutexLocker guard(&lock());
    const Entry entry = ports().value(name);
    if (!entry.receiver) return false;
    return QMetaObject::invokeMethod(
        entry.receiver.data(), [handler = entry.handler, message] { (*handler)(message); }, Qt::QueuedConnection);
}

}  // namespace orvo::chat
