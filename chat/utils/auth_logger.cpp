/*
 * Writes the authentication trail: each message goes to the general LogStore and, stamped with
 * local time and thread, to a separate file in the store's folder. The other logging methods build
 * text and end in log(), which appends to the file and then trims it. The claim helpers throw on
 * bad input, and logJwtInfo() turns that into a log line, so a malformed token does not disturb
 * the caller.
 */
#include "chat/utils/auth_logger.h"

#include "backend/client/token_refresh_log.h"

#include "chat/utils/log_store.h"
#include "chat/utils/log_time.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <exception>
#include <stdexcept>

namespace orvo::chat {

namespace {

// Names the calling thread for the log line: "main" for the application object's thread, otherwise
// a number hashed from the thread object's address, which helps tell threads apart within one run
// only.
QString authWorkerId() {
    QThread* thread = QThread::currentThread();
    if (thread == nullptr) {
        return QStringLiteral("unknown");
    }
    if (QCoreApplication::instance() != nullptr && thread == QCoreApplication::instance()->thread()) {
        return QStringLiteral("main");
    }
    return QStringLiteral("worker_") + QString::number(qHash(reinterpret_cast<quintptr>(thread)));
}

void trimAuthLog(const QString& path) {
    QFile file(path);
    if (file.size() <= AuthLogger::kTrimAboveBytes || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    // The file normally ends in a newline, so the last piece is empty and counts as one. If 3
    // pieces were kept of the lines a, b and c, b and c would stay, with the final newline ready
    // for the next append.
    const QList<QByteArray> pieces = file.readAll().split('\n');
    file.close();
    if (pieces.size() <= AuthLogger::kKeepPieces) {
        return;
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return;
    }
    out.write(pieces.mid(pieces.size() - AuthLogger::kKeepPieces).join('\n'));
}

QJsonObject jwtClaims(const QString& payload) {
    QByteArray bytes = payload.toLatin1();
    // JWT parts come without padding; a payload of 22 characters gets two "=" to reach 24.
    while (bytes.size() % 4 != 0) {
        bytes += '=';
    }
    // Without the abort flag Qt would skip invalid characters and decode the rest.
    const auto decoded = QByteArray::fromBase64Encoding(
        bytes, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw std::runtime_error("payload is not base64url");
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        throw std::runtime_error("payload is not a JSON object");
    }
    return document.object();
}

// A missing or null claim gives an empty optional, while one of the wrong kind throws, so the
// caller can tell absent from malformed.
std::optional<qint64> wholeSeconds(const QJsonObject& claims, const char* key) {
    const QJsonValue value = claims.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    // toInteger() gives 0 for a number that is not whole, so 1.5 compares unequal and is refused,
    // while 1.0 passes.
    if (!value.isDouble() || value.toDouble() != static_cast<double>(value.toInteger())) {
        throw std::runtime_error(std::string("claim ") + key + " is not a whole number");
    }
    return value.toInteger();
}

QString textClaim(const QJsonObject& claims, const char* key) {
    const QJsonValue value = claims.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return QStringLiteral("null");
    }
    if (!value.isString()) {
        throw std::runtime_error(std::string("claim ") + key + " is not a text");
    }
    return value.toString();
}

}  // namespace

QString AuthLogger::filePath() {
    const QString dir = LogStore::folder();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + QString::fromLatin1(kFileName);
}

void AuthLogger::log(const QString& message) {
    // Comes first, so the general log gets the message even when there is no folder for the auth
    // file.
    LogStore::append(QStringLiteral("INFO"), message, QStringLiteral("AUTH"));
    const QString path = filePath();
    if (path.isEmpty()) {
        return;
    }
    const LogMoment moment = LogMoment::now();
    const QByteArray line = (QLatin1Char('[') + isoLocalTime(moment.time, moment.micros) + QStringLiteral("] [") +
                             authWorkerId() + QStringLiteral("] ") + message + QLatin1Char('\n'))
                                .toUtf8();
    QFile file(path);
    // One append of one line; entries of several processes interleave whole.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return;
    }
    file.write(line);
    file.close();
    trimAuthLog(path);
}

void AuthLogger::logLock(const QString& owner) { log(QStringLiteral("LOCK: acquired by ") + owner); }

void AuthLogger::logRefresh(const QString& context, const QString& newRefreshToken, int newVersion,
                            const QString& oldRefreshToken, int oldVersion) {
    log(QStringLiteral("REFRESH: [%1] OK old=%2(v%3) -> new=%4(v%5)")
            .arg(context, tokenHash(oldRefreshToken), QString::number(oldVersion), tokenHash(newRefreshToken),
                 QString::number(newVersion)));
}

void AuthLogger::logError(const QString& context, const QString& error, const QString& stackTrace,
                          const std::optional<backend::BackendError>& authError) {
    // One arg() call with both texts replaces the markers in a single pass, so a "%2" inside
    // context stays as it is.
    log(QStringLiteral("ERROR: [%1] %2").arg(context, error));
    // Keeps at most the first ten lines of the stack. They form one entry but count as separate
    // pieces when the file is trimmed.
    log(QStringLiteral("ERROR_STACK: ") + stackTrace.split(QLatin1Char('\n')).mid(0, 10).join(QLatin1Char('\n')));
    if (authError) {
        log(QStringLiteral("ERROR_DETAIL: BackendError statusCode=%1 message=%2")
                .arg(QString::number(authError->status), authError->message));
    }
}

