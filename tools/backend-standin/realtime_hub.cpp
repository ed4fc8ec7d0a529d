/*
 * Serves realtime channels over WebSocket and passes on database changes and client broadcasts.
 * Sockets come in through adopt(), are admitted by API key and kept in clients_, each with its
 * joined channels by topic; onMessage() sends every protocol message to its handler. Changes take
 * another path: a notification on a dedicated connection carries an outbox id, deliver() takes
 * that row, and each channel gets it only if a binding matches and its identity may read the row.
 * A timer drops silent clients and closes channels with expired tokens.
 */
#include "tools/backend-standin/realtime_hub.h"

#include "tools/backend-standin/timing_log.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

namespace orvo::standin {

namespace {
constexpr qint64 kMaxMessageBytes = 1024 * 1024;

// A push that answers no request passes a null ref, which is still written to the message.
// join_ref is left out altogether when there is none.
QJsonObject frame(const QString& topic, const QString& event, const QJsonObject& payload, const QJsonValue& ref,
                  const QJsonValue& joinRef = QJsonValue())
{
    QJsonObject out{{QStringLiteral("topic"), topic}, {QStringLiteral("event"), event},
                    {QStringLiteral("payload"), payload}, {QStringLiteral("ref"), ref}};
    if (!joinRef.isNull() && !joinRef.isUndefined()) out.insert(QStringLiteral("join_ref"), joinRef);
    return out;
}

QJsonObject reply(const QString& status, const QJsonObject& response)
{
    return {{QStringLiteral("status"), status}, {QStringLiteral("response"), response}};
}

// Gives a JSON value the text form that filter operands are compared with: 42 becomes "42", true
// becomes "true", and both null and a missing column become "null". Arrays and objects become
// compact JSON.
QString cellText(const QJsonValue& value)
{
    if (value.isString()) return value.toString();
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) return QString::number(value.toDouble(), 'g', 17);
    if (value.isNull() || value.isUndefined()) return QStringLiteral("null");
    return QString::fromUtf8(QJsonDocument(value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject())).toJson(QJsonDocument::Compact));
}
}  // namespace

RealtimeHub::RealtimeHub(StandinContext& context, QObject* parent)
    : QObject(parent), context_(context),
      server_(new QWebSocketServer(QStringLiteral("orvo-standin"), QWebSocketServer::NonSecureMode, this)),
      ticker_(new QTimer(this))
{
    connect(server_, &QWebSocketServer::newConnection, this, &RealtimeHub::onConnection);
    connect(ticker_, &QTimer::timeout, this, &RealtimeHub::tick);
    // Runs five times a second although the clock it reads counts whole seconds, so expiry is
    // noticed soon after the second turns.
    ticker_->start(200);
}

RealtimeHub::~RealtimeHub() = default;

// LISTEN belongs to the session that issued it, so the hub holds a connection of its own for as
// long as it listens. Until this succeeds no database change reaches deliver(), as onNotify() is
// connected only at the end.
bool RealtimeHub::start(QString* error)
{
    QByteArray conninfo = context_.config.adminConninfo + " dbname='" + context_.config.database.toUtf8() + '\'';
    listener_ = std::make_unique<PgLink>(conninfo);
    if (!listener_->connected() || !listener_->exec("LISTEN orvo_realtime").ok()) {
        if (error) *error = listener_->lastError();
        return false;
    }
    notifier_ = new QSocketNotifier(listener_->socket(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &RealtimeHub::onNotify);
    return true;
}

// The WebSocket server reads the handshake from the socket itself, so the upgrade request must
// still be unread at this point. Once the handshake is done, the socket turns up in
// onConnection().
void RealtimeHub::adopt(QTcpSocket* socket) { server_->handleConnection(socket); }

void RealtimeHub::onConnection()
{
    // One signal can stand for several waiting connections, so the queue is drained.
    while (QWebSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
        const QByteArray apikey = QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("apikey")).toUtf8();
        // The key is checked after the handshake, so a refusal reaches the client as a WebSocket
        // close with a reason. Such a socket never enters clients_.
        if (!context_.jwt.verify(apikey, StandinContext::now()).claims) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("invalid apikey"));
            socket->deleteLater();
            continue;
        }
        Client& client = clients_[socket];
        client.socket = socket;
        // Counts as a first heartbeat, giving a new client the full timeout before tick() may drop
        // it.
        client.lastHeartbeat = StandinContext::now();
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& text) { onMessage(socket, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this, [socket](const QByteArray&) {
            socket->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported, QStringLiteral("binary frames are not supported"));
        });
        // Also runs for sockets that tick() has already removed; removing a missing key and a
        // repeated deleteLater() do no harm.
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            clients_.remove(socket);
            socket->deleteLater();
        });
    }
}

