/*
 * Keeps one signed-in session by posting to the backend's auth service and holding the token pair,
 * its expiry and the user in memory, with a copy in the store. Sign-in and direct refreshes pass
 * their answer to adopt, which sets the fields, arms the refresh timer, announces the token and
 * saves; restore fills the fields itself and goes on through resume. When a refresh service is
 * set, renewals go through it and its shared tokens take part in sign-in, restore and sign-out.
 * Callers of refresh wait in one list that finishRefresh empties, and generation_ separates late
 * answers from the current session.
 */
#include "backend/client/backend_session.h"

#include "backend/client/secure_token_manager.h"
#include "backend/client/token_refresher.h"
#include "backend/client/token_store.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace orvo::backend {

namespace {
// Used after a direct refresh got no answer or a status outside 200 and 400 to 499, where the
// refresh token may still be good.
constexpr int kRefreshRetryMs = 10000;

// A missing key or a value that is not a string gives an empty string, which restore relies on to
// detect that nothing usable was saved.
QString text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

// The status stays 0, so isTransport() is true for these errors too; `code` tells them apart from
// a network failure.
BackendError sessionError(const QString& code, const QString& message)
{
    BackendError error;
    error.code = code;
    error.message = message;
    return error;
}
}  // namespace

BackendSession::BackendSession(BackendConfig config, TokenStore& store, QNetworkAccessManager* network,
                               QObject* parent)
    : QObject(parent), config_(std::move(config)), store_(store),
      network_(network ? network : new QNetworkAccessManager(this))
{
    refreshTimer_.setSingleShot(true);
    // The timer's refresh has no callback, but it still enters the waiter list, so other callers
    // can join the request it starts.
    connect(&refreshTimer_, &QTimer::timeout, this, [this] { refresh(this, {}); });
}

BackendSession::~BackendSession() = default;

void BackendSession::deliver(QObject* context, const Done& done, const std::optional<BackendError>& error)
{
    if (!done) return;
    // The null context stands for the session itself. If the context is destroyed between this
    // call and the timer firing, `done` is not called.
    QPointer<QObject> guard(context ? context : this);
    // Always later, never from inside the caller's call.
    QTimer::singleShot(0, this, [guard, done, error] {
        if (guard) done(error);
    });
}

QNetworkReply* BackendSession::sendAuth(const QString& path, const QJsonObject& body, const QByteArray& bearer, int timeoutMs)
{
    // `path` may carry a query, as "token?grant_type=password" does, because the whole address is
    // parsed as one string. It is joined as plain text, so a base address ending in a slash would
    // give two in a row.
    QNetworkRequest request(QUrl(config_.url.toString() + QStringLiteral("/auth/v1/") + path));
    request.setRawHeader("apikey", config_.anonKey);
    // Calls made without a user's token, such as sign-in and refresh, send the public key as
    // bearer; logout passes the access token to name the session it ends.
    request.setRawHeader("Authorization", "Bearer " + (bearer.isEmpty() ? config_.anonKey : bearer));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    request.setTransferTimeout(timeoutMs);
    return network_->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

void BackendSession::postAuth(const QString& path, const QJsonObject& body, const QByteArray& bearer, ReplyDone done)
{
    QNetworkReply* reply = sendAuth(path, body, bearer, kRequestTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        // The attribute is unset when no HTTP answer came, and toInt() then gives 0. Statuses such
        // as 400 or 500 also arrive here, with their body, so `done` has to check the status
        // itself.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        done(status, reply->readAll(), status == 0 ? reply->errorString() : QString());
    });
}

// Touches neither the tokens nor the waiter list, so it does not join a refresh in flight; the
// caller has to store the answer.
void BackendSession::renewWith(const QString& refreshToken, int timeoutMs, QObject* context, Renewed done)
{
    QNetworkReply* reply = sendAuth(QStringLiteral("token?grant_type=refresh_token"),
                                    {{QStringLiteral("refresh_token"), refreshToken}}, {}, timeoutMs);
    const QPointer<QObject> guard(context ? context : this);
    connect(reply, &QNetworkReply::finished, this, [reply, guard, done] {
        // Comes before the guard check so that the reply is freed even when the caller is gone.
        reply->deleteLater();
        if (!guard || !done) return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0) {
            BackendError error = BackendError::transport(reply->errorString());
            // The transfer time-out aborts the reply.
            if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
                error.code = QStringLiteral("timeout");
            return done(std::nullopt, error);
        }
        const QByteArray body = reply->readAll();
        if (status != 200) return done(std::nullopt, BackendError::fromReply(status, body));
        const QJsonDocument answer = QJsonDocument::fromJson(body);
        // A 200 answer that is not a JSON object gives neither a session nor an error, so callers
        // must test the session and not just the error.
        done(answer.isObject() ? std::optional(answer.object()) : std::nullopt, std::nullopt);
    });
}

