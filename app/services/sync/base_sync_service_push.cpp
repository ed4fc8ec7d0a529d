// The push half of BaseSyncService and the references pushed first.
#include "app/services/sync/base_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/table_info.h"
#include "base/sqlite/transaction.h"
#include "app/services/sync/push_copy.h"
#include "app/services/sync/push_mark.h"
#include "app/services/sync/push_sender.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/watermark_store.h"
#include "app/services/sync/sync_run.h"

#include <QElapsedTimer>
#include <QMap>
#include <QMutex>

#include <pqxx/connection>
#include <pqxx/subtransaction>
#include <pqxx/transaction>

#include <algorithm>
#include <functional>
#include <numeric>
#include <stdexcept>

namespace orvo {

namespace {

QMutex dateCacheMutex;
QMap<QString, QSet<QString>> dateColumnsCache;

// Rows whose push is under way on this thread ("table|id"): a reference
// cycle among unpushed rows ends here instead of recursing.
thread_local QSet<QString> rowsInFlight;

class InFlight {
public:
    explicit InFlight(QString key) : key_(std::move(key)) { rowsInFlight.insert(key_); }
    ~InFlight() { rowsInFlight.remove(key_); }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    QString key_;
};

bool isBytes(const QVariant& v)
{
    return v.typeId() == QMetaType::QByteArray || v.typeId() == QMetaType::QVariantList;
}

QByteArray bytesOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    QByteArray out;
    for (const QVariant& b : v.toList()) out.append(char(b.toInt()));
    return out;
}

bool connectionLost(const pqxx::connection& remote)
{
    return !remote.is_open();
}

}  // namespace

QString BaseSyncService::rowKey(const QVariant& id) const
{
    return config_->localTableName + QLatin1Char('|') + id.toString();
}

void BaseSyncService::push()
{
    if (!config_) throw std::logic_error("push() must be implemented or config must be provided");
    guardThread();
    if (!SyncConnection::signedInDatabase()) {
        AppLogger::w(QStringLiteral("Skipping push: no user logged in"));
        return;
    }
    AppLogger::i(QStringLiteral("=== %1 PUSH SYNC START ===").arg(entityName_.toUpper()));
    const QDateTime start = QDateTime::currentDateTimeUtc();
    const auto watermark = getLastPushWatermark();
    AppLogger::i(QStringLiteral("Push watermark: ") +
                 (watermark ? sync_values::watermarkText(*watermark) : QStringLiteral("null (first push)")));
    ensureTracking();
    if (config_->beforePush) config_->beforePush(std::nullopt);
    const std::vector<SyncRow> rows = getLocalRecordsToPush(watermark);
    if (rows.empty()) {
        AppLogger::i(QStringLiteral("No local records to push"));
        // Not worth a disk flush per quiet table: a watermark lost to a power
        // cut only makes the next push look at a few more rows.
        const sync_sql::RelaxedSync relaxed(db_.connection());
        updatePushWatermark(start);
        return;
    }
    AppLogger::i(QStringLiteral("Found %1 local records to push").arg(rows.size()));
    try {
        const auto remote = SyncConnection::open();
        SyncConnection::ensureChangeMarks(*remote, config_->remoteTable);
        const sync_sql::RelaxedSync relaxed(db_.connection());
        firstPush_ = !watermark.has_value();
        pending_ = tracking().pending();
        marks_ = tracking().marks();
        if (!device_) device_ = SyncDevice::of(db_.connection());
        pushRows(*remote, rows);
        pending_.clear();
        marks_.clear();
        updatePushWatermark(start);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("%1 push failed").arg(entityName_), error);
        throw;
    }
    AppLogger::i(QStringLiteral("=== %1 PUSH SYNC END ===").arg(entityName_.toUpper()));
}

std::vector<SyncRow> BaseSyncService::getLocalRecordsToPush(const std::optional<QDateTime>& watermark)
{
    if (!config_) return {};
    // Without a watermark (a first push) a row marked pushed came from the
    // server or went up before: sending it back would only mark it changed
    // there, and every other device would pull it again.
    const qint64 since = watermark ? watermark->toSecsSinceEpoch() : 0;
    auto statement = db_.connection().prepare(
        "SELECT * FROM " + config_->localTableName.toStdString() +
        (watermark ? " WHERE is_pushed = 0 OR updated_at > ? OR (deleted_at IS NOT NULL AND deleted_at > ?)"
                   : " WHERE is_pushed = 0"));
    if (watermark) statement->bindAll({sql::SqlValue(since), sql::SqlValue(since)});
    std::vector<SyncRow> out;
    QStringList names;
    // The columns in the map's own order, so each goes in at the end without a search.
    std::vector<int> order;
    while (statement->step()) {
        if (names.isEmpty()) {
            for (int i = 0; i < statement->columnCount(); ++i) names << statement->columnName(i);
            order.resize(std::size_t(names.size()));
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(), [&names](int a, int b) { return names[a] < names[b]; });
        }
        SyncRow row;
        for (const int i : order) row.insert(row.cend(), names[i], sync_values::fromLocal(statement->columnValue(i)));
        if (isUnchangedPull(row)) continue;
        out.push_back(std::move(row));
    }
    return out;
}