void RealtimeHub::send(Client& client, const QJsonObject& message, bool flush)
{
    if (!client.socket) return;
    client.socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    // Out now, as the REST answers are: left to the loop, a join's answer
    // waited behind any request read after it, which the hosted backend
    // serves apart from its realtime.
    if (flush) client.socket->flush();
}

void RealtimeHub::onMessage(QWebSocket* socket, const QString& text)
{
    auto it = clients_.find(socket);
    // Messages can still arrive on a socket whose entry is gone, for instance one just closed for
    // silence.
    if (it == clients_.end()) return;
    Client& client = it.value();
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) return;  // not a protocol message: ignored, the socket stays
    const QJsonObject message = document.object();
    const QString topic = message.value(QStringLiteral("topic")).toString();
    const QString event = message.value(QStringLiteral("event")).toString();
    const QJsonValue ref = message.value(QStringLiteral("ref"));
    // Only this message renews the client's time. A client that joins and broadcasts but sends no
    // heartbeat is still dropped.
    if (topic == QLatin1String("phoenix") && event == QLatin1String("heartbeat")) {
        client.lastHeartbeat = StandinContext::now();
        send(client, frame(topic, QStringLiteral("phx_reply"), reply(QStringLiteral("ok"), {}), ref));
    } else if (event == QLatin1String("phx_join")) {
        join(client, message);
    } else if (event == QLatin1String("access_token")) {
        refreshToken(client, message);
    } else if (event == QLatin1String("broadcast")) {
        broadcast(client, message);
    } else if (event == QLatin1String("phx_leave")) {
        // Read before the channel is removed, since both answers carry it. Leaving a topic that
        // was not joined is answered with ok too.
        const QJsonValue joinRef = client.channels.value(topic).joinRef;
        client.channels.remove(topic);
        send(client, frame(topic, QStringLiteral("phx_reply"), reply(QStringLiteral("ok"), {}), ref, joinRef));
        send(client, frame(topic, QStringLiteral("phx_close"), {}, joinRef, joinRef));
    } else if (!topic.isEmpty()) {
        // An unknown event gets an error if it names a topic; without one there is nothing to
        // address an answer to, and it is ignored.
        send(client, frame(topic, QStringLiteral("phx_reply"),
                           reply(QStringLiteral("error"), {{QStringLiteral("reason"), QStringLiteral("unmatched topic")}}), ref));
    }
}

// Turns a token into the identity a channel acts under, for joins and token refreshes alike. The
// reason is set only on failure, and its text goes to the client. A correctly signed token is
// still refused if its role is not one of the three below.
std::optional<Identity> RealtimeHub::identityFor(const QByteArray& token, QString& reason) const
{
    const auto verified = context_.jwt.verify(token, StandinContext::now());
    if (!verified.claims) {
        reason = verified.failure == Jwt::Failure::Expired ? QStringLiteral("Token has expired")
                                                           : QStringLiteral("Invalid token");
        return std::nullopt;
    }
    Identity identity;
    identity.claims = *verified.claims;
    identity.role = identity.claims.value(QStringLiteral("role")).toString();
    identity.token = token;
    if (identity.role != QLatin1String("anon") && identity.role != QLatin1String("authenticated") &&
        identity.role != QLatin1String("service_role")) {
        reason = QStringLiteral("Invalid token role");
        return std::nullopt;
    }
    return identity;
}