QString BackendSession::errorText(const BackendError& error)
{
    // An error with message "Refused" and code "x" reads "Refused (x)"; without a code it is the
    // message alone.
    return error.code.isEmpty() ? error.message : error.message + QStringLiteral(" (") + error.code + QLatin1Char(')');
}

// Uses the same keys as the service's answers, with the expiry as an absolute time in seconds, so
// it still holds after a restart. The user is included because userId() is read from it.
QJsonObject BackendSession::stored() const
{
    return {{QStringLiteral("access_token"), QString::fromUtf8(accessToken_)},
            {QStringLiteral("refresh_token"), QString::fromUtf8(refreshToken_)},
            {QStringLiteral("expires_at"), expiresAt_.toSecsSinceEpoch()},
            {QStringLiteral("user"), user_}};
}

// Takes the tokens of a sign-in or refresh answer (or a saved session), then
// saves them; `done` follows the save.
void BackendSession::adopt(const QJsonObject& answer, QObject* context, Done done)
{
    accessToken_ = text(answer, "access_token").toUtf8();
    refreshToken_ = text(answer, "refresh_token").toUtf8();
    const qint64 expiresAt = answer.value(QStringLiteral("expires_at")).toInteger();
    const qint64 expiresIn = answer.value(QStringLiteral("expires_in")).toInteger();
    // An absolute expiry is preferred; otherwise the lifetime is counted from now. With no
    // "expires_at" and "expires_in" = 3600, the token is taken to expire in an hour.
    expiresAt_ = expiresAt > 0 ? QDateTime::fromSecsSinceEpoch(expiresAt)
                               : QDateTime::currentDateTimeUtc().addSecs(expiresIn);
    // An answer without a user, such as the one adoptTokens builds, keeps the current user.
    if (answer.contains(QStringLiteral("user"))) user_ = answer.value(QStringLiteral("user")).toObject();
    // Needs the new expiresAt_, so it must follow the lines above. Announcing the token before the
    // save means listeners do not wait for the store.
    scheduleRefresh();
    emit accessTokenChanged(accessToken_);
    const QPointer<QObject> guard(context ? context : this);
    store_.save(QString::fromLatin1(kStoreKey), QString::fromUtf8(QJsonDocument(stored()).toJson(QJsonDocument::Compact)),
                [this, guard, done](bool ok, const QString& error) {
                    // The session works without the store; it only will not outlive the program.
                    Q_UNUSED(ok);
                    Q_UNUSED(error);
                    deliver(guard, done, std::nullopt);
                });
}

void BackendSession::scheduleRefresh()
{
    const qint64 secondsLeft = QDateTime::currentDateTimeUtc().secsTo(expiresAt_);
    // Refreshes 60 seconds ahead, or halfway through when less than 120 seconds remain. With 3600
    // left it waits 3540; with 40 left it waits 20, where a fixed 60 would give no wait at all. A
    // token already expired gives 0.
    const qint64 wait = qMax<qint64>(0, secondsLeft - qMin<qint64>(kRefreshAheadSeconds, secondsLeft / 2));
    // The timer takes an int of milliseconds, so a very long wait is capped at about 24.8 days and
    // the refresh then simply comes early.
    refreshTimer_.start(static_cast<int>(qMin<qint64>(wait * 1000, std::numeric_limits<int>::max())));
}

void BackendSession::signInWithPassword(const QString& email, const QString& password, QObject* context, Done done)
{
    const QPointer<QObject> guard(context ? context : this);
    // Remembered at the start so that the answer can tell whether the session was ended while the
    // request ran.
    const quint64 generation = generation_;
    postAuth(QStringLiteral("token?grant_type=password"),
             {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}, {},
             [this, guard, done, generation](int status, const QByteArray& body, const QString& networkError) {
                 // Without this check, a sign-in answered after signOut would bring the session
                 // back. The caller still gets an answer, with code "signed_out".
                 if (generation != generation_)
                     return deliver(guard, done, sessionError(QStringLiteral("signed_out"), QStringLiteral("Signed out")));
                 if (status == 0) return deliver(guard, done, BackendError::transport(networkError));
                 if (status != 200) return deliver(guard, done, BackendError::fromReply(status, body));
                 if (!refreshService_) return adopt(QJsonDocument::fromJson(body).object(), guard, done);
                 // The first pair of the shared tokens; the session works even when the store fails.
                 adopt(QJsonDocument::fromJson(body).object(), this, [this, guard, done](const auto&) {
                     if (!refreshService_) return deliver(guard, done, std::nullopt);
                     refreshService_->tokens().writeTokens(QString::fromUtf8(accessToken_), QString::fromUtf8(refreshToken_),
                                                           userId(), [this, guard, done](bool) {
                                                               deliver(guard, done, std::nullopt);
                                                           });
                 });
             });
}

