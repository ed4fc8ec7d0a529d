// The base of every declared sync service: one table moved between the
// signed-in account's remote database and the local business file, as its
// SyncTableConfig says. Pull (server change-mark cursor, keyset pages, each
// page committed with the cursor covering it; a row with unsent local field
// changes keeps those fields), push (guarded batches: a row goes up only over
// the server version this device based its edit on; a refused row is merged
// field by field with the server's and sent again, a field both sides changed
// going to the later edit with a conflict record of the other; a row marked
// pushed only if unchanged since it was read), references pushed first, and
// the alignment of local ids with remote UUIDs.
//
// Threads: every operation BLOCKS and runs on the thread of the database
// object it was given (a worker's AppDatabase::openForWorker), never on the
// UI thread (it refuses). Each operation opens its own remote connection and
// closes it. Tables changed by a committed batch are reported through
// tablesChanged (queued to UI watchers). Owned by the orchestrator.
#pragma once

#include "app/services/sync/change_tracking.h"
#include "app/services/sync/sync_device.h"
#include "app/services/sync/sync_records.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pqxx/connection>
#include <pqxx/transaction>
#include <pqxx/transaction_base>

namespace orvo {

class AppDatabase;
class WatermarkStore;
class PushSendThread;
namespace sql {
class ChangeSubscription;
}
struct PullCursor;
struct PulledRow;
namespace push_copy {
struct RowGuard;
}

class BaseSyncService : public QObject {
    Q_OBJECT
public:
    using ServiceResolver = std::function<BaseSyncService*(const QString& entityKey)>;

    // Rows per pull page and per push batch (one COPY and upsert).
    static constexpr int kPullPageSize = 1000;
    // A run's first page is smaller: its rows start going in sooner.
    static constexpr int kPullFirstPageSize = 200;
    static constexpr int kPushBatchSize = 2000;
    // A local transaction of a run (a pull's holds a page at most) commits
    // once it has been open this long, or at once when the UI thread waits.
    static constexpr int kLocalBatchMs = 8;
    // The same for a table filled from empty (a new device's first sync): a
    // page in one commit, since each commit writes every index page it touched
    // to the log again (most of them, for keys in no order); a writer of this
    // process waiting still ends the batch at once.
    static constexpr int kFillBatchMs = 48;

    BaseSyncService(AppDatabase& db, QString entityName, std::optional<SyncTableConfig> config,
                    ServiceResolver getSyncServiceForEntity = {});
    ~BaseSyncService() override;

    [[nodiscard]] const QString& entityName() const { return entityName_; }
    [[nodiscard]] const std::optional<SyncTableConfig>& config() const { return config_; }

    virtual void pullThenPush();
    virtual void pull();
    virtual void push();
    [[nodiscard]] bool pullSingle(const QVariant& remoteId);
    [[nodiscard]] bool pushSingle(const QVariant& localId);

    [[nodiscard]] virtual QString getSelectColumns() const;
    [[nodiscard]] virtual std::vector<SyncRow> getLocalRecordsToPush(const std::optional<QDateTime>& watermark);

    // Watermarks (the pull one is the cursor's; an ISO text is kept for files of earlier releases).
    [[nodiscard]] std::optional<QDateTime> getLastPullWatermark() const;
    [[nodiscard]] std::optional<QDateTime> getLastPushWatermark() const;
    void updatePullWatermark(const QDateTime& value);
    void updatePushWatermark(const QDateTime& value);

    // References (pushed first when needed).
    [[nodiscard]] SyncRow _buildForeignKeyMapForRecord(const SyncRow& row);
    [[nodiscard]] bool isRowPushedInTable(const QString& table, const QVariant& id);

    // Identity alignment.
    [[nodiscard]] bool isUuidSyncNeeded();
    [[nodiscard]] virtual bool verifyUuidMatching();
    [[nodiscard]] std::vector<UuidSyncPair> fetchUuidSyncPairsFromCloud();
    [[nodiscard]] QMap<qint64, QString> _loadLocalIdsByRemoteId(const QString& localTable);
    void syncUuidsFromCloud();
    // The alignment when needed, best effort: a failure is logged and the run goes on.
    void alignIds();

