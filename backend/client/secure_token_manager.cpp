/*
 * Keeps the session's tokens, user id, version and last refresh time as separate entries of a
 * `TokenStore`. The store answers through callbacks, so lists of keys are worked off one at a
 * time: `loadFrom`, `saveAll` and `eraseFrom` take the first item, wait for its answer and
 * continue with the rest. Reading and writing the tokens are built on these chains, and a write
 * also reads its tokens back before it reports success. If the manager is destroyed midway, the
 * chain stops and `done` is not called. The expiry check works on the token text alone and does
 * not touch the store.
 */
#include "backend/client/secure_token_manager.h"

#include "backend/client/token_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>


namespace orvo::backend {

namespace {
QString key(const char* name) { return QString::fromLatin1(name); }

// Missing text, text that is not a number, a number too large for `int`, zero and negatives all
// give 0, so 0 stands for no usable version. Surrounding spaces are allowed: ` 7 ` gives 7.
int versionOf(const std::optional<QString>& text)
{
    bool ok = false;
    const int version = text ? text->trimmed().toInt(&ok) : 0;
    return ok && version > 0 ? version : 0;
}
}  // namespace

// The clock is held as a function, and `writeTokens` asks it for the time stamp it stores.
SecureTokenManager::SecureTokenManager(TokenStore& store, TokenRefreshLog log, QObject* parent)
    : QObject(parent), store_(store), log_(std::move(log)), now_([] { return QDateTime::currentDateTime(); })
{
}

void SecureTokenManager::loadAll(const QStringList& keys, std::function<void(const Entries&, const QString&)> done)
{
    loadFrom(keys, {}, std::move(done));
}

// One entry after another: the store answers each on this thread.
void SecureTokenManager::loadFrom(QStringList keys, Entries entries,
                                  std::function<void(const Entries&, const QString&)> done)
{
    if (keys.isEmpty()) return done(entries, {});
    const QString name = keys.takeFirst();
    const QPointer<SecureTokenManager> guard(this);
    store_.load(name, [guard, keys, entries, done, name](std::optional<QString> value, const QString& error) mutable {
        if (!guard) return;
        // The first error ends the chain. `done` then gets the entries read so far along with the
        // error, so callers must check the error before using them.
        if (!error.isEmpty()) return done(entries, error);
        // A key without a stored value is entered as an empty optional, which is not an error;
        // callers decide what a missing entry means.
        entries.insert(name, value);
        guard->loadFrom(keys, entries, done);
    });
}

void SecureTokenManager::saveAll(QList<QPair<QString, QString>> entries, std::function<void(const QString&)> done)
{
    if (entries.isEmpty()) return done({});
    const QPair<QString, QString> first = entries.takeFirst();
    const QPointer<SecureTokenManager> guard(this);
    store_.save(first.first, first.second, [this, guard, entries, done](bool ok, const QString& error) {
        if (!guard) return;
        // The first failed save ends the chain; entries saved before it stay in the store.
        if (!ok) return done(error.isEmpty() ? QStringLiteral("could not save ") + entries.value(0).first : error);
        saveAll(entries, done);
    });
}

void SecureTokenManager::readTokens(Read done)
{
    const QStringList keys{key(kAccessKey), key(kRefreshKey), key(kUserKey), key(kVersionKey), key(kLastRefreshKey)};
    loadAll(keys, [this, done](const Entries& entries, const QString& error) {
        // A failed read and an empty store both reach the caller as no value; only the log lines
        // tell them apart.
        if (!error.isEmpty()) {
            log_.fail(QStringLiteral("SECURE: Error reading tokens: ") + error);
            log_.toAuth(QStringLiteral("TOKEN_READ: ERROR ") + error);
            return done(std::nullopt);
        }
        const QString access = entries.value(key(kAccessKey)).value_or(QString());
        const QString refresh = entries.value(key(kRefreshKey)).value_or(QString());
        // Both tokens are required. A missing user id or version is tolerated and becomes an empty
        // string or 0.
        if (access.isEmpty() || refresh.isEmpty()) {
            log_.warn(QStringLiteral("SECURE: No tokens found in secure storage"));
            log_.toAuth(QStringLiteral("TOKEN_READ: No tokens found"));
            return done(std::nullopt);
        }
        SecureTokenData data{access, refresh, entries.value(key(kUserKey)).value_or(QString()),
                             versionOf(entries.value(key(kVersionKey))), std::nullopt};
        // The format must match the one `writeTokens` uses for the stamp. Text that does not parse
        // leaves `lastRefreshAt` unset instead of failing the read.
        const QDateTime last = QDateTime::fromString(entries.value(key(kLastRefreshKey)).value_or(QString()), Qt::ISODateWithMs);
        if (last.isValid()) data.lastRefreshAt = last;
        log_.info(QStringLiteral("SECURE: Tokens loaded (version %1)").arg(data.version));
        log_.info(QStringLiteral("   Refresh token: ") + log_.masked(refresh));
        done(data);
    });
}

// Runs in three steps, each started from the callback of the one before: read the old version and
// refresh token, save the five entries, then load both tokens again and compare. `done` receives
// true only after the comparison succeeds, and a store error in any step goes through `failed`.
void SecureTokenManager::writeTokens(const QString& accessToken, const QString& refreshToken, const QString& userId,
                                     Written done)
{
    const auto failed = [this, done](const QString& error) {
        log_.fail(QStringLiteral("SECURE: Error writing tokens: ") + error);
        log_.toAuth(QStringLiteral("TOKEN_WRITE: ERROR ") + error);
        done(false);
    };
    loadAll({key(kVersionKey), key(kRefreshKey)}, [=, this](const Entries& before, const QString& error) {
        if (!error.isEmpty()) return failed(error);
        // A stored version of 7 makes this write number 8. With nothing usable stored the count
        // starts at 1, and the log line below shows v0->v1.
        const int version = versionOf(before.value(key(kVersionKey))) + 1;
        log_.info(QStringLiteral("SECURE: Writing tokens with version %1").arg(version));
        log_.toAuth(QStringLiteral("TOKEN_WRITE: v%1->v%2 old=%3 new=%4 user=%5")
                        .arg(version - 1)
                        .arg(version)
                        .arg(log_.masked(before.value(key(kRefreshKey)).value_or(QString())), log_.masked(refreshToken),
                             userId));
        const QString stamp = now_().toString(Qt::ISODateWithMs);
        // The tokens come first and the version and stamp last, so a save that breaks off early
        // leaves the old version number in place.
        saveAll({{key(kAccessKey), accessToken},
                 {key(kRefreshKey), refreshToken},
                 {key(kUserKey), userId},
                 {key(kVersionKey), QString::number(version)},
                 {key(kLastRefreshKey), stamp}},
                [=, this](const QString& saveError) {
                    if (!saveError.isEmpty()) return failed(saveError);
                    // A save reported as successful is not taken as proof: the values are loaded
                    // again and must equal the arguments exactly.
                    loadAll({key(kAccessKey), key(kRefreshKey)}, [=, this](const Entries& after, const QString& readError) {
                        if (!readError.isEmpty()) return failed(readError);
                        const QString savedAccess = after.value(key(kAccessKey)).value_or(QString());
                        const QString savedRefresh = after.value(key(kRefreshKey)).value_or(QString());
                        if (savedAccess == accessToken && savedRefresh == refreshToken) {
                            log_.info(QStringLiteral("SECURE: Tokens saved and verified (version %1)").arg(version));
                            log_.info(QStringLiteral("   Refresh token: ") + log_.masked(refreshToken));
                            log_.toAuth(QStringLiteral("TOKEN_WRITE: OK version=%1 refresh=%2")
                                            .arg(version)
                                            .arg(log_.masked(refreshToken)));
                            return done(true);
                        }
                        log_.fail(QStringLiteral("CRITICAL: Secure storage write verification FAILED"));
                        // Only the lengths are logged, which is enough to spot a truncated or
                        // missing value without writing the token text.
                        log_.fail(QStringLiteral("   Access token length expected: %1").arg(accessToken.size()));
                        log_.fail(QStringLiteral("   Access token length saved: %1").arg(savedAccess.size()));
                        log_.fail(QStringLiteral("   Refresh token length expected: %1").arg(refreshToken.size()));
                        log_.fail(QStringLiteral("   Refresh token length saved: %1").arg(savedRefresh.size()));
                        log_.toAuth(QStringLiteral("TOKEN_WRITE: FAILED verification failed for version %1").arg(version));
                        done(false);
                    });
                });
    });
}

void SecureTokenManager::getCurrentVersion(Version done)
{
    loadAll({key(kVersionKey)}, [done](const Entries& entries, const QString& error) {
        // A store error also gives 0, so a caller cannot tell it from a store without a version.
        done(error.isEmpty() ? versionOf(entries.value(key(kVersionKey))) : 0);
    });
}

void SecureTokenManager::clear(Written done)
{
    eraseFrom({key(kAccessKey), key(kRefreshKey), key(kUserKey), key(kVersionKey), key(kLastRefreshKey)}, true,
              std::move(done));
}

void SecureTokenManager::eraseFrom(QStringList keys, bool allErased, Written done)
{
    if (keys.isEmpty()) {
        if (done) done(allErased);
        return;
    }
    const QString name = keys.takeFirst();
    const QPointer<SecureTokenManager> guard(this);
    store_.erase(name, [guard, keys, allErased, done](bool ok, const QString&) {
        // Unlike loading and saving, erasing goes on after a failure. If the second of five keys
        // fails, the other three are still erased and `done` receives false.
        if (guard) guard->eraseFrom(keys, allErased && ok, done);
    });
}

// Reads the `exp` claim, in seconds since the epoch, from the middle part of a three-part token.
// `error` is set only when that part cannot be decoded or is not a JSON object; a wrong number of
// parts or a missing `exp` returns no value and leaves it untouched.
std::optional<qint64> SecureTokenManager::expiryOf(const QString& token, QString* error)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) return std::nullopt;
    // Without the abort flag Qt would skip invalid characters and decode what remains.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    QJsonParseError parseError;
    const QJsonDocument payload = QJsonDocument::fromJson(*decoded, &parseError);
    if (!decoded || parseError.error != QJsonParseError::NoError || !payload.isObject()) {
        if (error) *error = decoded ? parseError.errorString() : QStringLiteral("payload is not base64url");
        return std::nullopt;
    }
    const QJsonValue exp = payload.object().value(QStringLiteral("exp"));
    // An `exp` written as a string is not accepted.
    if (!exp.isDouble()) return std::nullopt;
    return static_cast<qint64>(exp.toDouble());
}

