/*
 * Runs a backend server as a child process and talks to it over HTTP, blocking the caller while Qt
 * events are still handled. start() prepares the temporary directory, signing secret and database
 * name; launch() then builds the command line, waits for READY on the server's output and reads
 * its address and keys from the env file. Requests use that address and those keys, so start() has
 * to succeed first. kill() leaves all of this in place, which lets startAgain() reuse it. The
 * destructor stops the process before it drops the database.
 */
#include "tests/backend/standin_process.h"

#include "tests/support/pg_env.h"

#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include <pqxx/pqxx>

#include <csignal>
#include <stdexcept>

#include <sys/prctl.h>

namespace orvo::test {

namespace {
// Quotes a value for a libpq connection string. Backslashes are doubled first; in the other order,
// those added before quotes would be doubled as well. For example, a'b\c becomes 'a\'b\\c'.
QString quotedValue(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}
}  // namespace

// Names are compared without regard to case and the first match wins. A missing header gives an
// empty array, the same as a header with an empty value.
QByteArray HttpAnswer::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.toLower() == name.toLower()) return value;
    return {};
}

StandinProcess::StandinProcess() : network_(std::make_unique<QNetworkAccessManager>()) {}

StandinProcess::~StandinProcess()
{
    // Asks the server to stop and gives it ten seconds before killing it. The second wait lets a
    // killed process be collected before its database is dropped.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished(5000);
    }
    // Each stand-in had a database of its own on the shared cluster.
    const auto pg = pgTestServer();
    // The name is empty when start() was never called, and then there is nothing to drop.
    if (!pg || database_.isEmpty()) return;
    try {
        pqxx::connection admin(pg->connectionString());
        // PostgreSQL refuses DROP DATABASE inside a transaction block, hence the nontransaction.
        // FORCE ends sessions that are still connected to the database.
        pqxx::nontransaction work(admin);
        work.exec("DROP DATABASE IF EXISTS " + admin.quote_name(database_.toStdString()) + " WITH (FORCE)");
    } catch (const std::exception&) {
        // A database left behind goes with the throw-away cluster.
    }
}

// The `error` pointer is written without a check on failure, so it must not be null.
bool StandinProcess::start(const StandinOptions& options, QString* error)
{
    options_ = options;
    state_ = std::make_unique<QTemporaryDir>();
    // Sixteen of the UUID's 32 hex digits make the name 24 characters long, well below
    // PostgreSQL's limit of 63.
    database_ = QStringLiteral("standin_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    QFile secret(state_->filePath(QStringLiteral("jwt.secret")));
    // The secret is 64 characters: one UUID's 32 hex digits, twice.
    if (!secret.open(QIODevice::WriteOnly) || secret.write(QUuid::createUuid().toByteArray(QUuid::Id128).repeated(2)) <= 0) {
        *error = QStringLiteral("no secret file");
        return false;
    }
    // Closing flushes the secret to disk before the server is launched and reads it.
    secret.close();
    return launch({}, error);
}

void StandinProcess::kill()
{
    // Waiting for the end matters to startAgain(), which needs the port free and the QProcess
    // idle.
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
}

bool StandinProcess::startAgain(QString* error)
{
    // The address is known only after a launch that got as far as the env file, and the port is
    // taken from it.
    if (!state_ || url_.isEmpty()) {
        *error = QStringLiteral("never started");
        return false;
    }
    kill();
    return launch({QStringLiteral("--port"), QString::number(QUrl(url_).port())}, error);
}

bool StandinProcess::launch(const QStringList& arguments, QString* error)
{
    const auto pg = pgTestServer();
    if (!pg) {
        *error = QStringLiteral("no PostgreSQL test cluster");
        return false;
    }
    const QString env = state_->filePath(QStringLiteral("standin.env"));
    // Removes what an earlier launch left, so that after a restart only a newly written file can
    // be read.
    QFile::remove(env);
    const QString conninfo = QStringLiteral("host=%1 port=%2 user=%3 sslmode=verify-full sslrootcert=%4")
                                 .arg(quotedValue(pg->host)).arg(pg->port)
                                 .arg(quotedValue(pg->user), quotedValue(pg->rootCert));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Passed through the environment, where libpq looks for it, and so kept out of the argument
    // list.
    environment.insert(QStringLiteral("PGPASSWORD"), pg->password);
    process_.setProcessEnvironment(environment);
    process_.setProgram(QStringLiteral(ORVO_STANDIN_BINARY));
    QStringList all{QStringLiteral("--pg"), conninfo, QStringLiteral("--database"), database_,
                    QStringLiteral("--env-file"), env,
                    QStringLiteral("--jwt-secret-file"), state_->filePath(QStringLiteral("jwt.secret")),
                    QStringLiteral("--access-token-seconds"), QString::number(options_.accessTokenSeconds),
                    QStringLiteral("--refresh-reuse-seconds"), QString::number(options_.refreshReuseSeconds),
                    QStringLiteral("--heartbeat-timeout-seconds"), QString::number(options_.heartbeatTimeoutSeconds)};
    if (options_.omitRefreshToken) all << QStringLiteral("--omit-refresh-token");
    if (options_.testClock) all << QStringLiteral("--test-clock");
    process_.setArguments(all + arguments);
    // Only the error output goes through to the test's own; standard output stays captured, as the
    // READY line is read from it.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test program that dies (a sanitizer stop) takes its stand-in along:
    // an orphan would hold the test runner's output pipe open for ever.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_.start();
    QByteArray output;
    // Output is collected because READY may arrive in pieces. A process that has exited also ends
    // the wait, so a failed start does not take the full minute; this is why the text is checked
    // again below.
    const bool ready = QTest::qWaitFor([&] {
        output += process_.readAllStandardOutput();
        return output.contains("READY ") || process_.state() == QProcess::NotRunning;
    }, 60000);
    if (!ready || !output.contains("READY ")) {
        *error = QStringLiteral("stand-in did not start: ") + QString::fromUtf8(output);
        return false;
    }
    QFile file(env);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no env file");
        return false;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Splits at the first "=" only, so a value may contain more of them. Lines without one are
        // skipped.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "SUPABASE_URL") url_ = QString::fromUtf8(value);
        else if (key == "SUPABASE_ANON_KEY") anonKey_ = value;
        else if (key == "SUPABASE_SERVICE_ROLE_KEY") serviceKey_ = value;
    }
    return !url_.isEmpty() && !anonKey_.isEmpty() && !serviceKey_.isEmpty();
}

