// The realtime client's one WebSocket, made through the WebSocket module
// (websocket_module_api.h), which the first link loads and keeps loaded.
// Without the module a link never opens: each open ends as a closed socket on
// the next turn of the thread's loop (so the client retries as after any
// drop), and the reason is said once on stderr. Lives on the thread that made
// it; its handlers run there.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace orvo::backend {

struct WebSocketModuleApi;

class WebSocketLink : public QObject {
public:
    struct Handlers {
        std::function<void()> connected;
        std::function<void(const QString&)> textReceived;
        std::function<void()> unconnected;
    };

    explicit WebSocketLink(Handlers handlers, QObject* parent = nullptr);
    // Tells nothing more and aborts.
    ~WebSocketLink() override;

    void open(const QUrl& url);
    void sendTextMessage(const QString& text);
    void flush();
    void close();
    void abort();
    [[nodiscard]] bool isUnconnected() const;

private:
    const WebSocketModuleApi* api_ = nullptr;
    void* socket_ = nullptr;
    Handlers handlers_;
};

}  // namespace orvo::backend
