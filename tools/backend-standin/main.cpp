// backend-standin: the local stand-in of the hosted backend.
//   backend-standin --pg "host=... port=... user=... password=... sslmode=..." [--database NAME]
//                   [--port N] [--env-file PATH] [--access-token-seconds N] [--refresh-reuse-seconds N]
//                   [--heartbeat-timeout-seconds N] [--jwt-secret-file PATH]
// The database password comes from PGPASSWORD (or a libpq password file), not the command line.
// Prints "READY <url>" once it serves; writes SUPABASE_URL, SUPABASE_ANON_KEY and
// SUPABASE_SERVICE_ROLE_KEY to --env-file (mode 600) when given.
#include "tools/backend-standin/standin_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// Global because a signal handler is a plain function without captures. Index 0 is the read end,
// index 1 the write end.
int quitPipe[2] = {-1, -1};

// SIGTERM and SIGINT end the event loop through a pipe: the handler itself only writes a byte.
void watchSignals(QCoreApplication& app)
{
    // Without a pipe no handler is installed, so both signals keep their default action and end
    // the process directly.
    if (::pipe(quitPipe) != 0) return;
    auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
    // The notifier fires only from a running event loop. A byte written during startup waits in
    // the pipe, so an early signal still ends the program once app.exec() runs.
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // A lambda without captures converts to the function pointer std::signal takes. write() is
    // among the few calls allowed inside a signal handler; QCoreApplication::quit is not.
    const auto handler = [](int) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(quitPipe[1], &byte, 1);
    };
    std::signal(SIGTERM, handler);
    std::signal(SIGINT, handler);
}

QByteArray randomSecret()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // fillRange counts 32-bit words, so 32 bytes are 8 words. The hex form returned is 64
    // characters long.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

bool writeEnvFile(const QString& path, const orvo::standin::StandinContext& context)
{
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a reader never
    // finds half the keys. A failed write makes commit() return false, which is why the single
    // writes go unchecked.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Set before the first key is written, so that the keys are not on disk under wider
    // permissions even briefly.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write("SUPABASE_URL=" + context.baseUrl().toUtf8() + '\n');
    file.write("SUPABASE_ANON_KEY=" + context.anonKey + '\n');
    file.write("SUPABASE_SERVICE_ROLE_KEY=" + context.serviceKey + '\n');
    return file.commit();
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    watchSignals(app);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption pg(QStringLiteral("pg"), QStringLiteral("libpq connection string, without dbname"), QStringLiteral("conninfo"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("backend database"), QStringLiteral("name"), QStringLiteral("orvo_backend"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("port, 0 for any"), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption envFile(QStringLiteral("env-file"), QStringLiteral("where to write the keys"), QStringLiteral("path"));
    const QCommandLineOption tokenSeconds(QStringLiteral("access-token-seconds"), QStringLiteral("access token lifetime"), QStringLiteral("n"), QStringLiteral("3600"));
    const QCommandLineOption reuseSeconds(QStringLiteral("refresh-reuse-seconds"), QStringLiteral("refresh token reuse interval"), QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption heartbeat(QStringLiteral("heartbeat-timeout-seconds"), QStringLiteral("realtime heartbeat timeout"), QStringLiteral("n"), QStringLiteral("60"));
    const QCommandLineOption secretFile(QStringLiteral("jwt-secret-file"), QStringLiteral("file holding the token signing secret (random when absent)"), QStringLiteral("path"));
    const QCommandLineOption omitRefresh(QStringLiteral("omit-refresh-token"), QStringLiteral("answer refreshes without a refresh token"));
    const QCommandLineOption testClock(QStringLiteral("test-clock"), QStringLiteral("let the service key move the clock (tests only)"));
    parser.addOptions({pg, database, port, envFile, tokenSeconds, reuseSeconds, heartbeat, secretFile, omitRefresh, testClock});
    parser.process(app);

    orvo::standin::StandinConfig config;
    config.adminConninfo = parser.value(pg).toUtf8();
    config.database = parser.value(database);
    config.port = quint16(parser.value(port).toUInt());
    // toInt() gives 0 for text that is not a number, so the lower bounds cover that as well as
    // negative values: "abc" becomes 1 second here and 0 for the reuse interval.
    config.accessTokenSeconds = qMax(1, parser.value(tokenSeconds).toInt());
    config.refreshReuseSeconds = qMax(0, parser.value(reuseSeconds).toInt());
    config.heartbeatTimeoutSeconds = qMax(1, parser.value(heartbeat).toInt());
    config.omitRefreshToken = parser.isSet(omitRefresh);
    config.testClock = parser.isSet(testClock);
    // The default for runs without a secret file. It differs on each start, so tokens signed by an
    // earlier run no longer verify.
    config.jwtSecret = randomSecret();
    if (parser.isSet(secretFile)) {
        QFile file(parser.value(secretFile));
        // Trimming keeps an editor's trailing newline out of the secret, and the length is
        // measured after it. The file is read only if the open succeeded.
        if (!file.open(QIODevice::ReadOnly) || (config.jwtSecret = file.readAll().trimmed()).size() < 32) {
            std::fprintf(stderr, "backend-standin: the secret file must hold at least 32 characters\n");
            // Exit status 2 stands for unusable arguments, 1 for a failure while starting up.
            return 2;
        }
    }
    config.platformSql = QStringLiteral(ORVO_STANDIN_PLATFORM_SQL);
    config.migrationsDir = QStringLiteral(ORVO_BACKEND_MIGRATIONS_DIR);
    if (config.adminConninfo.isEmpty()) {
        std::fprintf(stderr, "backend-standin: --pg is required\n");
        return 2;
    }
    orvo::standin::StandinServer server(config);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "backend-standin: %s\n", qPrintable(error));
        return 1;
    }
    // Written after start() has succeeded and before READY is printed, so a script that waits for
    // READY finds the keys in place.
    if (parser.isSet(envFile) && !writeEnvFile(parser.value(envFile), server.context())) {
        std::fprintf(stderr, "backend-standin: cannot write %s\n", qPrintable(parser.value(envFile)));
        return 1;
    }
    std::printf("READY %s\n", qPrintable(server.context().baseUrl()));
    // Standard output is block-buffered when it is a pipe; without the flush the READY line could
    // sit in the buffer for as long as the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
