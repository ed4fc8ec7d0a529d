// The realtime socket of a chat start opened ahead of its message service: its
// connect and handshake go on while the module and the session are set up on
// the UI thread, and the service joins its channel on it as soon as it opens
// one. At most one is kept; the service takes it only when it is for the same
// server, and a start that ends without a session drops it. Nothing depends
// on it: without one the service opens its own socket.
#pragma once

#include "backend/client/backend_config.h"

#include <memory>

class QThread;

namespace orvo::backend {
class BackendSession;
class RealtimeClient;
}  // namespace orvo::backend

namespace orvo::chat {

class PreparedSocket {
public:
    // Opens one for the signed-in `session` (replacing one kept); nothing when signed out. Any thread.
    static void open(const backend::BackendSession& session);
    // Closes the one kept, if any. Any thread; ordered with open() and take().
    static void drop();
    // The one kept when it is for `config`'s server; a socket for another is closed. Service thread.
    [[nodiscard]] static std::unique_ptr<backend::RealtimeClient> take(const backend::BackendConfig& config);
    // Closes the one kept on the service's thread before that thread ends.
    static void dropBeforeThreadEnds(QThread* thread);
};

}  // namespace orvo::chat
