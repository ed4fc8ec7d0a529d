/*
 * Carries queued refresh requests, one at a time, through a chain of asynchronous steps under the
 * shared file lock. The steps pass one Run along: start takes the lock, locked judges the stored
 * pair, renew spends its refresh token and store saves the answer. If the server says the token
 * was already used, failed turns to poll and then to a single retry. Each path ends in finish,
 * which frees the lock, drops the run and answers the caller; a new branch must get there exactly
 * once, or the queue stops.
 */
#include "backend/client/token_refresh_service.h"

#include "backend/client/backend_session.h"

#include <QTimer>

namespace orvo::backend {

namespace {
// The session-refresh call of the client, as the logs name it.
const QString kRefreshCall = QStringLiteral("refreshSession()");
const QString kOwner = QStringLiteral("unknown");

// Decides whether a failure leads to polling or ends the run. It matches text, case-sensitively,
// in both the prose and the code spelling, so the error text handed to failed must keep the
// server's wording.
bool spentElsewhere(const QString& error)
{
    return error.contains(QLatin1String("already used")) || error.contains(QLatin1String("already_used"));
}
}  // namespace

// State of one refreshTokens call, shared by the callbacks of its steps so that it lives until the
// last of them is gone.
struct TokenRefreshService::Run {
    QString userId;
    QString label;
    Done done;
    qint64 startedMs = 0;
    // Polling accepts a stored pair only above this version.
    int pollVersion = 0;
    // The pair as it was before the renewal, kept because the store is overwritten by the time the
    // refreshed hook reports both.
    QString oldRefresh;
    int oldVersion = 0;
    QString tag() const { return QStringLiteral("REFRESH: [") + label + QStringLiteral("] "); }
};

// The log is copied, not moved, since the token manager and the lock's callback need it too. The
// constructor does not attach the service to the session.
TokenRefreshService::TokenRefreshService(BackendSession& session, TokenStore& store, const QString& lockPath,
                                         TokenRefreshLog log, QObject* parent)
    : QObject(parent), session_(session), log_(log), tokens_(store, log),
      lock_(lockPath,
            [log](const QString& line, bool toAuthLog) {
                // Lines not meant for the authentication log get their level from their wording:
                // one with "Error" or "Failed" in it is logged as an error, any other as info.
                // Rewording the lock's messages can therefore change their level.
                if (toAuthLog) log.toAuth(line);
                else if (line.contains(QLatin1String("Error")) || line.contains(QLatin1String("Failed"))) log.fail(line);
                else log.info(line);
            }),
      now_([] { return QDateTime::currentDateTime(); })
{
}

TokenRefreshService::~TokenRefreshService()
{
    // A different refresher set in the meantime is left in place.
    if (session_.refreshService() == this) session_.setRefreshService(nullptr);
}

// Sets both clocks together, so that the age check here and the token manager's own times do not
// drift apart. The copy has to come before the move, which may leave the argument empty.
void TokenRefreshService::setClock(std::function<QDateTime()> now)
{
    now_ = now;
    tokens_.setClock(std::move(now));
}

// Calls are not merged, even for the same user. A second one waits its turn, reads the store
// afresh and often ends there, because the pair the first one saved passes the checks in locked.
void TokenRefreshService::refreshTokens(const QString& userId, const QString& label, Done done)
{
    auto run = std::make_shared<Run>();
    run->userId = userId;
    run->label = label.isEmpty() ? QStringLiteral("unknown") : label;
    run->done = std::move(done);
    log_.toAuth(run->tag() + QStringLiteral("Starting refresh request for user ") + userId);
    queue_.push_back(run);
    if (!running_) start();
}

void TokenRefreshService::start()
{
    if (queue_.empty()) return;
    // Set before the lock is asked for: if the answer came inside acquireLock, finish would clear
    // the flag first, and setting it afterwards would block the queue for good.
    running_ = true;
    // The run stays at the front until finish pops it; running_ keeps a second one from starting
    // meanwhile.
    const std::shared_ptr<Run> run = queue_.front();
    run->startedMs = QDateTime::currentMSecsSinceEpoch();
    lock_.acquireLock([this, run](bool acquired) {
        if (acquired) return locked(run);
        log_.toAuth(QStringLiteral("LOCK: withLock FAILED for ") + kOwner);
        finish(run, {false, {}, {}, false, QStringLiteral("Failed to acquire lock for token refresh")});
    });
}

// Runs with the lock held, and it stays held across the callbacks until finish. Reading the store
// only now matters: another process may have replaced the pair while this one waited for the lock.
void TokenRefreshService::locked(const std::shared_ptr<Run>& run)
{
    log_.toAuth(QStringLiteral("LOCK: acquired by refreshTokens/") + run->label);
    tokens_.readTokens([this, run](const std::optional<SecureTokenData>& stored) {
        if (!stored) {
            log_.toAuth(run->tag() + QStringLiteral("FAILED - No tokens in secure storage"));
            return finish(run, {false, {}, {}, false, QStringLiteral("No tokens found in secure storage")});
        }
        log_.toAuth(run->tag() + QStringLiteral("Found tokens version=%1 refresh=%2")
                                     .arg(stored->version)
                                     .arg(log_.masked(stored->refreshToken)));
        // The check needs both ids; if either is empty, the pair is accepted.
        if (!stored->userId.isEmpty() && !run->userId.isEmpty() && stored->userId != run->userId) {
            // Another user's session must never become this one's.
            log_.toAuth(run->tag() + QStringLiteral("FAILED - stored tokens belong to another user"));
            return finish(run, {false, {}, {}, false, QStringLiteral("Stored tokens belong to another user")});
        }
        if (stored->lastRefreshAt) {
            // A time up to 30 s ahead (clocks of two processes) still counts as recent;
            // one further ahead means the clock was set back and must not stop renewal.
            const qint64 age = stored->lastRefreshAt->secsTo(now_());
            // The bounds differ: a pair written 29 s ago is taken and one written 30 s ago is not,
            // while a time 30 s ahead (age -30) still counts. At age -45 the expiry check below
            // decides. A recent pair is returned without looking at its expiry.
            if (age < kRecentSeconds && age >= -kRecentSeconds) {
                log_.info(QStringLiteral("REFRESH: Tokens recently refreshed by another process (%1s ago)").arg(age));
                log_.toAuth(run->tag() + QStringLiteral("Skipped - recently refreshed %1s ago").arg(age));
                return finish(run, {true, stored->accessToken, stored->refreshToken, true, {}});
            }
        }
        if (!tokens_.isTokenExpiringSoon(stored->accessToken, kBufferMinutes, now_().toUTC())) {
            log_.info(QStringLiteral("REFRESH: Token no longer needs refresh (buffer=2min)"));
            log_.toAuth(run->tag() + QStringLiteral("Skipped - token still valid (buffer=2min)"));
            return finish(run, {true, stored->accessToken, stored->refreshToken, true, {}});
        }
        renew(run, *stored);
    });
}

// Spends the stored refresh token, not the one the session holds, since another process may have
// stored a newer one. The session state read here goes into log lines and does not change the
// flow.
void TokenRefreshService::renew(const std::shared_ptr<Run>& run, const SecureTokenData& stored)
{
    run->oldRefresh = stored.refreshToken;
    run->oldVersion = stored.version;
    log_.info(QStringLiteral("REFRESH: Performing token refresh..."));
    log_.info(QStringLiteral("   Using refresh token: ") + log_.masked(stored.refreshToken));
    if (log_.sessionState) log_.sessionState(QStringLiteral("REFRESH_BEFORE"));
    if (log_.networkState) log_.networkState(QStringLiteral("REFRESH_BEFORE"));
    const QString sdkMask = log_.masked(QString::fromUtf8(session_.refreshToken()));
    const QString storedMask = log_.masked(stored.refreshToken);
    // The match flag compares the masked forms, so it is a hint for the log reader and no proof
    // that the tokens are equal.
    log_.toAuth(run->tag() + QStringLiteral("SDK_refresh=%1 stored_refresh=%2 match=%3")
                                 .arg(sdkMask, storedMask, sdkMask == storedMask ? QStringLiteral("true") : QStringLiteral("false")));
    if (!session_.isSignedIn()) {
        log_.toAuth(run->tag() + QStringLiteral("WARNING - SDK session is NULL before refresh call!"));
        const QString user = session_.userId().left(8);
        log_.toAuth(run->tag() + QStringLiteral("SDK currentUser=") + (user.isEmpty() ? QStringLiteral("NULL") : user));
    }
    log_.toAuth(run->tag() + QStringLiteral("Calling Supabase ") + kRefreshCall + QStringLiteral(" with refresh=") + storedMask);
    // The callback keeps its own copy of the stored pair, because the reference passed in need not
    // outlive this call and the old refresh token may be needed below.
    session_.renewWith(stored.refreshToken, kRefreshTimeoutMs, this,
                       [this, run, stored](const std::optional<QJsonObject>& answer, const std::optional<BackendError>& error) {
                           if (error) {
                               // The timeout text does not contain "already used", so a timed-out
                               // renewal ends the run without polling.
                               return failed(run, error->isTransport() && error->code == QLatin1String("timeout")
                                                      ? QStringLiteral("Token refresh timed out after 10 seconds")
                                                      : BackendSession::errorText(*error));
                           }
                           const QString access = answer ? answer->value(QStringLiteral("access_token")).toString() : QString();
                           if (access.isEmpty()) {
                               log_.toAuth(run->tag() + QStringLiteral("FAILED - Supabase returned null session"));
                               if (log_.sessionState) log_.sessionState(QStringLiteral("REFRESH_NULL_SESSION"));
                               if (log_.networkState) log_.networkState(QStringLiteral("REFRESH_NULL_NETWORK"));
                               if (log_.diagnostics) log_.diagnostics(kRefreshCall + QStringLiteral(" returned null"));
                               return failed(run, QStringLiteral("Auth session missing! (status 400)"));
                           }
                           // A missing refresh token is no failure: the new access token is saved
                           // with the old refresh token.
                           QString refresh = answer->value(QStringLiteral("refresh_token")).toString();
                           if (refresh.isEmpty()) {
                               log_.warn(QStringLiteral("REFRESH: Supabase returned null refresh token - keeping old one"));
                               log_.warn(QStringLiteral("   This is unusual but we will continue with old refresh token"));
                               log_.toAuth(run->tag() + QStringLiteral("WARNING - null refresh token returned, keeping old"));
                               refresh = stored.refreshToken;
                           }
                           log_.info(QStringLiteral("REFRESH: Got new tokens from Supabase"));
                           log_.info(QStringLiteral("   New refresh token: ") + log_.masked(refresh));
                           store(run, access, refresh, false);
                       });
}

// Saves the pair while the lock is still held and answers success only after the write. The retry
// flag picks the way out of a failed save: the first try reports a text, the retry passes an empty
// one, which ends the run. In both cases the caller gets no tokens.
void TokenRefreshService::store(const std::shared_ptr<Run>& run, const QString& access, const QString& refresh, bool retry)
{
    tokens_.writeTokens(access, refresh, run->userId, [this, run, access, refresh, retry](bool saved) {
        if (!saved) {
            if (retry) {
                log_.fail(QStringLiteral("REFRESH: Retry also failed: Failed to save refreshed tokens"));
                return failed(run, {});
            }
            log_.fail(QStringLiteral("REFRESH: Failed to save new tokens to secure storage!"));
            log_.toAuth(run->tag() + QStringLiteral("FAILED - could not save to secure storage"));
            return failed(run, QStringLiteral("Failed to save refreshed tokens"));
        }
        if (retry) {
            log_.info(QStringLiteral("REFRESH: Retry succeeded"));
            return finish(run, {true, access, refresh, false, {}});
        }
        // The version is read back just for the log; the retry path above skips this step and the
        // refreshed hook.
        tokens_.getCurrentVersion([this, run, access, refresh](int version) {
            if (log_.refreshed) log_.refreshed(run->label, refresh, version, run->oldRefresh, run->oldVersion);
            log_.info(QStringLiteral("REFRESH: Tokens refreshed and saved successfully (version %1)").arg(version));
            finish(run, {true, access, refresh, false, {}});
        });
    });
}

// `error` empty: the retry failed, the poll is over.
void TokenRefreshService::failed(const std::shared_ptr<Run>& run, const QString& error)
{
    if (error.isEmpty()) {
        log_.fail(QStringLiteral("REFRESH: All refresh attempts failed - returning failure (no sign-out)"));
        return finish(run, {false, {}, {}, false, QStringLiteral("Refresh token already used and retry failed")});
    }
    log_.fail(QStringLiteral("REFRESH: Error: ") + error);
    if (log_.error) log_.error(QStringLiteral("refreshTokens/") + run->label, error);
    if (log_.sessionState) log_.sessionState(QStringLiteral("REFRESH_FAIL_STATE"));
    if (log_.networkState) log_.networkState(QStringLiteral("REFRESH_FAIL_NETWORK"));
    // Other errors end the run here with their text passed on to the caller.
    if (!spentElsewhere(error)) return finish(run, {false, {}, {}, false, error});
    log_.info(QStringLiteral("REFRESH: Token already used - polling for new tokens"));
    log_.toAuth(run->tag() + QStringLiteral("Token already used - waiting for other process"));
    // Newer than the pair whose token was spent, not than what is stored now:
    // the other process may have stored its pair before this answer came back.
    run->pollVersion = run->oldVersion;
    log_.toAuth(run->tag() + QStringLiteral("Polling for version > %1").arg(run->pollVersion));
    // Polling is entered from here alone, and the retry reports its failures with an empty text,
    // so a run polls at most once.
    poll(run, 0);
}

// Waits first, then reads, and starts the next round only after the read has answered, so reads do
// not overlap. Rounds 0 to 19 at 100 ms make 2 s plus the reading time. If version 7 was spent, a
// stored 7 or a missing pair keeps it waiting and 8 ends it.
void TokenRefreshService::poll(const std::shared_ptr<Run>& run, int round)
{
    if (round == kPollRounds) return retry(run);
    QTimer::singleShot(kPollIntervalMs, this, [this, run, round] {
        tokens_.readTokens([this, run, round](const std::optional<SecureTokenData>& stored) {
            if (!stored || stored->version <= run->pollVersion) return poll(run, round + 1);
            log_.info(QStringLiteral("REFRESH: Found new tokens from another process (version %1)").arg(stored->version));
            log_.toAuth(run->tag() + QStringLiteral("OK Found new tokens version=%1 from other process").arg(stored->version));
            finish(run, {true, stored->accessToken, stored->refreshToken, true, {}});
        });
    });
}

// Reads the store once more, so the retry sends whatever refresh token is there now, not the one
// remembered in the run.
void TokenRefreshService::retry(const std::shared_ptr<Run>& run)
{
    log_.warn(QStringLiteral("REFRESH: No new tokens found after polling - retrying refresh"));
    log_.toAuth(run->tag() + QStringLiteral("No new tokens after 2s polling - retrying"));
    tokens_.readTokens([this, run](const std::optional<SecureTokenData>& stored) {
        if (!stored) return failed(run, {});
        session_.renewWith(stored->refreshToken, kRefreshTimeoutMs, this,
                           [this, run, stored](const std::optional<QJsonObject>& answer, const std::optional<BackendError>& error) {
                               const QString access =
                                   answer ? answer->value(QStringLiteral("access_token")).toString() : QString();
                               if (error || access.isEmpty()) {
                                   const QString why = !error ? QStringLiteral("Auth session missing! (status 400)")
                                                       : error->code == QLatin1String("timeout")
                                                           ? QStringLiteral("Token refresh retry timed out after 10 seconds")
                                                           : BackendSession::errorText(*error);
                                   log_.fail(QStringLiteral("REFRESH: Retry also failed: ") + why);
                                   // The reason has been logged above; the empty text stops failed
                                   // from polling again, even if the server repeats "already
                                   // used".
                                   return failed(run, {});
                               }
                               const QString refresh = answer->value(QStringLiteral("refresh_token")).toString();
                               store(run, access, refresh.isEmpty() ? stored->refreshToken : refresh, true);
                           });
    });
}

// The single exit of a run. The lock is freed and the queue updated before the caller is answered,
// so a callback that asks for another refresh finds the service idle.
void TokenRefreshService::finish(const std::shared_ptr<Run>& run, const TokenRefreshResult& result)
{
    // Not held when acquiring the lock is what failed.
    if (lock_.isHeld()) {
        lock_.releaseLock();
        const qint64 held = QDateTime::currentMSecsSinceEpoch() - run->startedMs;
        if (held > 500) log_.toAuth(QStringLiteral("LOCK: withLock completed for %1 (held %2ms)").arg(kOwner).arg(held));
    }
    queue_.pop_front();
    running_ = false;
    if (run->done) run->done(result);
    // The next caller starts later, never inside this one's answer.
    if (!queue_.empty()) QTimer::singleShot(0, this, [this] { if (!running_) start(); });
}

}  // namespace orvo::backend

#include "moc_token_refresh_service.cpp"
