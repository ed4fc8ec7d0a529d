#include "tools/backend-standin/standin_server.h"

#include "tools/backend-standin/auth_handler.h"
#include "tools/backend-standin/http_lanes.h"
#include "tools/backend-standin/realtime_hub.h"
#include "tools/backend-standin/rest_handler.h"
#include "tools/backend-standin/storage_handler.h"
#include "tools/backend-standin/timing_log.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <unistd.h>

namespace orvo::standin {

namespace {
constexpr int kFirstHeadMs = 30000;
// Threads serving HTTP connections; each holds one database connection once it served REST.
constexpr int kLanes = 4;

const char* kAttachCapture = R"SQL(
DO $$
DECLARE t record;
BEGIN
  FOR t IN SELECT schemaname, tablename FROM pg_publication_tables WHERE pubname = 'supabase_realtime' LOOP
    EXECUTE format('CREATE OR REPLACE TRIGGER orvo_realtime_capture AFTER INSERT OR UPDATE OR DELETE ON %I.%I'
                   ' FOR EACH ROW EXECUTE FUNCTION realtime.capture()', t.schemaname, t.tablename);
  END LOOP;
END $$;)SQL";

QByteArray readFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    return file.readAll();
}
}  // namespace

StandinServer::StandinServer(StandinConfig config, QObject* parent)
    : QObject(parent), context_(std::make_unique<StandinContext>(std::move(config)))
{
}

StandinServer::~StandinServer()
{
    // Before the handlers and the context the lanes use.
    lanes_.reset();
}

