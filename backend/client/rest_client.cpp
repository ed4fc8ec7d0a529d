/*
 * Turns requests into network calls and finished replies into `RestResponse` values. Both `send`
 * overloads end in `dispatch`, which starts the call, has the reply decoded and passes the result
 * to `settle`. That either calls the caller's `done` or goes through `retryAfterRefresh` back into
 * `dispatch`. The `mayRefresh` flag travels along this path and is true only on the first pass,
 * which is what ends the loop. The token a request left with travels too, so `settle` can compare
 * it with the session's current one.
 */
#include "backend/client/rest_client.h"

#include "backend/client/backend_session.h"
#include "backend/client/rest_query.h"
#include "base/workers/worker_pool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo::backend {

namespace {
// Used when the server answered 2xx but the array does not fit a single shape. The 406 stands only
// in the error; `RestResponse::status` keeps what the server sent.
BackendError shapeError(qsizetype rows)
{
    BackendError error;
    error.status = 406;
    error.code = QStringLiteral("PGRST116");
    error.message = QStringLiteral("JSON object requested, multiple (or no) rows returned");
    error.details = QStringLiteral("The result contains %1 rows").arg(rows);
    return error;
}
}  // namespace

RestResponse RestResponse::decode(int status, const QByteArray& body, ResultShape shape)
{
    RestResponse response;
    response.status = status;
    if (status < 200 || status >= 300) {
        response.error = BackendError::fromReply(status, body);
        return response;
    }
    // An empty body counts as success with null data whatever the shape, so `single` raises no
    // row-count error here.
    if (body.trimmed().isEmpty()) return response;
    QJsonParseError parseError;
    // Wrapped so that a bare scalar a procedure returns parses too.
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &parseError);
    // A body of `5` is parsed as `[5]` and yields 5. A body of `1,2` also parses once wrapped, as
    // two elements, so the size check is needed to reject it.
    if (parseError.error != QJsonParseError::NoError || document.array().size() != 1) {
        BackendError error;
        error.status = status;
        error.code = QStringLiteral("invalid_json");
        error.message = QStringLiteral("The answer is not JSON: ") + parseError.errorString();
        response.error = error;
        return response;
    }
    response.data = document.array().first();
    // A value that is not an array, such as the object a procedure returned, passes through even
    // for the single shapes.
    if (shape == ResultShape::many || !response.data.isArray()) return response;
    const QJsonArray rows = response.data.toArray();
    // One row is unwrapped from its array. No rows give null for `maybeSingle` but an error for
    // `single`; two rows are an error for both.
    if (rows.size() == 1) response.data = rows.first();
    else if (rows.isEmpty() && shape == ResultShape::maybeSingle) response.data = QJsonValue::Null;
    else response.error = shapeError(rows.size());
    if (response.error) response.data = QJsonValue::Null;
    return response;
}

RestClient::RestClient(BackendSession& session, QObject* parent) : QObject(parent), session_(session) {}

void RestClient::send(const RestQuery& query, QObject* context, Done done)
{
    send(query.toRequest(), context, std::move(done));
}

void RestClient::send(const RestRequest& request, QObject* context, Done done)
{
    dispatch(request, true, context, std::move(done));
}

void RestClient::dispatch(const RestRequest& request, bool mayRefresh, QObject* context, Done done)
{
    const BackendConfig& config = session_.config();
    QUrl url(config.url.toString() + request.path);
    if (!request.query.isEmpty()) url.setQuery(QString::fromLatin1(request.encodedQuery()), QUrl::StrictMode);
    QNetworkRequest http(url);
    const QByteArray token = session_.isSignedIn() ? session_.accessToken() : config.anonKey;
    http.setRawHeader("apikey", config.anonKey);
    http.setRawHeader("Authorization", "Bearer " + token);
    // These come after the two headers above, and `setRawHeader` replaces a header of the same
    // name, so a request's own value wins.
    for (const auto& [name, value] : request.headers) http.setRawHeader(name, value);
    http.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = session_.network().sendCustomRequest(http, request.method, request.body);
    // Without a context the client itself stands in, because a null guard would read as a vanished
    // context and drop the answer.
    const QPointer<QObject> guard(context ? context : this);
    connect(reply, &QNetworkReply::finished, this, [this, reply, request, mayRefresh, guard, done, token] {
        // Comes before the guard check so that the reply is freed even when nobody wants the
        // answer.
        reply->deleteLater();
        if (!guard) return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A missing status attribute converts to 0, which means no HTTP answer arrived and there
        // is no body to decode.
        if (status == 0) {
            RestResponse response;
            response.error = BackendError::transport(reply->errorString());
            // Qt aborts a reply that exceeds the transfer timeout and reports it as a cancelled
            // operation, so both codes count as a timeout.
            response.timedOut = reply->error() == QNetworkReply::OperationCanceledError ||
                                reply->error() == QNetworkReply::TimeoutError;
            return settle(request, mayRefresh, guard, done, token, response);
        }
        const QByteArray body = reply->readAll();
        if (body.size() < kWorkerDecodeBytes)
            return settle(request, mayRefresh, guard, done, token, RestResponse::decode(status, body, request.shape));
        // A large answer is parsed on a worker so the UI thread keeps painting.
        QtConcurrent::run(orvo::workerPool(), [status, body, shape = request.shape] { return RestResponse::decode(status, body, shape); })
            .then(this, [this, request, mayRefresh, guard, done, token](const RestResponse& response) {
                // Checked again because the context may have gone while the worker was parsing.
                if (guard) settle(request, mayRefresh, guard, done, token, response);
            });
    });
}

void RestClient::settle(const RestRequest& request, bool mayRefresh, QObject* context, const Done& done,
                        const QByteArray& token, const RestResponse& response)
{
    const bool refusal = response.error && response.error->isAuthFailure();
    // The answer is final when it is no auth refusal, when this is already the second pass, or
    // when the session was signed out meanwhile.
    if (!refusal || !mayRefresh || !session_.isSignedIn()) {
        if (done) done(response);
        return;
    }
    // Someone may have refreshed while this request was out: send again with the new token.
    if (session_.accessToken() != token) return retryAfterRefresh(request, context, done);
    const QPointer<QObject> guard(context);
    session_.refresh(context, [this, request, guard, done, response](const std::optional<BackendError>& error) {
        if (!guard) return;
        if (!error) return retryAfterRefresh(request, guard, done);
        // The caller gets the first refusal as its error, with the reason for the failed refresh
        // beside it in `refreshError`.
        RestResponse failed = response;
        failed.authRetry = AuthRetry::refreshFailed;
        failed.refreshError = error;
        if (done) done(failed);
    });
}

// Passing false for `mayRefresh` makes a second refusal final. The answer is marked `refreshed`
// even if it failed again, so callers can tell that a new token did not help.
void RestClient::retryAfterRefresh(const RestRequest& request, QObject* context, Done done)
{
    dispatch(request, false, context, [done](const RestResponse& again) {
        RestResponse response = again;
        response.authRetry = AuthRetry::refreshed;
        if (done) done(response);
    });
}

}  // namespace orvo::backend

#include "moc_rest_client.cpp"