bool BaseSyncService::isUnchangedPull(const SyncRow& row) const
{
    if (pulledStamps_.isEmpty()) return false;
    const QVariant pushed = row.value(QStringLiteral("is_pushed"));
    if (!pushed.isValid() || pushed.toLongLong() != 1) return false;
    const auto stamp = pulledStamps_.constFind(row.value(QStringLiteral("id")).toString());
    if (stamp == pulledStamps_.constEnd()) return false;
    const sql::SqlValue updated = sync_values::toLocal(row.value(QStringLiteral("updated_at")));
    return updated.type() == sql::SqlValue::Type::integer && updated.integer() == *stamp;
}

struct BaseSyncService::PushBatch {
    std::vector<PushItem> items;
    bool batchable = false;
    // Batchable as the table's own statements, each run in the batch's one
    // transaction (a builder whose rows are none of them generic).
    bool statements = false;
    // Sent guarded (every statement generic): the server's answer, by id.
    bool guarded = false;
    std::vector<push_copy::RowGuard> guards;
    QHash<QString, qint64> accepted;
    // Rows sent one by one after the batch: held back (no statement), sent
    // but left unsent (no id to mark), or of the other kind than the batch.
    std::vector<PushItem> alone;
    // Last: stopped (joined, its transaction rolled back unless committed) before the items it reads go.
    std::unique_ptr<PushSender> sender;
};

void BaseSyncService::pushRows(pqxx::connection& remote, const std::vector<SyncRow>& rows)
{
    // Parameters of one statement stay under the server's limit of 65535.
    const int width = std::max(1, int(config_->columns.size()));
    const std::size_t batchSize = std::size_t(std::max(1, std::min(kPushBatchSize, 60000 / width)));
    // While a batch is on its way the next one is built and, once it is
    // committed, marked; the next is committed only after that. A table with
    // references builds each batch after the one before is marked, as a
    // reference may push a row of that batch (on a connection of its own,
    // which would wait for the batch's open transaction).
    const bool buildAhead = config_->foreignKeys.empty();
    std::size_t first = 0;
    int done = 0;
    std::unique_ptr<PushBatch> current = takeBatch(rows, first, batchSize);
    if (current) startSend(remote, *current);
    while (current) {
        std::unique_ptr<PushBatch> next = buildAhead ? takeBatch(rows, first, batchSize) : nullptr;
        finishBatch(remote, *current, next.get());
        done += int(current->items.size() + current->alone.size());
        checkpoint(Checkpoint::pushBatchMarked, done, remote);
        if (!buildAhead) {
            next = takeBatch(rows, first, batchSize);
            if (next) startSend(remote, *next);
        }
        current = std::move(next);
    }
}

