#include "app/services/sync/base_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/sql_error.h"
#include "base/sqlite/transaction.h"
#include "app/services/sync/local_batch.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/pull_index_pause.h"
#include "app/services/sync/pull_page_reader.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/watermark_store.h"
#include "app/services/sync/parked_rows.h"
#include "app/services/sync/push_sender.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <pqxx/connection>
#include <pqxx/transaction>

#include <algorithm>
#include <stdexcept>

namespace orvo {

using sync_sql::exec;

// Where a pull run stands: the cursor after the last row read (a row that
// could not be stored is parked, not a reason to hold the cursor).
struct BaseSyncService::PullProgress {
    qint64 xmin = 0;
    std::optional<PullCursor> afterLast;
};

QString toString(PushErrorAction action)
{
    switch (action) {
    case PushErrorAction::skip: return QStringLiteral("PushErrorAction.skip");
    case PushErrorAction::retry: return QStringLiteral("PushErrorAction.retry");
    case PushErrorAction::fail: return QStringLiteral("PushErrorAction.fail");
    }
    return {};
}

QString toString(SyncOperation operation)
{
    return operation == SyncOperation::push ? QStringLiteral("SyncOperation.push")
                                            : QStringLiteral("SyncOperation.pull");
}

BaseSyncService::BaseSyncService(AppDatabase& db, QString entityName, std::optional<SyncTableConfig> config,
                                 ServiceResolver getSyncServiceForEntity)
    : db_(db),
      entityName_(std::move(entityName)),
      config_(std::move(config)),
      getSyncServiceForEntity_(std::move(getSyncServiceForEntity)),
      watermarks_(std::make_unique<WatermarkStore>(db, entityName_))
{
    changes_ = std::make_unique<sql::ChangeSubscription>(db_.connection().subscribe(
        [this](const QSet<QString>& tables) { emit tablesChanged(QStringList(tables.begin(), tables.end())); }));
}

BaseSyncService::~BaseSyncService() = default;

void BaseSyncService::guardThread() const
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        throw std::logic_error("sync runs on a worker thread, never on the UI thread");
}

bool BaseSyncService::mayRun(const QString& signedOutWarning) const
{
    guardThread();
    if (SyncConnection::signedInDatabase()) return true;
    AppLogger::w(signedOutWarning);
    return false;
}

void BaseSyncService::checkpoint(Checkpoint point, int, pqxx::connection&)
{
    // A batch is done here (a sent batch is not until it is marked): a run
    // told to stop (quitting, sign-out) stops now.
    if (point != Checkpoint::pushBatchSent) SyncRun::checkpoint();
}

void BaseSyncService::pullThenPush()
{
    if (config_ && config_->alignsIdsFirst) alignIds();
    pull();
    push();
}

QString BaseSyncService::getSelectColumns() const
{
    if (!config_) return {};
    QStringList names;
    for (const SyncColumn& c : config_->columns) names << c.remote;
    return names.join(QStringLiteral(", "));
}

const QStringList& BaseSyncService::localColumns()
{
    if (!localColumns_) {
        QStringList names;
        for (const auto& row : db_.connection().query("PRAGMA table_info(" + config_->localTableName.toStdString() + ")"))
            names << row.value(QStringLiteral("name")).text();
        localColumns_ = names;
    }
    return *localColumns_;
}

std::optional<QDateTime> BaseSyncService::getLastPullWatermark() const
{
    return watermarks_->last(WatermarkStore::Kind::pull);
}

std::optional<QDateTime> BaseSyncService::getLastPushWatermark() const
{
    return watermarks_->last(WatermarkStore::Kind::push);
}

void BaseSyncService::updatePullWatermark(const QDateTime& value)
{
    watermarks_->update(WatermarkStore::Kind::pull, value);
}

void BaseSyncService::updatePushWatermark(const QDateTime& value)
{
    watermarks_->update(WatermarkStore::Kind::push, value);
}