    // A clash answer's edits of one field (one of the columns synced): of the
    // server's row, stamped there; of the local row, unsent again to be pushed.
    void reviseServerRow(pqxx::connection& remote, const QVariant& remoteId, const QString& column, const QVariant& value);
    void reviseLocalRow(const QVariant& localId, const QString& column, const QVariant& value);
    [[nodiscard]] virtual std::optional<QList<ChildKeyRef>> uuidSyncChildFkRefs() const
    {
        if (config_ && !config_->childKeys.isEmpty()) return config_->childKeys;
        return std::nullopt;
    }
    // A push refused for a value of the table's uniqueClash rule, settled by
    // asking `resolver`: none when nobody can be asked or nothing is to ask
    // about (not such a refusal, no value, no other row holding it).
    [[nodiscard]] std::optional<PushErrorAction> settleClash(pqxx::connection& remote, const SyncRow& row,
                                                             const std::exception& error, const ClashResolver& resolver);
    // Who the push asks about such a clash (none: nobody, the table's push-error hook decides).
    void setClashResolver(ClashResolver resolver) { clashResolver_ = std::move(resolver); }
    [[nodiscard]] const ClashResolver& clashResolver() const { return clashResolver_; }

    // The generic statement of one row (held-back references and insert-only columns as configured).
    [[nodiscard]] PushStatement _buildPushSql(const SyncRow& row, const SyncRow& foreignKeys);
    [[nodiscard]] std::optional<QSet<QString>> _getDateColumnsFromSchema();
    // Applies one pulled row (values in select-list order); returns its change date.
    std::optional<QDateTime> _applyRemoteRow(const QVariantList& values);

signals:
    // Tables a committed batch changed; emitted on the worker thread.
    void tablesChanged(const QStringList& tables);

protected:
    // Points of a run where tests inject faults: after a pull page committed
    // locally, after a push batch committed remotely (before it is marked),
    // after a push batch was marked. `count` is pages or rows so far.
    enum class Checkpoint { pullPageCommitted, pushBatchSent, pushBatchMarked };
    virtual void checkpoint(Checkpoint point, int count, pqxx::connection& remote);

    [[nodiscard]] AppDatabase& db() const { return db_; }
    [[nodiscard]] WatermarkStore& watermarks() const { return *watermarks_; }
    // The run rule of a service whose steps are its own (a parent with child
    // tables): never on the UI thread (throws); false, the warning logged,
    // while nobody is signed in.
    [[nodiscard]] bool mayRun(const QString& signedOutWarning) const;

private:
    struct PullProgress;
    struct PushItem {
        SyncRow row;
        PushStatement statement;
        bool built = false;
    };
    struct UpsertSql {
        QStringList names;
        bool mark = false;
        std::string insert;
        std::string upsert;
        QString updateSets;
    };
    struct PushSql {
        QStringList remoteNames;
        QString sql;
        QString assignments;
        QString batchSql;
        QSet<QString> dates;
        QSet<QString> base64;
        QVariantMap defaults;
    };

    void guardThread() const;
    void pullPages(pqxx::connection& remote, const std::optional<PullCursor>& start);
    // Applies one page in one local transaction together with the cursor covering it.
    void applyPage(const std::vector<PulledRow>& page, PullProgress& progress, bool last);
    enum class ApplyOutcome { stored, skipped, heldBack };
    ApplyOutcome applyRow(const QVariantList& values, std::optional<QDateTime>* changeDate);
    // Where a plain row's (no mapping, no decoding) id, stamps and statement arguments are in its values.
    struct PlainColumns {
        int id = -1;
        int updatedAt = -1;
        int deletedAt = -1;
        std::vector<int> argument;  // per upsert column; -1 binds NULL
    };
    [[nodiscard]] const PlainColumns& plainColumns();
    ApplyOutcome applyPlainRow(const QVariantList& values, std::optional<QDateTime>* changeDate);
    // Stores a pulled row; the reason it could not, or nullopt when it was stored or skipped.
    [[nodiscard]] std::optional<QString> applyOrReason(const QVariantList& values);
    // Parked rows of this table whose try is due, read again from the server and applied.
    void retryParked(pqxx::connection& remote);
    void applyMappedRow(const SyncRow& row);
    [[nodiscard]] const UpsertSql& upsertSql();
    [[nodiscard]] const PushSql& pushSql();
    void describeRemoteColumns(pqxx::connection& remote);
    [[nodiscard]] std::optional<QDateTime> getLocalUpdatedAt(const QVariant& id);
    [[nodiscard]] bool isLocalRowPushed(const QVariant& id);
    [[nodiscard]] bool localRowUnsent(const QVariant& id);
    // A pulled row whose natural key (localConflictColumns) an unsent local row
    // holds under another id: that row takes the server's id, to be merged
    // with it by the push that follows. True when it did.
    [[nodiscard]] bool adoptUnsentByKey(const SyncRow& pulled);
    // For a pulled row whose local row is unsent: how it was applied, or none to store it as received.
    [[nodiscard]] std::optional<ApplyOutcome> keepUnsent(const SyncRow& pulled, const QVariant& id,
                                                         const std::optional<QDateTime>& remoteDate);
    [[nodiscard]] bool isUnchangedPull(const SyncRow& row) const;
    void notePulled(const SyncRow& row);

