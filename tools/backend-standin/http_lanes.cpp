/*
 * Hands each accepted socket to one of several threads and runs the parse, serve, answer loop for
 * it there. adopt picks the thread and queues open, which builds the socket with its parser and
 * idle timer; serve then takes complete requests off the parser in order. REST requests are
 * answered in place through the lane's own link, the others make a round trip to the server's
 * thread and back. Sockets, connection state and links are touched on their lane's thread alone;
 * the connection count is atomic because adopt reads it from outside.
 */
#include "tools/backend-standin/http_lanes.h"

#include "tools/backend-standin/pg_link.h"
#include "tools/backend-standin/rest_handler.h"
#include "tools/backend-standin/standin_context.h"
#include "tools/backend-standin/timing_log.h"

#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>

#include <unistd.h>

namespace orvo::standin {

namespace {
// Milliseconds, so 30 seconds without a read or a returned answer before the timer aborts the
// socket.
constexpr int kIdleMs = 30000;

// Per-connection state, a child of its socket.
class HttpConnection : public QObject {
public:
    // Being a child of the socket, this object dies with it, and the timer with this object, so
    // the timeout cannot reach a deleted socket.
    HttpConnection(QTcpSocket* socket, HttpLimits limits) : QObject(socket), parser(limits), idle(this)
    {
        idle.setSingleShot(true);
        idle.setInterval(kIdleMs);
        QObject::connect(&idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        idle.start();
    }
    HttpParser parser;
    QTimer idle;
    // One request at a time: the answers of a connection keep its requests' order.
    bool busy = false;
    // Holds the parser's last result between calls of serve, so a request that is already complete
    // is served before more bytes are fed.
    HttpParser::State state = HttpParser::State::NeedMore;
    QByteArray unread;  // read while a request was served, parsed once it is answered
};

// OPTIONS is left out even under the REST prefix, so a preflight goes to the server's thread. The
// trailing slash is part of the match: a bare "/rest/v1" is not REST here.
bool restRequest(const HttpRequest& request)
{
    return request.method != "OPTIONS" && request.path.startsWith(QLatin1String("/rest/v1/"));
}

// Writes the answer; false when the connection is to close.
bool writeAnswer(QTcpSocket* socket, HttpConnection* connection, const HttpRequest& request, const HttpResponse& response)
{
    // Read before parser.next() below, which may start filling the same request object with the
    // following request.
    const bool keepAlive = request.header("connection").toLower() != "close";
    socket->write(response.serialize(keepAlive));
    // Sent now: left in the buffer, a finished answer waited for the loop's next turn.
    socket->flush();
    if (!keepAlive) {
        socket->disconnectFromHost();
        return false;
    }
    // Bytes of a following request may already be in the parser's buffer, and no new readyRead
    // would announce them, so parsing goes on here.
    connection->state = connection->parser.next();
    return true;
}
}  // namespace

struct HttpLanes::Lane {
    QThread thread;
    QObject* anchor = nullptr;     // lives on the thread: the parent of its connections
    std::unique_ptr<PgLink> link;  // made and used on the thread only
    std::atomic<int> connections{0};
};

HttpLanes::HttpLanes(StandinContext& context, RestHandler& rest, QObject* server,
                     std::function<HttpResponse(const HttpRequest&)> elsewhere, int count)
    : context_(context), rest_(rest), server_(server), elsewhere_(std::move(elsewhere))
{
    // At least one lane is made even for a count of 0 or less, since adopt takes lanes_.front()
    // without a check.
    for (int i = 0; i < std::max(1, count); ++i) {
        auto lane = std::make_unique<Lane>();
        lane->thread.setObjectName(QStringLiteral("http lane %1").arg(i));
        // Made without a parent, which moveToThread requires. Calls queued to the anchor then run
        // on the lane's thread.
        lane->anchor = new QObject;
        lane->anchor->moveToThread(&lane->thread);
        lane->thread.start();
        lanes_.push_back(std::move(lane));
    }
}

HttpLanes::~HttpLanes()
{
    for (auto& lane : lanes_) {
        // The call blocks until the lane has deleted its objects. Quitting first would end the
        // event loop that has to run this cleanup.
        Lane* l = lane.get();
        // The connections and the link go on the thread that uses them.
        QMetaObject::invokeMethod(l->anchor, [l] {
            delete l->anchor;
            l->anchor = nullptr;
            l->link.reset();
        }, Qt::BlockingQueuedConnection);
        l->thread.quit();
        l->thread.wait();
    }
}

void HttpLanes::adopt(qintptr descriptor, const QByteArray& unread, const QString& peer)
{
    Lane* lane = lanes_.front().get();
    // The strict comparison lets the earlier lane win a tie: with counts 2, 1, 1 the second lane
    // is taken.
    for (auto& other : lanes_)
        if (other->connections.load() < lane->connections.load()) lane = other.get();
    // Counted now and not in open, which runs later on the lane; otherwise several sockets adopted
    // in quick succession would all see the same lowest count.
    ++lane->connections;
    QMetaObject::invokeMethod(lane->anchor, [this, lane, descriptor, unread, peer] { open(*lane, descriptor, unread, peer); });
}

void HttpLanes::open(Lane& lane, qintptr descriptor, const QByteArray& unread, const QString& peer)
{
    auto* socket = new QTcpSocket(lane.anchor);
    // Connected before the descriptor is set, so the failure path, which deletes the socket, also
    // takes back the count added in adopt.
    QObject::connect(socket, &QObject::destroyed, [l = &lane] { --l->connections; });
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        delete socket;
        return;
    }
    // Answers go out in one write; waiting to coalesce them only adds latency.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    HttpLimits limits;
    limits.maxBodyBytes = context_.config.maxBodyBytes;
    auto* connection = new HttpConnection(socket, limits);
    connection->parser.setPeer(peer);
    // Bytes read before the handover go first, ahead of whatever readyRead appends.
    connection->unread = unread;
    // With the connection as context object, the handler is dropped when that object is destroyed.
    // Bytes that arrive while a request is out on the server's thread only collect in unread,
    // because serve returns at once when busy.
    QObject::connect(socket, &QTcpSocket::readyRead, connection, [this, l = &lane, socket, connection] {
        connection->idle.start();
        connection->unread += socket->readAll();
        serve(*l, socket, connection);
    });
    // Deleting the socket also frees its parser and timer and lowers the lane's count.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The adopted bytes may already hold a whole request, and a client waiting for its answer
    // would send nothing more to trigger readyRead.
    serve(lane, socket, connection);
}

void HttpLanes::serve(Lane& lane, QTcpSocket* socket, QObject* state)
{
    // The header passes the state as a QObject because HttpConnection is known in this source file
    // only.
    auto* connection = static_cast<HttpConnection*>(state);
    while (!connection->busy) {
        // Exchanging leaves unread empty, so the same bytes are not fed twice.
        if (connection->state == HttpParser::State::NeedMore && !connection->unread.isEmpty())
            connection->state = connection->parser.feed(std::exchange(connection->unread, {}));
        if (connection->state == HttpParser::State::Failed) {
            const HttpResponse refusal = HttpResponse::json(
                connection->parser.failureStatus(),
                jsonBytes({{QStringLiteral("message"), connection->parser.failureMessage()}}));
            // After a parse failure the start of the next request is unknown, so the connection
            // closes instead of being kept alive.
            socket->write(refusal.serialize(false));
            socket->disconnectFromHost();
            return;
        }
        if (connection->state != HttpParser::State::Complete) return;
        const HttpRequest& request = connection->parser.request();
        // Leaves the loop with busy set; the loop is entered again once the answer has come back
        // to the lane.
        if (!restRequest(request)) return serveElsewhere(lane, socket, connection, request);
        if (!writeAnswer(socket, connection, request, serveRest(lane, request))) return;
    }
}

HttpResponse HttpLanes::serveRest(Lane& lane, const HttpRequest& request)
{
    // A link the server dropped answers 503 once; the next request gets a new one.
    if (!lane.link || !lane.link->connected()) lane.link = std::make_unique<PgLink>(context_.databaseConninfo());
    // Zero doubles as the mark for "not timed", tested again after the request.
    const qint64 started = TimingLog::instance().enabled() ? TimingLog::now() : 0;
    HttpResponse response;
    try {
        // The prefix "/rest/v1/" has 9 characters, so "/rest/v1/items" is handled as "items".
        response = rest_.handle(request, request.path.mid(9), *lane.link);
    } catch (const std::exception& failure) {
        response = HttpResponse::json(500, jsonBytes({{QStringLiteral("message"), QString::fromUtf8(failure.what())}}));
    }
    if (started) TimingLog::instance().busy(started, QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    return response;
}

void HttpLanes::serveElsewhere(Lane& lane, QTcpSocket* socket, QObject* state, const HttpRequest& request)
{
    auto* connection = static_cast<HttpConnection*>(state);
    // Set before the request is queued. Without it a later read could start the next request and
    // answer it ahead of this one.
    connection->busy = true;
    // Tested only back on the lane, the thread that deletes the socket. One test covers the
    // connection too, as it is the socket's child.
    QPointer<QTcpSocket> to(socket);
    QObject* anchor = lane.anchor;
    // The request is captured by copy, since the parser's own may be gone when the server's thread
    // gets to it.
    QMetaObject::invokeMethod(server_, [this, &lane, anchor, to, connection, request]() mutable {
        HttpResponse response = elsewhere_(request);
        // The answer returns through the anchor because a socket may be written only from the
        // thread it lives on.
        QMetaObject::invokeMethod(anchor, [this, &lane, to = std::move(to), connection, request = std::move(request),
                                           response = std::move(response)] {
            // A socket closed meanwhile took its connection's state with it.
            if (!to) return;
            connection->busy = false;
            connection->idle.start();
            // Goes on with requests that were buffered or read during the wait.
            if (writeAnswer(to, connection, request, response)) serve(lane, to, connection);
        });
    });
}

}  // namespace orvo::standin
