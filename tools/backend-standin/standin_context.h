// What every protocol handler of the stand-in shares: its settings, the
// database link, the token signer, the schema cache and the request identity
// (role and claims of the caller's token). Lives on the server's thread; the
// REST workers read its settings, signer and cache, which nothing changes
// once the server started, and bring links of their own.
#pragma once

#include "tools/backend-standin/http_message.h"
#include "tools/backend-standin/jwt.h"
#include "tools/backend-standin/pg_link.h"
#include "tools/backend-standin/schema_cache.h"

#include <QJsonObject>

#include <functional>
#include <memory>
#include <variant>

namespace orvo::standin {

struct StandinConfig {
    QByteArray adminConninfo;  // libpq connection string without dbname
    QString database = QStringLiteral("orvo_backend");
    QByteArray jwtSecret;
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;
    int accessTokenSeconds = 3600;
    int refreshReuseSeconds = 10;
    int heartbeatTimeoutSeconds = 60;
    // Refresh answers without a refresh token, as the service may send them.
    bool omitRefreshToken = false;
    // Tests only: the service key may move the clock (POST /standin/v1/clock).
    bool testClock = false;
    qsizetype maxBodyBytes = 50 * 1024 * 1024;
    QString platformSql;    // the bootstrap script
    QString migrationsDir;  // backend/migrations
    QStringList exposedSchemas{QStringLiteral("public"), QStringLiteral("nursery")};
};

struct Identity {
    QString role;  // anon, authenticated or service_role
    QJsonObject claims;
    QByteArray token;
};

class StandinContext {
public:
    explicit StandinContext(StandinConfig config);

    StandinConfig config;
    Jwt jwt;
    std::unique_ptr<PgLink> db;
    SchemaCache cache;
    QByteArray anonKey;
    QByteArray serviceKey;

    [[nodiscard]] QString baseUrl() const;
    // Seconds since the epoch: the system's (or the moment a test held it),
    // moved by what a test shifted it.
    [[nodiscard]] static qint64 now();
    [[nodiscard]] static qint64 nowMs();  // the same clock, to the millisecond
    static void holdClock();
    static void shiftClock(qint64 seconds);
    // The caller's identity from the apikey and Authorization headers, or the error answer.
    [[nodiscard]] std::variant<Identity, HttpResponse> identify(const HttpRequest& request) const;
    // One transaction under the identity's role and claims; rolled back when `work` answers an error.
    HttpResponse runAs(const Identity& identity, const std::function<HttpResponse(PgLink&, bool& commit)>& work);
    // The same over `link` (a REST worker's).
    static HttpResponse runAs(PgLink& link, const Identity& identity,
                              const std::function<HttpResponse(PgLink&, bool& commit)>& work);
    // The libpq connection string of the backend database.
    [[nodiscard]] QByteArray databaseConninfo() const;
};

[[nodiscard]] QByteArray jsonBytes(const QJsonObject& object);
// The REST layer's error body: code, details, hint, message.
[[nodiscard]] HttpResponse restError(int status, const QString& code, const QString& message,
                                     const QString& details = {}, const QString& hint = {});
// Status of a database error for the REST layer.
[[nodiscard]] int statusOfSqlState(const QString& code, const QString& role);

}  // namespace orvo::standin
