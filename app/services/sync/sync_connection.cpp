#include "app/services/sync/sync_connection.h"

#include "app/core/env_config.h"
#include "app/services/remote/connection_limit.h"
#include "app/services/remote/pg_connection_settings.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/server_history.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_values.h"

#include <QMutex>
#include <QSet>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <pqxx/nontransaction>
#include <pqxx/transaction>

#include <stdexcept>

namespace orvo {

namespace {

QMutex markMutex;
std::atomic<long long> opened{0};
QSet<QString> markedTables;

// The mark is the writing transaction's id; an update that changes nothing
// keeps the old mark, so re-sending an unchanged row is invisible to pulls.
// Named to fire after the tables' updated_at triggers (alphabetical order).
const char* const kMarkFunction = R"SQL(
CREATE OR REPLACE FUNCTION public.sync_change_mark() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' OR (to_jsonb(NEW) - 'sync_xid') IS DISTINCT FROM (to_jsonb(OLD) - 'sync_xid') THEN
    NEW.sync_xid := pg_current_xact_id()::text::bigint;
  ELSE
    NEW.sync_xid := OLD.sync_xid;
  END IF;
  RETURN NEW;
END;
$$;)SQL";

// Where two devices changed one field of one row: kept on the server so the
// device whose edit was replaced learns of it too.
const char* const kConflictTable = R"SQL(
CREATE TABLE IF NOT EXISTS public.sync_conflicts (
  id TEXT PRIMARY KEY,
  table_name TEXT NOT NULL,
  row_id TEXT NOT NULL,
  column_name TEXT NOT NULL,
  kept_value TEXT,
  lost_value TEXT,
  kept_device TEXT NOT NULL,
  lost_device TEXT NOT NULL,
  kept_at TIMESTAMPTZ,
  lost_at TIMESTAMPTZ,
  recorded_at TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS sync_conflicts_recorded_idx ON public.sync_conflicts (table_name, recorded_at);)SQL";

std::pair<std::string, std::string> splitTable(const QString& remoteTable)
{
    const QStringList parts = remoteTable.split(QLatin1Char('.'));
    if (parts.size() == 1) return {"public", parts.first().toStdString()};
    return {parts.first().toStdString(), parts.last().toStdString()};
}

bool marksPresent(pqxx::transaction_base& tx, const std::string& schema, const std::string& table)
{
    const auto r = tx.exec_params(
        "SELECT count(*) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attname = 'sync_xid' AND NOT a.attisdropped "
        "JOIN pg_attribute e ON e.attrelid = c.oid AND e.attname = 'sync_edits' AND NOT e.attisdropped "
        "WHERE n.nspname = $1 AND c.relname = $2 AND t.tgname = 'zz_sync_change_mark'",
        schema, table);
    return r[0][0].as<long long>() > 0;
}

// Newest-wins compares local edits on the server's clock: read once a run.
// The server's own port tells whether a pooler stands between: through
// PgBouncer it is the server's (or none, over its socket), not the one dialled.
const char* const kClockAndPort =
    "SELECT (extract(epoch FROM clock_timestamp()) * 1000)::bigint, inet_server_port()";
// The limits a refusal names (ConnectionLimit::noteLimitsOf), read with them.
const char* const kLimits =
    ", session_user::text, current_database()::text, "
    "(SELECT rolconnlimit FROM pg_roles WHERE rolname = session_user), "
    "(SELECT datconnlimit FROM pg_database WHERE datname = current_database())";

// Connections resting between runs. Through a pooler in transaction mode an
// idle client connection holds no server session, and a run that takes one
// skips the TLS handshake, the password exchange and the session's set-up
// (at a sync every few seconds, most of what a device and the pooler spend).
// Straight to the server a resting connection would hold one of the
// business's few sessions, so only pooled ones rest, and never for long.
using RestClock = std::chrono::steady_clock;
constexpr auto kRestFor = std::chrono::seconds(30);
constexpr std::size_t kMostResting = 2;

struct Resting {
    std::string key;
    std::shared_ptr<pqxx::connection> connection;
    RestClock::time_point until;
};

std::mutex restMutex;
std::vector<Resting> resting;

// Closed outside the lock: a close may wait on the network.
std::vector<std::shared_ptr<pqxx::connection>> expiredLocked(const std::string& keep)
{
    std::vector<std::shared_ptr<pqxx::connection>> gone;
    const auto now = RestClock::now();
    std::erase_if(resting, [&](Resting& r) {
        if (r.key == keep && r.until > now) return false;
        gone.push_back(std::move(r.connection));
        return true;
    });
    return gone;
}

std::shared_ptr<pqxx::connection> takeResting(const std::string& key)
{
    std::vector<std::shared_ptr<pqxx::connection>> gone;
    std::shared_ptr<pqxx::connection> found;
    {
        std::lock_guard lock(restMutex);
        // Another account's (a sign-out, another user) and old ones close.
        gone = expiredLocked(key);
        if (!resting.empty()) {
            found = std::move(resting.back().connection);
            resting.pop_back();
        }
    }
    return found;
}

bool throughPooler(pqxx::connection& connection, const pqxx::field& serverPort)
{
    const char* host = connection.hostname();
    // Over a local socket nothing stands between.
    if (!host || !*host || host[0] == '/') return false;
    const char* port = connection.port();
    return serverPort.is_null() || !port || serverPort.as<long long>() != std::atoll(port);
}

}  // namespace