bool SecureTokenManager::isTokenExpiringSoon(const QString& token, int bufferMinutes, const QDateTime& nowUtc) const
{
    QString error;
    const std::optional<qint64> expiry = expiryOf(token, &error);
    // A token whose expiry cannot be read counts as expiring, so the caller is told to refresh
    // rather than to rely on it.
    if (!expiry) {
        if (!error.isEmpty()) log_.info(QStringLiteral("SECURE: Error checking token expiry: ") + error);
        return true;
    }
    // `exp` is in seconds and is scaled to milliseconds before the subtraction. With 299 seconds
    // left the division gives 4, which is below a buffer of 5 and counts as soon; with 300 seconds
    // left it gives 5 and does not.
    const qint64 minutes = (*expiry * 1000 - nowUtc.toMSecsSinceEpoch()) / 60000;  // cut toward zero
    const bool soon = minutes < bufferMinutes;
    log_.info(QStringLiteral("SECURE: Token expires in %1 minutes (%2h), buffer=%3min, needsRefresh=%4")
                  .arg(minutes)
                  .arg(QString::number(static_cast<double>(minutes) / 60.0, 'f', 1))
                  .arg(bufferMinutes)
                  .arg(soon ? QStringLiteral("true") : QStringLiteral("false")));
    return soon;
}

}  // namespace orvo::backend

#include "moc_secure_token_manager.cpp"
