// The call path's backend over a worker's own clients: REST requests through
// the bounded query service, the "call:<user id>" channels through the
// realtime client. The clients outlive the ports' use; lives on their thread.
#pragma once

#include "chat/push/call_signal_ports.h"

namespace orvo::backend {
class BackendSession;
class RealtimeClient;
class RestClient;
class SupabaseQueryService;
}  // namespace orvo::backend

namespace orvo::chat {

// `owner` holds the open channels and ends them when it goes.
[[nodiscard]] CallSignalPorts callBackendPorts(backend::BackendSession& session, backend::RestClient& rest,
                                               backend::SupabaseQueryService& queries,
                                               backend::RealtimeClient& realtime, QObject* owner);

}  // namespace orvo::chat