std::unique_ptr<BaseSyncService::PushBatch> BaseSyncService::takeBatch(const std::vector<SyncRow>& rows,
                                                                       std::size_t& first, std::size_t size)
{
    if (first >= rows.size()) return nullptr;
    auto batch = std::make_unique<PushBatch>();
    // A builder of its own may send any statement: its generic ones (or
    // variations) go as one batch, or, when none is, its own statements in
    // the batch's one transaction; a row the builder holds back, sends
    // without marking it or sends its own way beside generic ones goes alone
    // after the batch. A build that fails sends the whole batch row by row.
    bool built = true;
    std::vector<PushItem> own;
    const std::size_t end = std::min(rows.size(), first + size);
    batch->items.reserve(end - first);
    for (; first < end; ++first) {
        PushItem item{rows[first], {}, false};
        if (built) {
            try {
                item.statement = statementFor(item.row);
                item.built = true;
            } catch (const std::exception&) {
                built = false;  // the row-by-row pass hands the failure to the hook
            }
        }
        if (item.built && (item.statement.sql.isEmpty() || !item.statement.pushId.has_value()))
            batch->alone.push_back(std::move(item));
        else if (item.built && !item.statement.generic && config_->buildPushSql)
            own.push_back(std::move(item));
        else
            batch->items.push_back(std::move(item));
    }
    if (!built) {
        for (auto* moved : {&own, &batch->alone})
            batch->items.insert(batch->items.end(), std::make_move_iterator(moved->begin()), std::make_move_iterator(moved->end()));
        batch->alone.clear();
        return batch;
    }
    if (batch->items.empty() && !config_->afterPush) {
        batch->items = std::move(own);
        batch->statements = !batch->items.empty();
    } else {
        batch->alone.insert(batch->alone.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
    batch->batchable = !batch->items.empty();
    batch->guarded = batch->batchable && !batch->statements && int(config_->columns.size()) + 4 <= push_copy::kMaxColumns &&
                     std::all_of(batch->items.begin(), batch->items.end(), [](const PushItem& item) { return item.statement.generic; });
    if (batch->guarded) {
        batch->guards.reserve(batch->items.size());
        for (const PushItem& item : batch->items) batch->guards.push_back(guardFor(item));
    }
    return batch;
}

void BaseSyncService::startSend(pqxx::connection& remote, PushBatch& batch)
{
    if (!batch.batchable) return;
    if (!batch.statements && pushSql().batchSql.isEmpty()) describeRemoteColumns(remote);
    // The sender is owned by the batch, which pushRows owns: it ends before this service.
    PushBatch& sent = batch;
    batch.sender = std::make_unique<PushSender>(remote, [this, &sent](pqxx::work& tx) { sendUpsert(tx, sent); });
}

void BaseSyncService::finishBatch(pqxx::connection& remote, PushBatch& batch, PushBatch* next)
{
    if (!batch.sender) {
        sendRowByRow(remote, batch.items);
        sendRowByRow(remote, batch.alone);
        if (next) startSend(remote, *next);
        return;
    }
    if (commitSent(remote, batch)) {
        checkpoint(Checkpoint::pushBatchSent, int(batch.items.size()), remote);
        // Before the next batch takes the connection.
        sendRowByRow(remote, batch.alone);
        settleBatch(remote, batch, 0, batch.items.size(), next);
        return;
    }
    // Refused: the batch goes again in one transaction up to its first
    // refused row, which goes alone (the table's hook sets it aside or
    // fails the run), then the rest the same way.
    for (std::size_t from = 0; from < batch.items.size();) {
        std::optional<std::size_t> refusedAt;
        try {
            refusedAt = sendIsolated(remote, batch, from);
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            if (connectionLost(remote)) throw;
            AppLogger::w(QStringLiteral("Batch push of %1 failed again, sending its rows one by one: %2")
                             .arg(entityName_, QString::fromUtf8(error.what())));
            std::vector<PushItem> rest(std::make_move_iterator(batch.items.begin() + std::ptrdiff_t(from)),
                                       std::make_move_iterator(batch.items.end()));
            sendRowByRow(remote, rest);
            break;
        }
        const std::size_t end = refusedAt.value_or(batch.items.size());
        if (end > from) {
            checkpoint(Checkpoint::pushBatchSent, int(end - from), remote);
            settleBatch(remote, batch, from, end, nullptr);
        }
        if (!refusedAt) break;
        std::vector<PushItem> alone;
        alone.push_back(std::move(batch.items[*refusedAt]));
        sendRowByRow(remote, alone);
        from = *refusedAt + 1;
    }
    sendRowByRow(remote, batch.alone);
    if (next) startSend(remote, *next);
}

void BaseSyncService::settleBatch(pqxx::connection& remote, PushBatch& batch, std::size_t begin, std::size_t end,
                                  PushBatch* next)
{
    if (!batch.guarded) {
        if (next) startSend(remote, *next);
        std::vector<PushItem> sent(std::make_move_iterator(batch.items.begin() + std::ptrdiff_t(begin)),
                                   std::make_move_iterator(batch.items.begin() + std::ptrdiff_t(end)));
        markBatch(sent);
        AppLogger::i(QStringLiteral("Pushed %1 %2 records").arg(sent.size()).arg(entityName_));
        return;
    }
    // The rows the server kept as they were (changed there since this
    // device's base) are merged one by one before the next batch goes, as a
    // merge locks its row on the connection the next batch would use.
    std::vector<PushItem> stored, refused;
    for (std::size_t i = begin; i < end; ++i) {
        PushItem& item = batch.items[i];
        (batch.accepted.contains(item.statement.pushId->toString().toLower()) ? stored : refused).push_back(std::move(item));
    }
    if (refused.empty() && next) startSend(remote, *next);
    markBatch(stored, &batch.accepted);
    AppLogger::i(QStringLiteral("Pushed %1 %2 records").arg(stored.size()).arg(entityName_));
    if (refused.empty()) return;
    AppLogger::i(QStringLiteral("%1 %2 records changed on the server since this device's edit: merging")
                     .arg(refused.size())
                     .arg(entityName_));
    sendRowByRow(remote, refused);
    if (next) startSend(remote, *next);
}

std::optional<std::size_t> BaseSyncService::sendIsolated(pqxx::connection& remote, PushBatch& batch, std::size_t from)
{
    std::optional<std::size_t> refusedAt;
    QHash<QString, qint64> accepted;
    pqxx::work tx(remote);
    // A refused part is halved until its first refused row stands alone: one
    // refused row among 2,000 costs about 11 savepoints, not 2,000 transactions.
    const std::function<void(std::size_t, std::size_t)> send = [&](std::size_t begin, std::size_t end) {
        PushBatch part;
        part.batchable = true;
        part.statements = batch.statements;
        part.guarded = batch.guarded;
        part.items.assign(batch.items.begin() + std::ptrdiff_t(begin), batch.items.begin() + std::ptrdiff_t(end));
        if (batch.guarded)
            part.guards.assign(batch.guards.begin() + std::ptrdiff_t(begin), batch.guards.begin() + std::ptrdiff_t(end));
        try {
            pqxx::subtransaction savepoint(tx, "sync_push_part");
            // First a plain statement: the savepoint is opened by one (a
            // parameterised first statement would run outside it), and the
            // part before may have left its batch table.
            savepoint.exec0("DROP TABLE IF EXISTS pg_temp.sync_push_batch");
            sendUpsert(savepoint, part);
            savepoint.commit();
        } catch (const pqxx::sql_error& error) {
            if (connectionLost(remote)) throw;
            if (end - begin == 1) {
                AppLogger::w(QStringLiteral("The server refused a %1 record of a batch: %2")
                                 .arg(entityName_, QString::fromUtf8(error.what())));
                refusedAt = begin;
                return;
            }
            const std::size_t middle = begin + (end - begin) / 2;
            send(begin, middle);
            if (!refusedAt) send(middle, end);
            return;
        }
        for (auto it = part.accepted.cbegin(); it != part.accepted.cend(); ++it) accepted.insert(it.key(), it.value());
    };
    send(from, batch.items.size());
    tx.commit();
    batch.accepted = std::move(accepted);
    return refusedAt;
}

bool BaseSyncService::commitSent(pqxx::connection& remote, PushBatch& batch)
{
    try {
        batch.sender->wait();
        batch.sender->commit();
        batch.sender.reset();
        return true;
    } catch (const std::exception& error) {
        batch.sender.reset();
        if (connectionLost(remote)) throw;
        AppLogger::w(QStringLiteral("Batch push of %1 refused, sending it again around the refused rows: %2")
                         .arg(entityName_, QString::fromUtf8(error.what())));
        return false;
    }
}

void BaseSyncService::markBatch(const std::vector<PushItem>& batch, const QHash<QString, qint64>* accepted)
{
    const auto acceptedMark = [accepted](const PushItem& item) -> std::optional<qint64> {
        if (!accepted) return std::nullopt;
        const auto it = accepted->constFind(item.statement.pushId->toString().toLower());
        return it == accepted->constEnd() ? std::nullopt : std::optional<qint64>(*it);
    };
    // Marks commit in short transactions too (each mark stands alone).
    for (std::size_t next = 0; next < batch.size();) {
        QElapsedTimer held;
        held.start();
        sql::Transaction marks(db_.connection());
        const std::size_t first = next;
        for (; next < batch.size() &&
               (next == first || (held.elapsed() < kLocalBatchMs && db_.connection().waitingWriters() == 0));
             ++next) {
            const PushItem& item = batch[next];
            if (config_->afterPush)
                config_->afterPush(*item.statement.pushId);
            else
                settleSent(item, acceptedMark(item));
        }
        tracking().noteMarks(std::exchange(marksToNote_, {}));
        marks.commit();
    }
}

PushStatement BaseSyncService::statementFor(const SyncRow& row)
{
    const InFlight guard(rowKey(row.value(QStringLiteral("id"))));
    const SyncRow foreignKeys = _buildForeignKeyMapForRecord(row);
    return config_->buildPushSql ? config_->buildPushSql(row, foreignKeys) : _buildPushSql(row, foreignKeys);
}

namespace {

// One text[] literal: {"a","b",NULL}.
std::string textArray(const std::vector<std::optional<std::string>>& values)
{
    std::string out = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        if (!values[i]) {
            out += "NULL";
            continue;
        }
        out += '"';
        for (const char c : *values[i]) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + '}';
}

}  // namespace

void BaseSyncService::sendUpsert(pqxx::dbtransaction& tx, PushBatch& batch)
{
    if (batch.statements) {
        for (const PushItem& item : batch.items)
            sync_sql::exec(tx, item.statement.sql, sync_sql::remoteParams(item.statement.params));
        return;
    }
    if (batch.guarded) {
        const PushSql& p = *pushSql_;
        const int width = int(p.remoteNames.size());
        const int idAt = int(p.remoteNames.indexOf(QStringLiteral("id")));
        std::vector<std::optional<std::string>> ids;
        ids.reserve(batch.items.size());
        // The server answers by its ids; a row is settled by its local one.
        QHash<QString, QString> localOf;
        for (const PushItem& item : batch.items) {
            ids.push_back(sync_values::toRemoteParam(item.statement.params.value(idAt)));
            if (ids.back() && item.statement.pushId)
                localOf.insert(QString::fromStdString(*ids.back()).toLower(), item.statement.pushId->toString().toLower());
        }
        const push_copy::Accepted accepted = push_copy::guardedUpsert(
            tx, config_->remoteTable, p.remoteNames, ids, batch.items.size(),
            [&batch, width](std::size_t index, push_copy::TextRow& row) {
                const QVariantList& params = batch.items[index].statement.params;
                for (int i = 0; i < width; ++i) row[std::size_t(i)] = sync_values::toRemoteParam(params.value(i));
            },
            batch.guards, firstPush_ ? push_copy::Ids::unseen : push_copy::Ids::maybeThere);
        for (const auto& [id, mark] : accepted) {
            const QString server = QString::fromStdString(id).toLower();
            batch.accepted.insert(localOf.value(server, server), mark);
        }
        return;
    }
    // One upsert for the batch: its rows COPYed into a temporary table (or,
    // for a table too wide for that, a text array per column unnested into
    // rows); text converts to each column's type on the server. Runs on the
    // batch's sender thread: it only reads the batch and the built statements.
    const PushSql& p = *pushSql_;
    const int width = int(p.remoteNames.size());
    if (width <= push_copy::kMaxColumns) {
        const int idAt = int(p.remoteNames.indexOf(QStringLiteral("id")));
        std::vector<std::optional<std::string>> ids;
        if (idAt >= 0) {
            ids.reserve(batch.items.size());
            for (const PushItem& item : batch.items) ids.push_back(sync_values::toRemoteParam(item.statement.params.value(idAt)));
        }
        // Each row is made text as it is written, while the server reads the rows before it.
        push_copy::upsert(tx, config_->remoteTable, p.remoteNames, p.assignments, ids, batch.items.size(),
                          [&batch, width](std::size_t index, push_copy::TextRow& row) {
                              const QVariantList& params = batch.items[index].statement.params;
                              for (int i = 0; i < width; ++i) row[std::size_t(i)] = sync_values::toRemoteParam(params.value(i));
                          },
                          firstPush_ ? push_copy::Ids::unseen : push_copy::Ids::maybeThere);
        return;
    }
    std::vector<std::vector<std::optional<std::string>>> columns(width);
    for (auto& column : columns) column.reserve(batch.items.size());
    for (const PushItem& item : batch.items)
        for (int i = 0; i < width; ++i) columns[i].push_back(sync_values::toRemoteParam(item.statement.params.value(i)));
    sync_sql::RemoteParams params;
    params.reserve(width);
    for (const auto& column : columns) params.emplace_back(textArray(column));
    sync_sql::exec(tx, p.batchSql, params);
}

void BaseSyncService::sendRowByRow(pqxx::connection& remote, std::vector<PushItem>& batch)
{
    for (PushItem& item : batch) {
        try {
            if (!item.built) {
                item.statement = statementFor(item.row);
                item.built = true;
            }
            if (item.statement.sql.isEmpty()) {
                AppLogger::w(QStringLiteral("Empty push SQL for %1 record \u2013 skipping").arg(entityName_));
                continue;
            }
            if (item.statement.generic && item.statement.pushId && !config_->afterPush &&
                int(config_->columns.size()) + 4 <= push_copy::kMaxColumns) {
                mergeRow(remote, item);
                AppLogger::i(QStringLiteral("Pushed %1 id=%2").arg(entityName_, item.statement.pushId->toString()));
                continue;
            }
            {
                pqxx::work tx(remote);
                sync_sql::exec(tx, item.statement.sql, sync_sql::remoteParams(item.statement.params));
                tx.commit();
            }
            if (!item.statement.pushId) {
                if (!noteHeldBack(item)) AppLogger::w(QStringLiteral("No pushId for %1 record").arg(entityName_));
                continue;
            }
            if (config_->afterPush)
                config_->afterPush(*item.statement.pushId);
            else
                settleSent(item, std::nullopt);
            AppLogger::i(QStringLiteral("Pushed %1 id=%2").arg(entityName_, item.statement.pushId->toString()));
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            // A dead connection is no row's fault: the run fails.
            if (connectionLost(remote)) {
                AppLogger::e(QStringLiteral("Error pushing %1 record").arg(entityName_), error);
                throw;
            }
            // Without a hook the run fails; the production tables set a refused
            // row aside through theirs (SyncRefusals::setAsideHook).
            if (!config_->onPushRecordError) {
                AppLogger::e(QStringLiteral("Error pushing %1 record").arg(entityName_), error);
                throw;
            }
            const auto action = config_->onPushRecordError(remote, item.row, error, QString());
            if (action == PushErrorAction::skip) {
                AppLogger::w(QStringLiteral("Skipping %1 record after onPushRecordError").arg(entityName_));
                continue;
            }
            if (action == PushErrorAction::retry) continue;
            AppLogger::e(QStringLiteral("Error pushing %1 record").arg(entityName_), error);
            throw;
        }
    }
}

bool BaseSyncService::markPushed(const PushItem& item)
{
    // Marked only when every column still holds what was read and sent: an
    // edit made meanwhile (even in the same second) keeps the row unpushed.
    // One pass over the row binds its values and checks its columns against
    // the statement of the row before (a batch's rows all have the same).
    const auto compared = [](const QString& column) { return column != QLatin1String("is_pushed") && column != QLatin1String("id"); };
    const QVariant id = item.row.value(QStringLiteral("id"));
    sql::Args args{sync_sql::localId(id)};
    args.reserve(std::size_t(item.row.size()));
    bool sameColumns = markSql_.has_value();
    qsizetype column = 0;
    for (auto it = item.row.constBegin(); it != item.row.constEnd(); ++it) {
        if (!compared(it.key())) continue;
        sameColumns = sameColumns && column < markSql_->first.size() && markSql_->first.at(column) == it.key();
        ++column;
        args.push_back(sync_values::toLocal(it.value()));
    }
    if (!sameColumns || column != markSql_->first.size()) {
        QStringList names;
        for (auto it = item.row.constBegin(); it != item.row.constEnd(); ++it)
            if (compared(it.key())) names << it.key();
        QStringList conditions{QStringLiteral("id = ?")};
        for (const QString& n : names) conditions << n + QStringLiteral(" IS ?");
        QString sets = QStringLiteral("is_pushed = 1");
        for (const QString& flag : config_->clearedAfterPush.value_or(QStringList{})) sets += QStringLiteral(", ") + flag + QStringLiteral(" = 0");
        markSql_ = std::make_pair(names, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                             .arg(config_->localTableName, sets, conditions.join(QStringLiteral(" AND ")))
                                             .toStdString());
    }
    const QString table = ChangeTracking::plainName(config_->localTableName);
    push_mark::beforeMark(db_.connection(), table, id);
    // Refused: the row stays unsent, restamped so the server's copy of this push
    // (restamped on its clock) never counts as newer than the edit.
    if (db_.connection().execute(markSql_->second, args) > 0) return true;
    if (item.row.contains(QStringLiteral("updated_at"))) push_mark::keepUnsent(db_.connection(), table, id);
    return false;
}

std::optional<QSet<QString>> BaseSyncService::_getDateColumnsFromSchema()
{
    if (!config_) return std::nullopt;
    QMutexLocker lock(&dateCacheMutex);
    auto cached = dateColumnsCache.constFind(config_->localTableName);
    if (cached == dateColumnsCache.constEnd()) {
        if (!config_->localTable) {
            AppLogger::e(QStringLiteral("Failed to auto-detect date columns for %1, using defaults")
                             .arg(config_->localTableName),
                         QStringLiteral("no local table definition"));
            return std::nullopt;
        }
        QSet<QString> found;
        for (const SyncColumn& c : config_->columns) {
            for (const sql::ColumnInfo& info : config_->localTable->columns) {
                if (c.local == QLatin1String(info.name) && info.kind == sql::ColumnKind::dateTime) found.insert(c.local);
            }
        }
        cached = dateColumnsCache.insert(config_->localTableName, found);
        if (!found.isEmpty()) {
            QStringList names(found.begin(), found.end());
            names.sort();
            AppLogger::i(QStringLiteral("Auto-detected date columns for %1 (from the local table definition): %2")
                             .arg(config_->localTableName, names.join(QStringLiteral(", "))));
        }
    }
    if (cached->isEmpty()) return std::nullopt;
    return *cached;
}

const BaseSyncService::PushSql& BaseSyncService::pushSql()
{
    if (pushSql_) return *pushSql_;
    PushSql p;
    if (config_->dateColumns)
        p.dates = *config_->dateColumns;
    else if (const auto detected = _getDateColumnsFromSchema())
        p.dates = *detected;
    else
        p.dates = {QStringLiteral("updated_at"), QStringLiteral("deleted_at")};
    p.base64 = config_->base64Columns.value_or(QSet<QString>{});
    p.defaults = config_->pushDefaults.value_or(QVariantMap{});
    QStringList holders, assignments;
    for (const SyncColumn& c : config_->columns) {
        p.remoteNames << c.remote;
        holders << QLatin1Char('$') + QString::number(holders.size() + 1);
        if (c.remote != QLatin1String("id")) assignments << c.remote + QStringLiteral(" = excluded.") + c.remote;
    }
    p.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (id) DO UPDATE SET %4")
                .arg(config_->remoteTable, p.remoteNames.join(QStringLiteral(", ")), holders.join(QStringLiteral(", ")),
                     assignments.join(QStringLiteral(", ")));
    p.assignments = assignments.join(QStringLiteral(", "));
    pushSql_ = std::move(p);
    return *pushSql_;
}

void BaseSyncService::describeRemoteColumns(pqxx::connection& remote)
{
    // The batch sends one array per column, typed as the column is.
    const QStringList parts = config_->remoteTable.split(QLatin1Char('.'));
    const QString schema = parts.size() > 1 ? parts.first() : QStringLiteral("public");
    pqxx::work tx(remote);
    const pqxx::result types = sync_sql::exec(
        tx,
        QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                       "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = $1 AND c.relname = $2 AND a.attnum > 0 AND NOT a.attisdropped"),
        {schema.toStdString(), parts.last().toStdString()});
    tx.commit();
    QMap<QString, QString> byName;
    for (const auto& row : types) byName.insert(QString::fromUtf8(row[0].c_str()), QString::fromUtf8(row[1].c_str()));
    QStringList arrays;
    for (int i = 0; i < pushSql_->remoteNames.size(); ++i) {
        const QString type = byName.value(pushSql_->remoteNames[i]);
        if (type.isEmpty()) throw std::runtime_error("remote column missing: " + pushSql_->remoteNames[i].toStdString());
        arrays << QStringLiteral("$%1::%2[]").arg(i + 1).arg(type);
    }
    pushSql_->batchSql = QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3) ON CONFLICT (id) DO UPDATE SET %4")
                             .arg(config_->remoteTable, pushSql_->remoteNames.join(QStringLiteral(", ")),
                                  arrays.join(QStringLiteral(", ")), pushSql_->assignments);
}

