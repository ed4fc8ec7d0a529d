// HTTP/1.1 requests read incrementally from a client socket (Content-Length or
// chunked bodies, bounded header and body sizes) and responses written back.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace orvo::standin {

struct HttpRequest {
    QByteArray method;
    QString path;                              // percent-decoded
    QList<QPair<QString, QString>> query;      // decoded, in order, duplicates kept
    QHash<QByteArray, QByteArray> headers;     // names lower-cased
    QByteArray body;
    QString peer;                              // the client's address, from the socket

    [[nodiscard]] QByteArray header(const char* name) const { return headers.value(QByteArray(name)); }
    [[nodiscard]] QString queryValue(const QString& key) const;
    [[nodiscard]] bool hasQuery(const QString& key) const;
};

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static HttpResponse json(int status, const QByteArray& body);
    void addHeader(const QPair<QByteArray, QByteArray>& header) { headers.append(header); }
    [[nodiscard]] QByteArray serialize(bool keepAlive) const;
};

struct HttpLimits {
    qsizetype maxHeaderBytes = 32 * 1024;
    qsizetype maxBodyBytes = 64 * 1024 * 1024;
};

// Feed bytes as they arrive; one parser per connection, reset after each request.
class HttpParser {
public:
    explicit HttpParser(HttpLimits limits = {}) : limits_(limits) {}
    // The address every request of this connection came from.
    void setPeer(const QString& peer) { peer_ = peer; }

    enum class State { NeedMore, Complete, Failed };
    State feed(const QByteArray& bytes);
    [[nodiscard]] const HttpRequest& request() const { return request_; }
    [[nodiscard]] int failureStatus() const { return failureStatus_; }
    [[nodiscard]] QString failureMessage() const { return failureMessage_; }
    // Starts the next request with what is left of the buffer; returns its state.
    State next();
    // True when the buffered bytes end the head of a request (for peeking at upgrades).
    static bool parseHead(const QByteArray& head, HttpRequest& into);

private:
    State fail(int status, const QString& message);
    State parseBody();
    State parseChunked();

    HttpLimits limits_;
    QByteArray buffer_;
    HttpRequest request_;
    QString peer_;
    bool headDone_ = false;
    qsizetype bodyLength_ = 0;
    bool chunked_ = false;
    int failureStatus_ = 400;
    QString failureMessage_;
};

[[nodiscard]] QString percentDecode(const QByteArray& text, bool plusIsSpace);

}  // namespace orvo::standin