void SyncConnection::rest(const std::string& key, std::shared_ptr<pqxx::connection> connection)
{
    if (!connection || !connection->is_open() || key.empty()) return;
    // A run that ended after its account signed out (or another signed in) leaves nothing open.
    try {
        const auto database = signedInDatabase();
        if (!database || settings(*database).connectionString() != key) return;
    } catch (const std::exception&) {
        return;
    }
    std::vector<std::shared_ptr<pqxx::connection>> gone;
    {
        std::lock_guard lock(restMutex);
        gone = expiredLocked(key);
        if (resting.size() >= kMostResting) gone.push_back(std::move(connection));
        else resting.push_back({key, std::move(connection), RestClock::now() + kRestFor});
    }
}

void SyncConnection::closeResting()
{
    std::vector<Resting> gone;
    {
        std::lock_guard lock(restMutex);
        gone.swap(resting);
    }
}

std::size_t SyncConnection::restingCount()
{
    std::lock_guard lock(restMutex);
    return resting.size();
}

std::optional<QString> SyncConnection::signedInDatabase()
{
    return PostgresService::instance().dbname();
}

PgConnectionSettings SyncConnection::settings(const QString& database)
{
    // The account's own role, as every account connection uses.
    PgConnectionSettings settings = PostgresService::instance().accountSettings(database);
    settings.setStatementTimeoutMs(kStatementTimeoutMs);
    return settings;
}

std::string SyncConnection::connectionString(const QString& database)
{
    return settings(database).connectionString();
}

std::shared_ptr<pqxx::connection> SyncConnection::open()
{
    const auto database = signedInDatabase();
    if (!database) throw std::runtime_error("No user database available");
    SyncRun* run = SyncRun::current();
    if (run) {
        // A run told to stop opens nothing new.
        run->checkStillCurrent();
        if (auto shared = run->remoteConnection(*database)) return shared;
    }
    const PgConnectionSettings settings = SyncConnection::settings(*database);
    const std::string key = settings.connectionString();
    if (run) {
        if (auto kept = takeResting(key)) {
            bool alive = false;
            try {
                // What a new connection does at each run, in one round trip.
                pqxx::nontransaction tx(*kept);
                const auto r = tx.exec(std::string(PgConnectionSettings::endTableLockHoldersStatement()) + "; " +
                                       kClockAndPort);
                tx.commit();
                sync_values::noteServerClock(r[0][0].as<long long>());
                alive = true;
            } catch (const std::exception&) {
                // The pooler or the server dropped it while it rested: a new one below.
            }
            if (alive) {
                startRun(*run, kept, *database, key);
                return kept;
            }
        }
    }
    bool pooled = false;
    std::shared_ptr<pqxx::connection> connection = connectNew(settings, pooled);
    if (run) startRun(*run, connection, *database, pooled ? key : std::string());
    return connection;
}

std::shared_ptr<pqxx::connection> SyncConnection::connectNew(const PgConnectionSettings& settings, bool& pooled)
{
    try {
        ++opened;
        const std::string check = settings.sessionCheck();
        std::shared_ptr<pqxx::connection> connection = settings.connectWritable();
        // A cut connection stays cut, so the run ends and the next one starts
        // clean: libpqxx 6 would reconnect at the next transaction, silently,
        // and a batch it broke would go on row by row as if refused.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        connection->inhibit_reactivation(true);
#pragma GCC diagnostic pop
        // The session's settings, acting as the business, the lock warden, the
        // clock and the limits: one round trip, not five.
        const auto r = settings.applySessionThen(
            *connection, check,
            std::string(PgConnectionSettings::actAsDatabaseOwnerStatement()) + "; " +
                PgConnectionSettings::endTableLockHoldersStatement() + "; " + kClockAndPort + kLimits);
        sync_values::noteServerClock(r[0][0].as<long long>());
        ConnectionLimit::noteRoleLimit(QString::fromUtf8(r[0][2].c_str()), r[0][4].as<int>(-1));
        ConnectionLimit::noteDatabaseLimit(QString::fromUtf8(r[0][3].c_str()), r[0][5].as<int>(-1));
        pooled = throughPooler(*connection, r[0][1]);
        return connection;
    } catch (const pqxx::broken_connection& error) {
        QString text = settings.redact(QString::fromUtf8(error.what()));
        if (const auto limit = ConnectionLimit::reached(text, ConnectionLimit::kUserSessions))
            text = ConnectionLimit::englishMessage(*limit) + QStringLiteral(" (") + text.trimmed() + QLatin1Char(')');
        if (PgConnectionSettings::isReadOnlyRefusal(text))
            throw ReadOnlyServerError((PgConnectionSettings::kReadOnlyMessage + QStringLiteral(" (") + text.trimmed() +
                                       QLatin1Char(')')).toStdString());
        throw pqxx::broken_connection(text.toStdString());
    }
}