// Builds the channel in a local object and stores it only when the token and all bindings have
// passed. A refused join therefore leaves an earlier channel on the same topic as it was, while a
// successful one replaces it.
void RealtimeHub::join(Client& client, const QJsonObject& message)
{
    const QString topic = message.value(QStringLiteral("topic")).toString();
    const QJsonValue ref = message.value(QStringLiteral("ref"));
    // A client that sends no join_ref is known by the ref of its join message, and later pushes on
    // the channel carry that.
    const QJsonValue joinRef = message.contains(QStringLiteral("join_ref")) ? message.value(QStringLiteral("join_ref")) : ref;
    const QJsonObject payload = message.value(QStringLiteral("payload")).toObject();
    const auto refuse = [&](const QString& reason) {
        send(client, frame(topic, QStringLiteral("phx_reply"),
                           reply(QStringLiteral("error"), {{QStringLiteral("reason"), reason}}), ref, joinRef));
    };
    if (!topic.startsWith(QLatin1String("realtime:"))) return refuse(QStringLiteral("unmatched topic"));
    QByteArray token = payload.value(QStringLiteral("access_token")).toString().toUtf8();
    // Without a token of its own, the channel runs under the API key the socket was opened with,
    // and so under that key's role.
    if (token.isEmpty() && client.socket)
        token = QUrlQuery(client.socket->requestUrl()).queryItemValue(QStringLiteral("apikey")).toUtf8();
    QString reason;
    const auto identity = identityFor(token, reason);
    if (!identity) return refuse(reason);
    Channel channel;
    channel.topic = topic;
    channel.joinRef = joinRef;
    channel.identity = *identity;
    const QJsonValue exp = identity->claims.value(QStringLiteral("exp"));
    // 0 means no expiry, which tick() skips.
    channel.expiresAt = exp.isDouble() ? qint64(exp.toDouble()) : 0;
    const QJsonObject config = payload.value(QStringLiteral("config")).toObject();
    const QJsonObject broadcastConfig = config.value(QStringLiteral("broadcast")).toObject();
    channel.broadcastSelf = broadcastConfig.value(QStringLiteral("self")).toBool();
    channel.broadcastAck = broadcastConfig.value(QStringLiteral("ack")).toBool();
    QJsonArray echoed;
    for (const QJsonValue& value : config.value(QStringLiteral("postgres_changes")).toArray()) {
        const QJsonObject spec = value.toObject();
        Binding binding;
        // Missing fields widen the binding: an empty spec stands for every event on every table of
        // the public schema.
        binding.event = spec.value(QStringLiteral("event")).toString(QStringLiteral("*"));
        binding.schema = spec.value(QStringLiteral("schema")).toString(QStringLiteral("public"));
        binding.table = spec.value(QStringLiteral("table")).toString(QStringLiteral("*"));
        binding.filter = spec.value(QStringLiteral("filter")).toString();
        static const QStringList events = {QStringLiteral("*"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                           QStringLiteral("DELETE")};
        // The check ignores case, but the binding keeps the client's spelling, which is echoed
        // back. deliver() therefore upper-cases it again before comparing.
        if (!events.contains(binding.event.toUpper())) return refuse(QStringLiteral("Invalid event: ") + binding.event);
        if (!binding.filter.isEmpty()) {
            // Splits column=op.operand. For "id=eq.5" the equals sign is at 2 and the dot at 5,
            // giving column "id", operator "eq" and operand "5". The dot is searched from the
            // equals sign on, and only the first one splits, so "price=lt.1.5" keeps the operand
            // "1.5".
            const qsizetype eq = binding.filter.indexOf(QLatin1Char('='));
            const qsizetype dot = binding.filter.indexOf(QLatin1Char('.'), eq);
            binding.filterColumn = binding.filter.left(eq);
            // Without an equals sign, or without a dot after it, the operator stays empty and the
            // filter is refused below.
            binding.filterOp = eq > 0 && dot > eq ? binding.filter.mid(eq + 1, dot - eq - 1) : QString();
            const QString operand = dot > 0 ? binding.filter.mid(dot + 1) : QString();
            static const QStringList ops = {QStringLiteral("eq"), QStringLiteral("neq"), QStringLiteral("lt"),
                                            QStringLiteral("lte"), QStringLiteral("gt"), QStringLiteral("gte"),
                                            QStringLiteral("in")};
            if (binding.filterColumn.isEmpty() || !ops.contains(binding.filterOp))
                return refuse(QStringLiteral("Invalid filter: ") + binding.filter);
            if (binding.filterOp == QLatin1String("in")) {
                if (!operand.startsWith(QLatin1Char('(')) || !operand.endsWith(QLatin1Char(')')))
                    return refuse(QStringLiteral("Invalid filter: ") + binding.filter);
                // "(1,2,3)" becomes the values 1, 2 and 3. The split is at every comma and nothing
                // is trimmed, so a space after a comma belongs to the value.
                binding.filterValues = operand.mid(1, operand.size() - 2).split(QLatin1Char(','));
            } else {
                binding.filterValues = {operand};
            }
        }
        // The counter is shared by the whole hub, so ids do not repeat between clients. The client
        // learns them from the echo in the reply, and change messages name the bindings they
        // matched by these ids.
        binding.id = nextBindingId_++;
        QJsonObject echo{{QStringLiteral("id"), binding.id}, {QStringLiteral("event"), binding.event},
                         {QStringLiteral("schema"), binding.schema}, {QStringLiteral("table"), binding.table}};
        if (spec.contains(QStringLiteral("filter"))) echo.insert(QStringLiteral("filter"), binding.filter);
        echoed.append(echo);
        channel.bindings.append(binding);
    }
    const bool hasChanges = !channel.bindings.isEmpty();
    client.channels.insert(topic, channel);
    send(client, frame(topic, QStringLiteral("phx_reply"),
                       reply(QStringLiteral("ok"), {{QStringLiteral("postgres_changes"), echoed}}), ref, joinRef));
    // Sent after the join reply, so the client already knows its binding ids. mid(9) cuts the
    // prefix "realtime:", leaving "room1" of "realtime:room1".
    if (hasChanges)
        send(client, frame(topic, QStringLiteral("system"),
                           {{QStringLiteral("channel"), topic.mid(9)}, {QStringLiteral("extension"), QStringLiteral("postgres_changes")},
                            {QStringLiteral("message"), QStringLiteral("Subscribed to PostgreSQL")},
                            {QStringLiteral("status"), QStringLiteral("ok")}},
                           QJsonValue(), joinRef));
}

void RealtimeHub::refreshToken(Client& client, const QJsonObject& message)
{
    const QString topic = message.value(QStringLiteral("topic")).toString();
    auto it = client.channels.find(topic);
    if (it == client.channels.end()) return;
    QString reason;
    const auto identity = identityFor(message.value(QStringLiteral("payload")).toObject()
                                          .value(QStringLiteral("access_token")).toString().toUtf8(), reason);
    // A bad token ends the channel at once; it does not go on under the old identity until that
    // expires.
    if (!identity) return closeChannel(client, topic, reason);
    // Used from the next change on, since visible() reads the identity from the channel each time.
    // Bindings and join reference stay as they were.
    it->identity = *identity;
    const QJsonValue exp = identity->claims.value(QStringLiteral("exp"));
    it->expiresAt = exp.isDouble() ? qint64(exp.toDouble()) : 0;
}

// Relays the payload unchanged to the clients that joined the same topic. The sender must have
// joined it as well, otherwise the message is dropped without an answer.
void RealtimeHub::broadcast(Client& client, const QJsonObject& message)
{
    const QString topic = message.value(QStringLiteral("topic")).toString();
    const auto own = client.channels.constFind(topic);
    if (own == client.channels.constEnd()) return;
    const QJsonObject payload = message.value(QStringLiteral("payload")).toObject();
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
        // Clients are told apart by their address in clients_, so the sender gets its own message
        // only if it joined with self set.
        if (&it.value() == &client && !own->broadcastSelf) continue;
        const auto channel = it->channels.constFind(topic);
        if (channel == it->channels.constEnd()) continue;
        // Each receiver gets the join reference of its own channel, not the sender's.
        send(it.value(), frame(topic, QStringLiteral("broadcast"), payload, QJsonValue(), channel->joinRef));
    }
    if (own->broadcastAck)
        send(client, frame(topic, QStringLiteral("phx_reply"), reply(QStringLiteral("ok"), {}),
                           message.value(QStringLiteral("ref")), own->joinRef));
}

