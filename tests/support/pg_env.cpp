/*
 * Finds the settings of the test cluster and turns them into libpq connection strings.
 * pgTestServer() fills a PgTestServer from the environment or, failing that, from a KEY=value
 * file, and the struct's methods format it on request. Nothing is cached, so each call reads its
 * source again.
 */
#include "tests/support/pg_env.h"

#include <QFile>
#include <QHash>

namespace orvo::test {

namespace {
QHash<QString, QString> readEnvFile(const QString& path)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return values;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Splits at the first '=', so "A=b=c" gives A the value "b=c"; lines without '=' or with
        // nothing before it are skipped.
        if (eq > 0) values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

QString quoted(const QString& value)
{
    QString escaped = value;
    // Backslashes are doubled first, otherwise those added before quotes would be doubled too:
    // it's becomes 'it\'s'.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}
}  // namespace

std::string PgTestServer::connectionString(const QString& database) const
{
    const QString text = QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5 sslmode=verify-full sslrootcert=%6")
                             .arg(quoted(host))
                             .arg(port)
                             .arg(quoted(user), quoted(password), quoted(database), quoted(rootCert));
    return text.toStdString();
}

std::string PgTestServer::adminConnectionString(const QString& database) const
{
    PgTestServer direct = *this;
    // With port 6432 and adminPort 5432 this connects to 5432; with adminPort 0 it stays on 6432.
    direct.port = adminPort > 0 ? adminPort : port;
    return direct.connectionString(database);
}

std::optional<PgTestServer> pgTestServer()
{
    QHash<QString, QString> values;
    for (const char* key : {"ORVO_TEST_PG_HOST", "ORVO_TEST_PG_PORT", "ORVO_TEST_PG_USER", "ORVO_TEST_PG_PASSWORD",
                            "ORVO_TEST_PG_SSLROOTCERT", "ORVO_TEST_PG_ADMIN_PORT"}) {
        if (qEnvironmentVariableIsSet(key)) values.insert(QString::fromLatin1(key), qEnvironmentVariable(key));
    }
    // The host decides the source: without it the file's values replace the whole map, so a port
    // set alone in the environment is dropped.
    if (!values.contains(QStringLiteral("ORVO_TEST_PG_HOST"))) values = readEnvFile(QStringLiteral(ORVO_PG_ENV_FILE));
    if (!values.contains(QStringLiteral("ORVO_TEST_PG_HOST"))) return std::nullopt;
    PgTestServer server;
    server.host = values.value(QStringLiteral("ORVO_TEST_PG_HOST"));
    server.port = values.value(QStringLiteral("ORVO_TEST_PG_PORT")).toInt();
    server.user = values.value(QStringLiteral("ORVO_TEST_PG_USER"));
    server.password = values.value(QStringLiteral("ORVO_TEST_PG_PASSWORD"));
    server.rootCert = values.value(QStringLiteral("ORVO_TEST_PG_SSLROOTCERT"));
    // A missing or non-numeric value becomes 0, which adminConnectionString() takes as "use port".
    server.adminPort = values.value(QStringLiteral("ORVO_TEST_PG_ADMIN_PORT")).toInt();
    return server;
}

}  // namespace orvo::test
