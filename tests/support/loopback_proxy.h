// Test fixture: a TCP proxy on loopback in front of one server, one per
// simulated user, so a test can cut that user's connections, refuse new ones
// for a while (the user is offline) and point it at a restarted server,
// without touching anyone else's. Lives on the test's thread; forwards as
// that thread's event loop runs.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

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

private:
    struct Pair {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
    };
    void onNewConnection();
    static void closePair(const Pair& pair);

    QTcpServer* server_;
    quint16 targetPort_;
    quint16 port_ = 0;
    bool refusing_ = false;
    int accepted_ = 0;
    QList<Pair> pairs_;
};

}  // namespace orvo::test
