/*
 * Brings the process's backend session to a usable state for a push worker and answers whether it
 * is signed in. Control runs through a chain of callbacks: the guard clears a bad saved session,
 * `afterGuard` accepts a live one or restores a saved one, and `fromStoredTokens` compares with
 * the shared token pair, renewing it when needed. `_syncBgSdkSession` then writes the pair into
 * the session's store and has the session restore itself from there. Failures are logged and end
 * in an answer of false or in the next step. `userId_` carries the user's id from the token read
 * to the sync when there is no session.
 */
#include "chat/push/background_backend_start.h"

#include "backend/client/backend_session.h"
#include "backend/client/token_refresh_service.h"
#include "backend/client/token_store.h"
#include "chat/utils/auth_logger.h"
#include "chat/utils/logger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace orvo::chat {

namespace {

// The key the session class itself names, so the entry checked, erased and rewritten here is the
// session's own saved form.
const QString kSessionKey = QString::fromLatin1(backend::BackendSession::kStoreKey);

AuthSessionSnapshot snapshotOf(const backend::BackendSession& session)
{
    return {QString::fromUtf8(session.accessToken()), QString::fromUtf8(session.refreshToken()), session.userId(),
            session.user().value(QStringLiteral("email")).toString()};
}

}  // namespace

BackgroundBackendStart::BackgroundBackendStart(backend::BackendSession& session, backend::TokenStore& store,
                                               backend::TokenRefreshService& refresh, QObject* parent)
    : QObject(parent), session_(session), store_(store), refresh_(refresh)
{
}

void BackgroundBackendStart::_initSupabaseForBackground(QObject* context, std::function<void(bool)> done)
{
    // If the context, or this object when none is given, is destroyed before the chain ends,
    // `done` is dropped and the caller gets no answer.
    const QPointer<QObject> guard(context ? context : this);
    const auto answer = [guard, done](bool authenticated) {
        if (guard) done(authenticated);
    };
    AuthLogger::log(QStringLiteral("BG_INIT: Background handler started"));
    // The guard has to finish first, because `afterGuard` takes up whatever saved session it still
    // finds.
    coldStartGuard([this, answer] { afterGuard(answer); });
}

// Calls `next` on every path, including a failed load and a failed erase, so the start goes on
// whatever the store does.
void BackgroundBackendStart::coldStartGuard(std::function<void()> next)
{
    // With a live session the saved form is left alone; `afterGuard` checks the live token itself.
    if (session_.isSignedIn()) return next();
    store_.load(kSessionKey, [this, next](std::optional<QString> value, const QString& error) {
        if (!error.isEmpty()) {
            AuthLogger::log(QStringLiteral("BG_COLD_START_GUARD: Error: ") + error);
            return next();
        }
        if (!value) {
            AuthLogger::log(QStringLiteral("BG_COLD_START_GUARD: No SDK stored session found"));
            return next();
        }
        QJsonParseError parse{};
        const QJsonDocument saved = QJsonDocument::fromJson(value->toUtf8(), &parse);
        // Doubles as the verdict: left empty, the saved session stays; filled, it is erased and
        // this text is logged. With the limit of 5 minutes, a token with 3 minutes left is erased
        // and one with 20 is kept.
        QString why;
        if (parse.error != QJsonParseError::NoError || !saved.isObject()) {
            why = QStringLiteral("BG_COLD_START_GUARD: Cleared unparseable SDK session — ") +
                  (parse.error != QJsonParseError::NoError ? parse.errorString() : QStringLiteral("not an object"));
        } else {
            const QString access = saved.object().value(QStringLiteral("access_token")).toString();
            if (!access.isEmpty() && refresh_.tokens().isTokenExpiringSoon(access, kExpiringMinutes))
                why = QStringLiteral("BG_COLD_START_GUARD: Cleared expiring SDK session (access=%1)").arg(AuthLogger::tokenHash(access));
        }
        if (why.isEmpty()) {
            AuthLogger::log(QStringLiteral("BG_COLD_START_GUARD: SDK session still valid — keeping it"));
            return next();
        }
        // Taken up, an expired session would be renewed outside the shared lock.
        store_.erase(kSessionKey, [why, next](bool, const QString&) {
            AuthLogger::log(why);
            Logger::info(why);
            next();
        });
    });
}

