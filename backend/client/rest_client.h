// Sends `RestQuery` requests to the hosted backend's REST service with the
// session's bearer token (the public key when nobody is signed in). An answer
// of 401 or 403 to a signed-in session refreshes it (shared with every other
// caller) and sends the request once more, never more. Single and
// maybe-single rows are decided here from the array the server sent. Lives on
// the session's thread; answers come there, later, and are dropped when their
// context object is gone.
#pragma once

#include "backend/client/backend_error.h"
#include "backend/client/rest_request.h"

#include <QJsonValue>
#include <QObject>

#include <functional>
#include <optional>

namespace orvo::backend {

class BackendSession;
class RestQuery;

// What became of the one refresh a request may make after a refusal.
enum class AuthRetry { none, refreshed, refreshFailed };

struct RestResponse {
    int status = 0;
    // The decoded body: an array for many rows, an object or null for the
    // single shapes, whatever a procedure returned, null for an empty body.
    QJsonValue data;
    std::optional<BackendError> error;
    AuthRetry authRetry = AuthRetry::none;
    // Why the refresh failed, when it did.
    std::optional<BackendError> refreshError;
    // The transport gave up waiting (not a refusal of the server).
    bool timedOut = false;

    [[nodiscard]] bool ok() const { return !error.has_value(); }

    // Reads a finished reply's status and body into the shape the request asked for.
    [[nodiscard]] static RestResponse decode(int status, const QByteArray& body, ResultShape shape);
};

class RestClient : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const RestResponse&)>;
    static constexpr int kTransferTimeoutMs = 30000;
    // Answers at least this large are decoded on a worker thread.
    static constexpr qsizetype kWorkerDecodeBytes = 64 * 1024;

    explicit RestClient(BackendSession& session, QObject* parent = nullptr);

    void send(const RestQuery& query, QObject* context, Done done);
    void send(const RestRequest& request, QObject* context, Done done);

private:
    void dispatch(const RestRequest& request, bool mayRefresh, QObject* context, Done done);
    void retryAfterRefresh(const RestRequest& request, QObject* context, Done done);
    void settle(const RestRequest& request, bool mayRefresh, QObject* context, const Done& done, const QByteArray& token,
                const RestResponse& response);

    BackendSession& session_;
};

}  // namespace orvo::backend
