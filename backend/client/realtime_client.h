// The realtime socket of the hosted backend (protocol 1.0.0 over
// "/realtime/v1/websocket"): one WebSocket for every channel of a session,
// a heartbeat whose missing answer drops the socket, reconnection with
// back-off after any drop (channels are joined again then), and the session's
// new access tokens pushed to every joined channel. Lives on the session's
// thread, or on a thread of its own when made from the settings and a token
// (the session's new tokens then reach it through a queued signal); owns its
// channels.
#pragma once

#include "backend/client/backend_config.h"
#include "backend/client/realtime_channel.h"
#include "backend/client/web_socket_link.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace orvo::backend {

class BackendSession;

class RealtimeClient : public QObject, private ChannelSocket {
    Q_OBJECT
public:
    static constexpr int kHeartbeatMs = 25000;
    static constexpr int kPushTimeoutMs = 10000;

    // Follows `session`'s tokens; lives on the session's thread.
    explicit RealtimeClient(BackendSession& session, QObject* parent = nullptr);
    // Holds its own copy of the settings and the token; may live on any thread.
    // An empty token signs frames with the public key.
    RealtimeClient(BackendConfig config, QByteArray accessToken, QObject* parent = nullptr);
    ~RealtimeClient() override;

    // A channel named `name` (topic "realtime:<name>"); the client owns it.
    [[nodiscard]] RealtimeChannel* channel(const QString& name);
    // Leaves the channel and deletes it.
    void removeChannel(RealtimeChannel* channel);
    // Closes the socket for good; channels are left as they stand.
    void disconnectSocket();
    // Opens the socket now, before any channel wants it (nothing when it is open or opening).
    void ensureConnected() override;

    [[nodiscard]] bool isConnected() const override;
    // A new access token: kept for later joins and pushed to joined channels.
    void setAccessToken(const QByteArray& token);
    void setHeartbeatInterval(int ms);
    // Waits before the 1st, 2nd ... reconnect or rejoin; the last one repeats.
    void setRetryDelays(std::vector<int> delaysMs) { retryDelays_ = std::move(delaysMs); }
    [[nodiscard]] int retryDelayMs(int tries) const override;
    [[nodiscard]] int pushTimeoutMs() const override { return pushTimeoutMs_; }
    void setPushTimeout(int ms) { pushTimeoutMs_ = ms; }

signals:
    void connected();
    void disconnected();

private:

    [[nodiscard]] QString makeRef() override;
    bool push(const QString& topic, const QString& event, const QJsonObject& payload, const QString& ref,
              const QString& joinRef) override;
    [[nodiscard]] QByteArray accessToken() const override;
    void onConnected();
    void onClosed();
    void onText(const QString& text);
    void beat();
    void scheduleReconnect();

    void setUp();

    BackendConfig config_;
    QByteArray token_;
    WebSocketLink socket_;
    QTimer heartbeat_;
    QTimer reconnect_;
    QList<QPointer<RealtimeChannel>> channels_;
    std::vector<int> retryDelays_{1000, 2000, 5000, 10000};
    QString pendingHeartbeat_;
    quint64 nextRef_ = 0;
    int reconnectTries_ = 0;
    int pushTimeoutMs_ = kPushTimeoutMs;
    bool wanted_ = false;
    bool open_ = false;
};

}  // namespace orvo::backend