void BackgroundBackendStart::afterGuard(const std::function<void(bool)>& answer)
{
    Logger::info(QStringLiteral("BACKGROUND AUTH: Worker uses the process's backend session (renewal shared under the lock)"));
    if (session_.isSignedIn()) {
        // The one way to answer true without reading the shared tokens: the session is live and
        // its token lasts beyond the limit.
        if (!refresh_.tokens().isTokenExpiringSoon(QString::fromUtf8(session_.accessToken()), kExpiringMinutes)) {
            Logger::info(QStringLiteral("BACKGROUND AUTH: Session valid, JWT not expired"));
            AuthLogger::log(QStringLiteral("BG_INIT: Existing session valid, JWT OK"));
            return answer(true);
        }
        Logger::info(QStringLiteral("BACKGROUND AUTH: JWT expired/expiring, need to refresh"));
        AuthLogger::log(QStringLiteral("BG_INIT: JWT expired/expiring"));
        // The shared pair is read before any renewal, as it may already be newer than the
        // session's own token.
        return fromStoredTokens(answer);
    }
    Logger::info(QStringLiteral("BACKGROUND AUTH: No session found, attempting to restore"));
    AuthLogger::log(QStringLiteral("BG_INIT: No session, restoring from tokens"));
    // Only a saved session the guard kept is taken up.
    store_.load(kSessionKey, [this, answer](std::optional<QString> value, const QString&) {
        // Only the entry's presence matters here; a load error looks the same as no entry and
        // leads straight to the shared tokens.
        if (!value) return fromStoredTokens(answer);
        // Restored or not, the chain goes on to the shared tokens: a restored session may hold an
        // older pair, and a failed restore can still be made good from them.
        session_.restore(this, [this, answer](const std::optional<backend::BackendError>& error) {
            if (error) Logger::warning(QStringLiteral("BACKGROUND AUTH: Saved session not taken up: ") + error->message);
            fromStoredTokens(answer);
        });
    });
}

void BackgroundBackendStart::fromStoredTokens(const std::function<void(bool)>& answer)
{
    refresh_.tokens().readTokens([this, answer](const std::optional<backend::SecureTokenData>& tokens) {
        // Both halves are required, because the pair is later saved as a whole session. Without
        // them the answer is false, even if a session with an expiring token is live.
        if (!tokens || tokens->accessToken.isEmpty() || tokens->refreshToken.isEmpty()) {
            Logger::error(QStringLiteral("BACKGROUND AUTH: No tokens in SecureTokenManager"));
            AuthLogger::log(QStringLiteral("BG_INIT: ERROR No tokens in SecureTokenManager"));
            return answer(false);
        }
        AuthLogger::log(QStringLiteral("BG_INIT: Tokens loaded (version %1)").arg(tokens->version));
        // A token with 12 minutes left is used as it is; one with 4 minutes left goes to `renew`.
        if (!refresh_.tokens().isTokenExpiringSoon(tokens->accessToken, kExpiringMinutes)) {
            Logger::info(QStringLiteral("BACKGROUND AUTH: Token valid (version %1), syncing SDK session").arg(tokens->version));
            AuthLogger::log(QStringLiteral("BG_INIT: OK Token valid, syncing SDK session"));
            // Must be set before the sync, which does nothing when there is neither a session nor
            // a user id.
            if (!session_.isSignedIn()) userId_ = tokens->userId;
            // The sync reports no result of its own, so the answer is read from the session once
            // it is done.
            return _syncBgSdkSession(tokens->accessToken, tokens->refreshToken,
                                     [this, answer] { answer(session_.isSignedIn()); });
        }
        // Set before the renewal so that the sync after it knows whose session to build; a failed
        // renewal clears it again.
        if (!session_.isSignedIn()) userId_ = tokens->userId;
        renew(tokens->userId, tokens->accessToken, tokens->refreshToken, tokens->version, answer);
    });
}

