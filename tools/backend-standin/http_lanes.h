// HTTP connections served on threads of their own ("lanes"), each with its
// event loop and database link, as the hosted backend's REST layer serves
// requests at once: a small read asked beside a long one is answered when it
// is done, not after it. A connection stays on the lane it was given (the one
// with the fewest), which reads its requests one after another, serves REST
// there and answers at once. What is not REST (auth, storage, the test clock)
// is asked of the server's thread, which owns that state, and answered on the lane.
#pragma once

#include "tools/backend-standin/http_message.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

namespace orvo::standin {

class RestHandler;
class StandinContext;

class HttpLanes {
public:
    // `server` is the object of the server's thread; `elsewhere` answers there what is not REST.
    HttpLanes(StandinContext& context, RestHandler& rest, QObject* server,
              std::function<HttpResponse(const HttpRequest&)> elsewhere, int count);
    ~HttpLanes();  // the lanes stop and close their connections
    HttpLanes(const HttpLanes&) = delete;
    HttpLanes& operator=(const HttpLanes&) = delete;

    // Takes `descriptor` (the lane closes it), with the bytes already read from it.
    void adopt(qintptr descriptor, const QByteArray& unread, const QString& peer);

private:
    struct Lane;
    void open(Lane& lane, qintptr descriptor, const QByteArray& unread, const QString& peer);
    void serve(Lane& lane, QTcpSocket* socket, QObject* state);
    void serveElsewhere(Lane& lane, QTcpSocket* socket, QObject* state, const HttpRequest& request);
    HttpResponse serveRest(Lane& lane, const HttpRequest& request);

    StandinContext& context_;
    RestHandler& rest_;
    QObject* server_;
    std::function<HttpResponse(const HttpRequest&)> elsewhere_;
    std::vector<std::unique_ptr<Lane>> lanes_;
};

}  // namespace orvo::standin
