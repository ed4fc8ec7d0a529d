// A bounded query sent from the asking thread itself, through a REST client
// of that thread's own with the session's token as it is now: a catch-up's
// page then waits for the session's (UI) thread neither on its way out nor on
// its answer. Every failure goes on through the session's road (its retries,
// the token's refresh after a refusal, the circuit), so what that road does for
// a failing call stays as it was; an answer tells that road the host is there.
// Used on one thread; answers come there, and are dropped when their context
// object is gone.
#pragma once

#include "chat/services/incoming_message_ports.h"

#include "backend/client/backend_config.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace orvo::backend {
class RestClient;
class SharedAccessToken;
}  // namespace orvo::backend

namespace orvo::chat {

class ThreadQueryRoad {
public:
    using Port = decltype(IncomingMessagePorts::query);
    struct Parts {
        backend::BackendConfig config;
        std::shared_ptr<const backend::SharedAccessToken> token;
        Port road;                           // the session's road
        std::function<void()> hostAnswered;  // safe from any thread
    };
    explicit ThreadQueryRoad(Parts parts);
    ~ThreadQueryRoad();

    void query(const QString& label, const backend::RestQuery& query, int attempts, int timeoutMs, QObject* context,
               IncomingMessagePorts::Reply<backend::QueryResult> done);
    // `query` as a port; the road lives as long as the port does.
    [[nodiscard]] static Port port(Parts parts);

private:
    [[nodiscard]] backend::RestClient& client(QObject* context);

    Parts parts_;
    // Made on the first asking thread, a child of that call's context.
    QPointer<backend::RestClient> client_;
};

}  // namespace orvo::chat
