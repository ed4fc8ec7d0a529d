// The push path of one worker thread, wired: the entry handler, the wake-up
// sync with its processing and notifications, the call path and the worker's
// backend start, all over the process's one backend session. A platform with
// push delivery makes one on its push thread and hands it its push source;
// this desktop makes none. Everything in `PushWorkerSetup` outlives it.
#pragma once

#include "chat/push/push_ports.h"
#include "chat/push/push_source.h"
#include "chat/push/wake_signal.h"
#include "chat/services/incoming_message_ports.h"

#include <QFuture>
#include <QObject>

#include <memory>

class QSettings;

namespace orvo::backend {
class BackendSession;
class RealtimeClient;
class RestClient;
class SupabaseQueryService;
class TokenRefreshService;
class TokenStore;
}  // namespace orvo::backend

namespace orvo::chat {

class BackgroundBackendStart;
class BackgroundMessageProcessor;
class BackgroundNotifier;
class ChatDatabase;
class DatabaseService;
class IncomingCallHandler;
class IncomingCallScreen;
class PushMessageHandler;
class StatusRpc;
class WakeSignalHandler;

struct PushWorkerSetup {
    // This thread's own: a chat database opened on it over the user's file,
    // and a QSettings over the program's preference store.
    ChatDatabase* database = nullptr;
    QSettings* preferences = nullptr;
    backend::BackendSession* session = nullptr;
    backend::TokenStore* sessionStore = nullptr;
    backend::TokenRefreshService* refresh = nullptr;
    backend::RealtimeClient* realtime = nullptr;
    PushNotificationPort* notifications = nullptr;
    IncomingCallScreen* callScreen = nullptr;
    const ApplicationState* state = nullptr;
    // The receive path's decryption (and, when given, the chat from membership).
    IncomingMessagePorts incoming;
    std::function<QFuture<void>(const IncomingDownload&)> download;
    std::function<void(const PushData&)> socialEvent;
};

class PushWorker : public QObject {
    Q_OBJECT
public:
    explicit PushWorker(PushWorkerSetup setup, QObject* parent = nullptr);
    ~PushWorker() override;

    // Every data message of `source` runs here from now on.
    void attach(PushSource& source);
    // One push data message; completes when its run is over, never fails.
    QFuture<void> handle(const PushData& data);

private:
    PushWorkerSetup setup_;
    std::unique_ptr<backend::RestClient> rest_;
    std::unique_ptr<backend::SupabaseQueryService> queries_;
    std::unique_ptr<StatusRpc> statuses_;
    std::unique_ptr<DatabaseService> store_;
    std::unique_ptr<BackgroundBackendStart> start_;
    std::unique_ptr<BackgroundNotifier> notifier_;
    std::unique_ptr<BackgroundMessageProcessor> processor_;
    std::unique_ptr<WakeSignalHandler> wake_;
    std::unique_ptr<IncomingCallHandler> calls_;
    std::unique_ptr<PushMessageHandler> entry_;
};

}  // namespace orvo::chat
