#include "backend/client/realtime_client.h"

#include "backend/client/backend_session.h"
#include "backend/client/realtime_channel.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace orvo::backend {

RealtimeClient::RealtimeClient(BackendSession& session, QObject* parent)
    : RealtimeClient(session.config(), session.isSignedIn() ? session.accessToken() : QByteArray(), parent)
{
    connect(&session, &BackendSession::accessTokenChanged, this, &RealtimeClient::setAccessToken);
    connect(&session, &BackendSession::signedOut, this, [this] { token_.clear(); });
}

RealtimeClient::RealtimeClient(BackendConfig config, QByteArray accessToken, QObject* parent)
    : QObject(parent), config_(std::move(config)), token_(std::move(accessToken)),
      // A refused connection may end without `disconnected`; the socket says it is unconnected either way.
      socket_({[this] { onConnected(); }, [this](const QString& text) { onText(text); }, [this] { onClosed(); }})
{
    setUp();
}

void RealtimeClient::setAccessToken(const QByteArray& token)
{
    token_ = token;
    for (const QPointer<RealtimeChannel>& channel : QList(channels_))
        if (channel) channel->pushToken(token);
}

void RealtimeClient::setUp()
{
    heartbeat_.setInterval(kHeartbeatMs);
    reconnect_.setSingleShot(true);
    connect(&heartbeat_, &QTimer::timeout, this, &RealtimeClient::beat);
    connect(&reconnect_, &QTimer::timeout, this, &RealtimeClient::ensureConnected);
}

RealtimeClient::~RealtimeClient()
{
    wanted_ = false;
    // The link tells nothing more as it goes (its destructor aborts it).
}

RealtimeChannel* RealtimeClient::channel(const QString& name)
{
    auto* created = new RealtimeChannel(*this, QStringLiteral("realtime:") + name);
    created->setParent(this);
    channels_.append(created);
    return created;
}

void RealtimeClient::removeChannel(RealtimeChannel* channel)
{
    if (!channel) return;
    channel->unsubscribe();
    channels_.removeAll(channel);
    channel->deleteLater();
}

void RealtimeClient::disconnectSocket()
{
    wanted_ = false;
    reconnect_.stop();
    socket_.close();
}

bool RealtimeClient::isConnected() const { return open_; }

void RealtimeClient::setHeartbeatInterval(int ms) { heartbeat_.setInterval(ms); }

int RealtimeClient::retryDelayMs(int tries) const
{
    if (retryDelays_.empty()) return 1000;
    return retryDelays_[std::min<size_t>(size_t(std::max(tries, 1)) - 1, retryDelays_.size() - 1)];
}

QString RealtimeClient::makeRef() { return QString::number(++nextRef_); }

QByteArray RealtimeClient::accessToken() const
{
    return token_.isEmpty() ? config_.anonKey : token_;
}

void RealtimeClient::ensureConnected()
{
    wanted_ = true;
    if (!socket_.isUnconnected()) return;
    QUrl url = config_.url;
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setPath(url.path() + QStringLiteral("/realtime/v1/websocket"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("apikey"), QString::fromUtf8(config_.anonKey));
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(query);
    socket_.open(url);
}

bool RealtimeClient::push(const QString& topic, const QString& event, const QJsonObject& payload, const QString& ref,
                          const QString& joinRef)
{
    if (!open_) return false;
    QJsonObject frame{{QStringLiteral("topic"), topic}, {QStringLiteral("event"), event},
                      {QStringLiteral("payload"), payload},
                      {QStringLiteral("ref"), ref.isEmpty() ? QJsonValue() : QJsonValue(ref)}};
    if (!joinRef.isEmpty()) frame.insert(QStringLiteral("join_ref"), joinRef);
    socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    // Out now, not when this thread's loop next gets to the socket: behind
    // whatever else it has queued, a join waited for all of it.
    socket_.flush();
    return true;
}

void RealtimeClient::onConnected()
{
    open_ = true;
    reconnectTries_ = 0;
    pendingHeartbeat_.clear();
    heartbeat_.start();
    emit connected();
    // A channel's callback may add or remove channels: each walk goes over a copy.
    for (const QPointer<RealtimeChannel>& channel : QList(channels_))
        if (channel && channel->wantsJoin()) channel->join();
}

void RealtimeClient::onClosed()
{
    const bool wasOpen = open_;
    open_ = false;
    heartbeat_.stop();
    pendingHeartbeat_.clear();
    for (const QPointer<RealtimeChannel>& channel : QList(channels_))
        if (channel) channel->onSocketLost();
    if (wasOpen) emit disconnected();
    if (wanted_) scheduleReconnect();
}

void RealtimeClient::scheduleReconnect()
{
    if (reconnect_.isActive()) return;
    reconnect_.start(retryDelayMs(++reconnectTries_));
}

void RealtimeClient::beat()
{
    if (!pendingHeartbeat_.isEmpty()) {
        // The last beat went unanswered: the link is dead even if the socket does not know it yet.
        pendingHeartbeat_.clear();
        socket_.abort();
        return;
    }
    pendingHeartbeat_ = makeRef();
    push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {}, pendingHeartbeat_, {});
}

void RealtimeClient::onText(const QString& text)
{
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString topic = frame.value(QStringLiteral("topic")).toString();
    const QString event = frame.value(QStringLiteral("event")).toString();
    const QJsonValue refValue = frame.value(QStringLiteral("ref"));
    const QString ref = refValue.isString() ? refValue.toString()
                        : refValue.isDouble() ? QString::number(refValue.toInteger()) : QString();
    if (topic == QLatin1String("phoenix")) {
        if (ref == pendingHeartbeat_) pendingHeartbeat_.clear();
        return;
    }
    const QJsonValue joinRefValue = frame.value(QStringLiteral("join_ref"));
    const QString joinRef = joinRefValue.isString() ? joinRefValue.toString()
                            : joinRefValue.isDouble() ? QString::number(joinRefValue.toInteger()) : QString();
    for (const QPointer<RealtimeChannel>& channel : QList(channels_)) {
        if (!channel || channel->topic() != topic) continue;
        // A frame of an earlier join of the same topic is stale.
        if (!joinRef.isEmpty() && joinRef != channel->joinRef()) continue;
        channel->onFrame(event, frame.value(QStringLiteral("payload")).toObject(), ref);
    }
}

}  // namespace orvo::backend

#include "moc_realtime_client.cpp"