void RealtimeHub::closeChannel(Client& client, const QString& topic, const QString& reason)
{
    const auto it = client.channels.constFind(topic);
    if (it == client.channels.constEnd()) return;
    // Copied because removing the channel invalidates the iterator, and both messages still need
    // it.
    const QJsonValue joinRef = it->joinRef;
    client.channels.remove(topic);
    send(client, frame(topic, QStringLiteral("system"),
                       {{QStringLiteral("channel"), topic.mid(9)}, {QStringLiteral("extension"), QStringLiteral("system")},
                        {QStringLiteral("message"), reason}, {QStringLiteral("status"), QStringLiteral("error")}},
                       QJsonValue(), joinRef));
    send(client, frame(topic, QStringLiteral("phx_close"), {}, joinRef, joinRef));
}

void RealtimeHub::tick()
{
    const qint64 now = StandinContext::now();
    QList<QWebSocket*> silent;
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
        // The timeout itself is still allowed: with 60 seconds and a last heartbeat at 100, the
        // client stays at 160 and goes at 161.
        if (now - it->lastHeartbeat > context_.config.heartbeatTimeoutSeconds) {
            silent.append(it.key());
            continue;
        }
        // Topics are copied out first because closeChannel() removes entries from the very
        // container being walked. The copies also keep the topic valid after its channel is gone.
        QStringList expired;
        for (const Channel& channel : std::as_const(it->channels))
            if (channel.expiresAt > 0 && channel.expiresAt <= now) expired.append(channel.topic);
        // The age is worked out before closeChannel() runs, while the channel still exists: an
        // expiry of 1000 seen at 1003 reads "3 seconds ago".
        for (const QString& topic : expired)
            closeChannel(it.value(), topic, QStringLiteral("Token has expired %1 seconds ago")
                                                .arg(now - it->channels.value(topic).expiresAt));
    }
    // Done after the walk, as removing entries would disturb the iteration. The entry goes before
    // the close, so whatever the close triggers no longer finds the client.
    for (QWebSocket* socket : silent) {
        clients_.remove(socket);
        socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("heartbeat timeout"));
        socket->deleteLater();
    }
}

