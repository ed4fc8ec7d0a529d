#include "app/services/sync/pull_page_reader.h"

#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"

#include <pqxx/transaction>

namespace orvo {

PullPageReader::PullPageReader(pqxx::connection& remote, Query query)
    : remote_(remote), query_(std::move(query)), thread_([this] { run(); })
{
}

PullPageReader::~PullPageReader()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::optional<PulledPage> PullPageReader::next()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_ || finished_ || failure_; });
    if (ready_) {
        std::optional<PulledPage> page = std::move(ready_);
        ready_.reset();
        // Taking a page lets the reader fetch the one after it.
        changed_.notify_all();
        return page;
    }
    if (failure_) std::rethrow_exception(failure_);
    return std::nullopt;
}

void PullPageReader::hand(std::optional<PulledPage> page)
{
    std::unique_lock lock(mutex_);
    if (page) ready_ = std::move(page);
    else finished_ = true;
    changed_.notify_all();
}

void PullPageReader::run()
{
    try {
        // One snapshot for every page; its xmin bounds what the cursor may pass.
        pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(remote_);
        // Read once, first (it takes the snapshot): every page sees the same one.
        snapshotXmin_ = tx.exec1("SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint")[0].as<long long>();
        for (;;) {
            PulledPage page = fetch(tx);
            const bool done = page.rows.empty() || page.last;
            if (!page.rows.empty()) {
                query_.after = std::make_pair(page.rows.back().mark, page.rows.back().id);
                hand(std::move(page));
            }
            // One page ahead at most: wait until the caller took this one.
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !ready_ || stop_; });
            if (stop_) return;
            if (done) {
                finished_ = true;
                changed_.notify_all();
                return;
            }
        }
    } catch (...) {
        const std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        finished_ = true;
        changed_.notify_all();
    }
}

PulledPage PullPageReader::fetch(pqxx::transaction_base& tx)
{
    QString where;
    sync_sql::RemoteParams params;
    if (query_.after) {
        // A row comparison: the (sync_xid, id) index serves it as one range.
        where = QStringLiteral("WHERE (sync_xid, %1.id) > ($1::bigint, $2)").arg(query_.remoteTable);
        params = {std::to_string(query_.after->first), query_.after->second.toStdString()};
    } else if (query_.openAt) {
        where = QStringLiteral("WHERE sync_xid >= $1::bigint");
        params = {std::to_string(*query_.openAt)};
    }
    // Keys in the id's own order (numbers as numbers), matching the condition above.
    const QString sql = QStringLiteral("SELECT %1, sync_xid, %2.id::text AS sync_key "
                                       "FROM %2 %3 ORDER BY sync_xid, %2.id LIMIT %4")
                            .arg(query_.selectColumns, query_.remoteTable, where)
                            .arg(query_.pageSize);
    const pqxx::result result = sync_sql::exec(tx, sql, params);
    PulledPage page;
    page.last = int(result.size()) < query_.pageSize;
    if (result.empty()) return page;
    const int width = query_.width;
    page.snapshotXmin = snapshotXmin_;
    page.rows.reserve(result.size());
    for (const auto& row : result) {
        PulledRow p;
        p.values.reserve(width);
        for (int i = 0; i < width; ++i) p.values << sync_values::fromRemote(row[i]);
        p.mark = row[width].as<long long>();
        p.id = QString::fromUtf8(row[width + 1].c_str());
        page.rows.push_back(std::move(p));
    }
    return page;
}

}  // namespace orvo