void BaseSyncService::pull()
{
    if (!config_) throw std::logic_error("pull() must be implemented or config must be provided");
    guardThread();
    if (!SyncConnection::signedInDatabase()) {
        AppLogger::w(QStringLiteral("Skipping pull: no user logged in"));
        return;
    }
    AppLogger::d(QStringLiteral("=== %1 PULL SYNC START ===").arg(entityName_.toUpper()));
    pulledStamps_.clear();
    keepPulledStamps_ = getLastPushWatermark().has_value();
    const auto cursor = watermarks_->pullCursor();
    AppLogger::d(QStringLiteral("Pull watermark: ") + (cursor ? cursor->toText() : QStringLiteral("null (first sync)")));
    try {
        const auto remote = SyncConnection::open();
        SyncConnection::ensureChangeMarks(*remote, config_->remoteTable);
        const sync_sql::RelaxedSync relaxed(db_.connection());
        // Rows parked by earlier runs first: this run's own are tried by the next.
        retryParked(*remote);
        pullingIntoEmpty_ = !db_.connection()
                                 .queryValue("SELECT 1 FROM " + config_->localTableName.toStdString() + " LIMIT 1")
                                 .has_value();
        const struct EmptyEnds {
            bool& flag;
            ~EmptyEnds() { flag = false; }
        } emptyEnds{pullingIntoEmpty_};
        pullPages(*remote, cursor);
        ensureTracking();  // a pull without pages: made here
        fetchConflicts(*remote);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("%1 pull failed").arg(entityName_), error);
        throw;
    }
    AppLogger::d(QStringLiteral("=== %1 PULL SYNC END ===").arg(entityName_.toUpper()));
}

void BaseSyncService::pullPages(pqxx::connection& remote, const std::optional<PullCursor>& start)
{
    PullPageReader::Query query;
    query.selectColumns = getSelectColumns();
    query.remoteTable = config_->remoteTable;
    query.width = int(config_->columns.size());
    query.pageSize = kPullPageSize;
    query.firstPageSize = kPullFirstPageSize;
    if (start && start->afterId)
        query.after = std::make_pair(start->mark, *start->afterId);
    else if (start)
        query.openAt = start->mark;
    PullProgress progress;
    progress.afterLast = start;
    int pages = 0;
    // The next page is read while this one is written.
    PullPageReader reader(remote, std::move(query));
    // A table filled from empty by more than one page gets its plain indexes
    // built once at the end instead of kept up row by row; they are built
    // again however the run ends.
    std::optional<PullIndexPause> paused;
    long long done = 0, total = 0;
    while (auto page = reader.next()) {
        AppLogger::i(QStringLiteral("Pulling %1 %2 records from remote").arg(page->rows.size()).arg(entityName_));
        // The first page's xmin holds for the whole run: a transaction running
        // then may commit rows below a later page's marks, which that later
        // page's own xmin would let the cursor pass.
        if (pages == 0) progress.xmin = page->snapshotXmin;
        if (pages == 0) {
            // The table's change tracking and its indexes set aside change the
            // schema in one commit: the UI thread's connection reads it again once.
            const bool trackedBefore = trackingEnsured_;
            try {
                sql::Transaction schema(db_.connection());
                ensureTracking();
                if (pullingIntoEmpty_ && !page->last)
                    paused.emplace(db_.connection(), QStringList{config_->localTableName},
                                   AppDatabase::allSchemaEntities(), config_->keptWhilePulling.value_or(QSet<QString>{}));
                schema.commit();
            } catch (...) {
                trackingEnsured_ = trackedBefore;  // rolled back with the rest: made again next time
                throw;
            }
        }
        applyPage(page->rows, progress, page->last);
        if (page->total) total = *page->total;
        done += (long long)page->rows.size();
        SyncRun::reportRows(config_->localTableName, done, std::max(done, total));
        ++pages;
        checkpoint(Checkpoint::pullPageCommitted, pages, remote);
        if (page->last) break;
    }
    if (paused) paused->restore();
    if (pages == 0) AppLogger::d(QStringLiteral("No remote %1 records to pull").arg(entityName_));
}

