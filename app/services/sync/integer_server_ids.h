// Tables the server keys by its own integer ids (a SERIAL `id`) while each
// device keys them by local ids, the server's kept in `remote_id`: the one
// mapping between the two, given to a declared table's configuration. A new
// row gets its server id once, before its first push (the server row of the
// same natural key, else one reserved from the table's sequence), stored here
// before it goes, so a lost acknowledgement sends the same row again. A pulled
// row finds its local row by `remote_id`, and its integer references their
// local rows the same way (a row whose referenced row is not here waits,
// parked, for a later pull). Sync worker only; the hooks run inside the engine's run.
#pragma once

#include "app/services/sync/sync_records.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvo {

class AppDatabase;
class BaseSyncService;
namespace sql {
class Connection;
}

namespace integer_ids {

// A local column holding a local id of `table`, which the server holds as that table's server id.
struct Reference {
    QString column;
    QString table;
};

struct Keys {
    QString remoteTable;   // "public.students"
    QString localTable;    // "students"
    // Local columns a row is the server's row by, when both hold them (a class's name).
    QStringList naturalKey;
    // Also written with a row's new server id (a student's number is its decimal text).
    QString numberColumn;
    std::vector<Reference> references;
    // A local row that becomes a server row by its key keeps its own values as
    // this device's latest edit of it (a file's default calendar keeps its
    // name and colour); otherwise the two rows merge by their stamps.
    bool adoptedKeepsLocal = false;
    // Only rows meeting this condition (SQL both sides read alike) are matched by their key.
    QString keyCondition;
    // A pulled row's values as stored here, before its key is looked for (a day as the local midnight).
    std::function<SyncRow(SyncRow)> fromRemote;
    // A key value as the server holds it (a local midnight as the day); references are translated already.
    std::function<QVariant(const QString& column, const QVariant& local)> keyToRemote;
};

// Sets `config` to travel by server ids: the remote "id" is the local
// "remote_id" (its column list must hold that pair), the local "id" is
// stored with each pulled row, and new rows get their ids before a push.
// `then` maps a pulled row further after its ids (none: the row waits).
void apply(SyncTableConfig& config, AppDatabase& db, Keys keys, SyncTableConfig::RowMapper then = {});

// The local id of the row of `table` holding server id `serverId`, and the
// server id a local row holds; none when there is no such row or id.
[[nodiscard]] std::optional<qint64> localIdOf(sql::Connection& c, const QString& table, qint64 serverId);
[[nodiscard]] std::optional<qint64> serverIdOf(sql::Connection& c, const QString& table, qint64 localId);

// Server ids reserved from the sequences of several tables in one round
// trip: as many of each table (a "public.invoices") as asked, in its order.
[[nodiscard]] std::vector<std::vector<qint64>> reserveIds(pqxx::connection& remote,
                                                          const std::vector<std::pair<QString, std::size_t>>& counts);

// `build` for a row with its server id whose references in `columns` could
// all be sent. One whose reference has a local value that could not (its row
// is not on the server) is held back: nothing goes and it stays unsent.
[[nodiscard]] SyncTableConfig::PushSqlBuilder holdBackUnsentReferences(
    std::function<PushStatement(const SyncRow&, const SyncRow&)> build, QStringList columns);

// Fetches the server's row `remoteId` through `service` (a reference another
// sync needs here): true once stored, false when the server lacks it. Throws
// when the server has it but it cannot be stored here yet, so the caller does
// not go on without it.
[[nodiscard]] bool pullOne(BaseSyncService& service, AppDatabase& db, qint64 remoteId);

}  // namespace integer_ids
}  // namespace orvo
