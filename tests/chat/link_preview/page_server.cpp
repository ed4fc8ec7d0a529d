/*
 * Serves HTTP replies to the link preview tests from a worker object that lives on a thread of its
 * own. A request goes from onRead() through parse() and a route lookup to respond(), which writes
 * the whole reply or hands a streamed one to pump(). Routes, served requests and byte counts are
 * shared by the test's thread and the worker's, so both sides take mutex_ for them. The
 * constructor returns once the attempt to listen is over, and the destructor removes the worker on
 * its own thread before stopping that thread.
 */
#include "tests/chat/link_preview/page_server.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace orvo::test {

namespace {

constexpr qsizetype kMaxRequestHead = 64 * 1024;
constexpr qint64 kPumpBacklog = 256 * 1024;

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 404: return "Not Found";
    default: return "Status";
    }
}

struct Connection {
    QByteArray in;
    QByteArray path;
    PageReply reply;
    // True just while a streamed reply still has pieces to come; a reply with a fixed body never
    // sets it.
    bool replying = false;
};

}  // namespace

PageReply PageReply::html(const QByteArray& body, const QByteArray& contentType)
{
    PageReply reply;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

PageReply PageReply::redirect(const QByteArray& location, int status)
{
    PageReply reply;
    reply.status = status;
    reply.headers.emplaceBack("Location", location);
    reply.body = "moved";
    return reply;
}

class PageServer::Worker : public QObject {
public:
    explicit Worker(PageServer& owner) : owner_(owner) {}

    quint16 listen(const QHostAddress& address)
    {
        server_ = new QTcpServer(this);
        if (!server_->listen(address, 0))
            return 0;
        connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection())
                accept(socket);
        });
        return server_->serverPort();
    }

private:
    void accept(QTcpSocket* socket)
    {
        {
            QMutexLocker lock(&owner_.mutex_);
            ++owner_.connections_;
        }
        // The slots on the socket share ownership, so the state lives as long as the socket's
        // connections do, and the plain references passed on to onRead() and pump() stay valid.
        auto connection = std::make_shared<Connection>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, connection] { onRead(socket, *connection); });
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, connection] {
            if (connection->replying && connection->reply.intervalMs == 0)
                pump(socket, *connection);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void onRead(QTcpSocket* socket, Connection& connection)
    {
        connection.in += socket->readAll();
        if (connection.replying)
            return;
        const qsizetype end = connection.in.indexOf("\r\n\r\n");
        if (end < 0) {
            // Not HTTP (a TLS hello, say) or a head without end.
            if (connection.in.size() > kMaxRequestHead || (!connection.in.isEmpty() && !std::isalpha(connection.in[0])))
                socket->abort();
            return;
        }
        ServedRequest request = parse(connection.in.left(end));
        // Copied out under the lock and called after its release: a handler may then use the
        // server's counters, which take the same non-recursive mutex. The request is already in
        // served_ by then.
        Handler handler;
        {
            QMutexLocker lock(&owner_.mutex_);
            owner_.served_.append(request);
            handler = owner_.routes_.value(request.path);
        }
        connection.path = request.path;
        connection.reply = handler ? handler(request) : PageReply{404, "text/plain", {}, "not found", {}, 0};
        respond(socket, connection);
    }

    static ServedRequest parse(const QByteArray& head)
    {
        ServedRequest request;
        const QList<QByteArray> lines = head.split('\n');
        // "GET /a?x=1 HTTP/1.1" gives the path "/a?x=1": the query stays, so it is part of the
        // route's key. A line without a second word gives an empty path.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        return request;
    }

    void respond(QTcpSocket* socket, Connection& connection)
    {
        const PageReply& reply = connection.reply;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
        if (!reply.contentType.isEmpty())
            head += "Content-Type: " + reply.contentType + "\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        // A streamed body has no known length; the client learns of its end from the connection
        // closing.
        if (!reply.next)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        if (!reply.next) {
            socket->write(reply.body);
            addSent(connection.path, reply.body.size());
            socket->disconnectFromHost();
            return;
        }
        // Before the first pump(), which clears the flag again if the first piece is already
        // empty.
        connection.replying = true;
        if (reply.intervalMs > 0) {
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [this, socket, &connection] { pump(socket, connection); });
            timer->start(reply.intervalMs);
        }
        pump(socket, connection);
    }

    void pump(QTcpSocket* socket, Connection& connection)
    {
        // With more than 256 KiB unsent the call does nothing, and a later bytesWritten or timer
        // tick tries again. Ticks after the last piece stop here too, as the socket is then no
        // longer in the connected state.
        if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > kPumpBacklog)
            return;
        const QByteArray piece = connection.reply.next();
        if (piece.isEmpty()) {
            connection.replying = false;
            socket->disconnectFromHost();
            return;
        }
        socket->write(piece);
        addSent(connection.path, piece.size());
    }

    void addSent(const QByteArray& path, qint64 bytes)
    {
        QMutexLocker lock(&owner_.mutex_);
        owner_.sent_[path] += bytes;
    }

    PageServer& owner_;
    QTcpServer* server_ = nullptr;
};

PageServer::PageServer(const QHostAddress& address) : address_(address)
{
    thread_.start();
    worker_ = new Worker(*this);
    worker_->moveToThread(&thread_);
    // Blocking, so port_ is set before a caller can read it; it is 0 if listening failed. The
    // thread must already run, or this would wait forever.
    QMetaObject::invokeMethod(worker_, [this] { port_ = worker_->listen(address_); }, Qt::BlockingQueuedConnection);
}

PageServer::~PageServer()
{
    // Sockets and timers have to be deleted on the thread they belong to, and while its event loop
    // still runs to take the call.
    QMetaObject::invokeMethod(worker_, [this] { delete worker_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void PageServer::route(const QByteArray& path, Handler handler)
{
    QMutexLocker lock(&mutex_);
    routes_.insert(path, std::move(handler));
}

void PageServer::route(const QByteArray& path, const PageReply& reply)
{
    // Each request gets a copy of the reply, `next` included, so state held by value in that
    // function starts afresh for every client.
    route(path, [reply](const ServedRequest&) { return reply; });
}

QString PageServer::url(const QByteArray& path) const
{
    return QStringLiteral("http://%1:%2").arg(address_.toString()).arg(port_) + QString::fromLatin1(path);
}

int PageServer::connections() const
{
    QMutexLocker lock(&mutex_);
    return connections_;
}

int PageServer::requests() const
{
    QMutexLocker lock(&mutex_);
    return int(served_.size());
}

int PageServer::requests(const QByteArray& path) const
{
    QMutexLocker lock(&mutex_);
    return int(std::count_if(served_.begin(), served_.end(), [&](const ServedRequest& r) { return r.path == path; }));
}

QList<ServedRequest> PageServer::served() const
{
    QMutexLocker lock(&mutex_);
    return served_;
}

qint64 PageServer::bytesSent(const QByteArray& path) const
{
    QMutexLocker lock(&mutex_);
    return sent_.value(path);
}

}  // namespace orvo::test
