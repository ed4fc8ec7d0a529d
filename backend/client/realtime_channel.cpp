#include "backend/client/realtime_channel.h"


namespace orvo::backend {

QString channelStatusName(ChannelStatus status)
{
    switch (status) {
    case ChannelStatus::subscribed: return QStringLiteral("SUBSCRIBED");
    case ChannelStatus::channelError: return QStringLiteral("CHANNEL_ERROR");
    case ChannelStatus::timedOut: return QStringLiteral("TIMED_OUT");
    case ChannelStatus::closed: return QStringLiteral("CLOSED");
    }
    return {};
}

RealtimeChannel::RealtimeChannel(ChannelSocket& client, const QString& topic) : client_(client), topic_(topic)
{
    joinTimer_.setSingleShot(true);
    rejoinTimer_.setSingleShot(true);
    connect(&joinTimer_, &QTimer::timeout, this, [this] {
        if (state_ == State::joining) fail(ChannelStatus::timedOut, QStringLiteral("join timed out"), true);
        else if (state_ == State::leaving) closeDown();
    });
    connect(&rejoinTimer_, &QTimer::timeout, this, [this] {
        if (wanted_ && state_ == State::errored && client_.isConnected()) join();
    });
}

RealtimeChannel& RealtimeChannel::onPostgresChanges(const QString& event, const QString& schema, const QString& table,
                                                    const QString& filter, ChangeHandler handler)
{
    bindings_.append({event, schema, table, filter, std::move(handler), -1});
    return *this;
}

RealtimeChannel& RealtimeChannel::onBroadcast(const QString& event, BroadcastHandler handler)
{
    broadcasts_.append({event, std::move(handler)});
    return *this;
}

RealtimeChannel& RealtimeChannel::setReceiveOwnBroadcasts(bool on)
{
    receiveOwn_ = on;
    return *this;
}

void RealtimeChannel::subscribe(StatusHandler handler)
{
    status_ = std::move(handler);
    wanted_ = true;
    rejoinTries_ = 0;
    if (client_.isConnected()) join();
    else client_.ensureConnected();
}

void RealtimeChannel::join()
{
    QJsonArray changes;
    for (const Binding& binding : std::as_const(bindings_)) {
        QJsonObject spec{{QStringLiteral("event"), binding.event}, {QStringLiteral("schema"), binding.schema},
                         {QStringLiteral("table"), binding.table}};
        if (!binding.filter.isEmpty()) spec.insert(QStringLiteral("filter"), binding.filter);
        changes.append(spec);
    }
    const QJsonObject config{
        {QStringLiteral("broadcast"), QJsonObject{{QStringLiteral("ack"), false}, {QStringLiteral("self"), receiveOwn_}}},
        {QStringLiteral("presence"), QJsonObject{{QStringLiteral("key"), QString()}}},
        {QStringLiteral("postgres_changes"), changes},
        {QStringLiteral("private"), false}};
    joinRef_ = client_.makeRef();
    state_ = State::joining;
    const QJsonObject payload{{QStringLiteral("config"), config},
                              {QStringLiteral("access_token"), QString::fromUtf8(client_.accessToken())}};
    if (!client_.push(topic_, QStringLiteral("phx_join"), payload, joinRef_, joinRef_)) {
        state_ = State::errored;  // joined again when the socket is back
        return;
    }
    joinTimer_.start(client_.pushTimeoutMs());
}

void RealtimeChannel::onFrame(const QString& event, const QJsonObject& payload, const QString& ref)
{
    if (event == QLatin1String("phx_reply")) {
        if (state_ == State::joining && ref == joinRef_) return onJoinReply(payload);
        if (state_ == State::leaving && ref == leaveRef_) return closeDown();
        return;
    }
    if (event == QLatin1String("phx_close")) {
        if (state_ == State::closed) return;
        wanted_ = false;
        return closeDown();
    }
    if (event == QLatin1String("phx_error")) return fail(ChannelStatus::channelError, QStringLiteral("channel error"), true);
    if (state_ != State::joined) return;
    if (event == QLatin1String("postgres_changes")) return dispatchChange(payload);
    if (event == QLatin1String("broadcast")) return dispatchBroadcast(payload);
    if (event == QLatin1String("system") && payload.value(QStringLiteral("status")).toString() == QLatin1String("error"))
        report(ChannelStatus::channelError, payload.value(QStringLiteral("message")).toString());
}

void RealtimeChannel::onJoinReply(const QJsonObject& payload)
{
    joinTimer_.stop();
    const QJsonObject response = payload.value(QStringLiteral("response")).toObject();
    if (payload.value(QStringLiteral("status")).toString() != QLatin1String("ok")) {
        // A refusal does not heal by trying again; the caller decides.
        state_ = State::errored;
        wanted_ = false;
        const QString reason = response.value(QStringLiteral("reason")).toString();
        return report(ChannelStatus::channelError, reason.isEmpty() ? QStringLiteral("join refused") : reason);
    }
    if (!bindingsMatch(response.value(QStringLiteral("postgres_changes")).toArray())) {
        unsubscribe();
        return report(ChannelStatus::channelError,
                      QStringLiteral("mismatch between server and client bindings for postgres changes"));
    }
    state_ = State::joined;
    rejoinTries_ = 0;
    report(ChannelStatus::subscribed);
}

// The server answers each binding, in order, with the id its changes will carry.
bool RealtimeChannel::bindingsMatch(const QJsonArray& echoed)
{
    if (echoed.size() != bindings_.size()) return false;
    for (qsizetype i = 0; i < bindings_.size(); ++i) {
        Binding& binding = bindings_[i];
        const QJsonObject server = echoed.at(i).toObject();
        const bool same = server.value(QStringLiteral("event")).toString().compare(binding.event, Qt::CaseInsensitive) == 0 &&
                          server.value(QStringLiteral("schema")).toString() == binding.schema &&
                          server.value(QStringLiteral("table")).toString() == binding.table &&
                          server.value(QStringLiteral("filter")).toString() == binding.filter;
        if (!same || !server.value(QStringLiteral("id")).isDouble()) return false;
        binding.serverId = server.value(QStringLiteral("id")).toInt();
    }
    return true;
}

void RealtimeChannel::dispatchChange(const QJsonObject& payload)
{
    const QJsonArray ids = payload.value(QStringLiteral("ids")).toArray();
    const QJsonObject data = payload.value(QStringLiteral("data")).toObject();
    PostgresChange change;
    change.event = data.value(QStringLiteral("type")).toString();
    change.schema = data.value(QStringLiteral("schema")).toString();
    change.table = data.value(QStringLiteral("table")).toString();
    change.commitTimestamp = data.value(QStringLiteral("commit_timestamp")).toString();
    change.record = data.value(QStringLiteral("record")).toObject();
    change.oldRecord = data.value(QStringLiteral("old_record")).toObject();
    change.columns = data.value(QStringLiteral("columns")).toArray();
    // Handlers may unsubscribe or add bindings; work on a copy.
    const QList<Binding> bindings = bindings_;
    const QPointer<RealtimeChannel> self(this);
    for (const Binding& binding : bindings) {
        if (!self) return;
        if (binding.handler && ids.contains(QJsonValue(binding.serverId))) binding.handler(change);
    }
}

void RealtimeChannel::dispatchBroadcast(const QJsonObject& payload)
{
    const QString event = payload.value(QStringLiteral("event")).toString();
    const QList<BroadcastBinding> broadcasts = broadcasts_;
    const QPointer<RealtimeChannel> self(this);
    for (const BroadcastBinding& binding : broadcasts) {
        if (!self) return;
        if (binding.handler && (binding.event == QLatin1String("*") || binding.event == event)) binding.handler(payload);
    }
}

bool RealtimeChannel::sendBroadcast(const QString& event, const QJsonObject& payload)
{
    if (state_ != State::joined) return false;
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("broadcast")},
                              {QStringLiteral("event"), event},
                              {QStringLiteral("payload"), payload}};
    return client_.push(topic_, QStringLiteral("broadcast"), message, client_.makeRef(), joinRef_);
}