void BackgroundBackendStart::renew(const QString& userId, const QString& accessToken, const QString& refreshToken,
                                   int version, const std::function<void(bool)>& answer)
{
    Logger::info(QStringLiteral("BACKGROUND AUTH: Refreshing via TokenRefreshService..."));
    AuthLogger::log(QStringLiteral("BG_INIT: Token expiring, refreshing. Current version=%1 refresh=%2")
                        .arg(version).arg(AuthLogger::tokenHash(refreshToken)));
    AuthLogger::logJwtInfo(accessToken, QStringLiteral("BG_INIT_JWT"));
    refresh_.refreshTokens(userId, QStringLiteral("background_init"), [this, answer](const backend::TokenRefreshResult& r) {
        // A success without a refresh token is handled as a failure, since no full pair could be
        // saved. A pair marked `alreadyRefreshed` is taken like a new one.
        if (r.success && !r.refreshToken.isEmpty()) {
            Logger::info(QStringLiteral("BACKGROUND AUTH: Token refreshed successfully"));
            AuthLogger::log(QStringLiteral("BG_INIT: OK Token refreshed (alreadyRefreshed=%1)")
                                .arg(r.alreadyRefreshed ? QStringLiteral("true") : QStringLiteral("false")));
            return _syncBgSdkSession(r.accessToken, r.refreshToken, [this, answer] { answer(session_.isSignedIn()); });
        }
        // Left set, the id would let a later sync without a session build one for this user
        // instead of skipping.
        userId_.clear();
        Logger::error(QStringLiteral("BACKGROUND AUTH: Token refresh failed: ") + r.error);
        AuthLogger::log(QStringLiteral("BG_INIT: ERROR Refresh failed: ") + r.error);
        AuthLogger::dumpDiagnostics(QStringLiteral("Background token refresh failed"), snapshotOf(session_), nullptr);
        answer(false);
    });
}

void BackgroundBackendStart::_syncBgSdkSession(const QString& accessToken, const QString& refreshToken,
                                               std::function<void()> done)
{
    // A direct caller without a session ends here: only the token read supplies the user id needed
    // to build one.
    if (!session_.isSignedIn() && userId_.isEmpty()) {
        AuthLogger::log(QStringLiteral("BG_SDK_SYNC: SDK session is null — skipping (anon key is safe)"));
        return done();
    }
    // Only the access tokens are compared; when they match, neither the store nor the session is
    // touched.
    if (session_.isSignedIn() && QString::fromUtf8(session_.accessToken()) == accessToken) {
        AuthLogger::log(QStringLiteral("BG_SDK_SYNC: SDK already has correct tokens — skipping"));
        return done();
    }
    // Without a session of its own the worker takes up the shared pair of the signed-in user.
    const QJsonObject user = session_.isSignedIn() ? session_.user() : QJsonObject{{QStringLiteral("id"), userId_}};
    // Cleared once `user` has been built, so the id serves a single take-up.
    userId_.clear();
    AuthLogger::log(QStringLiteral("BG_SDK_SYNC: Updating stale SDK session (old_refresh=%1 → new_refresh=%2)")
                        .arg(AuthLogger::tokenHash(QString::fromUtf8(session_.refreshToken())), AuthLogger::tokenHash(refreshToken)));
    QJsonObject saved{{QStringLiteral("access_token"), accessToken},
                      {QStringLiteral("refresh_token"), refreshToken},
                      {QStringLiteral("expires_at"), session_.expiresAt().toSecsSinceEpoch()},
                      {QStringLiteral("user"), user}};
    // Replaces the expiry copied from the current session, which belongs to the old token. The
    // copied value stays only when the new token yields no expiry.
    if (const auto expiry = backend::SecureTokenManager::expiryOf(accessToken)) saved.insert(QStringLiteral("expires_at"), *expiry);
    const QString text = QString::fromUtf8(QJsonDocument(saved).toJson(QJsonDocument::Compact));
    // The session gets the pair by way of the store: `restore` is passed no tokens, so the save
    // has to succeed first. When it fails, the session keeps what it had.
    store_.save(kSessionKey, text, [this, done](bool ok, const QString& error) {
        if (!ok) {
            AuthLogger::log(QStringLiteral("BG_SDK_SYNC: Error: ") + error);
            Logger::error(QStringLiteral("BG_SDK_SYNC: Error syncing SDK session: ") + error);
            return done();
        }
        // `done` runs after a failed restore too; callers that need the outcome look at
        // `isSignedIn()`.
        session_.restore(this, [done](const std::optional<backend::BackendError>& failed) {
            if (failed) {
                AuthLogger::log(QStringLiteral("BG_SDK_SYNC: Error: ") + failed->message);
                Logger::error(QStringLiteral("BG_SDK_SYNC: Error syncing SDK session: ") + failed->message);
            } else {
                AuthLogger::log(QStringLiteral("BG_SDK_SYNC: OK — SDK session updated with fresh tokens"));
            }
            done();
        });
    });
}

}  // namespace orvo::chat
