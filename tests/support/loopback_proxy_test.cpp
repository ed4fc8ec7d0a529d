// The loopback proxy in front of a small echo server: traffic passes both
// ways, cut connections close, a refusing proxy is refused until it allows
// again on the same port, and new connections reach a restarted server; on a
// WebSocket the client's texts are read and the server's frames are held,
// duplicated or reordered on request.
#include "tests/support/loopback_proxy.h"

#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>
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
    (void)QTest::qWaitFor([&] { return socket.bytesAvailable() >= 5 || socket.state() != QAbstractSocket::ConnectedState; }, 5000);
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

// Answers every text with "a", "b" and "c" in three frames.
class ThreeFrameServer {
public:
    ThreeFrameServer()
    {
        QObject::connect(&server_, &QWebSocketServer::newConnection, [this] {
            while (QWebSocket* socket = server_.nextPendingConnection()) {
                sockets_.emplace_back(socket);
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [socket](const QString&) {
                    for (const char* text : {"a", "b", "c"}) socket->sendTextMessage(QString::fromLatin1(text));
                });
            }
        });
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    }
    [[nodiscard]] quint16 port() const { return server_.serverPort(); }

private:
    QWebSocketServer server_{QStringLiteral("three"), QWebSocketServer::NonSecureMode};
    std::vector<std::unique_ptr<QWebSocket>> sockets_;
};

TEST(LoopbackProxyTest, WebSocketFramesAreReadHeldDuplicatedAndReordered)
{
    ThreeFrameServer server;
    LoopbackProxy proxy(server.port());
    ASSERT_TRUE(proxy.start());
    QWebSocket socket;
    QStringList heard;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) { heard << text; });
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(proxy.port())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000));

    const auto ask = [&](const QString& text, int expected) {
        heard.clear();
        socket.sendTextMessage(text);
        return QTest::qWaitFor([&] { return heard.size() >= expected; }, 10000);
    };
    ASSERT_TRUE(ask(QStringLiteral("plain"), 3));
    EXPECT_EQ(heard, (QStringList{"a", "b", "c"}));
    // 200 characters need the longer length form of a masked client frame.
    const QString longText(200, QLatin1Char('x'));
    proxy.setServerFrameMode(LoopbackProxy::FrameMode::duplicate);
    ASSERT_TRUE(ask(longText, 6));
    EXPECT_EQ(heard, (QStringList{"a", "a", "b", "b", "c", "c"}));
    EXPECT_EQ(proxy.clientTexts(), (QStringList{"plain", longText}));

    proxy.setServerFrameMode(LoopbackProxy::FrameMode::reorder);
    ASSERT_TRUE(ask(QStringLiteral("swap"), 2));
    EXPECT_EQ(heard, (QStringList{"b", "a"}));
    // The unpaired third one goes once reordering ends.
    proxy.setServerFrameMode(LoopbackProxy::FrameMode::pass);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 3; }, 10000));
    EXPECT_EQ(heard, (QStringList{"b", "a", "c"}));

    proxy.setServerFrameMode(LoopbackProxy::FrameMode::hold);
    heard.clear();
    socket.sendTextMessage(QStringLiteral("held"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return proxy.heldFrames() == 3; }, 10000));
    EXPECT_TRUE(heard.isEmpty());
    proxy.setServerFrameMode(LoopbackProxy::FrameMode::pass);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 3; }, 10000));
    EXPECT_EQ(heard, (QStringList{"a", "b", "c"}));
}

}  // namespace
}  // namespace orvo::test
