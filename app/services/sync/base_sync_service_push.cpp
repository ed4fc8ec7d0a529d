// The push half of BaseSyncService: batches sent, isolated, committed and marked.
#include "app/services/sync/base_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/sync/local_batch.h"
#include "app/services/sync/push_batch.h"
#include "app/services/sync/push_copy.h"
#include "app/services/sync/push_mark.h"
#include "app/services/sync/push_sender.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/watermark_store.h"
#include "app/services/sync/sync_run.h"


#include <QScopeGuard>

#include <pqxx/connection>
#include <pqxx/subtransaction>
#include <pqxx/transaction>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace orvo {

namespace {

bool connectionLost(const pqxx::connection& remote)
{
    return !remote.is_open();
}

}  // namespace

QHash<QString, qint64> BaseSyncService::marksOfRows(const std::vector<SyncRow>& rows) const
{
    // A few rows of a long table: their own marks, not the whole table's (a
    // lookup by id costs about two rows of the table's read).
    const ChangeTracking marks = tracking();
    if (qint64(rows.size()) * 2 >= marks.markCount()) return marks.marks();
    QStringList ids;
    ids.reserve(qsizetype(rows.size()));
    for (const SyncRow& row : rows) ids << row.value(QStringLiteral("id")).toString();
    return marks.marksOf(ids);
}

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
    AppLogger::d(QStringLiteral("=== %1 PUSH SYNC START ===").arg(entityName_.toUpper()));
    const QDateTime start = QDateTime::currentDateTimeUtc();
    const auto watermark = getLastPushWatermark();
    AppLogger::d(QStringLiteral("Push watermark: ") +
                 (watermark ? sync_values::watermarkText(*watermark) : QStringLiteral("null (first push)")));
    ensureTracking();
    if (config_->beforePush) config_->beforePush(std::nullopt);
    std::vector<SyncRow> rows = getLocalRecordsToPush(watermark);
    if (rows.empty()) {
        AppLogger::d(QStringLiteral("No local %1 records to push").arg(entityName_));
        // Not worth a disk flush per quiet table: a watermark lost to a power
        // cut only makes the next push look at a few more rows.
        const sync_sql::RelaxedSync relaxed(db_.connection());
        updatePushWatermark(start);
        return;
    }
    AppLogger::d(QStringLiteral("Found %1 local %2 records to push").arg(rows.size()).arg(entityName_));
    // Started now, so it is up by the first batch; ended with the push (a
    // push made meanwhile by this service, for a reference, has one of its own).
    std::unique_ptr<PushSendThread> outer = std::exchange(sendThread_, std::make_unique<PushSendThread>());
    const auto endSends = qScopeGuard([this, &outer] { sendThread_ = std::move(outer); });
    try {
        const auto remote = SyncConnection::open();
        SyncConnection::ensureChangeMarks(*remote, config_->remoteTable);
        const sync_sql::RelaxedSync relaxed(db_.connection());
        firstPush_ = !watermark.has_value();
        pending_ = tracking().pending();
        marks_ = marksOfRows(rows);
        if (!device_) device_ = SyncDevice::of(db_.connection());
        pushRows(*remote, rows);
        pending_.clear();
        marks_.clear();
        updatePushWatermark(start);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("%1 push failed").arg(entityName_), error);
        throw;
    }
    AppLogger::d(QStringLiteral("=== %1 PUSH SYNC END ===").arg(entityName_.toUpper()));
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
    // The rows as the server reads them (by index), made on the building
    // thread; the sender takes each once and makes any it lacks itself.
    std::vector<push_copy::TextRow> text;
    // The rows' server ids (by index) and, where one differs from its row's
    // own id, that id by the server's: made with the text, off the sender's thread.
    std::vector<std::optional<std::string>> ids;
    QHash<QString, QString> localOf;
    // The server's answer as it came (its ids), read into `accepted` by the
    // thread that settles the batch, not the one the next batch waits for.
    push_copy::Accepted answered;
    QHash<QString, qint64> accepted;
    // Rows sent one by one after the batch: held back (no statement), sent
    // but left unsent (no id to mark), or of the other kind than the batch.
    std::vector<PushItem> alone;
    // Last: stopped (joined, its transaction rolled back unless committed) before the items it reads go.
    std::unique_ptr<PushSender> sender;
};

