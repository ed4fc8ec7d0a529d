/*
 * Forwards a web socket's calls and events between the program and a module loaded at run time.
 * The constructor creates the module's socket and gives it a table of plain callbacks with the
 * address of the link's handlers as context. Without the module there is no socket: open reports a
 * disconnect and the other calls do nothing.
 */
#include "backend/client/web_socket_link.h"

#include "backend/client/websocket_module_api.h"
#include "base/module_loader/module_loader.h"

#include <QTimer>

#include <cstdio>

namespace orvo::backend {

namespace {

constexpr modules::ModuleSpec kWebSocketModule{"orvo_websocket.so", "WebSocket module", ORVO_WEBSOCKET_MODULE_ENTRY,
                                               kWebSocketModuleAbi};

struct LoadedWebSocketModule {
    const WebSocketModuleApi* api = nullptr;  // null: not loaded, `error` says why
    QString error;
};

// Null when the module could not be loaded, with the reason written to stderr.
const WebSocketModuleApi* webSocketModule()
{
    return modules::loadModuleOnce<LoadedWebSocketModule>(kWebSocketModule, [](const QString& error) {
               if (!error.isEmpty())
                   std::fprintf(stderr, "The realtime socket is not available: %s\n", error.toLocal8Bit().constData());
           }).api;
}

WebSocketLink::Handlers& handlersOf(void* context)
{
    return *static_cast<WebSocketLink::Handlers*>(context);
}

// The module calls these with the link's handlers as context.
const WebSocketEvents kEvents{
    [](void* context) {
        // Handlers may be left empty, and calling an empty std::function throws.
        if (handlersOf(context).connected) handlersOf(context).connected();
    },
    [](void* context, const QString& text) {
        if (handlersOf(context).textReceived) handlersOf(context).textReceived(text);
    },
    [](void* context) {
        if (handlersOf(context).unconnected) handlersOf(context).unconnected();
    },
};

}  // namespace

WebSocketLink::WebSocketLink(Handlers handlers, QObject* parent)
    : QObject(parent), api_(webSocketModule()), handlers_(std::move(handlers))
{
    // The module keeps the address of handlers_, so the member must stay in place as long as the
    // socket exists.
    if (api_) socket_ = api_->create(&kEvents, &handlers_);
}

WebSocketLink::~WebSocketLink()
{
    // Done in the destructor's body, while handlers_ is still alive for the module.
    if (socket_) api_->destroy(socket_);
}

void WebSocketLink::open(const QUrl& url)
{
    if (socket_) {
        api_->open(socket_, url);
        return;
    }
    // Answers after open has returned, as a real socket's failure would; with the link as context,
    // nothing fires once it is destroyed.
    QTimer::singleShot(0, this, [this] {
        if (handlers_.unconnected) handlers_.unconnected();
    });
}

void WebSocketLink::sendTextMessage(const QString& text)
{
    if (socket_) api_->sendText(socket_, text);
}

void WebSocketLink::flush()
{
    if (socket_) api_->flush(socket_);
}

void WebSocketLink::close()
{
    if (socket_) api_->close(socket_);
}

void WebSocketLink::abort()
{
    if (socket_) api_->abort(socket_);
}

bool WebSocketLink::isUnconnected() const
{
    return !socket_ || api_->isUnconnected(socket_);
}

}  // namespace orvo::backend
