// Test fixture: a TCP proxy on loopback in front of one server, one per
// simulated user, so a test can cut that user's connections, refuse new ones
// for a while (the user is offline) and point it at a restarted server,
// without touching anyone else's. On WebSocket connections it also reads the
// frames: it records what the client sends and can hold, duplicate or
// reorder what the server sends. Lives on the test's thread; forwards as
// that thread's event loop runs.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QAbstractSocket>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace orvo::test {

class LoopbackProxy : public QObject {
    Q_OBJECT
public:
    explicit LoopbackProxy(quint16 targetPort, QObject* parent = nullptr);
    ~LoopbackProxy() override;

    // Listens on a free loopback port; false when none could be opened.
    bool start();
    [[nodiscard]] quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>": the address the user's client is given.
    [[nodiscard]] QString url() const;
    // The server the next connections go to (a restarted one).
    void setTargetPort(quint16 port) { targetPort_ = port; }

    // Closes every open connection; new ones are still taken.
    void cutConnections();
    // Cuts and stops listening: connecting is refused until allow().
    void refuse();
    // Listens again on the same port.
    bool allow();
    [[nodiscard]] bool isRefusing() const { return refusing_; }
    [[nodiscard]] int connectionsAccepted() const { return accepted_; }
    // Connections still open on the client's side that asked for a WebSocket,
    // or whose first request has not arrived yet.
    [[nodiscard]] int openWebSockets() const;

    // What the server's WebSocket data frames meet on their way to the client.
    enum class FrameMode {
        pass,
        hold,       // kept until releaseHeldFrames() or another mode
        duplicate,  // each one sent twice
        reorder,    // each pair sent second first
    };
    void setServerFrameMode(FrameMode mode);
    // Sends the held frames in their order.
    void releaseHeldFrames();
    [[nodiscard]] int heldFrames() const;
    // Text frames the clients sent over WebSocket, in order.
    [[nodiscard]] const QStringList& clientTexts() const { return clientTexts_; }

    // An HTTP request whose first line contains `line` ("GET /storage/v1/...")
    // stays here, with whatever follows it on its connection, until
    // releaseRequests(), which also ends the holding.
    void holdRequests(const QByteArray& line) { heldLine_ = line; }
    void releaseRequests();
    [[nodiscard]] int heldRequests() const;

signals:
    void clientText(const QString& text);

private:
    // The WebSocket side of one connection: bytes until the upgrade, then frames.
    struct Tap {
        bool headerRead = false;
        bool upgradeAsked = false;
        bool clientFrames = false;
        bool serverFrames = false;
        QByteArray fromClient;
        QByteArray fromServer;
        QList<QByteArray> held;
        std::optional<QByteArray> pairFirst;
        QByteArray heldRequest;
    };
    // Held as QAbstractSocket: a socket being destroyed says "disconnected"
    // from ~QAbstractSocket, when it is no QTcpSocket any more.
    struct Pair {
        QPointer<QAbstractSocket> client;
        QPointer<QAbstractSocket> upstream;
        std::shared_ptr<Tap> tap;
    };
    void onNewConnection();
    void tapClient(Tap& tap, const QByteArray& data);
    // True when `data` is kept back as (part of) a held request.
    bool holdRequest(Tap& tap, const QByteArray& data);
    void toClient(const Pair& pair, const QByteArray& data);
    void sendFrame(const Pair& pair, const QByteArray& frame);
    static void closePair(const Pair& pair);

    QTcpServer* server_;
    quint16 targetPort_;
    quint16 port_ = 0;
    bool refusing_ = false;
    int accepted_ = 0;
    QList<Pair> pairs_;
    FrameMode mode_ = FrameMode::pass;
    QStringList clientTexts_;
    QByteArray heldLine_;
};

}  // namespace orvo::test