    struct PushBatch;
    // The trigger that records local field changes, on this table.
    void ensureTracking();
    [[nodiscard]] ChangeTracking tracking() const;
    // The change marks of `rows` (what a guarded push bases them on), by row id.
    [[nodiscard]] QHash<QString, qint64> marksOfRows(const std::vector<SyncRow>& rows) const;
    // What a batch row is based on, for the guarded batch.
    [[nodiscard]] push_copy::RowGuard guardFor(const PushItem& item) const;
    // The edit record ({"col": {"at", "by", "name"}}) of a row's unsent fields; empty for none.
    [[nodiscard]] std::string editsJson(const SyncRow& row, const PendingRow& pending) const;
    // One row pushed guarded on its own: inserted when the server lacks it,
    // else merged field by field with the server's row (locked meanwhile) and
    // sent; the local row then takes the server's result. Throws on refusal.
    void mergeRow(pqxx::connection& remote, PushItem& item);
    // The merge of a row the server lacks: inserted (refused when another device wrote it meanwhile) and stored back.
    void insertMerged(pqxx::work& tx, PushItem& item, const QString& columns, const PendingRow& pending);
    // Stores the server's row after a merged push, if the local row is unchanged since read.
    void storeMerged(const QVariantList& serverValues, qint64 mark, const PushItem& item,
                     const QHash<QString, sql::SqlValue>& sent);
    // A row the batch stored on the server as read: marked, its changes settled at `mark`.
    void settleSent(const PushItem& item, std::optional<qint64> mark);
    // The same once its mark was tried (`marked`: written, the row unchanged since read).
    void settleMarked(const PushItem& item, bool marked, std::optional<qint64> mark);
    // A row sent unmarked with fields held back: those stay to be sent (false: none held).
    bool noteHeldBack(const PushItem& item);
    // Conflict records other devices left for this table since the last look.
    void fetchConflicts(pqxx::connection& remote);
    // Pulled row of a local row with unsent field changes: those fields stay.
    [[nodiscard]] bool rebaseUnsent(const SyncRow& pulled);
    [[nodiscard]] SyncRow remoteRowMap(const QVariantList& values) const;
    // Takes the rows (each batch moves its own out).
    void pushRows(pqxx::connection& remote, std::vector<SyncRow>& rows);
    // The next batch of `rows` from `first` (moved past it, its rows moved out) with its statements built; null after the last.
    [[nodiscard]] std::unique_ptr<PushBatch> takeBatch(std::vector<SyncRow>& rows, std::size_t& first,
                                                       std::size_t size);
    // Starts sending a batchable batch on its own thread (left uncommitted).
    void startSend(pqxx::connection& remote, PushBatch& batch);
    // Commits and marks `batch` (or sends it row by row when refused), starting `next` once `batch` is committed.
    void finishBatch(pqxx::connection& remote, PushBatch& batch, PushBatch* next);
    // True when the batch was sent and committed; false when refused (rolled back).
    [[nodiscard]] bool commitSent(pqxx::connection& remote, PushBatch& batch);
    // Marks the rows of a sent batch; `accepted` holds the server's mark of each row of a guarded one.
    void markBatch(const std::vector<PushItem>& batch, const QHash<QString, qint64>* accepted = nullptr);
    void sendUpsert(pqxx::dbtransaction& tx, PushBatch& batch);
    // Row `index` of `batch` as text, `width` columns: the one made ahead when there, else made now.
    static void textRow(PushBatch& batch, std::size_t index, int width, std::vector<std::optional<std::string>>& row);
    // The batch's server ids, from its text where made, and the local ids that differ from them.
    void noteIds(PushBatch& batch);
    // The server's answer to a sent batch read by the rows' local ids.
    static void takeAnswer(PushBatch& batch);
    // A refused batch's rows from `from` again in one transaction, committed
    // up to the first row the server refuses (rolled back alone in its
    // savepoint), whose index is returned.
    [[nodiscard]] std::optional<std::size_t> sendIsolated(pqxx::connection& remote, PushBatch& batch, std::size_t from);
    // Marks rows [begin, end) of a committed batch; the guarded ones the server kept go to the merge.
    void settleBatch(pqxx::connection& remote, PushBatch& batch, std::size_t begin, std::size_t end, PushBatch* next);
    void sendRowByRow(pqxx::connection& remote, std::vector<PushItem>& batch);
    // `statement` without the insert-only columns it has no value for, and none of them in its update.
    void withInsertOnly(PushStatement& statement) const;
    // True when marked (the row unchanged since read).
    bool markPushed(const PushItem& item);
    // Marks rows of `batch` from `from` in one statement, each only while unchanged
    // since read; the rows it took end where it returns.
    [[nodiscard]] std::size_t markChunk(const std::vector<PushItem>& batch, std::size_t from,
                                        const std::function<std::optional<qint64>(const PushItem&)>& markOf);
    [[nodiscard]] PushStatement statementFor(const SyncRow& row);
    [[nodiscard]] QString rowKey(const QVariant& id) const;
    [[nodiscard]] const QStringList& localColumns();