PushStatement BaseSyncService::_buildPushSql(const SyncRow& row, const SyncRow& foreignKeys)
{
    if (!config_) return {};
    const PushSql& p = pushSql();
    PushStatement statement;
    statement.params.reserve(config_->columns.size());
    for (const SyncColumn& c : config_->columns) {
        QVariant value = foreignKeys.value(c.local);
        if (!value.isValid() || value.isNull()) value = row.value(c.local);
        if ((!value.isValid() || value.isNull()) && p.defaults.contains(c.local)) value = p.defaults.value(c.local);
        const bool present = value.isValid() && !value.isNull();
        if (present && p.base64.contains(c.local) && isBytes(value)) value = QString::fromLatin1(bytesOf(value).toBase64());
        if (present && p.dates.contains(c.local)) {
            if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
                value = sync_values::fromLocalInteger(value.toLongLong());
            else if (value.typeId() == QMetaType::QDateTime)
                value = value.toDateTime().toUTC();
            // Change stamps go on the server's clock, the one newest-wins reads.
            if (value.typeId() == QMetaType::QDateTime &&
                (c.local == QLatin1String("updated_at") || c.local == QLatin1String("deleted_at")))
                value = sync_values::onServerClock(value.toDateTime());
        }
        statement.params << value;
    }
    statement.sql = p.sql;
    statement.pushId = row.value(QStringLiteral("id"));
    statement.generic = true;
    return statement;
}