// Safe to think of as four steps in fixed order: create the database if absent, apply the scripts,
// attach the triggers, load the schema cache. Each builds on the one before, and the first failure
// ends the start.
bool StandinServer::prepareDatabase(QString* error)
{
    const StandinConfig& config = context_->config;
    {
        // CREATE DATABASE needs a link to some database that already exists, hence "postgres". The
        // block closes this link before the real one opens.
        PgLink admin(config.adminConninfo + " dbname=postgres");
        if (!admin.connected()) {
            if (error) *error = admin.lastError();
            return false;
        }
        const PgResult exists = admin.exec("SELECT 1 FROM pg_database WHERE datname = $1", {config.database.toUtf8()});
        if (exists.ok() && exists.rows() == 0) {
            const PgResult created = admin.exec("CREATE DATABASE " + quoteIdent(config.database).toUtf8());
            // 42P04 says the database exists by now, as when another process created it after the
            // lookup above; that is as good as having created it here.
            if (!created.ok() && created.error->code != QLatin1String("42P04")) {
                if (error) *error = created.error->message;
                return false;
            }
        }
    }
    context_->db = std::make_unique<PgLink>(context_->databaseConninfo());
    if (!context_->db->connected()) {
        if (error) *error = context_->db->lastError();
        return false;
    }
    // The platform script runs first, then the migrations sorted by name as text, so 10_x.sql
    // comes before 2_x.sql unless numbers are padded. Nothing here records what was applied: all
    // scripts run at each start and must bear repeating.
    QStringList scripts{config.platformSql};
    const QDir migrations(config.migrationsDir);
    for (const QString& name : migrations.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        scripts.append(migrations.filePath(name));
    for (const QString& path : scripts) {
        const QByteArray sql = readFile(path, error);
        if (sql.isEmpty()) return false;
        // Each script is one transaction, so a failing one leaves nothing behind while earlier
        // ones stay applied. The newline before COMMIT keeps a script that ends in a "--" comment
        // from swallowing it.
        const PgResult applied = context_->db->script("SET client_min_messages = warning; BEGIN;\n" + sql + "\nCOMMIT;");
        if (!applied.ok()) {
            (void)context_->db->exec("ROLLBACK");
            if (error) *error = QStringLiteral("%1: %2").arg(path, applied.error->message);
            return false;
        }
    }
    // Changes captured while no stand-in listened have no subscriber left to reach.
    const PgResult attached = context_->db->script(QByteArray(kAttachCapture) + "\nDELETE FROM realtime.outbox;");
    if (!attached.ok()) {
        if (error) *error = attached.error->message;
        return false;
    }
    // Comes last so that the cache sees the tables and functions the migrations have just made.
    return context_->cache.load(*context_->db, config.exposedSchemas, error);
}

// The order matters: the lanes take a reference to the REST handler, and listening begins after
// everything a connection can reach exists. On false, `error` tells the reason where the failing
// step gave one.
bool StandinServer::start(QString* error)
{
    if (!prepareDatabase(error)) return false;
    const qint64 issued = StandinContext::now();
    // Counted in years of 365 days: 315360000 s after the issue time.
    const qint64 tenYears = issued + 10LL * 365 * 24 * 3600;
    context_->anonKey = context_->jwt.sign({{QStringLiteral("iss"), QStringLiteral("supabase")},
                                            {QStringLiteral("role"), QStringLiteral("anon")},
                                            {QStringLiteral("iat"), issued}, {QStringLiteral("exp"), tenYears}});
    context_->serviceKey = context_->jwt.sign({{QStringLiteral("iss"), QStringLiteral("supabase")},
                                               {QStringLiteral("role"), QStringLiteral("service_role")},
                                               {QStringLiteral("iat"), issued}, {QStringLiteral("exp"), tenYears}});
    auth_ = std::make_unique<AuthHandler>(*context_);
    rest_ = std::make_unique<RestHandler>(*context_);
    lanes_ = std::make_unique<HttpLanes>(*context_, *rest_, this, [this](const HttpRequest& r) { return route(r); }, kLanes);
    storage_ = std::make_unique<StorageHandler>(*context_);
    realtime_ = new RealtimeHub(*context_, this);
    if (!realtime_->start(error)) return false;
    listener_ = new QTcpServer(this);
    connect(listener_, &QTcpServer::newConnection, this, &StandinServer::onConnection);
    if (!listener_->listen(QHostAddress(context_->config.host), context_->config.port)) {
        if (error) *error = listener_->errorString();
        return false;
    }
    // With port 0 the system picks a free one; storing it lets baseUrl() name the real address.
    context_->config.port = listener_->serverPort();
    return true;
}

void StandinServer::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        // A client that never finishes its first request's head is closed.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        idle->start(kFirstHeadMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onFirstBytes(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Runs at each arrival of bytes until the head is complete or 32 KiB are there, then hands the
// connection on exactly once.
void StandinServer::onFirstBytes(QTcpSocket* socket)
{
    // peek() leaves the bytes in the socket, so whoever takes over still reads the request from
    // its start.
    const QByteArray head = socket->peek(32 * 1024);
    const qsizetype end = head.indexOf("\r\n\r\n");
    // A head still incomplete at 32 KiB is not waited for any longer and goes to the lanes as it
    // is.
    if (end < 0 && head.size() < 32 * 1024) return;
    // Further bytes must not call this slot again for a socket that has been handed over.
    socket->disconnect(this);
    HttpRequest peeked;
    if (end >= 0 && HttpParser::parseHead(head.left(end), peeked) &&
        peeked.path == QLatin1String("/realtime/v1/websocket") && peeked.header("upgrade").toLower() == "websocket") {
        // The first-head timer would otherwise abort the WebSocket 30 s after it connected.
        qDeleteAll(socket->findChildren<QTimer*>(Qt::FindDirectChildrenOnly));
        // The WebSocket server reads the handshake itself.
        realtime_->adopt(socket);
        return;
    }
    // Its own descriptor for the lane: closing this socket leaves the connection open.
    const int descriptor = ::dup(int(socket->socketDescriptor()));
    // What Qt has already buffered can no longer be read from the descriptor, so the lane gets it
    // separately. The peer address is also taken now, since abort() clears it.
    const QByteArray unread = socket->readAll();
    const QString peer = socket->peerAddress().toString();
    // Drops the remaining connections so that abort() sets off no slots; deletion is then asked
    // for explicitly.
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
    // If dup() failed, no descriptor is left and the client just sees its connection close.
    if (descriptor >= 0) lanes_->adopt(descriptor, unread, peer);
}

HttpResponse StandinServer::route(const HttpRequest& request)
{
    if (!TimingLog::instance().enabled()) return answer(request);
    const qint64 started = TimingLog::now();
    HttpResponse response = answer(request);
    TimingLog::instance().busy(started, QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    return response;
}

HttpResponse StandinServer::answer(const HttpRequest& request)
{
    const QString& path = request.path;
    // Answered before any identity check, because browsers send a CORS preflight without
    // credentials.
    if (request.method == "OPTIONS") {
        HttpResponse response{200, {}, {}};
        response.addHeader({"Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS, HEAD"});
        response.addHeader({"Access-Control-Allow-Headers",
                                 "authorization, apikey, content-type, prefer, range, x-client-info, accept-profile,"
                                 " content-profile, x-upsert, cache-control"});
        return response;
    }
    try {
        // mid() cuts off the prefix: "/storage/v1/" has 12 characters, so "/storage/v1/object/a"
        // reaches its handler as "object/a".
        if (path.startsWith(QLatin1String("/auth/v1/"))) return auth_->handle(request, path.mid(9));
        if (path.startsWith(QLatin1String("/rest/v1/"))) return rest_->handle(request, path.mid(9));
        if (path.startsWith(QLatin1String("/storage/v1/"))) return storage_->handle(request, path.mid(12));
        // Without testClock this path falls through to the 404 below, like an unknown one.
        if (path == QLatin1String("/standin/v1/clock") && context_->config.testClock) return moveClock(request);
        // Upgrades on a fresh connection were taken out by onFirstBytes(), so what arrives here is
        // treated as plain HTTP.
        if (path.startsWith(QLatin1String("/realtime/v1/")))
            return HttpResponse::json(400, jsonBytes({{QStringLiteral("message"), QStringLiteral("WebSocket upgrade expected")}}));
    } catch (const std::exception& failure) {
        return HttpResponse::json(500, jsonBytes({{QStringLiteral("message"), QString::fromUtf8(failure.what())}}));
    }
    return HttpResponse::json(404, jsonBytes({{QStringLiteral("message"), QStringLiteral("no Route matched with those values")}}));
}

HttpResponse StandinServer::moveClock(const HttpRequest& request)
{
    const auto who = context_->identify(request);
    if (std::holds_alternative<HttpResponse>(who)) return std::get<HttpResponse>(who);
    if (request.method != "POST" || std::get<Identity>(who).role != QLatin1String("service_role"))
        return HttpResponse::json(403, jsonBytes({{QStringLiteral("message"), QStringLiteral("The service key moves the clock")}}));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QJsonValue shift = body.value(QStringLiteral("shift"));
    if (!shift.isUndefined() && !shift.isDouble())
        return HttpResponse::json(400, jsonBytes({{QStringLiteral("message"), QStringLiteral("shift must be a number of seconds")}}));
    // Hold comes before shift, so one request can do both: {"hold": true, "shift": 3600} stops the
    // clock and moves it an hour on. A missing shift counts as 0.
    if (body.value(QStringLiteral("hold")).toBool()) StandinContext::holdClock();
    StandinContext::shiftClock(shift.toInteger());
    return HttpResponse::json(200, jsonBytes({{QStringLiteral("now"), StandinContext::now()}}));
}

}  // namespace orvo::standin
