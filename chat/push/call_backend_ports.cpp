/*
 * Builds the call path's ports as lambdas over the session, REST client, query service and
 * realtime client it is given. `query` and `signedInUser` go straight to their objects, while
 * `broadcast`, `subscribe` and `leave` first check that the realtime client still exists.
 * `subscribe` and `leave` share one table of channels by name, held by a child of `owner`;
 * `broadcast` stays out of it. `startBackend` and `keepOffer` are not set here, so a caller has to
 * test them before calling.
 */
#include "chat/push/call_backend_ports.h"

#include "backend/client/backend_session.h"
#include "backend/client/realtime_channel.h"
#include "backend/client/realtime_client.h"
#include "backend/client/rest_client.h"

#include <QHash>
#include <QPointer>

namespace orvo::chat {

namespace {

// The inboxes a worker listens on, by channel name.
class CallChannels : public QObject {
public:
    using QObject::QObject;
    QHash<QString, QPointer<backend::RealtimeChannel>> inboxes;
};

}  // namespace

CallSignalPorts callBackendPorts(backend::BackendSession& session, backend::RestClient& rest,
                                 backend::SupabaseQueryService& queries, backend::RealtimeClient& realtime, QObject* owner)
{
    // The lambdas keep this as a plain pointer, so `subscribe` and `leave` may be called only
    // while `owner` lives.
    auto* channels = new CallChannels(owner);
    const QPointer<backend::RealtimeClient> client(&realtime);
    CallSignalPorts ports;
    ports.query = [&rest, &queries](const QString& label, const backend::RestQuery& query, int timeoutMs, QObject* context,
                                    CallSignalPorts::Reply done) {
        queries.query(label, rest, query, 1, std::chrono::milliseconds(timeoutMs), context, std::move(done));
    };
    ports.broadcast = [client](const QString& name, const QJsonObject& payload, QObject* context, CallSignalPorts::Sent done) {
        if (!client) return done(QStringLiteral("no realtime client"));
        // A channel of its own for the one message; left once it is sent.
        backend::RealtimeChannel* channel = client->channel(name);
        const QPointer<QObject> guard(context);
        // Only the first status counts: once set, the flag stops a later one, such as one raised
        // by the removal below, from sending again or calling `done` twice.
        auto answered = std::make_shared<bool>(false);
        channel->subscribe([client, channel, payload, guard, done, answered](backend::ChannelStatus status, const QString& error) {
            if (*answered) return;
            *answered = true;
            QString failure;
            if (status != backend::ChannelStatus::subscribed) failure = error.isEmpty() ? backend::channelStatusName(status) : error;
            else if (!channel->sendBroadcast(QStringLiteral("signal"), payload)) failure = QStringLiteral("channel not joined");
            // The channel is left on success and failure alike, even when the context is gone;
            // only the report is skipped then.
            if (client) client->removeChannel(channel);
            if (guard) done(failure);
        });
    };
    ports.subscribe = [client, channels](const QString& name, QObject* context, std::function<void(const QJsonObject&)> onMessage,
                                         std::function<void(const QString&, const QString&)> onStatus) {
        if (!client) return onStatus(QStringLiteral("CHANNEL_ERROR"), QStringLiteral("no realtime client"));
        const QPointer<QObject> guard(context);
        backend::RealtimeChannel* channel = client->channel(name);
        channels->inboxes.insert(name, channel);
        // Registered before the join, so a message that comes right after it already finds its
        // handler.
        channel->onBroadcast(QStringLiteral("signal"), [guard, onMessage](const QJsonObject& message) {
            if (guard) onMessage(message);
        });
        channel->subscribe([guard, onStatus](backend::ChannelStatus status, const QString& error) {
            if (guard) onStatus(backend::channelStatusName(status), error);
        });
    };
    ports.leave = [client, channels](const QString& name) {
        // `take` also drops the entry, so a second `leave` for the same name finds null and does
        // nothing.
        const QPointer<backend::RealtimeChannel> channel = channels->inboxes.take(name);
        if (client && channel) client->removeChannel(channel);
    };
    ports.signedInUser = [&session]() -> std::optional<QString> {
        // An empty id counts as signed out, so a returned id is never empty.
        if (!session.isSignedIn() || session.userId().isEmpty()) return std::nullopt;
        return session.userId();
    };
    return ports;
}

}  // namespace orvo::chat
