// The auth service under /auth/v1: password sign-in (repeated failures of one
// e-mail or of one client address wait and lock, answered 429 as the service's rate limit), refresh-token rotation
// with reuse detection, the current user, logout and the service-key admin
// calls. Users and sessions live in the auth schema of the backend database.
#pragma once

#include "tools/backend-standin/sign_in_throttle.h"
#include "tools/backend-standin/standin_context.h"

namespace orvo::standin {

class AuthHandler {
public:
    explicit AuthHandler(StandinContext& context)
        : context_(context), throttle_([] { return StandinContext::nowMs(); }),
          addresses_([] { return StandinContext::nowMs(); }, SignInThrottle::kAddressRules)
    {
    }
    [[nodiscard]] HttpResponse handle(const HttpRequest& request, const QString& path);

    enum class SessionCheck { Valid, Missing, Invalid };
    // Whether an access token's session still exists (used by realtime too).
    [[nodiscard]] SessionCheck sessionOf(const QJsonObject& claims);

private:
    HttpResponse passwordGrant(const QJsonObject& body, const QString& peer);
    HttpResponse refreshGrant(const QJsonObject& body);
    HttpResponse currentUser(const HttpRequest& request);
    // The signed-in user changes its own password (a PUT to "user").
    HttpResponse updateCurrentUser(const HttpRequest& request, const QJsonObject& body);
    HttpResponse logout(const HttpRequest& request);
    HttpResponse admin(const HttpRequest& request, const QString& rest, const QJsonObject& body);
    // A new access token and the session answer for a user, session and refresh token.
    HttpResponse issue(const QString& userId, const QString& sessionId, const QByteArray& refreshToken);
    std::optional<QJsonObject> verifiedUserToken(const HttpRequest& request, HttpResponse& refusal);

    StandinContext& context_;
    SignInThrottle throttle_;   // failed password grants per e-mail
    SignInThrottle addresses_;  // and per client address, which may try many e-mails
};

}  // namespace orvo::standin