bool BaseSyncService::pushSingle(const QVariant& localId)
{
    if (!config_ || !localId.isValid() || localId.isNull()) return false;
    try {
        guardThread();
        if (config_->beforePush) config_->beforePush(localId);
        const auto remote = SyncConnection::open();
        const auto row = localRow(config_->localTableName, localId);
        if (!row) return false;
        PushItem item{*row, statementFor(*row), true};
        const PushStatement& statement = item.statement;
        if (statement.sql.isEmpty()) return false;
        if (statement.generic && statement.pushId && !config_->afterPush &&
            int(config_->columns.size()) + 4 <= push_copy::kMaxColumns) {
            if (!device_) device_ = SyncDevice::of(db_.connection());
            SyncConnection::ensureChangeMarks(*remote, config_->remoteTable);
            ensureTracking();
            mergeRow(*remote, item);
            return true;
        }
        {
            pqxx::work tx(*remote);
            sync_sql::exec(tx, statement.sql, sync_sql::remoteParams(statement.params));
            tx.commit();
        }
        if (statement.pushId) {
            if (config_->afterPush)
                config_->afterPush(*statement.pushId);
            else
                settleSent(item, std::nullopt);
        } else {
            (void)noteHeldBack(item);
        }
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("pushSingle(%1 id=%2) failed").arg(entityName_, localId.toString()), error);
        return false;
    }
}

