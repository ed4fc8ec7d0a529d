// Test fixture: a small HTTP server on loopback that answers by path
// ("/silent" never answers) and counts the GETs of each path. Header-only.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

namespace orvo::test {

// Encodes a solid 8x8 PNG in memory: the buffer writes straight into bytes, and it must be open
// before save() can use it.
inline QByteArray picture(QColor colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds a complete raw response. A status other than 200 gets the reason "Not Found"; with sized
// false there is no length header, so the body ends where the connection closes.
inline QByteArray answer(int status, const QByteArray& body, const QByteArray& type = "image/png", bool sized = true)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") +
                      "\r\nContent-Type: " + type + "\r\nConnection: close\r\n";
    if (sized) head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

// Answers by path; "/silent" never answers. Counts the GETs of each path.
class AvatarServer : public QObject {
public:
    AvatarServer()
    {
        // With no port given the system picks a free one, which url() reads back through
        // serverPort().
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // "GET /a.png HTTP/1.1" split at spaces has "/a.png" at index 1.
                    const QByteArray path = request.split(' ').value(1);
                    ++gets[QString::fromLatin1(path)];
                    // The count is already raised here, so a test can see the request arrive
                    // although the socket stays open without an answer.
                    if (path == "/silent") return;
                    socket->write(routes.value(QString::fromLatin1(path), answer(404, "no")));
                    // Closes only after the pending bytes are written, so the answer is not cut
                    // off.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    [[nodiscard]] QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(QLatin1String(path));
    }

    QTcpServer server;
    // Values are whole responses as answer() builds them, headers included; a path without an
    // entry gets a 404.
    QHash<QString, QByteArray> routes;
    QHash<QString, int> gets;
};

}  // namespace orvo::test
