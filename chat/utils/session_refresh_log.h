#pragma once

#include "backend/client/token_refresh_log.h"

namespace orvo::backend {
class BackendSession;
}

namespace orvo::chat {

class ConnectivitySource;

// Sends the backend session's token refresh steps to the chat log and the
// authentication log, tokens masked.
class SessionRefreshLog {
public:
    // `session` and `source` (may be null) must outlive the log's use.
    [[nodiscard]] static backend::TokenRefreshLog make(backend::BackendSession& session, ConnectivitySource* source);
};

}  // namespace orvo::chat
