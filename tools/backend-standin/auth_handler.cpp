/*
 * Answers the sign-in requests of a local backend from the auth tables of a PostgreSQL database,
 * with signed access tokens and stored refresh tokens. A request passes through handle, which
 * checks the API key and parses the body before choosing a grant, a user call or an admin call.
 * Both grants end in issue, which signs claims naming the user and the session; the user calls
 * later verify that token and read the same two claims back. Session rows are the shared state:
 * deleting one makes currentUser and updateCurrentUser refuse its access tokens before they
 * expire. The queries here run on one database link, so a transaction left open would take in the
 * requests that follow.
 */
#include "tools/backend-standin/auth_handler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>

namespace orvo::standin {

namespace {
// A select expression that expects the user row under the alias u, which is why the writing
// queries name their CTE u and return whole rows from it. The cast to text lets the database's
// answer be sent as the response body without being rebuilt here. Identities and is_anonymous are
// constants, not read from the row.
const char* kUserJson = R"SQL(json_build_object('id', u.id, 'aud', u.aud, 'role', u.role, 'email', u.email,
  'email_confirmed_at', u.email_confirmed_at, 'phone', '', 'confirmed_at', u.email_confirmed_at,
  'last_sign_in_at', u.last_sign_in_at, 'app_metadata', u.raw_app_meta_data, 'user_metadata', u.raw_user_meta_data,
  'identities', '[]'::json, 'created_at', u.created_at, 'updated_at', u.updated_at, 'is_anonymous', false)::text)SQL";

// The HTTP status is repeated inside the body as "code", beside a fixed word for programs and a
// text for people.
HttpResponse authError(int status, const QString& errorCode, const QString& message)
{
    return HttpResponse::json(status, jsonBytes({{QStringLiteral("code"), status},
                                                 {QStringLiteral("error_code"), errorCode},
                                                 {QStringLiteral("msg"), message}}));
}

// Call it only after ok() was false, because it reads the result's error without testing that
// there is one.
HttpResponse dbFailure(const PgResult& result)
{
    return authError(500, QStringLiteral("unexpected_failure"), result.error->message);
}

QByteArray newRefreshToken()
{
    // The length must stay a multiple of four: the generator fills whole 32-bit words, here 24 / 4
    // = 6, and the buffer starts uninitialised, so left-over bytes would not be random. 24 bytes
    // also encode to exactly 32 base64 characters.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}
}  // namespace

HttpResponse AuthHandler::handle(const HttpRequest& request, const QString& path)
{
    // Answered ahead of the key check, so a health probe needs no API key.
    if (path == QLatin1String("health"))
        return HttpResponse::json(200, jsonBytes({{QStringLiteral("version"), QStringLiteral("standin")},
                                                  {QStringLiteral("name"), QStringLiteral("auth")},
                                                  {QStringLiteral("description"), QStringLiteral("local stand-in")}}));
    // The key is itself a JWT, checked by the same verifier and clock as the users' tokens. Its
    // role is not looked at here; admin makes its own check.
    const QByteArray apikey = request.header("apikey");
    if (apikey.isEmpty() || !context_.jwt.verify(apikey, StandinContext::now()).claims)
        return HttpResponse::json(401, jsonBytes({{QStringLiteral("message"), QStringLiteral("Invalid API key")}}));
    QJsonObject body;
    // A blank body leaves an empty object, so the handlers read missing fields as empty strings. A
    // body that is present must be a JSON object whatever the method; an array is refused with
    // 400.
    if (!request.body.trimmed().isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return authError(400, QStringLiteral("bad_json"), QStringLiteral("Could not parse request body as JSON"));
        body = document.object();
    }
    // The grant type comes from the query string, while the credentials come from the body.
    if (path == QLatin1String("token") && request.method == "POST") {
        const QString grant = request.queryValue(QStringLiteral("grant_type"));
        if (grant == QLatin1String("password")) return passwordGrant(body, request.peer);
        if (grant == QLatin1String("refresh_token")) return refreshGrant(body);
        return authError(400, QStringLiteral("validation_failed"), QStringLiteral("unsupported_grant_type"));
    }
    if (path == QLatin1String("user") && request.method == "GET") return currentUser(request);
    if (path == QLatin1String("user") && request.method == "PUT") return updateCurrentUser(request, body);
    if (path == QLatin1String("logout") && request.method == "POST") return logout(request);
    // Cuts off the 11 characters of "admin/users", so "admin/users/42" passes on "/42" and the
    // bare path passes on an empty string. A path such as "admin/usersx" also comes this way, and
    // admin answers it with 404 because what is left has no leading slash.
    if (path.startsWith(QLatin1String("admin/users"))) return admin(request, path.mid(11), body);
    if (path == QLatin1String("signup"))
        return authError(422, QStringLiteral("signup_disabled"), QStringLiteral("Signups not allowed for this instance"));
    return authError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
}

