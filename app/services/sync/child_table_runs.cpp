#include "app/services/sync/child_table_runs.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/sync_hold_queries.h"
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/pull_index_pause.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/watermark_store.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QDateTime>

#include <algorithm>
#include <map>

namespace orvo::child_tables {

namespace {

QString pullKey(qint64 id)
{
    return QStringLiteral("%1").arg(id, 19, 10, QLatin1Char('0'));
}

// What a pull has stored so far, and where the page being stored got to.
struct PullRun {
    const ParentPull& pull;
    const SyncProgressCallback& onProgress;
    std::optional<LocalBatch>& batch;
    qint64 xmin = 0;
    int done = 0;
    int total = 0;
    std::optional<PullCursor> reached;
    bool held = false;
};

// Stores a page's parents in short local batches; a failed one holds the
// cursor before it (run.held), so the next pull retries it.
void storePage(PullRun& run, const pqxx::result& rows, std::map<qint64, std::vector<pqxx::row>>& children)
{
    const QString noun = run.pull.table;
    run.reached.reset();
    run.held = false;
    for (const auto& row : rows) {
        ++run.done;
        run.batch->open();
        try {
            run.pull.store(row, children[row[0].as<long long>()]);
        } catch (const SyncRunEnded&) {
            run.batch.reset();
            throw;
        } catch (const std::exception& error) {
            run.held = true;
            AppLogger::e(QStringLiteral("Error processing %1 row %2").arg(run.pull.one.toLower(), row[0].c_str()), error);
        }
        if (run.batch) run.batch->endIfDue();
        if (!run.held)
            run.reached = PullCursor::after(row[run.pull.markColumn].as<long long>(), pullKey(row[0].as<long long>()), run.xmin);
        const int done = run.done;
        const int total = run.total;
        if (run.onProgress && (done % 10 == 0 || done == total))
            run.onProgress(SyncOperation::pull, done, std::max(done, total), run.pull.one + QStringLiteral(" #") + row[0].c_str(),
                           done == total ? QStringLiteral("Completed pulling %1 %2").arg(done).arg(noun)
                                         : QStringLiteral("Processed %1 of %2 %3").arg(done).arg(total).arg(noun));
    }
    if (run.batch) run.batch->end();
}

}  // namespace

bool fillsFromEmpty(AppDatabase& db, const QStringList& localTables)
{
    for (const QString& table : localTables)
        if (db.connection().queryValue("SELECT 1 FROM " + table.toStdString() + " LIMIT 1").has_value()) return false;
    return true;
}

// The pages along the server's change marks with each page's children, all in
// one snapshot and read ahead by the engine's reader while a page is stored;
// the stored cursor never passes the snapshot's xmin.
void pullParents(pqxx::connection& remote, AppDatabase& db, WatermarkStore& marks, std::optional<LocalBatch>& batch,
                 ParentPull pull, const SyncProgressCallback& onProgress)
{
    // What a pull stores can be pulled again: no flush per commit, and the UI thread's writes go first.
    const sync_sql::RelaxedSync relaxed(db.connection());
    const struct BatchEnds {
        std::optional<LocalBatch>& batch;
        ~BatchEnds() { batch.reset(); }
    } batchEnds{batch};
    const bool empty = fillsFromEmpty(db, pull.localTables);
    batch.emplace(db.connection(), empty ? BaseSyncService::kFillBatchMs : BaseSyncService::kLocalBatchMs);
    const std::optional<PullCursor> cursor = marks.pullCursor();
    PullPageReader::Query query = pull.query;
    query.raw = true;
    if (cursor && cursor->afterId) query.after = std::make_pair(cursor->mark, *cursor->afterId);
    else if (cursor) query.openAt = cursor->mark;
    PullRun run{pull, onProgress, batch};
    std::optional<PullIndexPause> paused;
    PullPageReader reader(remote, std::move(query));
    while (const auto page = reader.next()) {
        run.xmin = page->snapshotXmin;
        if (page->total) {
            run.total = int(*page->total);
            AppLogger::i(QStringLiteral("Pulled %1 %2 from remote").arg(run.total).arg(pull.table));
            if (onProgress)
                onProgress(SyncOperation::pull, 0, run.total, std::nullopt, QStringLiteral("Processing %1...").arg(pull.table));
        }
        if (!paused && empty && run.total > pull.query.pageSize)
            paused.emplace(db.connection(), pull.localTables, AppDatabase::allSchemaEntities(), pull.keptIndexes);
        std::map<qint64, std::vector<pqxx::row>> children;
        for (const auto& child : page->children) children[child[pull.childParentColumn].as<long long>()].push_back(child);
        storePage(run, page->raw, children);
        if (!run.held && page->last) run.reached = PullCursor{run.xmin, std::nullopt};
        if (run.reached) marks.storePullCursor(*run.reached);
        SyncRun::reportRows(pull.table, run.done, std::max(run.done, run.total));
        SyncRun::checkpoint();
        // A held parent ends the run here: the pages read ahead are not stored.
        if (run.held || page->last) break;
    }
    if (run.done == 0) AppLogger::d(QStringLiteral("No new or updated %1 to pull").arg(pull.table));
    if (paused) paused->restore();
}

namespace detail {

void refuse(sql::Connection& local, const QString& table, const QVariant& id, const std::exception& error, bool hold)
{
    // Left unsent and named in the run's result; the next run tries it again.
    AppLogger::e(QStringLiteral("Error pushing %1 %2").arg(table, id.toString()), error);
    SyncRefusals::record(table, id.toString(), QString::fromUtf8(error.what()));
    if (hold)
        SyncHoldQueries(local).hold(table, id.toString(), QString::fromUtf8(error.what()), QDateTime::currentSecsSinceEpoch());
}

std::optional<SyncRow> unsentAgain(sql::Connection& local, const QString& table, const QVariant& id)
{
    const auto rows =
        local.query("SELECT * FROM " + table.toStdString() + " WHERE id = ? AND is_pushed = 0", {sync_sql::localId(id)});
    if (rows.empty()) return std::nullopt;
    return sync_sql::toSyncRow(rows.front());
}

void progress(const SyncProgressCallback& onProgress, const QString& table, const QString& one, const SyncRow& row,
              int done, int total, int pushed)
{
    if (!onProgress || (done % 10 != 0 && done != total)) return;
    onProgress(SyncOperation::push, done, total, one + QStringLiteral(" #") + row.value(QStringLiteral("id")).toString(),
               done == total ? QStringLiteral("Completed pushing %1 %2").arg(pushed).arg(table)
                             : QStringLiteral("Pushed %1 of %2 %3").arg(done).arg(total).arg(table));
}

void settleAll(sql::Connection& local, const std::function<void()>& settle)
{
    sql::Transaction tx(local);
    settle();
    tx.commit();
}

}  // namespace detail

}  // namespace orvo::child_tables