void BackendSession::restore(QObject* context, Done done)
{
    const QPointer<QObject> guard(context ? context : this);
    store_.load(QString::fromLatin1(kStoreKey), [this, guard, done](std::optional<QString> value, const QString& error) {
        // A store that fails is reported as "store_failed", apart from the "no_session" given
        // below for a missing, unreadable or incomplete entry.
        if (!error.isEmpty()) return deliver(guard, done, sessionError(QStringLiteral("store_failed"), error));
        const QJsonObject saved = value ? QJsonDocument::fromJson(value->toUtf8()).object() : QJsonObject();
        if (text(saved, "refresh_token").isEmpty())
            return deliver(guard, done, sessionError(QStringLiteral("no_session"), QStringLiteral("No saved session")));
        // The fields are set directly and not through adopt, so nothing is saved or announced yet:
        // the shared tokens may still replace this pair. user_ must be set before userId() is
        // compared below.
        accessToken_ = text(saved, "access_token").toUtf8();
        refreshToken_ = text(saved, "refresh_token").toUtf8();
        expiresAt_ = QDateTime::fromSecsSinceEpoch(saved.value(QStringLiteral("expires_at")).toInteger());
        user_ = saved.value(QStringLiteral("user")).toObject();
        if (!refreshService_) return resume(guard, done);
        refreshService_->tokens().readTokens([this, guard, done](const std::optional<SecureTokenData>& shared) {
            if (!refreshService_) return resume(guard, done);
            if (!shared) {
                // Saved before tokens were shared: they become the first pair.
                return refreshService_->tokens().writeTokens(QString::fromUtf8(accessToken_), QString::fromUtf8(refreshToken_),
                                                             userId(), [this, guard, done](bool) { resume(guard, done); });
            }
            // Another process may have renewed since this one saved: its pair is the live one.
            if (shared->userId.isEmpty() || shared->userId == userId()) {
                // A shared pair that names another user is left alone and the saved one is used.
                // If the shared token has no readable expiry, the saved expiry stays.
                accessToken_ = shared->accessToken.toUtf8();
                refreshToken_ = shared->refreshToken.toUtf8();
                if (const auto expiry = SecureTokenManager::expiryOf(shared->accessToken))
                    expiresAt_ = QDateTime::fromSecsSinceEpoch(*expiry);
            }
            resume(guard, done);
        });
    });
}

void BackendSession::resume(QObject* context, Done done)
{
    // With 60 seconds or less left, the caller's answer waits for a refresh, and the token is
    // announced by adopt instead. A saved entry without an expiry reads as 1970 and so also goes
    // this way.
    if (QDateTime::currentDateTimeUtc().secsTo(expiresAt_) <= kRefreshAheadSeconds) return refresh(context, done);
    scheduleRefresh();
    emit accessTokenChanged(accessToken_);
    deliver(context, done, std::nullopt);
}

void BackendSession::refresh(QObject* context, Done done)
{
    // The caller is queued before the check for a refresh in flight, so three calls in a row give
    // one request and three answers.
    refreshWaiters_.push_back({QPointer<QObject>(context ? context : this), std::move(done)});
    if (refreshing_) return;
    // finishRefresh is used here as well, since the caller is already in the list and would
    // otherwise wait forever.
    if (refreshToken_.isEmpty())
        return finishRefresh(sessionError(QStringLiteral("no_session"), QStringLiteral("No authenticated user")));
    refreshing_ = true;
    refreshTimer_.stop();
    if (refreshService_) return refreshThroughService();
    const quint64 generation = generation_;
    postAuth(QStringLiteral("token?grant_type=refresh_token"),
             {{QStringLiteral("refresh_token"), QString::fromUtf8(refreshToken_)}}, {},
             [this, generation](int status, const QByteArray& body, const QString& networkError) {
                 if (generation != generation_) return;  // the session ended meanwhile
                 // The waiters are answered after the save, and refreshing_ stays true until then,
                 // so a caller arriving during the save joins this round instead of sending
                 // another request.
                 if (status == 200) return adopt(QJsonDocument::fromJson(body).object(), this, [this](const auto&) {
                     finishRefresh(std::nullopt);
                 });
                 const BackendError error =
                     status == 0 ? BackendError::transport(networkError) : BackendError::fromReply(status, body);
                 // Just a 4xx ends the session. Other failures keep the tokens and try again after
                 // kRefreshRetryMs, so a network outage does not sign the user out.
                 if (status >= 400 && status < 500) {
                     // The server refused the refresh token: this session is over.
                     clearLocal();
                     store_.erase(QString::fromLatin1(kStoreKey), [](bool, const QString&) {});
                     emit signedOut();
                 } else {
                     refreshTimer_.start(kRefreshRetryMs);
                 }
                 // Still runs after clearLocal has raised generation_, because the check was made
                 // on entry; the waiters get the server's error.
                 finishRefresh(error);
             });
}