void AuthLogger::logSessionState(const QString& context, const std::optional<AuthSessionSnapshot>& session) {
    if (!session) {
        log(context + QStringLiteral(": session=NULL user=NULL"));
        return;
    }
    log(QStringLiteral("%1: session=PRESENT access=%2 refresh=%3")
            .arg(context, tokenHash(session->accessToken), tokenHash(session->refreshToken)));
    log(QStringLiteral("%1: user=%2... email=%3")
            .arg(context, session->userId.left(8),
                 session->email.isEmpty() ? QStringLiteral("none") : session->email));
    logJwtInfo(session->accessToken, context);
}

// Negative seconds are expired, more than four whole minutes valid, the rest expiring: -90 gives
// "EXPIRED 1min ago", 300 "valid for 5min" and 299 "EXPIRING in 4min 59sec". The division drops
// the fraction, so -30 reads "EXPIRED 0min ago".
QString AuthLogger::expiryState(qint64 secondsLeft) {
    const qint64 minutes = secondsLeft / 60;  // toward zero
    if (secondsLeft < 0) {
        return QStringLiteral("EXPIRED %1min ago").arg(-minutes);
    }
    if (minutes > 4) {
        return QStringLiteral("valid for %1min").arg(minutes);
    }
    return QStringLiteral("EXPIRING in %1min %2sec").arg(minutes).arg(secondsLeft % 60);
}

// Logs what the token's payload says; the signature is not checked here. Expiry and age are both
// measured against nowUtc, so the two lines agree.
void AuthLogger::logJwtInfo(const QString& token, const QString& context, const QDateTime& nowUtc) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        log(QStringLiteral("%1: Invalid JWT format (%2 parts)").arg(context).arg(parts.size()));
        return;
    }
    try {
        const QJsonObject claims = jwtClaims(parts.at(1));
        const std::optional<qint64> exp = wholeSeconds(claims, "exp");
        const std::optional<qint64> iat = wholeSeconds(claims, "iat");
        const QString sub = textClaim(claims, "sub");
        const QString role = textClaim(claims, "role");
        const QString aal = textClaim(claims, "aal");
        // Tested after all claims were read, so a malformed role or aal is logged as a parse
        // failure even when exp is missing.
        if (!exp) {
            log(context + QStringLiteral(": No exp claim in JWT"));
            return;
        }
        // "null" is what textClaim() gives for a missing sub; it is shorter than 8 characters but
        // must pass.
        if (sub != QLatin1String("null") && sub.size() < 8) {
            throw std::runtime_error("sub is shorter than 8 characters");
        }
        const QDateTime expiry = QDateTime::fromSecsSinceEpoch(*exp, Qt::UTC);
        log(QStringLiteral("%1: exp=%2 (%3) sub=%4... role=%5 aal=%6")
                .arg(context, expiry.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('Z'),
                     expiryState(nowUtc.secsTo(expiry)), sub.left(8), role, aal));
        // iat is optional: without it the expiry line stands alone. An age of 150 seconds is
        // written as 2min.
        if (iat) {
            const QDateTime issued = QDateTime::fromSecsSinceEpoch(*iat, Qt::UTC);
            log(QStringLiteral("%1: issued=%2 age=%3min")
                    .arg(context, isoUtcTime(issued), QString::number(issued.secsTo(nowUtc) / 60)));
        }
    } catch (const std::exception& e) {
        log(QStringLiteral("%1: Failed to parse JWT: %2").arg(context, QString::fromUtf8(e.what())));
    }
}

void AuthLogger::logNetworkState(const QString& context, const std::function<QStringList()>& transports) {
    try {
        // An empty function is allowed and logs "none". A standard exception thrown by transports
        // becomes a log line instead of reaching the caller.
        const QStringList names = transports ? transports() : QStringList{QStringLiteral("none")};
        log(QStringLiteral("%1: connectivity=[%2]").arg(context, names.join(QStringLiteral(", "))));
    } catch (const std::exception& e) {
        log(QStringLiteral("%1: ERROR checking connectivity: %2").arg(context, QString::fromUtf8(e.what())));
    }
}

void AuthLogger::dumpDiagnostics(const QString& title, const std::optional<AuthSessionSnapshot>& session,
                                 const std::function<QStringList()>& transports) {
    // Each line is an append of its own, so entries of other threads can appear between the two
    // markers.
    log(QStringLiteral("========== DIAGNOSTIC DUMP: %1 ==========").arg(title));
    logSessionState(QStringLiteral("DIAG_SESSION"), session);
    logNetworkState(QStringLiteral("DIAG_NETWORK"), transports);
    log(QStringLiteral("========== END DIAGNOSTIC DUMP =========="));
}

// logRefresh() and logSessionState() pass tokens through here before they reach log(), so a change
// to the masking applies to both.
QString AuthLogger::tokenHash(const QString& token) { return backend::maskToken(token); }

}  // namespace orvo::chat
