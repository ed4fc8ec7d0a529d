// The loopback proxy in front of a small echo server: traffic passes both
// ways, cut connections close, a refusing proxy is refused until it allows
// again on the same port, and new connections reach a restarted server.
#include "tests/support/loopback_proxy.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// Answers every chunk with its tag and the chunk.
class EchoServer {
public:
    explicit EchoServer(QByteArray tag) : tag_(std::move(tag))
    {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { socket->write(tag_ + socket->readAll()); });
            }
        });
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    }
    [[nodiscard]] quint16 port() const { return server_.serverPort(); }

private:
    QByteArray tag_;
    QTcpServer server_;
};

// Connects, sends "ping" and answers what came back (empty when refused or closed).
QByteArray roundTrip(QTcpSocket& socket, quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState ||
                                      socket.state() == QAbstractSocket::UnconnectedState; },
                         5000) ||
        socket.state() != QAbstractSocket::ConnectedState) {
        return {};
    }
    socket.write("ping");
    QTest::qWaitFor([&] { return socket.bytesAvailable() >= 5 || socket.state() != QAbstractSocket::ConnectedState; }, 5000);
    return socket.readAll();
}

TEST(LoopbackProxyTest, CutsRefusesAllowsAndFollowsARestartedServer)
{
    EchoServer first("1:");
    LoopbackProxy proxy(first.port());
    ASSERT_TRUE(proxy.start());
    EXPECT_EQ(proxy.url(), QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()));

    QTcpSocket open;
    EXPECT_EQ(roundTrip(open, proxy.port()), QByteArray("1:ping"));
    proxy.cutConnections();
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.state() == QAbstractSocket::UnconnectedState; }, 5000));

    proxy.refuse();
    QTcpSocket refused;
    EXPECT_EQ(roundTrip(refused, proxy.port()), QByteArray());
    EXPECT_EQ(refused.error(), QAbstractSocket::ConnectionRefusedError);

    ASSERT_TRUE(proxy.allow());
    EchoServer second("2:");
    proxy.setTargetPort(second.port());
    QTcpSocket again;
    EXPECT_EQ(roundTrip(again, proxy.port()), QByteArray("2:ping"));
    EXPECT_EQ(proxy.connectionsAccepted(), 2);
}

}  // namespace
}  // namespace orvo::test
