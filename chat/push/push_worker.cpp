/*
 * Builds the objects of the push path in one constructor and joins them with callbacks, so the
 * wake sync, the call path and the entry handler need not know each other. The order follows the
 * dependencies: backend clients, local store, backend start and notifier, then the processor, the
 * two signal handlers and the entry. A message then goes from the source through `handle` to the
 * entry handler, whose routes lead back into the handlers built here. The callbacks capture `this`
 * or objects from the setup, so they must not be called once those are gone.
 */
#include "chat/push/push_worker.h"

#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/supabase_query_service.h"
#include "backend/client/token_store.h"
#include "chat/push/background_backend_start.h"
#include "chat/push/background_message_processor.h"
#include "chat/push/background_notifier.h"
#include "chat/push/call_backend_ports.h"
#include "chat/push/incoming_call_handler.h"
#include "chat/push/push_message_handler.h"
#include "chat/push/wake_signal_handler.h"
#include "chat/services/active_chat_manager.h"
#include "chat/services/database_service.h"
#include "chat/services/status_rpc.h"
#include "chat/utils/logger.h"

#include <stdexcept>

namespace orvo::chat {

PushWorker::PushWorker(PushWorkerSetup setup, QObject* parent) : QObject(parent), setup_(std::move(setup))
{
    // These pointers are dereferenced below or handed on as references, so a null one is refused
    // before anything is built. `state`, `download` and `socialEvent` are not checked and may be
    // left out.
    if (!setup_.database || !setup_.preferences || !setup_.session || !setup_.sessionStore || !setup_.refresh ||
        !setup_.realtime || !setup_.notifications || !setup_.callScreen)
        throw std::invalid_argument("push worker without its database, preferences, backend or platform ports");
    backend::BackendSession& session = *setup_.session;
    rest_ = std::make_unique<backend::RestClient>(session);
    queries_ = std::make_unique<backend::SupabaseQueryService>(session);
    statuses_ = std::make_unique<StatusRpc>(*rest_);
    // The open chat is passed as a callback, so it is looked up when asked for and not fixed at
    // construction.
    store_ = std::make_unique<DatabaseService>(
        *setup_.database, [] { return ActiveChatManager::instance().currentChatId(); }, setup_.preferences);
    store_->attachBackend(session, *rest_);
    start_ = std::make_unique<BackgroundBackendStart>(session, *setup_.sessionStore, *setup_.refresh);
    notifier_ = std::make_unique<BackgroundNotifier>(*store_, *setup_.notifications, setup_.state, std::nullopt);
    // A session that is signed in but has an empty user id counts as signed out. The capture
    // refers to the session object itself, so it stays valid after the constructor returns.
    const auto signedIn = [&session]() -> std::optional<QString> {
        if (!session.isSignedIn() || session.userId().isEmpty()) return std::nullopt;
        return session.userId();
    };
    // Both texts are ignored, because `start_` works on the session from the setup. The notifier
    // gets its user before `done` runs, so the steps that follow already notify for the right
    // user, or for none when sign-in failed.
    const auto startBackend = [this](const QString&, const QString&, QObject* context, std::function<void(bool)> done) {
        start_->_initSupabaseForBackground(context, [this, done](bool authenticated) {
            notifier_->setUser(setup_.session->isSignedIn() ? std::optional(setup_.session->userId()) : std::nullopt);
            done(authenticated);
        });
    };
    const auto query = [this](const QString& label, const backend::RestQuery& q, int timeoutMs, QObject* context,
                              std::function<void(const backend::QueryResult&)> done) {
        queries_->query(label, *rest_, q, 1, std::chrono::milliseconds(timeoutMs), context, std::move(done));
    };

    BackgroundProcessingPorts processing;
    // The setup's ports are copied first; the next two lines then replace its status sender and
    // backend URL with this worker's own.
    processing.incoming = setup_.incoming;
    processing.incoming.sendStatuses = statuses_->sender();
    processing.incoming.backendUrl = session.config().url;
    processing.signedInUser = signedIn;
    processing.download = setup_.download;
    processor_ = std::make_unique<BackgroundMessageProcessor>(*setup_.database, *store_, *setup_.preferences, *notifier_,
                                                              processing);

    WakeSyncPorts wake;
    wake.query = query;
    wake.startBackend = startBackend;
    wake.signedInUser = signedIn;
    wake.processConversations = [this](const QList<WakeConversation>& list, bool editWake, const QString& name) {
        return processor_->_processConversations(list, editWake, name);
    };
    wake.showFallback = [this](const QString& type, const QString& conversation, const QString& sender, const QString& name) {
        notifier_->showFallback(type, conversation, sender, name);
    };
    wake_ = std::make_unique<WakeSignalHandler>(*store_, *setup_.preferences, wake);

    CallSignalPorts calls = callBackendPorts(session, *rest_, *queries_, *setup_.realtime, this);
    calls.startBackend = startBackend;
    if (backend::TokenStore* secrets = setup_.sessionStore) {
        // Each call has its own key: call id "42" is kept under "pending_call_offer_42". An empty
        // offer erases the entry. A failure of either is logged and not reported to the caller.
        calls.keepOffer = [secrets](const QString& callId, const QString& offer) {
            const QString key = QStringLiteral("pending_call_offer_") + callId;
            const auto logged = [](bool ok, const QString& error) {
                if (!ok) Logger::warning(QStringLiteral("CALL_INVITE_BG: SDP offer store failed: ") + error);
            };
            if (offer.isEmpty()) secrets->erase(key, logged);
            else secrets->save(key, offer, logged);
        };
    }
    calls_ = std::make_unique<IncomingCallHandler>(*store_, *setup_.preferences, *setup_.callScreen, calls);

    PushRoutes routes;
    // The routes return the handlers' own futures, so the entry's future finishes only after the
    // whole sync or call step has.
    routes.wake = [this](const PushData& d) { return wake_->_processWakeSignal(d); };
    routes.callInvite = [this](const PushData& d) { return calls_->_processIncomingCallInvite(d); };
    routes.callMissed = [this](const PushData& d) { return calls_->_writeMissedCallSystemMessage(d); };
    routes.socialEvent = setup_.socialEvent;
    entry_ = std::make_unique<PushMessageHandler>(*setup_.preferences, setup_.state, routes);
}

// Defined here because the `unique_ptr` members need complete types to delete, and the header only
// declares them. Members are destroyed in reverse order of declaration, `entry_` first and `rest_`
// last, so users go before what they refer to; keep that order when adding one.
PushWorker::~PushWorker() = default;

void PushWorker::attach(PushSource& source)
{
    // The future can be dropped because the entry handler deals with errors itself. The lambda
    // holds `this`, so the source must stop delivering before the worker is destroyed.
    source.start([this](const PushData& data) { (void)handle(data); });
}

QFuture<void> PushWorker::handle(const PushData& data) { return entry_->orvoChatFirebaseHandler(data); }

}  // namespace orvo::chat