void BaseSyncService::pushRows(pqxx::connection& remote, std::vector<SyncRow>& rows)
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
    // The engine's own statements read only the rows, the table's settings and
    // the push's marks, none of which a batch's settling changes: the batch
    // after next is built on a thread beside the settling, so the marks alone
    // are this thread's share of a batch. A table's own builder, or a hook run
    // as each row is marked, may read or change anything: such a table's
    // batches are built here.
    const bool buildBeside = buildAhead && !config_->buildPushSql && !config_->afterPush;
    std::size_t first = 0;
    int done = 0;
    const auto take = [&]() -> std::unique_ptr<PushBatch> {
        return takeBatch(rows, first, push_batch::rows(first, rows.size() - std::min(first, rows.size()), batchSize));
    };
    std::unique_ptr<PushBatch> current = take();
    if (current) startSend(remote, *current);
    std::unique_ptr<PushBatch> next = buildAhead ? take() : nullptr;
    std::unique_ptr<PushBatch> after;
    std::exception_ptr buildFailure;
    // Declared after what its job writes: a failed settling joins it before they go.
    std::unique_ptr<PushSendThread> builder;
    while (current) {
        const bool beside = buildBeside && next && first < rows.size();
        if (beside) {
            if (!builder) builder = std::make_unique<PushSendThread>();
            builder->start([&] {
                try {
                    after = take();
                } catch (...) {
                    buildFailure = std::current_exception();
                }
            });
        }
        finishBatch(remote, *current, next.get());
        done += int(current->items.size() + current->alone.size());
        if (beside) {
            builder->wait();
            if (buildFailure) std::rethrow_exception(std::exchange(buildFailure, nullptr));
        }
        checkpoint(Checkpoint::pushBatchMarked, done, remote);
        if (!buildAhead) {
            next = take();
            if (next) startSend(remote, *next);
        } else if (!beside && next) {
            after = take();
        }
        current = std::move(next);
        next = std::move(after);
    }
}

