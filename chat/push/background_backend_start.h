// The backend client of a push worker: the process's one backend session, so
// the worker shares its tokens and its renewal (under the cross-process
// refresh lock) instead of starting a second client. Before use it removes a
// saved session whose access token is expiring or unreadable (taking it up
// would spend its refresh token outside the lock), takes up a saved session
// when the worker starts without one, and aligns the session with the shared
// tokens, renewing them only when they are expiring. Tokens reach the logs
// masked only. Lives on the session's thread.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace orvo::backend {
class BackendSession;
class TokenRefreshService;
class TokenStore;
}  // namespace orvo::backend

namespace orvo::chat {

class BackgroundBackendStart : public QObject {
    Q_OBJECT
public:
    // A token expiring within this many minutes counts as expiring.
    static constexpr int kExpiringMinutes = 5;

    // `store` holds the session's saved form; all three outlive this object.
    BackgroundBackendStart(backend::BackendSession& session, backend::TokenStore& store,
                           backend::TokenRefreshService& refresh, QObject* parent = nullptr);

    // Answers whether an authenticated session is in place; never fails.
    void _initSupabaseForBackground(QObject* context, std::function<void(bool authenticated)> done);
    // Brings the session's tokens in line with the pair; never fails.
    void _syncBgSdkSession(const QString& accessToken, const QString& refreshToken, std::function<void()> done);

private:
    void coldStartGuard(std::function<void()> next);
    void afterGuard(const std::function<void(bool)>& answer);
    void fromStoredTokens(const std::function<void(bool)>& answer);
    void renew(const QString& userId, const QString& accessToken, const QString& refreshToken, int version,
               const std::function<void(bool)>& answer);

    backend::BackendSession& session_;
    backend::TokenStore& store_;
    backend::TokenRefreshService& refresh_;
    // Set while a worker without a session takes up the shared tokens of this user.
    QString userId_;
};

}  // namespace orvo::chat