// Builds the answer for a session and a refresh token that the caller has already stored; nothing
// is written here. Within refreshGrant it runs inside the open transaction and so sees that
// transaction's changes.
HttpResponse AuthHandler::issue(const QString& userId, const QString& sessionId, const QByteArray& refreshToken)
{
    // The row is read anew for each token, so metadata changed through admin reaches the claims at
    // the user's next refresh.
    const PgResult user = context_.db->exec(QByteArray("SELECT ") + kUserJson + " FROM auth.users u WHERE u.id = $1::uuid",
                                            {userId.toUtf8()});
    if (!user.ok()) return dbFailure(user);
    if (user.rows() == 0) return authError(400, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
    const QJsonObject profile = QJsonDocument::fromJson(user.value(0, 0)).object();
    const qint64 now = StandinContext::now();
    // The exp claim and expires_at carry this moment, while expires_in carries the duration:
    // issued at 1000 with 3600 seconds, they are 4600, 4600 and 3600.
    const qint64 expires = now + context_.config.accessTokenSeconds;
    // The later calls depend on two of these: "sub" finds the user row and "session_id" the
    // session row. Both role and audience are fixed to "authenticated", whatever the row's own
    // columns hold.
    const QJsonObject claims{
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("exp"), expires},
        {QStringLiteral("iat"), now},
        {QStringLiteral("iss"), context_.baseUrl() + QStringLiteral("/auth/v1")},
        {QStringLiteral("sub"), userId},
        {QStringLiteral("email"), profile.value(QStringLiteral("email"))},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("app_metadata"), profile.value(QStringLiteral("app_metadata"))},
        {QStringLiteral("user_metadata"), profile.value(QStringLiteral("user_metadata"))},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("aal"), QStringLiteral("aal1")},
        {QStringLiteral("amr"), QJsonArray{QJsonObject{{QStringLiteral("method"), QStringLiteral("password")},
                                                       {QStringLiteral("timestamp"), now}}}},
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("is_anonymous"), false}};
    return HttpResponse::json(200, jsonBytes({{QStringLiteral("access_token"), QString::fromLatin1(context_.jwt.sign(claims))},
                                              {QStringLiteral("token_type"), QStringLiteral("bearer")},
                                              {QStringLiteral("expires_in"), context_.config.accessTokenSeconds},
                                              {QStringLiteral("expires_at"), expires},
                                              {QStringLiteral("refresh_token"), QString::fromLatin1(refreshToken)},
                                              {QStringLiteral("user"), profile}}));
}

