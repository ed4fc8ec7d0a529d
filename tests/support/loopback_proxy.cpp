#include "tests/support/loopback_proxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace orvo::test {

LoopbackProxy::LoopbackProxy(quint16 targetPort, QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)), targetPort_(targetPort)
{
    connect(server_, &QTcpServer::newConnection, this, &LoopbackProxy::onNewConnection);
}

LoopbackProxy::~LoopbackProxy() { cutConnections(); }

bool LoopbackProxy::start()
{
    if (!server_->listen(QHostAddress::LocalHost, 0)) return false;
    port_ = server_->serverPort();
    return true;
}

QString LoopbackProxy::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void LoopbackProxy::onNewConnection()
{
    while (QTcpSocket* client = server_->nextPendingConnection()) {
        ++accepted_;
        auto* upstream = new QTcpSocket(this);
        client->setParent(this);
        // What the client sends before the server side is connected waits here.
        auto early = std::make_shared<QByteArray>();
        connect(client, &QTcpSocket::readyRead, upstream, [client, upstream, early] {
            const QByteArray data = client->readAll();
            if (upstream->state() == QAbstractSocket::ConnectedState) {
                upstream->write(data);
            } else {
                early->append(data);
            }
        });
        connect(upstream, &QTcpSocket::connected, client, [upstream, early] {
            if (!early->isEmpty()) upstream->write(std::exchange(*early, {}));
        });
        connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
        const Pair pair{client, upstream};
        const auto close = [pair] { closePair(pair); };
        connect(client, &QTcpSocket::disconnected, this, close);
        connect(upstream, &QTcpSocket::disconnected, this, close);
        connect(upstream, &QTcpSocket::errorOccurred, this, close);
        pairs_.append(pair);
        upstream->connectToHost(QHostAddress::LocalHost, targetPort_);
    }
}

void LoopbackProxy::closePair(const Pair& pair)
{
    for (const QPointer<QTcpSocket>& socket : {pair.client, pair.upstream}) {
        if (!socket) continue;
        // Hand over what already arrived before closing the other side.
        if (socket == pair.client && pair.upstream && pair.upstream->bytesAvailable() > 0) {
            socket->write(pair.upstream->readAll());
        }
        socket->disconnectFromHost();
        socket->deleteLater();
    }
}

void LoopbackProxy::cutConnections()
{
    for (const Pair& pair : std::as_const(pairs_)) {
        if (pair.client) pair.client->abort();
        if (pair.upstream) pair.upstream->abort();
        closePair(pair);
    }
    pairs_.clear();
}

void LoopbackProxy::refuse()
{
    refusing_ = true;
    server_->close();
    cutConnections();
}

bool LoopbackProxy::allow()
{
    refusing_ = false;
    if (server_->isListening()) return true;
    return server_->listen(QHostAddress::LocalHost, port_);
}

}  // namespace orvo::test
