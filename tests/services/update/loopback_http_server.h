// A small HTTP/1.1 server on 127.0.0.1 for the self-update tests: serves fixed
// responses by request path (as sent, escapes included), records every
// request line, and can stall a transfer after its first block. Lives on the
// test's thread.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

namespace orvo::test {

class LoopbackHttpServer : public QObject {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        bool announceLength = true;
        // Content-Length larger than the body, then the connection closes.
        qint64 extraAnnouncedBytes = 0;
        // Sends the headers and the first kStallBlock bytes, then keeps the
        // connection open without sending more.
        bool stallAfterFirstBlock = false;
    };
    static constexpr qsizetype kStallBlock = 4096;

    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    [[nodiscard]] QString baseUrl() const;
    void serve(const QString& path, Response response);
    void serveListing(const QStringList& names);

    // "GET /downloads/" and so on, in arrival order.
    [[nodiscard]] const QStringList& requests() const { return requests_; }
    [[nodiscard]] int countOf(const QString& request) const { return int(requests_.count(request)); }

private:
    void accept();
    void answer(QTcpSocket* socket, const QByteArray& head);

    QTcpServer server_;
    QHash<QString, Response> routes_;
    QStringList requests_;
    QList<QPointer<QTcpSocket>> sockets_;
};

}  // namespace orvo::test