bool BaseSyncService::noteHeldBack(const PushItem& item)
{
    if (item.statement.heldBack.isEmpty()) return false;
    const sql::SqlValue updated = sync_values::toLocal(item.row.value(QStringLiteral("updated_at")));
    tracking().heldBack(item.row.value(QStringLiteral("id")).toString(), item.statement.heldBack,
                        updated.type() == sql::SqlValue::Type::integer ? updated.integer() : 0);
    return true;
}

std::optional<SyncRow> BaseSyncService::localRow(const QString& table, const QVariant& id)
{
    if (!id.isValid() || id.isNull()) return std::nullopt;
    const auto rows = db_.connection().query("SELECT * FROM " + table.toStdString() + " WHERE id = ? LIMIT 1",
                                             {sync_sql::localId(id)});
    if (rows.empty()) return std::nullopt;
    return sync_sql::toSyncRow(rows.front());
}

bool BaseSyncService::isRowPushedInTable(const QString& table, const QVariant& id)
{
    if (table.isEmpty()) return false;
    const auto value = db_.connection().queryValue(
        "SELECT is_pushed FROM " + table.toStdString() + " WHERE id = ? LIMIT 1", {sync_sql::localId(id)});
    return value && value->type() == sql::SqlValue::Type::integer && value->integer() == 1;
}