void BackendSession::refreshThroughService()
{
    const quint64 generation = generation_;
    refreshService_->refreshTokens(userId(), {}, [this, generation](const TokenRefreshResult& result) {
        // signOut has already answered the waiters by then, and adopting these tokens would sign
        // the user in again.
        if (generation != generation_) return;  // the session ended meanwhile
        if (!result.success) return finishRefresh(sessionError(QStringLiteral("refresh_failed"), result.error));
        // Also tokens another process made: this one's refresh token is spent then.
        adoptTokens(result.accessToken, result.refreshToken);
        // Unlike the direct path, this answers without waiting for the store; the new tokens are
        // already in memory.
        finishRefresh(std::nullopt);
    });
}

void BackendSession::adoptTokens(const QString& accessToken, const QString& refreshToken)
{
    QJsonObject answer{{QStringLiteral("access_token"), accessToken}, {QStringLiteral("refresh_token"), refreshToken}};
    // The answer is shaped like the service's own so that adopt can take it; "expires_at" is set
    // in either case because no "expires_in" is given.
    const std::optional<qint64> expiry = SecureTokenManager::expiryOf(accessToken);
    // A token without an expiry is taken to last the usual hour.
    answer.insert(QStringLiteral("expires_at"), expiry ? *expiry : QDateTime::currentSecsSinceEpoch() + 3600);
    adopt(answer, this, {});
}

void BackendSession::finishRefresh(const std::optional<BackendError>& error)
{
    refreshing_ = false;
    std::vector<Waiter> waiters;
    // The list is emptied and the flag reset before the answers go out, so a waiter that calls
    // refresh again from its callback starts a new round.
    waiters.swap(refreshWaiters_);
    for (const Waiter& waiter : waiters)
        if (waiter.context) deliver(waiter.context, waiter.done, error);
}

void BackendSession::clearLocal()
{
    // Requests already sent compare their remembered value with this one, which is how they notice
    // that the session ended. The store is left alone; callers erase it themselves.
    ++generation_;
    refreshTimer_.stop();
    accessToken_.clear();
    refreshToken_.clear();
    expiresAt_ = {};
    user_ = {};
}

void BackendSession::signOut(QObject* context, Done done)
{
    const QPointer<QObject> guard(context ? context : this);
    // Both are read before clearLocal, which wipes the access token still needed for the logout
    // request.
    const QByteArray token = accessToken_;
    const bool wasRefreshing = refreshing_;
    clearLocal();
    // The refresh in flight will find a newer generation_ and return without answering, so its
    // waiters are told here.
    if (wasRefreshing) finishRefresh(sessionError(QStringLiteral("signed_out"), QStringLiteral("Signed out")));
    // Best effort: the session ends here even when the server cannot be told.
    if (!token.isEmpty()) postAuth(QStringLiteral("logout"), {}, token, [](int, const QByteArray&, const QString&) {});
    const auto erase = [this, guard, done] {
        // signedOut is emitted even when erasing fails, since the session in memory is gone either
        // way; `done` then gets "store_failed".
        store_.erase(QString::fromLatin1(kStoreKey), [this, guard, done](bool ok, const QString& error) {
            emit signedOut();
            deliver(guard, done, ok ? std::nullopt : std::optional(sessionError(QStringLiteral("store_failed"), error)));
        });
    };
    if (!refreshService_) return erase();
    // The shared tokens go too: no other process renews this session afterwards.
    refreshService_->tokens().clear([erase](bool) { erase(); });
}

void BackendSession::probeHealth(QObject* context, HealthDone done)
{
    QNetworkRequest request(QUrl(config_.url.toString() + QStringLiteral("/auth/v1/health")));
    request.setRawHeader("apikey", config_.anonKey);
    request.setTransferTimeout(kHealthTimeoutMs);
    QNetworkReply* reply = network_->get(request);
    const QPointer<QObject> guard(context ? context : this);
    connect(reply, &QNetworkReply::finished, this, [reply, guard, done] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A 401 or 500 counts as reachable too: the probe asks whether the server answers, not
        // whether it is well. The reason is filled in when no status came back.
        if (guard && done) done(status > 0, status > 0 ? QString() : reply->errorString());
    });
}

}  // namespace orvo::backend

#include "moc_backend_session.cpp"
