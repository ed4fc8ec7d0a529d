// Renews the backend session once for every process of the user: under the
// "token_refresh.lock" file lock it reads the shared tokens, takes them as
// they are when another process wrote them in the last 30 s or the access
// token still has two minutes, and otherwise spends the stored refresh token
// and stores the new pair under the next version. A refresh token another
// process spent meanwhile ("already used") is answered by waiting for that
// process's tokens, then by one more try. A failure is only reported: it
// never signs anybody out. Lives on the session's thread; answers come there.
#pragma once

#include "backend/client/file_lock_manager.h"
#include "backend/client/secure_token_manager.h"
#include "backend/client/token_refresh_log.h"
#include "backend/client/token_refresher.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace orvo::backend {

class BackendSession;
class TokenStore;

class TokenRefreshService : public QObject, public TokenRefresher {
    Q_OBJECT
public:

    static constexpr int kRecentSeconds = 30;
    static constexpr int kBufferMinutes = 2;
    static constexpr int kRefreshTimeoutMs = 10000;
    static constexpr int kPollRounds = 20;
    static constexpr int kPollIntervalMs = 100;

    // `lockPath` is the lock file every process of the user shares. Destroyed
    // before `session`; it leaves the session to refresh on its own.
    TokenRefreshService(BackendSession& session, TokenStore& store, const QString& lockPath, TokenRefreshLog log,
                        QObject* parent = nullptr);
    ~TokenRefreshService() override;

    // One renewal at a time here; a call made meanwhile runs after it.
    void refreshTokens(const QString& userId, const QString& label, Done done) override;

    [[nodiscard]] SecureTokenManager& tokens() override { return tokens_; }
    [[nodiscard]] FileLockManager& lock() { return lock_; }
    // Local time; tests set it back or forward.
    void setClock(std::function<QDateTime()> now);

private:
    struct Run;

    void start();
    void locked(const std::shared_ptr<Run>& run);
    void renew(const std::shared_ptr<Run>& run, const SecureTokenData& stored);
    void store(const std::shared_ptr<Run>& run, const QString& access, const QString& refresh, bool retry);
    void failed(const std::shared_ptr<Run>& run, const QString& error);
    void poll(const std::shared_ptr<Run>& run, int round);
    void retry(const std::shared_ptr<Run>& run);
    void finish(const std::shared_ptr<Run>& run, const TokenRefreshResult& result);

    BackendSession& session_;
    TokenRefreshLog log_;
    SecureTokenManager tokens_;
    FileLockManager lock_;
    std::function<QDateTime()> now_;
    std::deque<std::shared_ptr<Run>> queue_;
    bool running_ = false;
};

}  // namespace orvo::backend
