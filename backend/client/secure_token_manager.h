// The session's tokens as every process of the user shares them: access and
// refresh token, user id, a version raised by each write and the time of the
// last write, in five entries of the OS credential store. A process that
// finds a higher version than it read knows another one renewed the session.
// Lives on the session's thread; answers come there, later.
#pragma once

#include "backend/client/token_refresh_log.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace orvo::backend {

class TokenStore;

struct SecureTokenData {
    QString accessToken;
    QString refreshToken;
    QString userId;
    int version = 0;
    std::optional<QDateTime> lastRefreshAt;
};

class SecureTokenManager : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kAccessKey = "secure_access_token";
    static constexpr const char* kRefreshKey = "secure_refresh_token";
    static constexpr const char* kUserKey = "secure_user_id";
    static constexpr const char* kVersionKey = "secure_token_version";
    static constexpr const char* kLastRefreshKey = "secure_last_refresh";

    using Read = std::function<void(const std::optional<SecureTokenData>&)>;
    using Written = std::function<void(bool saved)>;
    using Version = std::function<void(int version)>;

    SecureTokenManager(TokenStore& store, TokenRefreshLog log, QObject* parent = nullptr);

    void readTokens(Read done);
    // Saves a new pair under the next version and reads it back.
    void writeTokens(const QString& accessToken, const QString& refreshToken, const QString& userId, Written done);
    // 0 on any failure.
    void getCurrentVersion(Version done);
    // Forgets the tokens (sign-out); the next write starts at version 1 again.
    void clear(Written done);

    // Whether `token` expires within `bufferMinutes` of `nowUtc` (whole minutes,
    // cut toward zero); a token without a readable "exp" always counts as expiring.
    [[nodiscard]] bool isTokenExpiringSoon(const QString& token, int bufferMinutes,
                                           const QDateTime& nowUtc = QDateTime::currentDateTimeUtc()) const;
    // The "exp" claim of a JWT in seconds since 1970, or none.
    [[nodiscard]] static std::optional<qint64> expiryOf(const QString& token, QString* error = nullptr);

    // What "now" is for the last-refresh time; tests move it.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

private:
    using Entries = QMap<QString, std::optional<QString>>;
    void loadAll(const QStringList& keys, std::function<void(const Entries&, const QString& error)> done);
    void loadFrom(QStringList keys, Entries entries, std::function<void(const Entries&, const QString& error)> done);
    void eraseFrom(QStringList keys, bool allErased, Written done);
    void saveAll(QList<QPair<QString, QString>> entries, std::function<void(const QString& error)> done);

    TokenStore& store_;
    TokenRefreshLog log_;
    std::function<QDateTime()> now_;
};

}  // namespace orvo::backend
