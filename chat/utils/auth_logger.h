#pragma once

#include "backend/client/backend_error.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvo::chat {

// What the auth log shows of the backend client's current session.
struct AuthSessionSnapshot {
    QString accessToken;
    QString refreshToken;
    QString userId;
    QString email;
};

// The small "auth_debug.log" beside the chat log: why a session was lost.
// Every entry also goes to the chat log under "AUTH". Tokens are only ever
// written masked. Nothing here fails to its caller.
class AuthLogger {
public:
    static constexpr const char* kFileName = "auth_debug.log";
    static constexpr qint64 kTrimAboveBytes = 400000;
    static constexpr int kKeepPieces = 2000;

    static void log(const QString& message);
    static void logLock(const QString& owner);
    static void logRefresh(const QString& context, const QString& newRefreshToken, int newVersion,
                           const QString& oldRefreshToken, int oldVersion);
    static void logError(const QString& context, const QString& error, const QString& stackTrace,
                         const std::optional<backend::BackendError>& authError = std::nullopt);
    static void logSessionState(const QString& context, const std::optional<AuthSessionSnapshot>& session);
    static void logJwtInfo(const QString& token, const QString& context,
                           const QDateTime& nowUtc = QDateTime::currentDateTimeUtc());
    // `transports` names the active transports (wifi, ethernet, mobile, none, ...);
    // it may throw, which is logged.
    static void logNetworkState(const QString& context, const std::function<QStringList()>& transports);
    static void dumpDiagnostics(const QString& title, const std::optional<AuthSessionSnapshot>& session,
                                const std::function<QStringList()>& transports);

    [[nodiscard]] static QString tokenHash(const QString& token);
    // The state words of an expiry `secondsLeft` seconds away.
    [[nodiscard]] static QString expiryState(qint64 secondsLeft);
    [[nodiscard]] static QString filePath();
};

}  // namespace orvo::chat
