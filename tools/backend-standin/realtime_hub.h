// Realtime under /realtime/v1/websocket (protocol 1.0.0): heartbeats, channel
// joins with postgres-changes bindings and broadcast, change frames read from
// the outbox after each NOTIFY (commit order) and sent only to subscribers
// whose claims can see the row, token refresh and expiry, leave. Lives on the
// server's thread; owns its sockets.
#pragma once

#include "tools/backend-standin/standin_context.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QTcpSocket;
class QTimer;
class QWebSocket;
class QWebSocketServer;

namespace orvo::standin {

class RealtimeHub : public QObject {
    Q_OBJECT
public:
    RealtimeHub(StandinContext& context, QObject* parent = nullptr);
    ~RealtimeHub() override;

    // Starts listening for change notifications; false when the database refuses.
    bool start(QString* error);
    // Takes over a client socket whose buffered request is the WebSocket upgrade.
    void adopt(QTcpSocket* socket);
    [[nodiscard]] int clientCount() const { return int(clients_.size()); }

private:
    struct Binding {
        int id = 0;
        QString event, schema, table, filter;
        QString filterColumn, filterOp;
        QStringList filterValues;
    };
    struct Channel {
        QString topic;
        QJsonValue joinRef;
        Identity identity;
        qint64 expiresAt = 0;
        bool broadcastSelf = false;
        bool broadcastAck = false;
        QList<Binding> bindings;
    };
    struct Client {
        QPointer<QWebSocket> socket;
        qint64 lastHeartbeat = 0;
        QHash<QString, Channel> channels;
    };

    void onConnection();
    void onMessage(QWebSocket* socket, const QString& text);
    void join(Client& client, const QJsonObject& message);
    void refreshToken(Client& client, const QJsonObject& message);
    void broadcast(Client& client, const QJsonObject& message);
    void onNotify();
    void deliver(qint64 changeId);
    void tick();
    void closeChannel(Client& client, const QString& topic, const QString& reason);
    std::optional<Identity> identityFor(const QByteArray& token, QString& reason) const;
    bool visible(const Channel& channel, const QString& schema, const QString& table, const QJsonObject& record);
    // Sent at once unless `flush` is false (a change's frames, flushed together).
    static void send(Client& client, const QJsonObject& message, bool flush = true);
    static bool matches(const Binding& binding, const QJsonObject& record);

    StandinContext& context_;
    QWebSocketServer* server_ = nullptr;
    std::unique_ptr<PgLink> listener_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* ticker_ = nullptr;
    QHash<QWebSocket*, Client> clients_;
    int nextBindingId_ = 1;
};

}  // namespace orvo::standin