SyncRow BaseSyncService::_buildForeignKeyMapForRecord(const SyncRow& row)
{
    SyncRow map;
    if (!config_) return map;
    for (const auto& [column, ref] : config_->foreignKeys) {
        const QVariant value = row.value(column);
        if (!value.isValid() || value.isNull()) continue;
        BaseSyncService* target = nullptr;
        if (ref.fkEntityKey && !ref.fkEntityKey->isEmpty() && getSyncServiceForEntity_)
            target = getSyncServiceForEntity_(*ref.fkEntityKey);
        if (target && target->config() && !target->config()->localTableName.isEmpty()) {
            ForeignKeyRef resolved;
            const QString table = target->config()->localTableName;
            // The referenced row's server id: its local column sent as "id".
            QString serverId = QStringLiteral("id");
            for (const SyncColumn& c : target->config()->columns)
                if (c.remote == QLatin1String("id")) serverId = c.local;
            resolved.getId = [serverId](const SyncRow& r) { return r.value(serverId); };
            resolved.pushEntity = [target](const QVariant& id) { return target->pushSingle(id); };
            resolved.tableQuery = [this, table](const QVariant& id) { return localRow(table, id); };
            const auto v = validateForeignKey(ref.entityName, table, resolved, value);
            map.insert(column, v.value_or(QVariant()));
        } else if (ref.tableQuery && ref.getId) {
            const auto v = validateForeignKey(ref.entityName, ref.fkTableName, ref, value);
            map.insert(column, v.value_or(QVariant()));
        } else {
            AppLogger::w(QStringLiteral("Could not resolve FK params for %1 (fkEntityKey: %2) - skipping")
                             .arg(ref.entityName, ref.fkEntityKey.value_or(QStringLiteral("null"))));
            map.insert(column, QVariant());
        }
    }
    return map;
}

