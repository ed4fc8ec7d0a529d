/*
 * Holds what the protocol handlers share: a clock that tests can move, the check of a caller's
 * token, and the transaction wrapper that gives a request its database role. A request first
 * passes identify(), and the Identity it yields goes to runAs(), which sets role and claims for
 * one transaction around the handler's work. Database errors become HTTP answers through
 * statusOfSqlState() and restError(). The clock is one for the whole process, not per context.
 */
#include "tools/backend-standin/standin_context.h"

#include <QDateTime>
#include <QJsonDocument>

#include <atomic>

namespace orvo::standin {

// `config` is declared before `jwt` and therefore built first, which is why the signer can read
// the secret from the member after `cfg` was moved away.
StandinContext::StandinContext(StandinConfig cfg) : config(std::move(cfg)), jwt(config.jwtSecret) {}

QString StandinContext::baseUrl() const
{
    // With a configured port of 0 this is right only after StandinServer::start() has stored the
    // port the system chose.
    return QStringLiteral("http://%1:%2").arg(config.host).arg(config.port);
}

namespace {
// Atomic because threads other than the server's may read the clock while a test moves it.
std::atomic<qint64> clockShift{0};
std::atomic<qint64> clockHeldAtMs{0};  // 0: the clock runs
}

qint64 StandinContext::nowMs()
{
    const qint64 held = clockHeldAtMs.load();
    // The shift applies to a held clock too: held at 1000000 ms and shifted by 60 s, it reads
    // 1060000 ms.
    return (held ? held : QDateTime::currentMSecsSinceEpoch()) + clockShift.load() * 1000;
}

qint64 StandinContext::now() { return nowMs() / 1000; }

// Holding again takes the system's present time and keeps the shift; nothing here sets a held
// clock running again.
void StandinContext::holdClock() { clockHeldAtMs = QDateTime::currentMSecsSinceEpoch(); }

// Shifts add up, so 60 and then -20 leave the clock 40 s ahead.
void StandinContext::shiftClock(qint64 seconds) { clockShift += seconds; }

QByteArray jsonBytes(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

HttpResponse restError(int status, const QString& code, const QString& message, const QString& details,
                       const QString& hint)
{
    QJsonObject body{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    // An empty text is sent as JSON null, so both keys are present in each error body.
    body.insert(QStringLiteral("details"), details.isEmpty() ? QJsonValue() : QJsonValue(details));
    body.insert(QStringLiteral("hint"), hint.isEmpty() ? QJsonValue() : QJsonValue(hint));
    return HttpResponse::json(status, jsonBytes(body));
}

// Exact codes and whole classes (the first two characters) are mixed; what matches none, such as
// 23502, ends as 400.
int statusOfSqlState(const QString& code, const QString& role)
{
    if (code == QLatin1String("23505") || code == QLatin1String("23503")) return 409;
    // Missing rights mean 401 for an anonymous caller, who could still sign in, but 403 for one
    // who already has.
    if (code == QLatin1String("42501")) return role == QLatin1String("anon") ? 401 : 403;
    if (code == QLatin1String("42P01") || code == QLatin1String("42883")) return 404;
    if (code == QLatin1String("P0002")) return 404;
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("53")) ||
        code.startsWith(QLatin1String("57")))
        return 503;
    if (code == QLatin1String("40001") || code == QLatin1String("40P01")) return 409;
    if (code.startsWith(QLatin1String("XX"))) return 500;
    return 400;
}

std::variant<Identity, HttpResponse> StandinContext::identify(const HttpRequest& request) const
{
    const QByteArray apikey = request.header("apikey");
    const auto unauthorized = [](const QString& message) {
        return HttpResponse::json(401, jsonBytes({{QStringLiteral("message"), message}}));
    };
    if (apikey.isEmpty() && request.header("authorization").isEmpty())
        return unauthorized(QStringLiteral("No API key found in request"));
    // An apikey must verify even when a bearer token is sent beside it, though the role then comes
    // from the bearer token alone.
    if (!apikey.isEmpty()) {
        const auto key = jwt.verify(apikey, now());
        if (!key.claims) return unauthorized(QStringLiteral("Invalid API key"));
    }
    QByteArray token = apikey;
    const QByteArray authorization = request.header("authorization");
    if (authorization.toLower().startsWith("bearer ")) token = authorization.mid(7).trimmed();
    else if (!authorization.isEmpty()) return restError(401, QStringLiteral("PGRST301"), QStringLiteral("Invalid Authorization header"));
    const auto verified = jwt.verify(token, now());
    if (!verified.claims) {
        if (verified.failure == Jwt::Failure::Expired)
            return restError(401, QStringLiteral("PGRST303"), QStringLiteral("JWT expired"));
        return restError(401, QStringLiteral("PGRST301"), QStringLiteral("JWT could not be decoded or its signature is invalid"));
    }
    Identity identity;
    identity.claims = *verified.claims;
    identity.role = identity.claims.value(QStringLiteral("role")).toString();
    identity.token = token;
    static const QStringList roles = {QStringLiteral("anon"), QStringLiteral("authenticated"), QStringLiteral("service_role")};
    // runAs() makes this claim the database role, so only these three names may pass.
    if (!roles.contains(identity.role))
        return restError(401, QStringLiteral("PGRST301"), QStringLiteral("JWT role is not allowed"));
    return identity;
}

QByteArray StandinContext::databaseConninfo() const
{
    return config.adminConninfo + " dbname='" + config.database.toUtf8() + '\'';
}

HttpResponse StandinContext::runAs(const Identity& identity, const std::function<HttpResponse(PgLink&, bool&)>& work)
{
    return runAs(*db, identity, work);
}

HttpResponse StandinContext::runAs(PgLink& link, const Identity& identity,
                                   const std::function<HttpResponse(PgLink&, bool&)>& work)
{
    PgResult begin = link.exec("BEGIN");
    if (!begin.ok()) return restError(503, begin.error->code, begin.error->message);
    // The last argument `true` limits both settings to this transaction, so the next request on
    // the same link does not inherit the role or claims.
    const PgResult setup = link.exec("SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true)",
                                     {identity.role.toUtf8(), jsonBytes(identity.claims)});
    if (!setup.ok()) {
        (void)link.exec("ROLLBACK");
        return restError(500, setup.error->code, setup.error->message);
    }
    // `work` decides by this flag, not by its response's status: to undo its changes it must set
    // it to false.
    bool commit = true;
    HttpResponse response = work(link, commit);
    if (!commit) {
        (void)link.exec("ROLLBACK");
        return response;
    }
    const PgResult done = link.exec("COMMIT");
    // COMMIT itself can fail, for instance on a deferred constraint, and then the error replaces
    // the response `work` had prepared.
    if (!done.ok()) {
        (void)link.exec("ROLLBACK");
        return restError(statusOfSqlState(done.error->code, identity.role), done.error->code, done.error->message);
    }
    return response;
}

}  // namespace orvo::standin
