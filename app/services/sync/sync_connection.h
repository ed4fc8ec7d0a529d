// The remote side of every sync run: the signed-in check, the connection to
// the signed-in account's database (the deployment settings: TLS, the
// writable server of DB_HOST's list, a connect time-out of seconds per host and
// TCP keepalives so a dead or silent peer fails the run within about a minute;
// a long statement time-out) and the server change marks the pull
// cursor reads. Blocking; sync workers only. Process-wide: the record of
// tables whose marks are known to be installed, and pooled connections resting
// between runs.
#pragma once

#include "app/services/remote/pg_connection_settings.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <pqxx/connection>

namespace orvo {

class SyncRun;

class SyncConnection {
public:
    static constexpr int kStatementTimeoutMs = 1800 * 1000;

    // The signed-in account's database; nullopt when nobody is signed in.
    [[nodiscard]] static std::optional<QString> signedInDatabase();
    // Throws "No user database available" when signed out, RemoteSettingsError
    // for a missing setting, pqxx::broken_connection when the server is
    // unreachable (ReadOnlyServerError when only read-only servers answered).
    // Inside a sync run the run's one connection is handed out (opened at its
    // first use), so a run opens one connection, not one per table and step.
    [[nodiscard]] static std::shared_ptr<pqxx::connection> open();
    [[nodiscard]] static std::string connectionString(const QString& database);
    // The sync's connection settings for `database` (its time-outs); open()
    // sets their session statements once connected.
    [[nodiscard]] static PgConnectionSettings settings(const QString& database);
    // Connections open() made since the process started (benchmarks).
    [[nodiscard]] static long long openedCount();

    // A run's connection through a pooler rests when the run ends (SyncRun), and
    // the next run of the same account within half a minute takes it instead of
    // connecting anew; one the pooler or server dropped meanwhile is replaced.
    // `restKey` is empty for a connection that must not rest.
    static void rest(const std::string& restKey, std::shared_ptr<pqxx::connection> connection);
    // A short look outside a run (the change check between runs) on a resting
    // connection, else on a new one that rests after it when it is pooled;
    // throws as open() does.
    static void look(const QString& database, const std::function<void(pqxx::connection&)>& work);
    // Closes every resting connection (signing out; tests).
    static void closeResting();
    [[nodiscard]] static std::size_t restingCount();

    // Installs the change-mark column `sync_xid`, its index and trigger on
    // `remoteTable` ("public.expenses") unless this process saw them there.
    // Idempotent; concurrent devices queue on an advisory lock.
    static void ensureChangeMarks(pqxx::connection& connection, const QString& remoteTable);
    // Tests: forget which tables were seen.
    static void resetChangeMarkCacheForTesting();

private:
    static std::shared_ptr<pqxx::connection> connectNew(const PgConnectionSettings& settings, bool& pooled);
    static void startRun(SyncRun& run, const std::shared_ptr<pqxx::connection>& connection, const QString& database,
                         const std::string& restKey);
};

}  // namespace orvo