void RealtimeChannel::unsubscribe()
{
    wanted_ = false;
    rejoinTimer_.stop();
    if (state_ == State::closed || state_ == State::leaving) return;
    if (state_ == State::joined || state_ == State::joining) {
        leaveRef_ = client_.makeRef();
        if (client_.push(topic_, QStringLiteral("phx_leave"), {}, leaveRef_, joinRef_)) {
            state_ = State::leaving;
            joinTimer_.start(client_.pushTimeoutMs());
            return;
        }
    }
    closeDown();
}

void RealtimeChannel::onSocketLost()
{
    joinTimer_.stop();
    if (state_ == State::leaving) return closeDown();
    if (state_ == State::joined || state_ == State::joining) {
        state_ = State::errored;
        report(ChannelStatus::channelError, QStringLiteral("connection lost"));
    }
}

void RealtimeChannel::pushToken(const QByteArray& token)
{
    if (state_ != State::joined) return;
    client_.push(topic_, QStringLiteral("access_token"), {{QStringLiteral("access_token"), QString::fromUtf8(token)}},
                 client_.makeRef(), joinRef_);
}

void RealtimeChannel::fail(ChannelStatus status, const QString& error, bool rejoin)
{
    if (state_ == State::closed || state_ == State::leaving) return;
    joinTimer_.stop();
    state_ = State::errored;
    report(status, error);
    if (rejoin && wanted_) rejoinTimer_.start(client_.retryDelayMs(++rejoinTries_));
}

void RealtimeChannel::closeDown()
{
    joinTimer_.stop();
    rejoinTimer_.stop();
    state_ = State::closed;
    joinRef_.clear();
    report(ChannelStatus::closed);
}

void RealtimeChannel::report(ChannelStatus status, const QString& error)
{
    if (status_) status_(status, error);
}

}  // namespace orvo::backend

#include "moc_realtime_channel.cpp"