void BaseSyncService::applyPage(const std::vector<PulledRow>& page, PullProgress& progress, bool last)
{
    // Short local transactions (a few milliseconds, a page at most), each with the
    // cursor covering it, so a write on the UI thread never waits long behind a page.
    LocalBatch batch(db_.connection(), pullingIntoEmpty_ ? kFillBatchMs : kLocalBatchMs);
    for (std::size_t next = 0; next < page.size(); ++next) {
        batch.open();
        const PulledRow& row = page[next];
        // A row that cannot be stored is parked with its reason and tried
        // again on a schedule; the cursor moves on past it.
        if (const auto refused = applyOrReason(row.values)) ParkedRows(db_.connection()).park(entityName_, row.id, *refused);
        progress.afterLast = PullCursor::after(row.mark, row.id, progress.xmin);
        const bool pageDone = next + 1 == page.size();
        if (!pageDone && !batch.due()) continue;
        // A finished run has read everything its snapshot saw.
        const std::optional<PullCursor> cursor = last && pageDone ? PullCursor{progress.xmin, std::nullopt} : progress.afterLast;
        if (cursor) watermarks_->storePullCursor(*cursor);
        batch.end();
    }
}

std::optional<QString> BaseSyncService::applyOrReason(const QVariantList& values)
{
    try {
        std::optional<QDateTime> changed;
        if (applyRow(values, &changed) != ApplyOutcome::heldBack) return std::nullopt;
        return QStringLiteral("a row it refers to is not here");
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error applying remote row for %1").arg(entityName_), error);
        return QString::fromUtf8(error.what());
    }
}

void BaseSyncService::retryParked(pqxx::connection& remote)
{
    ParkedRows parked(db_.connection());
    const QStringList ids = parked.due(entityName_);
    if (ids.isEmpty()) return;
    AppLogger::i(QStringLiteral("Trying %1 parked %2 rows again").arg(ids.size()).arg(entityName_));
    QStringList quoted;
    for (const QString& id : ids) quoted << QLatin1Char('"') + id + QLatin1Char('"');
    pqxx::result result;
    {
        pqxx::read_transaction tx(remote);
        result = sync_sql::exec(tx, QStringLiteral("SELECT %1, %2.id::text FROM %2 WHERE %2.id::text = ANY($1::text[])")
                                        .arg(getSelectColumns(), config_->remoteTable),
                                {(QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}')).toStdString()});
    }
    const int width = int(config_->columns.size());
    QSet<QString> found;
    for (const auto& row : result) {
        QVariantList values;
        for (int i = 0; i < width; ++i) values << sync_values::fromRemote(row[i]);
        const QString id = QString::fromUtf8(row[width].c_str());
        found.insert(id);
        sql::Transaction transaction(db_.connection());
        if (const auto refused = applyOrReason(values))
            parked.park(entityName_, id, *refused);
        else
            parked.release(entityName_, id);
        transaction.commit();
    }
    // Gone from the server: nothing is left to store.
    for (const QString& id : ids)
        if (!found.contains(id)) parked.release(entityName_, id);
}

bool BaseSyncService::pullSingle(const QVariant& remoteId)
{
    if (!config_) return false;
    keepPulledStamps_ = true;
    try {
        guardThread();
        const auto remote = SyncConnection::open();
        pqxx::work tx(*remote);
        const pqxx::result result =
            exec(tx, QStringLiteral("SELECT %1 FROM %2 WHERE id = $1 LIMIT 1").arg(getSelectColumns(), config_->remoteTable),
                 {sync_values::toRemoteParam(remoteId)});
        tx.commit();
        if (result.empty()) return false;
        QVariantList values;
        for (const auto& field : result[0]) values << sync_values::fromRemote(field);
        sql::Transaction transaction(db_.connection());
        std::optional<QDateTime> changed;
        const ApplyOutcome outcome = applyRow(values, &changed);
        transaction.commit();
        (void)outcome;
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("pullSingle(%1 id=%2) failed").arg(entityName_, remoteId.toString()), error);
        return false;
    }
}

}  // namespace orvo

#include "moc_base_sync_service.cpp"
