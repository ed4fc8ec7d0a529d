/*
 * Builds the callbacks through which a backend session reports its token refresh steps. General
 * lines go to Logger and the rest to AuthLogger. Session and network details are read when a
 * callback runs, not when make() is called, so each entry shows the state of that moment. The
 * callbacks hold QPointers by value, which keep neither object alive but tell when one is gone.
 */
#include "chat/utils/session_refresh_log.h"

#include "backend/client/backend_session.h"
#include "chat/services/network_health.h"
#include "chat/utils/auth_logger.h"
#include "chat/utils/logger.h"

#include <QPointer>

namespace orvo::chat {

namespace {
std::optional<AuthSessionSnapshot> snapshotOf(const QPointer<backend::BackendSession>& session)
{
    // A destroyed session and a signed-out one give the same empty result, so the callbacks below
    // need no check of their own.
    if (!session || !session->isSignedIn()) return std::nullopt;
    return AuthSessionSnapshot{QString::fromUtf8(session->accessToken()), QString::fromUtf8(session->refreshToken()),
                               session->userId(), session->user().value(QStringLiteral("email")).toString()};
}
}  // namespace

backend::TokenRefreshLog SessionRefreshLog::make(backend::BackendSession& session, ConnectivitySource* source)
{
    const QPointer<backend::BackendSession> guard(&session);
    const QPointer<ConnectivitySource> feed(source);
    // Two words for two cases: "unknown" when there is no source or it has been destroyed, "none"
    // when the source answers with an empty list. AuthLogger receives the function itself, not a
    // list read beforehand.
    const auto transports = [feed]() -> QStringList {
        if (!feed) return {QStringLiteral("unknown")};
        const QStringList active = feed->transports();
        return active.isEmpty() ? QStringList{QStringLiteral("none")} : active;
    };
    backend::TokenRefreshLog log;
    log.line = [](backend::TokenRefreshLog::Level level, const QString& text) {
        switch (level) {
        case backend::TokenRefreshLog::Level::info: return Logger::info(text);
        case backend::TokenRefreshLog::Level::warning: return Logger::warning(text);
        case backend::TokenRefreshLog::Level::error: return Logger::error(text);
        }
    };
    log.auth = [](const QString& text) { AuthLogger::log(text); };
    log.sessionState = [guard](const QString& context) { AuthLogger::logSessionState(context, snapshotOf(guard)); };
    log.networkState = [transports](const QString& context) { AuthLogger::logNetworkState(context, transports); };
    log.diagnostics = [guard, transports](const QString& title) {
        AuthLogger::dumpDiagnostics(title, snapshotOf(guard), transports);
    };
    log.error = [](const QString& context, const QString& error) { AuthLogger::logError(context, error, {}); };
    log.mask = [](const QString& token) { return AuthLogger::tokenHash(token); };
    log.refreshed = [](const QString& label, const QString& newRefresh, int newVersion, const QString& oldRefresh,
                       int oldVersion) { AuthLogger::logRefresh(label, newRefresh, newVersion, oldRefresh, oldVersion); };
    return log;
}

}  // namespace orvo::chat
