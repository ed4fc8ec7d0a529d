// The signed-in session with the hosted backend: password sign-in, the access
// and refresh tokens (kept only in memory and in the `TokenStore`), refresh
// ahead of expiry and on demand with at most one refresh request in flight for
// every caller (the service revokes a session whose used refresh token comes
// back), sign-out and the health probe. Lives on one thread (the UI thread in
// the program) and never blocks it; answers come back on that thread and are
// dropped when their context object is gone.
#pragma once

#include "backend/client/backend_config.h"
#include "backend/client/backend_error.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace orvo::backend {

class TokenStore;
class TokenRefresher;

class BackendSession : public QObject {
    Q_OBJECT
public:
    // nullopt on success.
    using Done = std::function<void(const std::optional<BackendError>&)>;
    // reachable is true when any HTTP status came back.
    using HealthDone = std::function<void(bool reachable, const QString& why)>;

    // The credential store key of the saved session.
    static constexpr const char* kStoreKey = "backend_session";
    static constexpr int kHealthTimeoutMs = 4000;
    static constexpr int kRequestTimeoutMs = 15000;
    // A refresh starts this long before the access token expires.
    static constexpr int kRefreshAheadSeconds = 60;

    // `network` is used when given (it must outlive the session), else one of its own.
    BackendSession(BackendConfig config, TokenStore& store, QNetworkAccessManager* network = nullptr,
                   QObject* parent = nullptr);
    ~BackendSession() override;

    [[nodiscard]] const BackendConfig& config() const { return config_; }
    [[nodiscard]] QNetworkAccessManager& network() const { return *network_; }
    [[nodiscard]] bool isSignedIn() const { return !accessToken_.isEmpty(); }
    [[nodiscard]] QByteArray accessToken() const { return accessToken_; }
    [[nodiscard]] QString userId() const { return user_.value(QStringLiteral("id")).toString(); }
    [[nodiscard]] QJsonObject user() const { return user_; }
    [[nodiscard]] QDateTime expiresAt() const { return expiresAt_; }
    [[nodiscard]] QByteArray refreshToken() const { return refreshToken_; }

    // From now on every refresh goes through `service` (which must outlive the
    // session): renewals shared with the user's other processes, tokens they
    // made taken at once, and a failed refresh never signs out. Sign-in stores
    // the first pair there; sign-out forgets it.
    void setRefreshService(TokenRefresher* service) { refreshService_ = service; }
    [[nodiscard]] TokenRefresher* refreshService() const { return refreshService_; }

    using Renewed = std::function<void(const std::optional<QJsonObject>& session, const std::optional<BackendError>& error)>;
    // One refresh request with `refreshToken`, changing nothing here: the
    // service's answer, or its error (code "timeout" after `timeoutMs`).
    void renewWith(const QString& refreshToken, int timeoutMs, QObject* context, Renewed done);
    // An error as one text that keeps the service's code ("... (refresh_token_already_used)").
    [[nodiscard]] static QString errorText(const BackendError& error);

    void signInWithPassword(const QString& email, const QString& password, QObject* context, Done done);
    // Takes up a session saved by an earlier sign-in; an error when none is saved.
    void restore(QObject* context, Done done);
    // Joins the refresh in flight when there is one; otherwise starts one.
    void refresh(QObject* context, Done done);
    // Ends the session on the server (best effort) and forgets it here and in the store.
    void signOut(QObject* context, Done done);
    void probeHealth(QObject* context, HealthDone done);

signals:
    // A new access token (sign-in, refresh, restore); realtime pushes it to its channels.
    void accessTokenChanged(const QByteArray& token);
    void signedOut();

private:
    struct Waiter {
        QPointer<QObject> context;
        Done done;
    };
    using ReplyDone = std::function<void(int status, const QByteArray& body, const QString& networkError)>;

    QNetworkReply* sendAuth(const QString& path, const QJsonObject& body, const QByteArray& bearer, int timeoutMs);
    void resume(QObject* context, Done done);
    void postAuth(const QString& path, const QJsonObject& body, const QByteArray& bearer, ReplyDone done);
    void adopt(const QJsonObject& answer, QObject* context, Done done);
    void finishRefresh(const std::optional<BackendError>& error);
    void refreshThroughService();
    void adoptTokens(const QString& accessToken, const QString& refreshToken);
    void clearLocal();
    void scheduleRefresh();
    void deliver(QObject* context, const Done& done, const std::optional<BackendError>& error);
    [[nodiscard]] QJsonObject stored() const;

    BackendConfig config_;
    TokenStore& store_;
    QNetworkAccessManager* network_;
    QByteArray accessToken_;
    QByteArray refreshToken_;
    QDateTime expiresAt_;
    QJsonObject user_;
    bool refreshing_ = false;
    std::vector<Waiter> refreshWaiters_;
    QTimer refreshTimer_;
    TokenRefresher* refreshService_ = nullptr;
    // Bumped when the session ends, so answers for an ended session are ignored.
    quint64 generation_ = 0;
};

}  // namespace orvo::backend
