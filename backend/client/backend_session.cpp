#include "backend/client/backend_session.h"

#include "backend/client/token_store.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace orvo::backend {

namespace {
constexpr int kRefreshRetryMs = 10000;

QString text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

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
    connect(&refreshTimer_, &QTimer::timeout, this, [this] { refresh(this, {}); });
}

BackendSession::~BackendSession() = default;

void BackendSession::deliver(QObject* context, const Done& done, const std::optional<BackendError>& error)
{
    if (!done) return;
    QPointer<QObject> guard(context ? context : this);
    // Always later, never from inside the caller's call.
    QTimer::singleShot(0, this, [guard, done, error] {
        if (guard) done(error);
    });
}

void BackendSession::postAuth(const QString& path, const QJsonObject& body, const QByteArray& bearer, ReplyDone done)
{
    QNetworkRequest request(QUrl(config_.url.toString() + QStringLiteral("/auth/v1/") + path));
    request.setRawHeader("apikey", config_.anonKey);
    request.setRawHeader("Authorization", "Bearer " + (bearer.isEmpty() ? config_.anonKey : bearer));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply* reply = network_->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        done(status, reply->readAll(), status == 0 ? reply->errorString() : QString());
    });
}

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
    expiresAt_ = expiresAt > 0 ? QDateTime::fromSecsSinceEpoch(expiresAt)
                               : QDateTime::currentDateTimeUtc().addSecs(expiresIn);
    if (answer.contains(QStringLiteral("user"))) user_ = answer.value(QStringLiteral("user")).toObject();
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
    const qint64 wait = qMax<qint64>(0, secondsLeft - qMin<qint64>(kRefreshAheadSeconds, secondsLeft / 2));
    refreshTimer_.start(static_cast<int>(qMin<qint64>(wait * 1000, std::numeric_limits<int>::max())));
}

void BackendSession::signInWithPassword(const QString& email, const QString& password, QObject* context, Done done)
{
    const QPointer<QObject> guard(context ? context : this);
    const quint64 generation = generation_;
    postAuth(QStringLiteral("token?grant_type=password"),
             {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}, {},
             [this, guard, done, generation](int status, const QByteArray& body, const QString& networkError) {
                 if (generation != generation_)
                     return deliver(guard, done, sessionError(QStringLiteral("signed_out"), QStringLiteral("Signed out")));
                 if (status == 0) return deliver(guard, done, BackendError::transport(networkError));
                 if (status != 200) return deliver(guard, done, BackendError::fromReply(status, body));
                 adopt(QJsonDocument::fromJson(body).object(), guard, done);
             });
}

void BackendSession::restore(QObject* context, Done done)
{
    const QPointer<QObject> guard(context ? context : this);
    store_.load(QString::fromLatin1(kStoreKey), [this, guard, done](std::optional<QString> value, const QString& error) {
        if (!error.isEmpty()) return deliver(guard, done, sessionError(QStringLiteral("store_failed"), error));
        const QJsonObject saved = value ? QJsonDocument::fromJson(value->toUtf8()).object() : QJsonObject();
        if (text(saved, "refresh_token").isEmpty())
            return deliver(guard, done, sessionError(QStringLiteral("no_session"), QStringLiteral("No saved session")));
        accessToken_ = text(saved, "access_token").toUtf8();
        refreshToken_ = text(saved, "refresh_token").toUtf8();
        expiresAt_ = QDateTime::fromSecsSinceEpoch(saved.value(QStringLiteral("expires_at")).toInteger());
        user_ = saved.value(QStringLiteral("user")).toObject();
        if (QDateTime::currentDateTimeUtc().secsTo(expiresAt_) <= kRefreshAheadSeconds) return refresh(guard, done);
        scheduleRefresh();
        emit accessTokenChanged(accessToken_);
        deliver(guard, done, std::nullopt);
    });
}

void BackendSession::refresh(QObject* context, Done done)
{
    refreshWaiters_.push_back({QPointer<QObject>(context ? context : this), std::move(done)});
    if (refreshing_) return;
    if (refreshToken_.isEmpty())
        return finishRefresh(sessionError(QStringLiteral("no_session"), QStringLiteral("No authenticated user")));
    refreshing_ = true;
    refreshTimer_.stop();
    const quint64 generation = generation_;
    postAuth(QStringLiteral("token?grant_type=refresh_token"),
             {{QStringLiteral("refresh_token"), QString::fromUtf8(refreshToken_)}}, {},
             [this, generation](int status, const QByteArray& body, const QString& networkError) {
                 if (generation != generation_) return;  // the session ended meanwhile
                 if (status == 200) return adopt(QJsonDocument::fromJson(body).object(), this, [this](const auto&) {
                     finishRefresh(std::nullopt);
                 });
                 const BackendError error =
                     status == 0 ? BackendError::transport(networkError) : BackendError::fromReply(status, body);
                 if (status >= 400 && status < 500) {
                     // The server refused the refresh token: this session is over.
                     clearLocal();
                     store_.erase(QString::fromLatin1(kStoreKey), [](bool, const QString&) {});
                     emit signedOut();
                 } else {
                     refreshTimer_.start(kRefreshRetryMs);
                 }
                 finishRefresh(error);
             });
}

void BackendSession::finishRefresh(const std::optional<BackendError>& error)
{
    refreshing_ = false;
    std::vector<Waiter> waiters;
    waiters.swap(refreshWaiters_);
    for (const Waiter& waiter : waiters)
        if (waiter.context) deliver(waiter.context, waiter.done, error);
}

void BackendSession::clearLocal()
{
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
    const QByteArray token = accessToken_;
    const bool wasRefreshing = refreshing_;
    clearLocal();
    if (wasRefreshing) finishRefresh(sessionError(QStringLiteral("signed_out"), QStringLiteral("Signed out")));
    // Best effort: the session ends here even when the server cannot be told.
    if (!token.isEmpty()) postAuth(QStringLiteral("logout"), {}, token, [](int, const QByteArray&, const QString&) {});
    store_.erase(QString::fromLatin1(kStoreKey), [this, guard, done](bool ok, const QString& error) {
        emit signedOut();
        deliver(guard, done, ok ? std::nullopt : std::optional(sessionError(QStringLiteral("store_failed"), error)));
    });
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
        if (guard && done) done(status > 0, status > 0 ? QString() : reply->errorString());
    });
}

}  // namespace orvo::backend
