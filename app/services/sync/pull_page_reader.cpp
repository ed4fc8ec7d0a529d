#include "app/services/sync/pull_page_reader.h"

#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"

#include <pqxx/transaction>

namespace orvo {

PullPageReader::PullPageReader(pqxx::connection& remote, Query query)
    : remote_(remote), query_(std::move(query)), fetcher_([this] { fetchPages(); }), converter_([this] { convertPages(); })
{
}

PullPageReader::~PullPageReader()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    fetcher_.join();
    converter_.join();
}

std::optional<PulledPage> PullPageReader::next()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_ || finished_; });
    if (ready_) {
        std::optional<PulledPage> page = std::move(ready_);
        ready_.reset();
        // Taking a page lets the converter hand the one after it.
        changed_.notify_all();
        return page;
    }
    if (failure_) std::rethrow_exception(failure_);
    return std::nullopt;
}

void PullPageReader::fetchPages()
{
    try {
        // One snapshot for every page; its xmin bounds what the cursor may pass.
        pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(remote_);
        // Read once, first (it takes the snapshot): every page sees the same one.
        const qint64 xmin = sync_sql::beginPages(tx);
        bool first = true;
        for (int limit = query_.firstPageSize > 0 ? query_.firstPageSize : query_.pageSize;;
             limit = query_.pageSize) {
            RawPage page = fetch(tx, limit);
            page.snapshotXmin = xmin;
            if (first) {
                // What the run will read in all, for its progress; counted only when more pages follow.
                page.total = (long long)page.result.size();
                if (!page.last) {
                    sync_sql::RemoteParams params;
                    const QString where = condition(params);
                    // Counted along the mark index too: statistics saying the
                    // table is empty must not turn it into a scan of the table.
                    tx.exec0("SET LOCAL enable_seqscan = off");
                    page.total = sync_sql::exec(tx, QStringLiteral("SELECT count(*) FROM %1 %2").arg(query_.remoteTable, where),
                                                params)[0][0]
                                     .as<long long>();
                    tx.exec0("SET LOCAL enable_seqscan = on");
                }
                first = false;
            }
            if (query_.children && !page.result.empty()) page.children = fetchChildren(tx, page.result);
            const bool done = page.result.empty() || page.last;
            if (!page.result.empty()) {
                // The next page's key is the last row's, read before the row is converted.
                const pqxx::row last = page.result[page.result.size() - 1];
                query_.after = std::make_pair(qint64(last[query_.width].as<long long>()),
                                              QString::fromUtf8(last[query_.width + 1].c_str()));
            }
            // One raw page ahead of the converter at most.
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !raw_ || stop_; });
            if (stop_) return;
            if (!page.result.empty()) raw_ = std::move(page);
            fetched_ = done;
            changed_.notify_all();
            if (done) return;
        }
    } catch (...) {
        const std::lock_guard lock(mutex_);
        fetchFailure_ = std::current_exception();
        fetched_ = true;
        changed_.notify_all();
    }
}

void PullPageReader::convertPages()
{
    for (;;) {
        RawPage raw;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return raw_ || fetched_ || stop_; });
            if (stop_) return;
            if (!raw_) {
                // Every fetched page went out first: a failure ends the pages after them.
                failure_ = fetchFailure_;
                finished_ = true;
                changed_.notify_all();
                return;
            }
            raw = std::move(*raw_);
            raw_.reset();
            changed_.notify_all();
        }
        std::optional<PulledPage> page;
        std::exception_ptr failed;
        try {
            page = convert(raw);
        } catch (...) {
            failed = std::current_exception();
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !ready_ || stop_; });
        if (stop_) return;
        if (failed) {
            failure_ = failed;
            finished_ = true;
            changed_.notify_all();
            return;
        }
        ready_ = std::move(page);
        changed_.notify_all();
    }
}

QString PullPageReader::condition(sync_sql::RemoteParams& params) const
{
    if (query_.after) {
        // A row comparison: the (sync_xid, id) index serves it as one range.
        params = {std::to_string(query_.after->first), query_.after->second.toStdString()};
        return QStringLiteral("WHERE (sync_xid, %1.id) > ($1::bigint, $2)").arg(query_.remoteTable);
    }
    if (query_.openAt) {
        params = {std::to_string(*query_.openAt)};
        return QStringLiteral("WHERE sync_xid >= $1::bigint");
    }
    params.clear();
    return {};
}

PullPageReader::RawPage PullPageReader::fetch(pqxx::transaction_base& tx, int limit)
{
    sync_sql::RemoteParams params;
    const QString where = condition(params);
    // Keys in the id's own order (numbers as numbers), matching the condition above.
    const QString sql = QStringLiteral("SELECT %1, sync_xid, %2.id::text AS sync_key "
                                       "FROM %2 %3 ORDER BY sync_xid, %2.id LIMIT %4")
                            .arg(query_.selectColumns, query_.remoteTable, where)
                            .arg(limit);
    RawPage page;
    page.result = sync_sql::exec(tx, sql, params);
    page.last = int(page.result.size()) < limit;
    return page;
}

pqxx::result PullPageReader::fetchChildren(pqxx::transaction_base& tx, const pqxx::result& parents) const
{
    std::string ids = "{";
    for (const auto& row : parents) {
        if (ids.size() > 1) ids += ',';
        ids += row[query_.width + 1].c_str();
    }
    ids += '}';
    // The child rows are found by their parents and sorted, not read in key order.
    tx.exec0("SET LOCAL enable_sort = on");
    pqxx::result children = query_.children(tx, ids);
    tx.exec0("SET LOCAL enable_sort = off");
    return children;
}

PulledPage PullPageReader::convert(const RawPage& raw) const
{
    PulledPage page;
    page.last = raw.last;
    page.total = raw.total;
    page.children = raw.children;
    const int width = query_.width;
    page.snapshotXmin = raw.snapshotXmin;
    page.rows.reserve(raw.result.size());
    if (query_.raw) page.raw = raw.result;
    for (const auto& row : raw.result) {
        PulledRow p;
        if (!query_.raw) {
            p.values.reserve(width);
            for (int i = 0; i < width; ++i) p.values << sync_values::fromRemote(row[i]);
        }
        p.mark = row[width].as<long long>();
        p.id = QString::fromUtf8(row[width + 1].c_str());
        page.rows.push_back(std::move(p));
    }
    return page;
}

}  // namespace orvo