std::optional<QVariant> BaseSyncService::validateForeignKey(const QString& label, const QString& table,
                                                            const ForeignKeyRef& ref, const QVariant& value)
{
    const QString v = value.toString();
    try {
        const auto referenced = ref.tableQuery(value);
        if (!referenced) {
            AppLogger::w(QStringLiteral("Foreign key references non-existent %1 ID: %2").arg(label, v));
            return std::nullopt;
        }
        if (!table.isEmpty() && !isRowPushedInTable(table, value)) {
            AppLogger::w(QStringLiteral("%1 (ID: %2) is not pushed in its table yet - attempting to push...").arg(label, v));
            if (!ref.pushEntity) {
                AppLogger::w(QStringLiteral("No pushEntity function provided for %1 %2 - continuing without reference")
                                 .arg(label, v));
                return std::nullopt;
            }
            if (rowsInFlight.contains(table + QLatin1Char('|') + v)) {
                AppLogger::w(QStringLiteral("%1 %2 is being pushed already (reference cycle) - continuing without "
                                            "reference").arg(label, v));
                return std::nullopt;
            }
            bool pushed = false;
            try {
                pushed = ref.pushEntity(value);
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Failed to push missing %1 to remote").arg(label), error);
                AppLogger::w(QStringLiteral("Cannot use %1 %2 - continuing without reference").arg(label, v));
                return std::nullopt;
            }
            if (pushed && isRowPushedInTable(table, value)) {
                // Read again: the push may have given the row its server id.
                const auto sent = ref.tableQuery(value);
                const QVariant id = ref.getId(sent ? *sent : *referenced);
                AppLogger::i(QStringLiteral("Successfully pushed missing %1: id=%2").arg(label, id.toString()));
                return id;
            }
            AppLogger::w(QStringLiteral("%1 %2 still not pushed after attempt - continuing without reference").arg(label, v));
            return std::nullopt;
        }
        const QVariant id = ref.getId(*referenced);
        if (id.isValid() && !id.isNull()) return id;
        AppLogger::w(QStringLiteral("Foreign key %1 ID: %2 has no valid id from getId").arg(label, v));
        return std::nullopt;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error validating foreign key for %1 ID: %2").arg(label, v), error);
        return std::nullopt;
    }
}

}  // namespace orvo