HttpResponse AuthHandler::passwordGrant(const QJsonObject& body, const QString& peer)
{
    // Trimmed and lower-cased exactly as admin does when it creates a user, because the query
    // compares addresses literally. The throttle counts under this form too, so changing the case
    // does not start a new count.
    const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString password = body.value(QStringLiteral("password")).toString();
    // A name or an address that must wait is refused before its password is looked at.
    const qint64 seconds = std::max(throttle_.wait(email), addresses_.wait(peer));
    // The longer of the two waits applies. Minutes are rounded up so that the text does not
    // promise too early a time: 61 seconds gives (61 + 59) / 60 = 2 minutes, and 60 gives 1.
    if (seconds > 0) {
        qInfo("password grant refused: %s from %s must wait %lld s", qUtf8Printable(email), qUtf8Printable(peer),
              static_cast<long long>(seconds));
        return authError(429, QStringLiteral("over_request_rate_limit"),
                         throttle_.locked(email) || addresses_.locked(peer)
                             ? QStringLiteral("Too many failed sign-in attempts. Signing in is locked for %1 minutes.").arg((seconds + 59) / 60)
                             : QStringLiteral("Too many failed sign-in attempts. Try again in %1 seconds.").arg(seconds));
    }
    // The hash is computed for unknown users too, so both refusals take as long.
    const PgResult found = context_.db->exec(
        "SELECT u.id, crypt($2, coalesce(u.encrypted_password, gen_salt('bf')))"
        " = u.encrypted_password FROM (SELECT 1) one LEFT JOIN auth.users u ON u.email = $1",
        {email.toUtf8(), password.toUtf8()});
    // A database failure returns before either throttle is told anything, so it does not count as
    // a wrong password.
    if (!found.ok()) return dbFailure(found);
    // The left join from a one-row select yields a row even for an unknown address, so row 0 can
    // be read; its id is then null. A user without a stored hash makes the comparison null, which
    // is not "t" and is refused as well. The refusals share one answer, which does not tell
    // whether the address exists.
    if (email.isEmpty() || password.isEmpty() || found.isNull(0, 0) || found.value(0, 1) != "t") {
        throttle_.failed(email);
        addresses_.failed(peer);
        return authError(400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
    }
    throttle_.succeeded(email);
    addresses_.succeeded(peer);
    const QString userId = found.text(0, 0);
    const QByteArray token = newRefreshToken();
    // One statement, so the session, its first refresh token and the sign-in time are stored
    // together or not at all. The token takes the session's id from what the insert returns,
    // because parts of one statement do not see each other's new rows in the tables. PostgreSQL
    // runs the writing parts t and u even though the final select does not mention them.
    const PgResult session = context_.db->exec(
        "WITH s AS (INSERT INTO auth.sessions (user_id) VALUES ($1::uuid) RETURNING id),"
        " t AS (INSERT INTO auth.refresh_tokens (token, user_id, session_id) SELECT $2, $1::uuid, id FROM s),"
        " u AS (UPDATE auth.users SET last_sign_in_at = now() WHERE id = $1::uuid)"
        " SELECT id FROM s",
        {userId.toUtf8(), token});
    if (!session.ok()) return dbFailure(session);
    return issue(userId, session.text(0, 0), token);
}

// Exchanges a refresh token for a new one and revokes the old. A token already revoked is judged
// by its age: within the grace period it gets the session's current token, after it the session is
// ended.
HttpResponse AuthHandler::refreshGrant(const QJsonObject& body)
{
    const QByteArray token = body.value(QStringLiteral("refresh_token")).toString().toUtf8();
    PgLink& db = *context_.db;
    // When BEGIN fails there is no transaction to end, so this return does not go through finish.
    if (!db.exec("BEGIN").ok()) return authError(503, QStringLiteral("unexpected_failure"), QStringLiteral("database unavailable"));
    // Each return from here on must pass through this, or the transaction would stay open on the
    // shared link. The flag is about the database, not the answer: a refusal may still have to
    // commit what it changed.
    const auto finish = [&](HttpResponse response, bool commit) {
        (void)db.exec(commit ? "COMMIT" : "ROLLBACK");
        return response;
    };
    // FOR UPDATE makes another transaction with the same token wait for this one, so that two
    // cannot both rotate it. The fourth column tells whether the grace period is over; rotation
    // sets updated_at, so for a revoked token the time counts from its rotation.
    const PgResult row = db.exec(
        "SELECT user_id, session_id, revoked, now() - updated_at > make_interval(secs => $2::int) FROM auth.refresh_tokens"
        " WHERE token = $1 FOR UPDATE",
        {token, QByteArray::number(context_.config.refreshReuseSeconds)});
    if (!row.ok()) return finish(dbFailure(row), false);
    if (token.isEmpty() || row.rows() == 0)
        return finish(authError(400, QStringLiteral("refresh_token_not_found"),
                                QStringLiteral("Invalid Refresh Token: Refresh Token Not Found")), false);
    const QString userId = row.text(0, 0);
    const QString sessionId = row.text(0, 1);
    if (row.value(0, 2) == "t") {
        if (row.value(0, 3) == "t") {
            // Reuse after the grace period: the token family is taken to be stolen.
            (void)db.exec("DELETE FROM auth.sessions WHERE id = $1::uuid", {sessionId.toUtf8()});
            // Committed although it is a refusal, since a rollback would bring the deleted session
            // back.
            return finish(authError(400, QStringLiteral("refresh_token_already_used"),
                                    QStringLiteral("Invalid Refresh Token: Already Used")), true);
        }
        // Covers a client that repeats a refresh, for instance because it lost the answer. If A
        // was exchanged for B and A comes again within the grace period, the client receives B
        // with a new access token, and no further token is made. A session with no unrevoked token
        // left is refused.
        const PgResult active = db.exec("SELECT token FROM auth.refresh_tokens WHERE session_id = $1::uuid AND NOT revoked"
                                        " ORDER BY id DESC LIMIT 1", {sessionId.toUtf8()});
        if (!active.ok() || active.rows() == 0)
            return finish(authError(400, QStringLiteral("refresh_token_already_used"),
                                    QStringLiteral("Invalid Refresh Token: Already Used")), false);
        return finish(issue(userId, sessionId, active.value(0, 0)), true);
    }
    const QByteArray next = newRefreshToken();
    // Revoking the old token and storing its successor are one statement, so neither happens
    // without the other. The successor records the old token as its parent.
    const PgResult rotated = db.exec(
        "WITH r AS (UPDATE auth.refresh_tokens SET revoked = true, updated_at = now() WHERE token = $1)"
        " INSERT INTO auth.refresh_tokens (token, user_id, session_id, parent) VALUES ($2, $3::uuid, $4::uuid, $1)",
        {token, next, userId.toUtf8(), sessionId.toUtf8()});
    if (!rotated.ok()) return finish(dbFailure(rotated), false);
    (void)db.exec("UPDATE auth.sessions SET updated_at = now() WHERE id = $1::uuid", {sessionId.toUtf8()});
    HttpResponse answer = issue(userId, sessionId, next);
    // Only the answer loses the token; the rotation is stored as usual. The client can still
    // obtain the new token by sending the old one again within the grace period, as that branch
    // does not pass here. Error answers stay untouched.
    if (context_.config.omitRefreshToken && answer.status == 200) {
        QJsonObject object = QJsonDocument::fromJson(answer.body).object();
        object.remove(QStringLiteral("refresh_token"));
        answer.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    // Commits even when issue has met a database error: PostgreSQL ends a transaction with a
    // failed statement by rolling it back on COMMIT, so the old token is then not left revoked.
    return finish(answer, true);
}

// Gives the claims of the request's bearer token, or nothing with the refusal filled in for the
// caller to return. It checks the token alone; whether its session still exists is for sessionOf.
std::optional<QJsonObject> AuthHandler::verifiedUserToken(const HttpRequest& request, HttpResponse& refusal)
{
    const QByteArray authorization = request.header("authorization");
    // The scheme is matched in any case on a lower-cased copy, but the token is cut from the
    // original header after the 7 characters of "bearer ", because a JWT's letters are
    // case-sensitive.
    if (!authorization.toLower().startsWith("bearer ")) {
        refusal = authError(401, QStringLiteral("no_authorization"), QStringLiteral("This endpoint requires a Bearer token"));
        return std::nullopt;
    }
    const auto verified = context_.jwt.verify(authorization.mid(7).trimmed(), StandinContext::now());
    if (!verified.claims) {
        refusal = authError(403, QStringLiteral("bad_jwt"),
                            verified.failure == Jwt::Failure::Expired
                                ? QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired")
                                : QStringLiteral("invalid JWT: unable to parse or verify signature"));
        return std::nullopt;
    }
    return verified.claims;
}

AuthHandler::SessionCheck AuthHandler::sessionOf(const QJsonObject& claims)
{
    const QString sessionId = claims.value(QStringLiteral("session_id")).toString();
    if (sessionId.isEmpty()) return SessionCheck::Invalid;
    // The id is compared as text, so a claim that is no UUID simply finds no row instead of
    // failing a cast. A failed query counts as Invalid, which keeps a database fault from letting
    // a token through.
    const PgResult found = context_.db->exec("SELECT 1 FROM auth.sessions WHERE id::text = $1", {sessionId.toUtf8()});
    if (!found.ok()) return SessionCheck::Invalid;
    return found.rows() == 1 ? SessionCheck::Valid : SessionCheck::Missing;
}

HttpResponse AuthHandler::currentUser(const HttpRequest& request)
{
    HttpResponse refusal;
    const auto claims = verifiedUserToken(request, refusal);
    if (!claims) return refusal;
    // A good signature is not enough: after a logout or an ended token family the token may still
    // be unexpired, but its session row is gone.
    if (sessionOf(*claims) != SessionCheck::Valid)
        return authError(403, QStringLiteral("session_not_found"),
                         QStringLiteral("Session from session_id claim in JWT does not exist"));
    const PgResult user = context_.db->exec(QByteArray("SELECT ") + kUserJson + " FROM auth.users u WHERE u.id::text = $1",
                                            {claims->value(QStringLiteral("sub")).toString().toUtf8()});
    if (!user.ok()) return dbFailure(user);
    if (user.rows() == 0) return authError(403, QStringLiteral("user_not_found"), QStringLiteral("User from sub claim in JWT does not exist"));
    return HttpResponse::json(200, user.value(0, 0));
}

HttpResponse AuthHandler::updateCurrentUser(const HttpRequest& request, const QJsonObject& body)
{
    HttpResponse refusal;
    const auto claims = verifiedUserToken(request, refusal);
    if (!claims) return refusal;
    if (sessionOf(*claims) != SessionCheck::Valid)
        return authError(403, QStringLiteral("session_not_found"),
                         QStringLiteral("Session from session_id claim in JWT does not exist"));
    // An empty or absent password means no change, so only a given one is measured.
    const QByteArray password = body.value(QStringLiteral("password")).toString().toUtf8();
    if (!password.isEmpty() && password.size() < 6)
        return authError(422, QStringLiteral("weak_password"), QStringLiteral("Password should be at least 6 characters."));
    // Only the password is taken from the body. An empty one keeps the stored hash, though
    // updated_at moves either way; a new one is hashed with a fresh salt.
    const PgResult user = context_.db->exec(
        QByteArray("WITH u AS (UPDATE auth.users SET encrypted_password = CASE WHEN $2 = '' THEN encrypted_password"
                   " ELSE crypt($2, gen_salt('bf')) END, updated_at = now() WHERE id::text = $1 RETURNING *) SELECT ") +
            kUserJson + " FROM u",
        {claims->value(QStringLiteral("sub")).toString().toUtf8(), password});
    if (!user.ok()) return dbFailure(user);
    if (user.rows() == 0) return authError(403, QStringLiteral("user_not_found"), QStringLiteral("User from sub claim in JWT does not exist"));
    return HttpResponse::json(200, user.value(0, 0));
}

// Ends sessions by deleting their rows. The session itself is not checked first, so logging out
// again with the same unexpired token deletes nothing and still answers 204.
HttpResponse AuthHandler::logout(const HttpRequest& request)
{
    HttpResponse refusal;
    const auto claims = verifiedUserToken(request, refusal);
    if (!claims) return refusal;
    const QString scope = request.queryValue(QStringLiteral("scope"));
    const QByteArray user = claims->value(QStringLiteral("sub")).toString().toUtf8();
    const QByteArray session = claims->value(QStringLiteral("session_id")).toString().toUtf8();
    PgResult done;
    // "local" ends the token's own session and "others" the user's remaining ones. A missing or
    // unknown scope falls to the last branch and ends them all, this one included.
    if (scope == QLatin1String("local"))
        done = context_.db->exec("DELETE FROM auth.sessions WHERE id::text = $1", {session});
    else if (scope == QLatin1String("others"))
        done = context_.db->exec("DELETE FROM auth.sessions WHERE user_id::text = $1 AND id::text <> $2", {user, session});
    else
        done = context_.db->exec("DELETE FROM auth.sessions WHERE user_id::text = $1", {user});
    if (!done.ok()) return dbFailure(done);
    return HttpResponse{204, {}, {}};
}

HttpResponse AuthHandler::admin(const HttpRequest& request, const QString& rest, const QJsonObject& body)
{
    const auto who = context_.identify(request);
    // The result holds either a refusal or an identity, so the identity may be read only after
    // this return.
    if (const auto* refused = std::get_if<HttpResponse>(&who)) return *refused;
    if (std::get<Identity>(who).role != QLatin1String("service_role"))
        return authError(403, QStringLiteral("not_admin"), QStringLiteral("User not allowed"));
    // An absent object becomes an empty one, which changes nothing when merged into the stored
    // metadata below.
    const QByteArray metadata = jsonBytes(body.value(QStringLiteral("user_metadata")).toObject());
    // App metadata is the provisioning's: only this (service-key) road writes it.
    const QByteArray appMetadata = jsonBytes(body.value(QStringLiteral("app_metadata")).toObject());
    const QByteArray password = body.value(QStringLiteral("password")).toString().toUtf8();
    if (rest.isEmpty() && request.method == "POST") {
        const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
        if (email.isEmpty() || password.size() < 6)
            return authError(422, QStringLiteral("validation_failed"), QStringLiteral("An e-mail and a password of at least 6 characters are required"));
        // The address counts as confirmed only when email_confirm is true; otherwise the time
        // stays null. The given app metadata is laid over the e-mail provider entries, so a key of
        // the same name replaces the default.
        const PgResult created = context_.db->exec(
            QByteArray("WITH u AS (INSERT INTO auth.users (email, encrypted_password, email_confirmed_at, raw_user_meta_data,"
                       " raw_app_meta_data) VALUES ($1, crypt($2, gen_salt('bf')), CASE WHEN $3 THEN now() END, $4::jsonb,"
                       " '{\"provider\":\"email\",\"providers\":[\"email\"]}'::jsonb || $5::jsonb) RETURNING *) SELECT ") +
                kUserJson + " FROM u",
            {email.toUtf8(), password, body.value(QStringLiteral("email_confirm")).toBool() ? "true" : "false", metadata,
             appMetadata});
        // 23505 is PostgreSQL's unique violation: a taken address is reported as such instead of
        // as a server failure. Leaving the check to the insert also covers two creations at the
        // same moment.
        if (!created.ok() && created.error->code == QLatin1String("23505"))
            return authError(422, QStringLiteral("email_exists"), QStringLiteral("A user with this email address has already been registered"));
        if (!created.ok()) return dbFailure(created);
        return HttpResponse::json(200, created.value(0, 0));
    }
    // What is left must be a slash and an id. An empty rest with a method other than POST
    // therefore ends in 404 as well.
    const QString id = rest.startsWith(QLatin1Char('/')) ? rest.mid(1) : QString();
    if (id.isEmpty()) return authError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
    PgResult result;
    if (request.method == "PUT") {
        if (!password.isEmpty() && password.size() < 6)
            return authError(422, QStringLiteral("weak_password"), QStringLiteral("Password should be at least 6 characters."));
        // The || operator merges the top level only: {"a":1,"b":2} with {"b":3} becomes
        // {"a":1,"b":3}, and a nested object is replaced whole. Keys that are not sent stay as
        // they are.
        result = context_.db->exec(
            QByteArray("WITH u AS (UPDATE auth.users SET encrypted_password = CASE WHEN $2 = '' THEN encrypted_password"
                       " ELSE crypt($2, gen_salt('bf')) END, raw_user_meta_data = raw_user_meta_data || $3::jsonb,"
                       " raw_app_meta_data = raw_app_meta_data || $4::jsonb,"
                       " updated_at = now() WHERE id::text = $1 RETURNING *) SELECT ") + kUserJson + " FROM u",
            {id.toUtf8(), password, metadata, appMetadata});
    } else if (request.method == "GET") {
        result = context_.db->exec(QByteArray("SELECT ") + kUserJson + " FROM auth.users u WHERE u.id::text = $1", {id.toUtf8()});
    } else if (request.method == "DELETE") {
        // Returning the deleted row lets the answer describe the user as it was, and lets an
        // unknown id show as no rows, as with PUT and GET.
        result = context_.db->exec(QByteArray("WITH u AS (DELETE FROM auth.users WHERE id::text = $1 RETURNING *) SELECT ") +
                                       kUserJson + " FROM u", {id.toUtf8()});
    } else {
        return authError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed"));
    }
    if (!result.ok()) return dbFailure(result);
    if (result.rows() == 0) return authError(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
    return HttpResponse::json(200, result.value(0, 0));
}

}  // namespace orvo::standin
