#include "tests/services/update/loopback_http_server.h"

#include <QTcpSocket>

namespace orvo::test {

LoopbackHttpServer::LoopbackHttpServer()
{
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Sockets that disconnected earlier were deleted through deleteLater and read as null here;
    // abort drops the others at once, stalled ones included.
    for (const auto& socket : sockets_) {
        if (socket) socket->abort();
    }
}

QString LoopbackHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void LoopbackHttpServer::serve(const QString& path, Response response) { routes_.insert(path, std::move(response)); }

void LoopbackHttpServer::serveListing(const QStringList& names)
{
    QByteArray page = "<html><body><h1>Index of /downloads</h1>\n";
    for (const QString& name : names) page += "<a href=\"" + name.toUtf8() + "\">" + name.toUtf8() + "</a><br>\n";
    page += "</body></html>\n";
    serve(QStringLiteral("/downloads/"), {200, page});
}

void LoopbackHttpServer::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        sockets_ << socket;
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            const QByteArray data = socket->readAll();
            // Checked after readAll, so bytes that follow an answered request are drained and
            // dropped.
            if (socket->property("answered").toBool()) return;
            buffer->append(data);
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            // A head may arrive in several reads; the shared buffer keeps the pieces until its end
            // is found.
            if (end < 0) return;
            socket->setProperty("answered", true);
            answer(socket, buffer->left(end));
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const QByteArray& head)
{
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString method = QString::fromLatin1(requestLine.value(0));
    const QString path = QString::fromLatin1(requestLine.value(1));
    requests_ << method + QLatin1Char(' ') + path;

    const Response response = routes_.value(path, Response{404, "not found"});
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) +
                       (response.status == 200 ? " OK" : " Error") + "\r\nConnection: close\r\n";
    // A 10-byte body with extraAnnouncedBytes 5 announces 15, so the client sees the connection
    // close 5 bytes early.
    if (response.announceLength)
        reply += "Content-Length: " + QByteArray::number(response.body.size() + response.extraAnnouncedBytes) + "\r\n";
    reply += "\r\n";
    if (method == QLatin1String("HEAD")) {
        socket->write(reply);
        socket->disconnectFromHost();
        return;
    }
    if (response.stallAfterFirstBlock) {
        // No disconnect here: the transfer hangs until the client gives up or the server is
        // destroyed.
        socket->write(reply + response.body.left(kStallBlock));
        return;
    }
    socket->write(reply + response.body);
    socket->disconnectFromHost();
}

}  // namespace orvo::test