std::unique_ptr<BaseSyncService::PushBatch> BaseSyncService::takeBatch(std::vector<SyncRow>& rows,
                                                                       std::size_t& first, std::size_t size)
{
    if (first >= rows.size()) return nullptr;
    auto batch = std::make_unique<PushBatch>();
    // A statement may be of its own (a builder's, or the engine's without an
    // insert-only column it has no value for): the generic ones (or
    // variations) go as one batch, or, when none is, the own statements in
    // the batch's one transaction; a row the builder holds back, sends
    // without marking it or sends its own way beside generic ones goes alone
    // after the batch. A build that fails sends the whole batch row by row.
    bool built = true;
    std::vector<PushItem> own;
    const std::size_t end = std::min(rows.size(), first + size);
    batch->items.reserve(end - first);
    for (; first < end; ++first) {
        // Moved: each batch frees its rows as it ends, while the next one is on its way.
        PushItem item{std::move(rows[first]), {}, false};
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
        else if (item.built && !item.statement.generic)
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
    // Made here while the batch before is on its way: the sender's thread is the one the push waits for.
    const std::size_t width = std::size_t(pushSql().remoteNames.size());
    if (batch->batchable && !batch->statements && width <= std::size_t(push_copy::kMaxColumns)) {
        batch->text.reserve(batch->items.size());
        for (const PushItem& item : batch->items) {
            push_copy::TextRow& row = batch->text.emplace_back();
            row.reserve(width);
            for (std::size_t i = 0; i < width; ++i) row.push_back(sync_values::toRemoteParam(item.statement.params.value(qsizetype(i))));
        }
        noteIds(*batch);
    }
    return batch;
}

void BaseSyncService::startSend(pqxx::connection& remote, PushBatch& batch)
{
    if (!batch.batchable) return;
    if (!batch.statements && pushSql().batchSql.isEmpty()) describeRemoteColumns(remote);
    // The sender is owned by the batch, which pushRows owns: it ends before this service.
    PushBatch& sent = batch;
    batch.sender = std::make_unique<PushSender>(*sendThread_, remote, [this, &sent](pqxx::work& tx) { sendUpsert(tx, sent); });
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
    // An answer of a send rolled back is none.
    batch.answered.clear();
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
    // merge locks its row on the connection the next batch would use. The
    // server answers each id once: as many answers as rows means none was
    // kept, and the next batch goes before these are sorted and marked.
    if (next && std::size_t(batch.accepted.size()) + batch.answered.size() == end - begin) {
        startSend(remote, *next);
        next = nullptr;
    }
    takeAnswer(batch);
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
            takeAnswer(part);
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
    LocalBatch marks(db_.connection(), kLocalBatchMs);
    for (std::size_t next = 0; next < batch.size();) {
        marks.open();
        if (config_->afterPush) {
            config_->afterPush(*batch[next].statement.pushId);
            ++next;
        } else {
            next = markChunk(batch, next, acceptedMark);
        }
        if (next < batch.size() && !marks.due()) continue;
        tracking().noteMarks(std::exchange(marksToNote_, {}));
        marks.end();
    }
}

namespace {

bool markCompared(const QString& column)
{
    return column != QLatin1String("is_pushed") && column != QLatin1String("id");
}

// A local id as text: RETURNING gives the stored form, whose type may differ from the bound one.
QString idKey(const sql::SqlValue& id)
{
    switch (id.type()) {
    case sql::SqlValue::Type::integer: return QString::number(id.integer());
    case sql::SqlValue::Type::real: return QString::number(id.real(), 'g', 17);
    case sql::SqlValue::Type::text: return id.text();
    case sql::SqlValue::Type::bytes: return QString::fromLatin1(id.bytes().toHex());
    case sql::SqlValue::Type::null: break;
    }
    return {};
}

}  // namespace

std::size_t BaseSyncService::markChunk(const std::vector<PushItem>& batch, std::size_t from,
                                       const std::function<std::optional<qint64>(const PushItem&)>& markOf)
{
    // The rows read by one statement share their columns; a row of other
    // columns starts a chunk of its own.
    const SyncRow& first = batch[from].row;
    QStringList names;
    for (auto it = first.constBegin(); it != first.constEnd(); ++it)
        if (markCompared(it.key())) names << it.key();
    const auto sameColumns = [&names](const SyncRow& row) {
        qsizetype at = 0;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            if (!markCompared(it.key())) continue;
            if (at >= names.size() || names.at(at) != it.key()) return false;
            ++at;
        }
        return at == names.size();
    };
    // Bound values stay well under SQLite's limit of 32766 a statement.
    constexpr std::size_t kRowsPerMark = 128;
    const std::size_t width = std::size_t(names.size()) + 1;
    const std::size_t most = std::max<std::size_t>(1, std::min(kRowsPerMark, 30000 / width));
    std::size_t end = from + 1;
    while (end < batch.size() && end - from < most && sameColumns(batch[end].row)) ++end;

    const QString table = ChangeTracking::plainName(config_->localTableName);
    sql::Args args;
    args.reserve((end - from) * width);
    for (std::size_t i = from; i < end; ++i) {
        const QVariant id = batch[i].row.value(QStringLiteral("id"));
        push_mark::beforeMark(db_.connection(), table, id);
        args.push_back(sync_sql::localId(id));
        for (auto it = batch[i].row.constBegin(); it != batch[i].row.constEnd(); ++it)
            if (markCompared(it.key())) args.push_back(sync_values::toLocal(it.value()));
    }
    // Each row marked only when every column still holds what was read and
    // sent: an edit made meanwhile (even in the same second) keeps it unsent.
    QString holders = QStringLiteral("(?") + QStringLiteral(",?").repeated(names.size()) + QLatin1Char(')');
    QStringList rows;
    rows.reserve(qsizetype(end - from));
    for (std::size_t i = from; i < end; ++i) rows << holders;
    QStringList conditions{QStringLiteral("t.id = sent.column1")};
    for (qsizetype i = 0; i < names.size(); ++i)
        conditions << QStringLiteral("t.\"%1\" IS sent.column%2").arg(names.at(i)).arg(i + 2);
    QString sets = QStringLiteral("is_pushed = 1");
    for (const QString& flag : config_->clearedAfterPush.value_or(QStringList{})) sets += QStringLiteral(", ") + flag + QStringLiteral(" = 0");
    const QString sql = QStringLiteral("UPDATE %1 AS t SET %2 FROM (VALUES %3) AS sent WHERE %4 RETURNING id")
                            .arg(config_->localTableName, sets, rows.join(QLatin1Char(',')), conditions.join(QStringLiteral(" AND ")));
    QSet<QString> marked;
    marked.reserve(qsizetype(end - from));
    {
        auto statement = db_.connection().prepare(sql);
        statement->bindAll(args);
        while (statement->step()) marked.insert(idKey(statement->columnValue(0)));
        statement->reset();
    }
    for (std::size_t i = from; i < end; ++i) {
        const PushItem& item = batch[i];
        const QVariant id = item.row.value(QStringLiteral("id"));
        const bool ok = marked.contains(idKey(sync_sql::localId(id)));
        // Refused: the row stays unsent, restamped so the server's copy of this push
        // (restamped on its clock) never counts as newer than the edit.
        if (!ok && item.row.contains(QStringLiteral("updated_at"))) push_mark::keepUnsent(db_.connection(), table, id);
        settleMarked(item, ok, markOf(item));
    }
    return end;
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

void BaseSyncService::noteIds(PushBatch& batch)
{
    // The server answers by its ids; a row is settled by its local one.
    batch.ids.clear();
    batch.localOf.clear();
    const int idAt = int(pushSql().remoteNames.indexOf(QStringLiteral("id")));
    if (idAt < 0) return;
    batch.ids.reserve(batch.items.size());
    for (std::size_t i = 0; i < batch.items.size(); ++i) {
        const PushItem& item = batch.items[i];
        const bool made = i < batch.text.size() && std::size_t(idAt) < batch.text[i].size();
        batch.ids.push_back(made ? batch.text[i][std::size_t(idAt)] : sync_values::toRemoteParam(item.statement.params.value(idAt)));
        if (!batch.guarded || !batch.ids.back() || !item.statement.pushId) continue;
        const QString server = QString::fromStdString(*batch.ids.back()).toLower();
        const QString local = item.statement.pushId->toString().toLower();
        if (server != local) batch.localOf.insert(server, local);
    }
}

void BaseSyncService::takeAnswer(PushBatch& batch)
{
    batch.accepted.reserve(batch.accepted.size() + qsizetype(batch.answered.size()));
    for (const auto& [id, mark] : batch.answered) {
        const QString server = QString::fromStdString(id).toLower();
        batch.accepted.insert(batch.localOf.value(server, server), mark);
    }
    batch.answered.clear();
}

void BaseSyncService::textRow(PushBatch& batch, std::size_t index, int width, push_copy::TextRow& row)
{
    if (index < batch.text.size() && batch.text[index].size() == std::size_t(width)) {
        std::swap(row, batch.text[index]);
        return;
    }
    const QVariantList& params = batch.items[index].statement.params;
    for (int i = 0; i < width; ++i) row[std::size_t(i)] = sync_values::toRemoteParam(params.value(i));
}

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
        if (batch.ids.size() != batch.items.size()) noteIds(batch);
        const std::vector<std::optional<std::string>>& ids = batch.ids;
        batch.answered = push_copy::guardedUpsert(
            tx, config_->remoteTable, p.remoteNames, ids, batch.items.size(),
            [&batch, width](std::size_t index, push_copy::TextRow& row) { textRow(batch, index, width, row); },
            batch.guards, firstPush_ ? push_copy::Ids::unseen : push_copy::Ids::maybeThere);
        return;
    }
    // One upsert for the batch: its rows COPYed into a temporary table (or,
    // for a table too wide for that, a text array per column unnested into
    // rows); text converts to each column's type on the server. Runs on the
    // batch's sender thread: it only reads the batch and the built statements.
    const PushSql& p = *pushSql_;
    const int width = int(p.remoteNames.size());
    if (width <= push_copy::kMaxColumns) {
        if (batch.ids.size() != batch.items.size()) noteIds(batch);
        const std::vector<std::optional<std::string>>& ids = batch.ids;
        // Each row is made text as it is written, while the server reads the rows before it.
        push_copy::upsert(tx, config_->remoteTable, p.remoteNames, p.assignments, ids, batch.items.size(),
                          [&batch, width](std::size_t index, push_copy::TextRow& row) { textRow(batch, index, width, row); },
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
            // A clash the table's rule settles by asking; else, without a hook
            // the run fails (the production tables set a refused row aside
            // through theirs: SyncRefusals::setAsideHook).
            auto action = settleClash(remote, item.row, error, clashResolver_);
            if (!action || *action == PushErrorAction::fail) {
                if (!config_->onPushRecordError) {
                    AppLogger::e(QStringLiteral("Error pushing %1 record").arg(entityName_), error);
                    throw;
                }
                action = config_->onPushRecordError(remote, item.row, error, QString());
            }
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


}  // namespace orvo
