// Statement helpers shared by the sync engine's sources: positional remote
// parameters, local rows as engine rows, local ids bound by their kind.
#pragma once

#include "app/core/app_logger.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/result_row.h"
#include "app/services/sync/sync_records.h"
#include "app/services/sync/sync_values.h"

#include <pqxx/prepared_statement>
#include <pqxx/result>
#include <pqxx/transaction_base>

#include <optional>
#include <string>
#include <vector>

namespace orvo::sync_sql {

using RemoteParams = std::vector<std::optional<std::string>>;

inline pqxx::result exec(pqxx::transaction_base& tx, const QString& sql, const RemoteParams& params = {})
{
    std::vector<const char*> pointers;
    pointers.reserve(params.size());
    for (const auto& p : params) pointers.push_back(p ? p->c_str() : nullptr);
    return tx.exec_params(sql.toStdString(), pqxx::prepare::make_dynamic_params(pointers));
}

// Opens a pull's page transaction: reads the snapshot's xmin (the first
// statement takes the snapshot) and turns sorting off for what follows, so
// each page `ORDER BY sync_xid, id LIMIT n` walks the (sync_xid, id) index.
// With statistics taken while the table was empty the planner would sort the
// whole table for every page, and a pull would grow with the square of its rows.
inline qint64 beginPages(pqxx::transaction_base& tx)
{
    return tx.exec1("SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint, set_config('enable_sort', 'off', true)")[0]
        .as<long long>();
}

// Sorting on again in a page transaction, for a statement that needs it.
inline void sortAgain(pqxx::transaction_base& tx)
{
    tx.exec0("SET LOCAL enable_sort = on");
}

inline RemoteParams remoteParams(const QVariantList& values)
{
    RemoteParams params;
    params.reserve(values.size());
    for (const QVariant& v : values) params.push_back(sync_values::toRemoteParam(v));
    return params;
}

inline SyncRow toSyncRow(const sql::ResultRow& row)
{
    SyncRow out;
    for (int i = 0; i < row.size(); ++i) out.insert(row.nameAt(i), sync_values::fromLocal(row.valueAt(i)));
    return out;
}

// An id bound as an integer when it is one, else as text.
inline sql::SqlValue localId(const QVariant& id)
{
    if (id.typeId() == QMetaType::LongLong || id.typeId() == QMetaType::Int) return sql::SqlValue(id.toLongLong());
    return sql::SqlValue(id.toString());
}

// What a run writes locally can always be had again (received rows with
// their cursor are pulled again, a lost mark re-sends an upsert), so its
// commits need not wait for the disk; WAL keeps the file consistent either way.
// Its short transactions let a waiting writer (the UI thread) in between them.
class RelaxedSync {
public:
    explicit RelaxedSync(sql::Connection& connection) : connection_(connection)
    {
        const auto mode = connection_.queryValue("PRAGMA synchronous");
        previous_ = mode ? mode->integer() : 2;
        connection_.exec("PRAGMA synchronous = NORMAL");
        // A pull into a grown file walks its keys in no order: with the
        // default 2 MB of pages most of its writes would read a page back first.
        const auto cache = connection_.queryValue("PRAGMA cache_size");
        cacheBefore_ = cache ? cache->integer() : -2000;
        if (cacheBefore_ > -kPullCacheKiB && cacheBefore_ < kPullCacheKiB / 4)
            connection_.exec("PRAGMA cache_size = -" + std::to_string(kPullCacheKiB));
        yieldedBefore_ = connection_.yieldsToWaitingWriters();
        connection_.setYieldsToWaitingWriters(true);
    }
    ~RelaxedSync()
    {
        connection_.setYieldsToWaitingWriters(yieldedBefore_);
        try {
            connection_.exec("PRAGMA synchronous = " + std::to_string(previous_));
            connection_.exec("PRAGMA cache_size = " + std::to_string(cacheBefore_));
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Could not restore the local durability after a sync run"), error);
        }
    }
    RelaxedSync(const RelaxedSync&) = delete;
    RelaxedSync& operator=(const RelaxedSync&) = delete;

private:
    sql::Connection& connection_;
    static constexpr qint64 kPullCacheKiB = 64 * 1024;
    qint64 previous_;
    qint64 cacheBefore_ = -2000;
    bool yieldedBefore_ = false;
};


}  // namespace orvo::sync_sql
