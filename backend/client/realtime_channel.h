// One realtime channel ("realtime:<name>") of a `RealtimeClient`: database
// change listeners and broadcast listeners registered before `subscribe`,
// then joined, left, and joined again by the client after a dropped socket.
// The subscribe callback hears every status the channel passes through.
// Owned by its client; lives on the client's thread.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <functional>

namespace orvo::backend {

class RealtimeClient;

// What a channel needs of the socket it is on; its client is one.
class ChannelSocket {
public:
    virtual ~ChannelSocket() = default;
    [[nodiscard]] virtual bool isConnected() const = 0;
    virtual void ensureConnected() = 0;
    [[nodiscard]] virtual QString makeRef() = 0;
    [[nodiscard]] virtual QByteArray accessToken() const = 0;
    // Sends one frame now; false when the socket is not open.
    virtual bool push(const QString& topic, const QString& event, const QJsonObject& payload, const QString& ref,
                      const QString& joinRef) = 0;
    [[nodiscard]] virtual int pushTimeoutMs() const = 0;
    [[nodiscard]] virtual int retryDelayMs(int tries) const = 0;
};

enum class ChannelStatus { subscribed, channelError, timedOut, closed };

// "SUBSCRIBED", "CHANNEL_ERROR", "TIMED_OUT", "CLOSED", as the service names them.
[[nodiscard]] QString channelStatusName(ChannelStatus status);

// One database change as the channel delivers it.
struct PostgresChange {
    QString event;  // INSERT, UPDATE or DELETE
    QString schema;
    QString table;
    QString commitTimestamp;
    QJsonObject record;     // empty for DELETE
    QJsonObject oldRecord;  // the key (or whole row) before an UPDATE or DELETE
    QJsonArray columns;
};

class RealtimeChannel : public QObject {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(const PostgresChange&)>;
    using BroadcastHandler = std::function<void(const QJsonObject& message)>;
    using StatusHandler = std::function<void(ChannelStatus status, const QString& error)>;

    enum class State { closed, joining, joined, errored, leaving };

    [[nodiscard]] QString name() const { return topic_.mid(9); }
    [[nodiscard]] const QString& topic() const { return topic_; }
    [[nodiscard]] State state() const { return state_; }

    // `event` is INSERT, UPDATE, DELETE or *; an empty filter takes every row
    // (a filter reads "column=op.value"). Register before subscribing.
    RealtimeChannel& onPostgresChanges(const QString& event, const QString& schema, const QString& table,
                                       const QString& filter, ChangeHandler handler);
    // `event` "*" hears every broadcast of the channel.
    RealtimeChannel& onBroadcast(const QString& event, BroadcastHandler handler);
    // Whether this client hears its own broadcasts; before subscribing.
    RealtimeChannel& setReceiveOwnBroadcasts(bool on);

    void subscribe(StatusHandler handler = {});
    // Leaves the channel; the subscribe callback then hears closed.
    void unsubscribe();
    // False when the channel is not joined (nothing is queued).
    bool sendBroadcast(const QString& event, const QJsonObject& payload);

private:
    friend class RealtimeClient;
    struct Binding {
        QString event, schema, table, filter;
        ChangeHandler handler;
        int serverId = -1;
    };
    struct BroadcastBinding {
        QString event;
        BroadcastHandler handler;
    };

    RealtimeChannel(ChannelSocket& client, const QString& topic);

    // Called by the client.
    void join();
    void onFrame(const QString& event, const QJsonObject& payload, const QString& ref);
    void onSocketLost();
    void pushToken(const QByteArray& token);
    [[nodiscard]] bool wantsJoin() const { return wanted_ && state_ != State::joined && state_ != State::joining; }
    [[nodiscard]] const QString& joinRef() const { return joinRef_; }

    void onJoinReply(const QJsonObject& payload);
    [[nodiscard]] bool bindingsMatch(const QJsonArray& echoed);
    void dispatchChange(const QJsonObject& payload);
    void dispatchBroadcast(const QJsonObject& payload);
    void fail(ChannelStatus status, const QString& error, bool rejoin);
    void closeDown();
    void report(ChannelStatus status, const QString& error = {});

    ChannelSocket& client_;
    QString topic_;
    State state_ = State::closed;
    bool wanted_ = false;
    bool receiveOwn_ = false;
    QString joinRef_;
    QString leaveRef_;
    QList<Binding> bindings_;
    QList<BroadcastBinding> broadcasts_;
    StatusHandler status_;
    QTimer joinTimer_;
    QTimer rejoinTimer_;
    int rejoinTries_ = 0;
};

}  // namespace orvo::backend
