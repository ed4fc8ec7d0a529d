// The WebSocket module's entry: a QWebSocket whose signals are handed to its owner's events.
#include "backend/client/websocket_module_api.h"

#include <QWebSocket>

namespace {

using orvo::backend::WebSocketEvents;

// Keeps `events` and `context` as bare pointers, so both must outlive the socket. The lambdas
// capture `this`, so a Socket has to stay at one address: it is made on the heap and leaves only
// through moduleDestroy.
struct Socket {
    QWebSocket socket;
    const WebSocketEvents* events;
    void* context;

    Socket(const WebSocketEvents* e, void* c) : events(e), context(c)
    {
        QObject::connect(&socket, &QWebSocket::connected, &socket, [this] { events->connected(context); });
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
                         [this](const QString& text) { events->textReceived(context, text); });
        // Watches the state instead of a closing signal, so a connection refused while still
        // connecting is told the same way as one dropped after it opened.
        QObject::connect(&socket, &QWebSocket::stateChanged, &socket, [this](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::UnconnectedState) events->unconnected(context);
        });
    }
};

Socket* socketOf(void* socket)
{
    return static_cast<Socket*>(socket);
}

void* moduleCreate(const WebSocketEvents* events, void* context)
{
    return new Socket(events, context);
}

void moduleDestroy(void* socket)
{
    Socket* s = socketOf(socket);
    // Must come before abort(): the abort changes the state to unconnected, which would otherwise
    // call back into an owner that is letting go of the socket.
    s->socket.disconnect();
    s->socket.abort();
    delete s;
}

void moduleOpen(void* socket, const QUrl& url)
{
    socketOf(socket)->socket.open(url);
}

void moduleSendText(void* socket, const QString& text)
{
    socketOf(socket)->socket.sendTextMessage(text);
}

void moduleFlush(void* socket)
{
    socketOf(socket)->socket.flush();
}

void moduleClose(void* socket)
{
    socketOf(socket)->socket.close();
}

void moduleAbort(void* socket)
{
    // The signals stay connected here, unlike in moduleDestroy, so cutting a live connection still
    // reaches the owner as `unconnected`.
    socketOf(socket)->socket.abort();
}

bool moduleIsUnconnected(void* socket)
{
    return socketOf(socket)->socket.state() == QAbstractSocket::UnconnectedState;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* orvo_websocket_module_api(int abi)
{
    // Filled by position, so the order must follow WebSocketModuleApi's fields. Destroy, flush,
    // close and abort share one signature: swapping two of them would still compile.
    static const orvo::backend::WebSocketModuleApi api{orvo::backend::kWebSocketModuleAbi,
                                                       sizeof(orvo::backend::WebSocketModuleApi),
                                                       &moduleCreate,
                                                       &moduleDestroy,
                                                       &moduleOpen,
                                                       &moduleSendText,
                                                       &moduleFlush,
                                                       &moduleClose,
                                                       &moduleAbort,
                                                       &moduleIsUnconnected};
    return abi == orvo::backend::kWebSocketModuleAbi ? &api : nullptr;
}