HttpAnswer StandinProcess::send(const QByteArray& method, const QString& path, const QByteArray& body,
                                const QByteArray& token, const QList<QPair<QByteArray, QByteArray>>& headers)
{
    // The path is appended as it is, so it needs its leading slash and may carry a query.
    QNetworkRequest request(QUrl(url_ + path));
    request.setRawHeader("apikey", anonKey_);
    request.setRawHeader("Authorization", "Bearer " + (token.isEmpty() ? anonKey_ : token));
    // The caller's headers are set last and replace apikey or Authorization when they have the
    // same name.
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    if (!body.isEmpty() && !request.hasRawHeader("Content-Type")) request.setRawHeader("Content-Type", "application/json");
    QNetworkReply* reply = network_->sendCustomRequest(request, method, body);
    (void)QTest::qWaitFor([reply] { return reply->isFinished(); }, 30000);  // an unfinished reply is answered as such below
    HttpAnswer answer;
    // Without an HTTP answer the attribute is missing and the status becomes 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return answer;
}

HttpAnswer StandinProcess::sendJson(const QByteArray& method, const QString& path, const QJsonDocument& body,
                                    const QByteArray& token, const QList<QPair<QByteArray, QByteArray>>& headers)
{
    return send(method, path, body.toJson(QJsonDocument::Compact), token, headers);
}

// Statuses are not checked here: when a request fails, the id or the tokens taken from its answer
// are empty.
StandinProcess::User StandinProcess::createUser(const QString& name, const QString& company)
{
    User user;
    user.email = name + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral("@orvo.test");
    user.password = QStringLiteral("pw-") + name + QStringLiteral("-123");
    QJsonObject account{{QStringLiteral("email"), user.email},
                        {QStringLiteral("password"), user.password},
                        {QStringLiteral("email_confirm"), true},
                        {QStringLiteral("user_metadata"),
                         QJsonObject{{QStringLiteral("username"), user.email.section(QLatin1Char('@'), 0, 0)}}}};
    if (!company.isEmpty()) account.insert(QStringLiteral("app_metadata"), QJsonObject{{QStringLiteral("company_id"), company}});
    // Creating the account uses the service key as bearer; the sign-in below passes no token and
    // so goes out with the anon key.
    const HttpAnswer created = sendJson("POST", QStringLiteral("/auth/v1/admin/users"), QJsonDocument(account), serviceKey_);
    user.id = created.json().object().value(QStringLiteral("id")).toString();
    const HttpAnswer session = sendJson("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                        QJsonDocument(QJsonObject{{QStringLiteral("email"), user.email},
                                                                  {QStringLiteral("password"), user.password}}));
    user.accessToken = session.json().object().value(QStringLiteral("access_token")).toString().toUtf8();
    user.refreshToken = session.json().object().value(QStringLiteral("refresh_token")).toString().toUtf8();
    return user;
}

// Throws when the server refuses, so a test cannot go on with a clock that did not move.
void StandinProcess::changeClock(bool hold, qint64 seconds)
{
    const HttpAnswer moved = sendJson(
        "POST", QStringLiteral("/standin/v1/clock"),
        QJsonDocument(QJsonObject{{QStringLiteral("hold"), hold}, {QStringLiteral("shift"), seconds}}), serviceKey_);
    if (moved.status != 200) throw std::runtime_error("the stand-in's clock did not move: " + moved.body.toStdString());
}

}  // namespace orvo::test
