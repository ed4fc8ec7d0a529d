// The local stand-in of the hosted backend: one loopback port serving auth,
// REST, storage and realtime over the backend database it prepares at start
// (platform bootstrap, then the project's migrations). HTTP connections are
// served on lanes of their own, REST requests there at once (HttpLanes); auth,
// storage and realtime run to completion on the event loop of the thread that
// owns the server, in the order they come.
#pragma once

#include "tools/backend-standin/standin_context.h"

#include <QObject>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace orvo::standin {

class AuthHandler;
class RealtimeHub;
class RestHandler;
class HttpLanes;
class StorageHandler;

class StandinServer : public QObject {
    Q_OBJECT
public:
    explicit StandinServer(StandinConfig config, QObject* parent = nullptr);
    ~StandinServer() override;

    // Prepares the database and listens; false with `error` when anything refuses.
    bool start(QString* error);
    [[nodiscard]] const StandinContext& context() const { return *context_; }
    // The answer to one parsed request (without the realtime upgrade).
    [[nodiscard]] HttpResponse route(const HttpRequest& request);
    [[nodiscard]] HttpResponse answer(const HttpRequest& request);
    // Tests only (--test-clock): the service key stops the clock ({"hold": true})
    // and shifts it ({"shift": seconds}).
    [[nodiscard]] HttpResponse moveClock(const HttpRequest& request);

private:
    bool prepareDatabase(QString* error);
    void onConnection();
    // Realtime upgrades stay on this thread; every other connection goes to a lane.
    void onFirstBytes(QTcpSocket* socket);

    std::unique_ptr<StandinContext> context_;
    std::unique_ptr<AuthHandler> auth_;
    std::unique_ptr<RestHandler> rest_;
    std::unique_ptr<StorageHandler> storage_;
    RealtimeHub* realtime_ = nullptr;
    QTcpServer* listener_ = nullptr;
    std::unique_ptr<HttpLanes> lanes_;
};

}  // namespace orvo::standin