void RealtimeHub::onNotify()
{
    for (const QByteArray& payload : listener_->takeNotifications()) {
        bool ok = false;
        // The payload is only the decimal id of an outbox row; the change itself is read in
        // deliver(). Payloads that are not numbers are skipped.
        const qint64 id = payload.toLongLong(&ok);
        // 0 doubles as the mark that timing is off, so the log is not touched afterwards.
        const qint64 started = TimingLog::instance().enabled() ? TimingLog::now() : 0;
        if (ok) deliver(id);
        if (started) TimingLog::instance().busy(started, QStringLiteral("realtime"));
    }
}

bool RealtimeHub::matches(const Binding& binding, const QJsonObject& record)
{
    if (binding.filterColumn.isEmpty()) return true;
    const QJsonValue value = record.value(binding.filterColumn);
    const QString text = cellText(value);
    // Every operator but "in" has exactly one value.
    const QString& operand = binding.filterValues.value(0);
    if (binding.filterOp == QLatin1String("eq")) return text == operand;
    if (binding.filterOp == QLatin1String("neq")) return text != operand;
    if (binding.filterOp == QLatin1String("in")) return binding.filterValues.contains(text);
    bool numeric = false;
    const double right = operand.toDouble(&numeric);
    // Compares as numbers only if the column holds a JSON number and the operand parses as one: 10
    // against "9" gives 1. Anything else is compared as text, where "10" would sort before "9".
    const int order = value.isDouble() && numeric ? (value.toDouble() < right ? -1 : value.toDouble() > right ? 1 : 0)
                                                  : QString::compare(text, operand);
    if (binding.filterOp == QLatin1String("lt")) return order < 0;
    if (binding.filterOp == QLatin1String("lte")) return order <= 0;
    if (binding.filterOp == QLatin1String("gt")) return order > 0;
    // Only "gte" is left here, since join() refuses operators outside its list.
    return order >= 0;
}

// Decides whether a channel may see a row by reading it back from the database as that channel's
// identity. The service role skips the query.
bool RealtimeHub::visible(const Channel& channel, const QString& schema, const QString& table, const QJsonObject& record)
{
    if (channel.identity.role == QLatin1String("service_role")) return true;
    const RelationInfo* relation = context_.cache.relation(schema, table);
    // Without a primary key the row cannot be found again, so the change is withheld.
    if (!relation || relation->primaryKey.isEmpty()) return false;
    QStringList keys;
    for (const QString& column : relation->primaryKey) keys.append(quoteIdent(column));
    const QString type = quoteIdent(schema) + QLatin1Char('.') + quoteIdent(table);
    // For a key of a and b this reads, leaving out quoting, WHERE (t0.a, t0.b) = (SELECT r.a, r.b
    // FROM jsonb_populate_record(...) r). Populating a record of the table's type converts the
    // JSON values to the column types. The table is read as it is now, so a row deleted in the
    // meantime is not seen.
    const QByteArray sql = QStringLiteral("SELECT 1 FROM %1 t0 WHERE (%2) = (SELECT %3 FROM jsonb_populate_record(null::%1, $1::jsonb) r)")
                               .arg(type, QStringLiteral("t0.") + keys.join(QStringLiteral(", t0.")),
                                    QStringLiteral("r.") + keys.join(QStringLiteral(", r.")))
                               .toUtf8();
    // Stays false if the query fails or never runs, so an error withholds the change.
    bool seen = false;
    (void)context_.runAs(channel.identity, [&](PgLink& db, bool& commit) {
        const PgResult result = db.exec(sql, {jsonBytes(record)});
        seen = result.ok() && result.rows() > 0;
        commit = false;
        return HttpResponse{};
    });
    return seen;
}

