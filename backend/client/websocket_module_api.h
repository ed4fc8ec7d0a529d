// What the WebSocket module (data/orvo_websocket.so) gives the realtime
// client: Qt WebSockets' socket behind a table. Only the module links Qt
// WebSockets; it is loaded by the first realtime socket made, so a start
// maps none of it. Both sides are built from this header in one tree;
// nothing crosses as an exception.
#pragma once

#include <QString>
#include <QUrl>

#include <cstddef>

namespace orvo::backend {

// Bumped whenever the tables below change; a module of another build is refused.
inline constexpr int kWebSocketModuleAbi = 1;

// What a socket tells its owner, on the socket's thread, with the owner's context.
struct WebSocketEvents {
    void (*connected)(void* context) = nullptr;
    void (*textReceived)(void* context, const QString& text) = nullptr;
    // The socket is closed or could not open (a refused connection may end without being opened).
    void (*unconnected)(void* context) = nullptr;
};

struct WebSocketModuleApi {
    int abi = kWebSocketModuleAbi;
    std::size_t size = sizeof(WebSocketModuleApi);
    // A socket living on the calling thread; `events` are called with `context` until it is destroyed.
    void* (*create)(const WebSocketEvents* events, void* context) = nullptr;
    // Tells nothing more, aborts and deletes.
    void (*destroy)(void* socket) = nullptr;
    void (*open)(void* socket, const QUrl& url) = nullptr;
    void (*sendText)(void* socket, const QString& text) = nullptr;
    void (*flush)(void* socket) = nullptr;
    void (*close)(void* socket) = nullptr;
    void (*abort)(void* socket) = nullptr;
    bool (*isUnconnected)(void* socket) = nullptr;
};

}  // namespace orvo::backend

// The module's one exported symbol: its table, or null for another `abi`.
#define ORVO_WEBSOCKET_MODULE_ENTRY "orvo_websocket_module_api"