    [[nodiscard]] std::optional<QVariant> validateForeignKey(const QString& label, const QString& table,
                                                             const ForeignKeyRef& ref, const QVariant& value);
    [[nodiscard]] std::optional<SyncRow> localRow(const QString& table, const QVariant& id);
    // The first column of `rule` whose value of `row` another server row holds, with that row's shown columns.
    [[nodiscard]] std::optional<std::pair<QString, SyncRow>> findClash(pqxx::connection& remote,
                                                                       const UniqueClashRule& rule, const SyncRow& row);
    [[nodiscard]] bool hasOldIdColumn(pqxx::transaction_base& tx) const;
    void rekeyAll(const std::vector<std::pair<QString, QString>>& changes, qint64 now);

    AppDatabase& db_;
    QString entityName_;
    std::optional<SyncTableConfig> config_;
    ServiceResolver getSyncServiceForEntity_;
    std::unique_ptr<WatermarkStore> watermarks_;
    std::optional<QStringList> localColumns_;
    std::unique_ptr<sql::ChangeSubscription> changes_;
    std::optional<UpsertSql> upsert_;
    std::optional<PlainColumns> plain_;
    std::optional<PushSql> pushSql_;
    std::optional<std::pair<QStringList, std::string>> markSql_;
    // The thread a push sends its batches on, while the push lasts.
    std::unique_ptr<PushSendThread> sendThread_;
    // Rows the last pull stored as pushed, with the stamp stored: the push
    // that follows leaves them alone while they are unchanged.
    QHash<QString, qint64> pulledStamps_;
    // Without a push watermark the push sends only unpushed rows: the pulled
    // rows (stored as pushed) need no stamps kept.
    bool keepPulledStamps_ = true;
    // A push with no push watermark yet (this table's first from this device):
    // its batches are COPYed into the table without asking for their ids first.
    bool firstPush_ = false;
    // The pages of a pull into a table that held no row when it began: no local
    // edit can be there to keep, so a received row is not looked up first.
    bool pullingIntoEmpty_ = false;
    // The unsent field changes of the table as the push began, by row id.
    QHash<QString, PendingRow> pending_;
    QHash<QString, qint64> marks_;
    std::vector<std::pair<QString, qint64>> marksToNote_;  // read once per push: what each row's guard is based on
    std::optional<SyncDevice> device_;
    bool trackingEnsured_ = false;
    ClashResolver clashResolver_;
};

}  // namespace orvo
