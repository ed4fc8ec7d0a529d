// What the backend session asks when its tokens need renewing and another
// process of the user may renew them too: the session holds one of these and
// knows nothing of how the renewal is shared (TokenRefreshService does it).
#pragma once

#include <QString>

#include <functional>

namespace orvo::backend {

class SecureTokenManager;

struct TokenRefreshResult {
    bool success = false;
    QString accessToken;
    QString refreshToken;
    // This call did not renew the session itself.
    bool alreadyRefreshed = false;
    QString error;
};

class TokenRefresher {
public:
    using Done = std::function<void(const TokenRefreshResult&)>;

    virtual ~TokenRefresher() = default;
    // Answers once, on the session's thread.
    virtual void refreshTokens(const QString& userId, const QString& label, Done done) = 0;
    // The tokens every process of the user shares.
    [[nodiscard]] virtual SecureTokenManager& tokens() = 0;
};

}  // namespace orvo::backend
