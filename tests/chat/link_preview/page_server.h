// A real HTTP/1.1 server on a loopback address of the test's choice, on a
// thread of its own, for the link preview tests: routes by path, streams
// bodies as slowly or as long as a test wants, and counts what reached it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QThread>

#include <functional>

namespace orvo::test {

struct ServedRequest {
    QByteArray path;
    QHash<QByteArray, QByteArray> headers;  // names in lower case
};

struct PageReply {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Streams the body instead: the next piece each time the client has read
    // the last (or every `intervalMs`); an empty piece ends the reply.
    std::function<QByteArray()> next;
    int intervalMs = 0;

    [[nodiscard]] static PageReply html(const QByteArray& body, const QByteArray& contentType = "text/html; charset=utf-8");
    [[nodiscard]] static PageReply redirect(const QByteArray& location, int status = 302);
};

class PageServer {
public:
    using Handler = std::function<PageReply(const ServedRequest&)>;

    explicit PageServer(const QHostAddress& address);
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // Before requests arrive.
    void route(const QByteArray& path, Handler handler);
    void route(const QByteArray& path, const PageReply& reply);

    [[nodiscard]] quint16 port() const { return port_; }
    [[nodiscard]] QHostAddress address() const { return address_; }
    // "http://<address>:<port>" followed by `path`.
    [[nodiscard]] QString url(const QByteArray& path = {}) const;

    [[nodiscard]] int connections() const;
    [[nodiscard]] int requests() const;
    [[nodiscard]] int requests(const QByteArray& path) const;
    [[nodiscard]] QList<ServedRequest> served() const;
    // Body bytes written for replies of `path` (as sent, compressed or not).
    [[nodiscard]] qint64 bytesSent(const QByteArray& path) const;

private:
    class Worker;
    friend class Worker;

    QHostAddress address_;
    quint16 port_ = 0;
    QThread thread_;
    Worker* worker_ = nullptr;
    mutable QMutex mutex_;
    QHash<QByteArray, Handler> routes_;
    QList<ServedRequest> served_;
    QHash<QByteArray, qint64> sent_;
    int connections_ = 0;
};

}  // namespace orvo::test