void RealtimeHub::deliver(qint64 changeId)
{
    // Deleting and reading in one statement claims the row: a second notification with the same id
    // finds nothing and returns below.
    const PgResult row = context_.db->exec(
        "DELETE FROM realtime.outbox WHERE id = $1 RETURNING schema_name, table_name, event, new_record::text,"
        " old_record::text, to_char(commit_time AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"')",
        {QByteArray::number(changeId)});
    if (!row.ok() || row.rows() == 0) return;
    const QString schema = row.text(0, 0);
    const QString table = row.text(0, 1);
    const QString event = row.text(0, 2);
    const QJsonObject record = QJsonDocument::fromJson(row.value(0, 3)).object();
    QJsonObject oldRecord = QJsonDocument::fromJson(row.value(0, 4)).object();
    const RelationInfo* relation = context_.cache.relation(schema, table);
    QJsonArray columns;
    if (relation)
        for (const ColumnInfo& column : relation->columns)
            columns.append(QJsonObject{{QStringLiteral("name"), column.name}, {QStringLiteral("type"), column.type}});
    // Done before the message is built and the filters are tested, so both use the reduced record.
    // A filter on a column outside the key then compares with "null".
    if (event == QLatin1String("DELETE") && relation) {
        // A deleted row cannot be checked against the policies: only its key goes out.
        QJsonObject keys;
        for (const QString& column : relation->primaryKey) keys.insert(column, oldRecord.value(column));
        oldRecord = keys;
    }
    QJsonObject data{{QStringLiteral("schema"), schema}, {QStringLiteral("table"), table},
                     {QStringLiteral("commit_timestamp"), row.text(0, 5)}, {QStringLiteral("type"), event},
                     {QStringLiteral("columns"), columns}, {QStringLiteral("errors"), QJsonValue()}};
    if (event != QLatin1String("DELETE")) data.insert(QStringLiteral("record"), record);
    if (event != QLatin1String("INSERT")) data.insert(QStringLiteral("old_record"), oldRecord);
    const bool timed = TimingLog::instance().enabled() && event == QLatin1String("INSERT") && table == QLatin1String("messages");
    // Flushed together once every subscriber's check is done: flushed one by
    // one, the first in this walk got the change a policy check or more ahead
    // of the others.
    QList<QPointer<QWebSocket>> framed;
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
        for (const Channel& channel : std::as_const(it->channels)) {
            // A channel gets one message per change, listing all its bindings that matched,
            // however many there are.
            QJsonArray ids;
            for (const Binding& binding : channel.bindings) {
                if (binding.schema != schema || (binding.table != QLatin1String("*") && binding.table != table)) continue;
                if (binding.event != QLatin1String("*") && binding.event.toUpper() != event) continue;
                if (!matches(binding, event == QLatin1String("DELETE") ? oldRecord : record)) continue;
                ids.append(binding.id);
            }
            if (ids.isEmpty()) continue;
            // Comes after the binding tests because it costs a database query for each channel.
            // Deletes skip it, as the row is no longer there to be read.
            if (event != QLatin1String("DELETE") && !visible(channel, schema, table, record)) continue;
            send(it.value(), frame(channel.topic, QStringLiteral("postgres_changes"),
                                   {{QStringLiteral("ids"), ids}, {QStringLiteral("data"), data}}, QJsonValue(),
                                   channel.joinRef),
                 false);
            framed.append(it->socket);
            if (timed)
                TimingLog::instance().write("frame", TimingLog::now(), record.value(QStringLiteral("id")).toString(),
                                            channel.identity.claims.value(QStringLiteral("sub")).toString());
        }
    }
    // QPointer turns null if a socket is destroyed in the meantime. A socket with two matching
    // channels is listed twice, and the second flush then finds nothing new to send.
    for (const QPointer<QWebSocket>& socket : std::as_const(framed))
        if (socket) socket->flush();
}

}  // namespace orvo::standin