void SyncConnection::look(const QString& database, const std::function<void(pqxx::connection&)>& work)
{
    const PgConnectionSettings settings = SyncConnection::settings(database);
    const std::string key = settings.connectionString();
    if (auto kept = takeResting(key)) {
        try {
            work(*kept);
            rest(key, std::move(kept));
            return;
        } catch (const pqxx::broken_connection&) {
            // Dropped while it rested: a new one below.
        } catch (const std::exception&) {
            if (kept->is_open()) throw;
        }
    }
    bool pooled = false;
    std::shared_ptr<pqxx::connection> connection = connectNew(settings, pooled);
    work(*connection);
    if (pooled) rest(key, std::move(connection));
}

void SyncConnection::startRun(SyncRun& run, const std::shared_ptr<pqxx::connection>& connection, const QString& database,
                              const std::string& restKey)
{
    // Before any table of the run: cursors and marks of another history are
    // never used. A check that fails is made again by the next connection.
    if (run.database() && !run.historyChecked()) {
        ServerHistory::check(*run.database(), *connection);
        run.markHistoryChecked();
    }
    run.trackRemoteConnection(connection);
    if (!run.hasRemoteConnectionInUse()) run.keepRemoteConnection(database, connection, restKey);
}

long long SyncConnection::openedCount()
{
    return opened.load();
}

void SyncConnection::ensureChangeMarks(pqxx::connection& connection, const QString& remoteTable)
{
    const QString key = QString::fromStdString(connection.dbname()) + QLatin1Char('|') + remoteTable;
    {
        QMutexLocker lock(&markMutex);
        if (markedTables.contains(key)) return;
    }
    const auto [schema, table] = splitTable(remoteTable);
    {
        pqxx::work tx(connection);
        if (marksPresent(tx, schema, table)) {
            QMutexLocker lock(&markMutex);
            markedTables.insert(key);
            return;
        }
    }
    pqxx::work tx(connection);
    if (tx.exec1("SELECT to_regprocedure('public.orvo_ensure_change_marks(text,text)') IS NOT NULL")[0].as<bool>()) {
        // Made by the owner of the tables: a user's role may only read and write their rows.
        tx.exec_params("SELECT public.orvo_ensure_change_marks($1, $2)", schema, table);
        tx.commit();
        QMutexLocker lock(&markMutex);
        markedTables.insert(key);
        return;
    }
    tx.exec0("SET LOCAL lock_timeout = '10s'");
    tx.exec("SELECT pg_advisory_xact_lock(hashtext('sync_change_mark'))");
    if (!marksPresent(tx, schema, table)) {
        const std::string qualified = tx.quote_name(schema) + "." + tx.quote_name(table);
        tx.exec0(kMarkFunction);
        // Rows written before the marks existed read as mark 0: a first pull takes them all.
        tx.exec0("ALTER TABLE " + qualified + " ADD COLUMN IF NOT EXISTS sync_xid BIGINT NOT NULL DEFAULT 0");
        // Per field, when it was last edited and by which device ({"price": {"at": ms, "by": id, "name": ...}}):
        // what a push that meets another device's edit of the same field compares.
        tx.exec0("ALTER TABLE " + qualified + " ADD COLUMN IF NOT EXISTS sync_edits JSONB");
        tx.exec0(kConflictTable);
        tx.exec0("CREATE INDEX IF NOT EXISTS " + tx.quote_name(table + "_sync_xid_idx") + " ON " + qualified +
                 " (sync_xid, id)");
        tx.exec0("DROP TRIGGER IF EXISTS zz_sync_change_mark ON " + qualified);
        tx.exec0("CREATE TRIGGER zz_sync_change_mark BEFORE INSERT OR UPDATE ON " + qualified +
                 " FOR EACH ROW EXECUTE FUNCTION public.sync_change_mark()");
    }
    tx.commit();
    QMutexLocker lock(&markMutex);
    markedTables.insert(key);
}

void SyncConnection::resetChangeMarkCacheForTesting()
{
    QMutexLocker lock(&markMutex);
    markedTables.clear();
}

}  // namespace orvo
