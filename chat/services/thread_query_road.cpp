/*
 * Sends a query straight from the asking thread through a client kept for that thread, racing the
 * answer against a timer. A good answer goes to `done`; an error answer or the timeout passes the
 * same query to the session's road, together with `done`. A flag shared by both handlers lets just
 * one of them act.
 */
#include "chat/services/thread_query_road.h"

#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "chat/utils/logger.h"

#include <QThread>
#include <QTimer>

#include <utility>

namespace orvo::chat {

ThreadQueryRoad::ThreadQueryRoad(Parts parts) : parts_(std::move(parts)) {}

ThreadQueryRoad::~ThreadQueryRoad() = default;

ThreadQueryRoad::Port ThreadQueryRoad::port(Parts parts)
{
    auto road = std::make_shared<ThreadQueryRoad>(std::move(parts));
    return [road](const QString& label, const backend::RestQuery& query, int attempts, int timeoutMs, QObject* context,
                  IncomingMessagePorts::Reply<backend::QueryResult> done) {
        road->query(label, query, attempts, timeoutMs, context, std::move(done));
    };
}

backend::RestClient& ThreadQueryRoad::client(QObject* context)
{
    // The pointer clears itself when the context that owns the client is destroyed, so the next
    // query makes a new one. A client living on another thread is replaced too, since Qt objects
    // belong to their thread.
    if (!client_ || client_->thread() != QThread::currentThread())
        client_ = new backend::RestClient(parts_.config, parts_.token, context);
    return *client_;
}

void ThreadQueryRoad::query(const QString& label, const backend::RestQuery& query, int attempts, int timeoutMs,
                            QObject* context, IncomingMessagePorts::Reply<backend::QueryResult> done)
{
    if (!context || !parts_.token || !parts_.road) {
        if (parts_.road) parts_.road(label, query, attempts, timeoutMs, context, std::move(done));
        return;
    }
    // Whichever comes first, the answer or the end of its time, goes on; the
    // attempt's context goes with it, so a late answer is dropped.
    auto* attempt = new QObject(context);
    auto settled = std::make_shared<bool>(false);
    const Port road = parts_.road;
    const QPointer<QObject> asker(context);
    QTimer::singleShot(timeoutMs, attempt, [=] {
        if (std::exchange(*settled, true)) return;
        attempt->deleteLater();
        Logger::warning(QStringLiteral("%1: no answer within %2 ms — asked again through the session").arg(label).arg(timeoutMs));
        // The try that timed out counts as one: 3 attempts leave 2 for the road, while 1 stays 1.
        // An error answer below passes the full number on.
        if (asker) road(label, query, std::max(1, attempts - 1), timeoutMs, asker, done);
    });
    const std::function<void()> hostAnswered = parts_.hostAnswered;
    client(context).send(query, attempt, [=](const backend::RestResponse& response) {
        if (std::exchange(*settled, true)) return;
        // Disarms the timer as well, whose context this is.
        attempt->deleteLater();
        if (response.ok()) {
            if (hostAnswered) hostAnswered();
            return done(backend::QueryResult::ok(response.data));
        }
        Logger::info(QStringLiteral("%1: answered %2 — asked again through the session").arg(label).arg(response.status));
        if (asker) road(label, query, attempts, timeoutMs, asker, done);
    });
}

}  // namespace orvo::chat
