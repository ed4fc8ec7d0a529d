/*
 * Opens a realtime connection ahead of time and parks it in a single process-wide slot until it is
 * taken or closed. The slot has no lock: open() and drop() hand their work to an object living on
 * the service's thread, and take() has to be called on that thread.
 */
#include "chat/services/prepared_socket.h"

#include "backend/client/backend_session.h"
#include "backend/client/realtime_client.h"
#include "chat/services/chat_service_thread.h"

#include <QMetaObject>
#include <QThread>

#include <utility>

namespace orvo::chat {

namespace {

struct KeptSocket {
    backend::RealtimeClient* client = nullptr;  // on the service's thread; touched only there
    backend::BackendConfig config;
};

KeptSocket& keptSocket()
{
    static KeptSocket k;
    return k;
}

void closeKept()
{
    delete std::exchange(keptSocket().client, nullptr);
}

// Lives on the service's thread: what is posted to it runs there, in order.
// Made with the first socket, kept as long as the process (as the thread is).
QObject*& porterSlot()
{
    // Separate from socketPorter() so that drop() can see that nothing was opened yet without
    // making the porter.
    static QObject* object = nullptr;
    return object;
}

QObject* socketPorter()
{
    static QObject* object = [] {
        auto* o = new QObject;
        o->moveToThread(chatServiceThread());
        porterSlot() = o;
        onChatServiceThreadEnd(&PreparedSocket::dropBeforeThreadEnds);
        return o;
    }();
    return object;
}

}  // namespace

void PreparedSocket::open(const backend::BackendSession& session)
{
    if (!session.isSignedIn()) return;
    // Copied on the caller's thread, so the posted work does not touch the session.
    const backend::BackendConfig config = session.config();
    const QByteArray token = session.accessToken();
    QMetaObject::invokeMethod(socketPorter(), [config, token] {
        closeKept();
        keptSocket().config = config;
        keptSocket().client = new backend::RealtimeClient(config, token);
        keptSocket().client->ensureConnected();
    });
}

void PreparedSocket::drop()
{
    if (QObject* porter = porterSlot()) QMetaObject::invokeMethod(porter, [] { closeKept(); });
}

std::unique_ptr<backend::RealtimeClient> PreparedSocket::take(const backend::BackendConfig& config)
{
    // The slot is emptied whether or not the server matches; on a mismatch the client is deleted
    // here.
    std::unique_ptr<backend::RealtimeClient> client(std::exchange(keptSocket().client, nullptr));
    if (client && (keptSocket().config.url != config.url || keptSocket().config.anonKey != config.anonKey)) client.reset();
    return client;
}

void PreparedSocket::dropBeforeThreadEnds(QThread* thread)
{
    QObject* porter = porterSlot();
    // A blocking call to a thread that is not running, or to the current one, would wait forever.
    if (porter && thread->isRunning() && QThread::currentThread() != thread)
        QMetaObject::invokeMethod(porter, [] { closeKept(); }, Qt::BlockingQueuedConnection);
}

}  // namespace orvo::chat
