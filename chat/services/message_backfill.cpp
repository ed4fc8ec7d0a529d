/*
 * Reads one page of messages from the server after a stored position, puts each row through the
 * receive or merge path and then writes the new position. startRun picks the position, readPage
 * asks for the page, nextRow and stepRow walk it, and endPage starts four closing tasks that
 * report to tailDone. A single Run object carries the page, the counts and the moving position
 * from callback to callback. Rows are taken strictly one after another, since the position may
 * pass a row only once its outcome is known. The key order at the end is to close the batch first
 * and save the position second.
 */
#include "chat/services/message_backfill.h"

#include "chat/database/chat_database.h"
#include "chat/database/message_queries.h"
#include "chat/services/conversation_kinds.h"
#include "chat/services/database_service.h"
#include "chat/services/incoming_message_handler.h"
#include "chat/services/incoming_message_row.h"
#include "chat/services/message_backfill_run.h"
#include "chat/services/message_rows_by_id.h"
#include "chat/services/message_sequence.h"
#include "chat/services/message_status.h"
#include "chat/services/message_status_manager.h"
#include "chat/services/message_updates.h"
#include "chat/services/own_history_restore.h"
#include "chat/services/preference_marks.h"
#include "chat/services/status_continuation.h"
#include "chat/services/sync_coordinator.h"
#include "chat/utils/logger.h"

#include <QDateTime>
#include <QHash>
#include <QMutexLocker>
#include <QJsonDocument>
#include <QSettings>

#include <algorithm>

namespace orvo::chat {

namespace {

// Session starts not yet taken by a run, by user (under the preferences' lock).
QHash<QString, qint64>& sessionStarts()
{
    // One map for the whole process, shared by each backfill object. It is handed out by
    // reference, so the lock has to be held until the caller has finished with the entry, not just
    // for this call.
    static QHash<QString, qint64> starts;
    return starts;
}

}  // namespace

void MessageBackfill::noteSessionStart(const QString& userId, qint64 atMs)
{
    // A second start noted before a run took the first replaces it, so the latest one counts.
    QMutexLocker guard(&MessageSequence::preferencesLock());
    sessionStarts().insert(userId, atMs);
}

// ownHistory_ is built from parts_, not from the moved-from parameter, which works because parts_
// is declared earlier in the class. The restore object has both a QObject parent and a unique_ptr;
// the members go before the QObject base, so the pointer deletes it and it leaves the parent's
// child list.
MessageBackfill::MessageBackfill(Parts parts, QObject* parent)
    : QObject(parent),
      parts_(std::move(parts)),
      ownHistory_(std::make_unique<OwnHistoryRestore>(
          OwnHistoryRestore::Parts{parts_.database, parts_.kinds, parts_.userId, parts_.ports}, this))
{
}

// Defined here because the header only forward declares OwnHistoryRestore, and the unique_ptr
// needs the full type to delete it.
MessageBackfill::~MessageBackfill() = default;

StatusClock& MessageBackfill::clock() const { return parts_.clock ? *parts_.clock : StatusClock::system(); }

QFuture<bool> MessageBackfill::requestSync()
{
    // The coordinator may call the closure after this object has gone; the request then answers
    // false instead of touching a dead pointer.
    QPointer<MessageBackfill> self(this);
    return SyncCoordinator::instance().requestSync(
        [self]() -> QFuture<bool> {
            if (!self) return QtFuture::makeReadyFuture(false);
            return self->syncMessages();
        },
        this);
}

QFuture<bool> MessageBackfill::syncMessages()
{
    // Callers that come during a run share one promise: if three ask, all three get the same
    // future and a single further run answers them.
    if (running_) {
        if (!queued_) {
            queued_ = std::make_shared<QPromise<bool>>();
            queued_->start();
            Logger::info(QStringLiteral("SYNC: a run is going on — the next starts once it ended"));
        }
        return queued_->future();
    }
    return startRun();
}

void MessageBackfill::runEnded()
{
    // The order matters: the flag, the guard and the queued promise are cleared before startRun,
    // which sets the first two anew. A request made during the new run then finds queued_ empty
    // and gets a promise of its own, not the one about to be answered.
    running_ = false;
    guard_.reset();
    const std::shared_ptr<QPromise<bool>> waiting = std::exchange(queued_, nullptr);
    if (!waiting) return;
    whenDone(startRun(), this, [waiting](QFuture<bool> done) {
        bool value = false;
        try {
            // result() rethrows what the run failed with. The waiters get false in that case, and
            // the promise is finished either way, so none of them hangs.
            value = done.result();
        } catch (const std::exception&) {
        }
        waiting->addResult(value);
        waiting->finish();
    });
}

QFuture<bool> MessageBackfill::startRun()
{
    auto run = std::make_shared<Run>();
    run->promise->start();
    QFuture<bool> future = run->promise->future();
    const QString& me = parts_.userId;
    // This exit comes before running_ and the guard are set, so there is nothing for runEnded to
    // undo.
    if (me.isEmpty()) {
        Logger::info(QStringLiteral("❌ Sync failed: No current user"));
        run->promise->addResult(false);
        run->promise->finish();
        return future;
    }
    Logger::info(QStringLiteral("🔄 Starting professional message sync for user: ") + me);
    // Only a run of a new process: this one's own calls are still answering.
    const QString unacknowledged = std::exchange(unacknowledgedChecked_, true) ? QString() : backfill_detail::preference(unacknowledgedFromKey(me));
    if (!unacknowledged.isEmpty())
        Logger::info(QStringLiteral("📌 SYNC: a page's acknowledgements were not answered — reading again from ") + unacknowledged);
    run->fromUnacknowledged = !unacknowledged.isEmpty();
    // The marker wins over the saved cursor because it lies where an earlier run began. Rows
    // stored since then are read again and take the merge branch of stepRow, where a lost
    // acknowledgement is noticed.
    const QString stored = unacknowledged.isEmpty() ? backfill_detail::preference(BackfillCursor::preferenceKey(me)) : unacknowledged;
    // Taken out even when a stored cursor makes it unnecessary, so an old start cannot be picked
    // up by a later run. The lambda holds the lock for the lookup and the removal alone.
    const std::optional<qint64> sessionStart = [&]() -> std::optional<qint64> {
        QMutexLocker guard(&MessageSequence::preferencesLock());
        const auto found = sessionStarts().constFind(me);
        if (found == sessionStarts().constEnd()) return std::nullopt;
        const qint64 at = *found;
        sessionStarts().remove(me);
        return at;
    }();
    if (stored.isEmpty()) {
        QString first = backfill_detail::preference(BackfillCursor::firstLoginKey(me));
        if (first.isEmpty()) {
            const qint64 now = clock().nowMs();
            // The earlier of the two times counts. With a session start at 1000 and the run at
            // 4000 the page begins at 1000; if the clock was set back and now reads 900, it begins
            // at 900. Without a noted start it is simply now.
            first = QDateTime::fromMSecsSinceEpoch(std::min(now, sessionStart.value_or(now)), Qt::UTC).toString(Qt::ISODateWithMs);
            backfill_detail::setPreference(BackfillCursor::firstLoginKey(me), first);
            Logger::info(QStringLiteral("🆕 FIRST LOGIN: Saved login timestamp, syncing from NOW onwards"));
        } else {
            Logger::info(QStringLiteral("📱 REINSTALL: Syncing from first login time: ") + first);
            // The page brings the others' rows; the user's own come after the run.
            OwnHistoryRestore::schedule(me, first);
        }
        // Only a time is set here, no message id. saveCursor tells the two forms apart when it
        // notes where the run began.
        run->cursor.time = first;
    } else {
        run->cursor = BackfillCursor::parse(stored);
    }
    // Set before readPage, which can fail at once when there is no backend. The failure then meets
    // a run that is already marked and guarded.
    running_ = true;
    // The guard holds the run weakly, so the timer does not keep it alive and a run dropped by all
    // its callbacks can be recognised. An unfinished run is failed after 120000 ms, logged as 120
    // s; a finished or vanished one just frees the place for the next.
    const std::weak_ptr<Run> watched = run;
    guard_ = clock().start(kRunGuardMs, this, [this, watched] {
        const RunPtr stuck = watched.lock();
        if (stuck && !stuck->finished)
            return failRun(stuck, QStringLiteral("the run did not end within %1 s").arg(kRunGuardMs / 1000));
        // Dropped by a step that never answered, or its retry still out: the next may start.
        runEnded();
    });
    readPage(run);
    return future;
}

backend::RestFilter MessageBackfill::rowsAfter(const BackfillCursor& c)
{
    return c.rowsAfter();
}

void MessageBackfill::readPage(const RunPtr& run)
{
    using backend::RestFilter;
    const QString me = parts_.userId;
    const RestFilter after = rowsAfter(run->cursor);
    // Both sort keys are the ones the cursor compares, so a page may end between rows of equal
    // created_at. If rows 200 and 201 share a time, the cursor holds the id of row 200 and row 201
    // still counts as after it.
    const auto query = backend::RestQuery::from(QStringLiteral("messages"))
                           .select()
                           // The server shows only rows of the user's conversations; own rows are never ingested.
                           .where(RestFilter::neq(QStringLiteral("sender_id"), me))
                           .where(after)
                           .in(QStringLiteral("status"), {QStringLiteral("sent"), QStringLiteral("delivered"),
                                                          QStringLiteral("read"), QStringLiteral("decryption_failed")})
                           .order(QStringLiteral("created_at"), backend::Direction::ascending)
                           .order(QStringLiteral("id"), backend::Direction::ascending)
                           .limit(kPageSize);
    if (!parts_.ports.query) return failRun(run, QStringLiteral("no backend"));
    // These two lists are asked for before the page, ahead of its rows being stored, and serve the
    // catch-ups at the end. The service gets a user source that answers nothing, as the user id is
    // passed to each call.
    DatabaseService store(parts_.database, [] { return std::optional<QString>(); });
    run->recentTexts = store.getRecentReceivedTextMessageIds(me);
    run->ownSent = store.getSentMessagesNeedingStatusUpdate(me);
    parts_.ports.query(QStringLiteral("sync_messages_page"), query, 2, 15000, this, [this, run](const backend::QueryResult& result) {
        if (!result.success) return failRun(run, result.error);
        run->page = result.data.toArray();
        Logger::info(QStringLiteral("📡 Received %1 incoming messages from server").arg(run->page.size()));
        // The time budget starts when the page has arrived, so a slow answer from the server does
        // not use up the time for its rows.
        run->startedMs = clock().nowMs();
        // The batch opened here is closed by endPage, which looks at this flag. The ids that
        // openAhead reports as stored let stepRow send new rows on without a database read for
        // each.
        run->batched = true;
        parts_.handler.beginSyncBatch();
        parts_.handler.openAhead(run->page, [this, run](const QSet<QString>& stored) {
            run->stored = stored;
            nextRow(run);
        });
    });
    // The chats from membership need nothing of the page: their round trips and
    // local steps run while it is read (off the store's path on the database's
    // worker), and the run awaits them at its end. Asked after the page, which
    // goes out first.
    run->membership = _syncLocalChatsFromRemoteMembership();
}

void MessageBackfill::nextRow(const RunPtr& run)
{
    // Rows handled at once come back here from inside the loop: they go on in
    // it, so a long page neither deepens the stack nor waits a turn per row.
    if (run->pumping) {
        run->again = true;
        return;
    }
    // Ended meanwhile (its guard time passed): its remaining rows are the next run's.
    if (run->finished) return;
    run->pumping = true;
    do {
        // A row that finishes in place calls nextRow, which only sets this flag, and the loop
        // takes the next row. A row that waits for a future leaves it false: the loop ends, and
        // the later callback starts a new one.
        run->again = false;
        stepRow(run);
    } while (run->again);
    run->pumping = false;
}

void MessageBackfill::stepRow(const RunPtr& run)
{
    if (run->next >= run->page.size()) return endPage(run);
    // Measured between rows, so a row already begun is not cut off. At 36000 ms the next row still
    // starts, at 36001 ms the page ends with the cursor behind the last row passed.
    const qint64 spent = clock().nowMs() - run->startedMs;
    if (spent > kBudgetMs) {
        Logger::info(QStringLiteral("MSG_RECOVERY: SYNC part1 processing budget reached (%1s) — cursor left at last verified "
                                    "save; remaining rows will run in a later sync").arg(spent / 1000));
        return endPage(run);
    }
    PageRow page;
    // The index moves on before the row is handled, so rowFailed finds the current row at next -
    // 1.
    page.json = run->page.at(run->next++).toObject();
    page.id = backfill_detail::backfillText(page.json, "id");
    if (page.id.isEmpty()) return rowFailed(run, page.id, QStringLiteral("row without id"));
    page.createdAt = backfill_detail::backfillText(page.json, "created_at");
    page.conversationId = backfill_detail::backfillText(page.json, "conversation_id");
    if (run->batched && !run->stored.contains(page.id)) return handleRow(run, page);
    // Within a batch this read is made just for ids reported as stored. If the row is gone by now,
    // it is treated as new; if the read itself fails, the whole run fails, since it cannot be told
    // which path is right.
    whenDone(MessageQueries(parts_.database).getMessageById(page.id), this, [this, run, page](QFuture<std::optional<Message>> read) {
        const QJsonObject& row = page.json;
        std::optional<Message> local;
        try {
            local = read.result();
        } catch (const std::exception& error) {
            return failRun(run, QString::fromUtf8(error.what()));
        }
        if (!local) return handleRow(run, page);
        // Compared before the merge, while both sides are as they were read. The acknowledgement
        // itself waits until the merge went through; an exception there ends the run first. The
        // merge's bool is not looked at.
        const std::optional<QString> lostAck = lostAcknowledgement(row, *local);
        whenDone(parts_.updates._mergeExistingMessageFromServer(row, *local), this, [this, run, page, lostAck](QFuture<bool> merged) {
            const QString& id = page.id;
            try {
                merged.waitForFinished();
            } catch (const std::exception& error) {
                return failRun(run, QString::fromUtf8(error.what()));
            }
            if (lostAck) {
                Logger::info(QStringLiteral("📤 SYNC: %1 is %2 here and still \"sent\" on the server — acknowledging it again").arg(id, *lostAck));
                parts_.handler.acknowledgeAgain(id, *lostAck, page.json.value(QStringLiteral("encryption_epoch")).isDouble());
            }
            Logger::info(QStringLiteral("⏭️ Message %1 already exists locally — merged + cursor advance").arg(id));
            ++run->skipped;
            moveCursor(run, page.createdAt, id);
            nextRow(run);
        });
    });
}

std::optional<QString> MessageBackfill::lostAcknowledgement(const QJsonObject& row, const Message& local) const
{
    // Stored rows are acknowledged after their store: a process ended between
    // the two leaves the sender's tick at "sent" for good, as this row is
    // never new here again and reconciliation looks at the newest only.
    const bool acknowledged = local.status == MessageStatus::delivered || local.status == MessageStatus::read;
    // A local "read" against a server "sent" returns "read", the status to report again. A local
    // "read" against a server "delivered" returns nothing, as the server has heard of the message.
    // Own rows and reactions return nothing either.
    if (!acknowledged || local.senderId == parts_.userId || local.type == QLatin1String("reaction") ||
        backfill_detail::backfillText(row, "status") != MessageStatus::sent)
        return std::nullopt;
    return local.status;
}

void MessageBackfill::handleRow(const RunPtr& run, const PageRow& row)
{
    const QString& id = row.id;
    if (parts_.handler.isProcessing(id)) {
        Logger::info(QStringLiteral("⏳ Message %1 in-flight (real-time processing) — skipping without advancing cursor").arg(id));
        ++run->skipped;
        // From here the cursor stands still for the rest of the page. With rows A, B and C and B
        // in flight, C is still handled but the cursor stays at A, so the next run reads B and C
        // again.
        run->heldBack = true;
        return nextRow(run);
    }
    const QDateTime created = backfill_detail::backfillTime(row.createdAt);
    // Cleared on this device: passed like a stored row, so the cursor moves on.
    if (parts_.handler.hiddenByClear(row.conversationId, created)) {
        Logger::info(QStringLiteral("⏭️ CLEARED SYNC: %1 predates the clear of %2 — advancing cursor").arg(id, row.conversationId));
        ++run->skipped;
        moveCursor(run, row.createdAt, id);
        return nextRow(run);
    }
    const bool grouped = row.json.value(QStringLiteral("encryption_epoch")).isDouble();
    // Only rows with a numeric epoch are held against the join time. A row without a valid time
    // cannot be compared, and system rows are let through even from before the join.
    if (!grouped || !created.isValid() || MessageUpdates::kindOf(row.json, false) == QLatin1String("system"))
        return ingest(run, row);
    parts_.handler.ownJoinedAt(row.conversationId, [this, run, row, created](const IncomingMessageHandler::JoinedAt& joined) {
        // A pending invite counts as not joined yet, and an unknown join time lets the row
        // through. With a join at 10:00 a row of 09:59 is passed over, while one of exactly 10:00
        // is taken in. When the row is passed over without a pending invite, joined.time is set,
        // so the log line may read it.
        const bool before = joined.pending || (joined.time && joined.time->toQDateTime() > created);
        if (!before) return ingest(run, row);
        Logger::info(QStringLiteral("⏭️ OUT_PERIOD SYNC: Skipping %1 — created_at=%2 is before own joined_at=%3 in %4 — advancing cursor")
                         .arg(row.id, row.createdAt,
                              joined.pending ? QStringLiteral("pending invite") : joined.time->toIsoString(), row.conversationId));
        ++run->skipped;
        moveCursor(run, row.createdAt, row.id);
        nextRow(run);
    });
}

// Handling that ends without an exception does not prove that the row was stored. The cursor
// passes it only if it is parked for the batch, is of a sort that is not stored, or is found in
// the database.
void MessageBackfill::ingest(const RunPtr& run, const PageRow& page)
{
    const QFuture<void> handling = parts_.handler._handleIncomingMessage(page.json, true);
    // Captures by value because it may run after ingest has returned. When the handling is already
    // finished it is called directly, which keeps the row inside nextRow's loop.
    const auto next = [this, run, page](QFuture<void> handled) {
        const QString& id = page.id;
        try {
            handled.waitForFinished();
        } catch (const std::exception& error) {
            return rowFailed(run, id, QStringLiteral("SYNC: Message %1 failed to process: %2 — stopping cursor advancement")
                                          .arg(id, QString::fromUtf8(error.what())));
        }
        if (parts_.handler.isParked(id)) {
            // Remembers the cursor from before the first parked row, and later parked rows leave
            // it alone. If A was stored and B and C are parked, this holds A, and endPage goes
            // back to A should the batch not be stored.
            if (!run->beforeBatch) run->beforeBatch = run->moved;
            ++run->fresh;
            moveCursor(run, page.createdAt, id);
            return nextRow(run);
        }
        const QJsonObject& row = page.json;
        const QString kind = MessageUpdates::kindOf(row, false);
        // Reactions, own rows and rows the server wiped are never stored.
        bool stored = kind == QLatin1String("reaction") || backfill_detail::backfillText(row, "sender_id") == parts_.userId;
        // A row that cannot be read here is not taken as wiped; the database lookup below decides
        // about it.
        try {
            stored = stored || IncomingMessageRow::read(row).isWiped();
        } catch (const std::exception&) {
        }
        if (stored) {
            ++run->fresh;
            moveCursor(run, page.createdAt, id);
            return nextRow(run);
        }
        whenDone(MessageQueries(parts_.database).getMessageById(id), this, [this, run, page](QFuture<std::optional<Message>> read) {
            bool present = false;
            // A failed lookup counts as absent, so an unverified row goes to rowFailed and is not
            // passed silently.
            try {
                present = read.result().has_value();
            } catch (const std::exception&) {
            }
            if (!present)
                return rowFailed(run, page.id, QStringLiteral("SYNC: Message %1 processed but NOT in DB — stopping cursor").arg(page.id));
            ++run->fresh;
            moveCursor(run, page.createdAt, page.id);
            nextRow(run);
        });
    };
    // A row kept back for the page's store has answered already.
    if (handling.isFinished()) return next(handling);
    whenDone(handling, this, next);
}

void MessageBackfill::rowFailed(const RunPtr& run, const QString& id, const QString& warning)
{
    Logger::warning(warning);
    // Without an id there is no key to count failures under, so the page just ends before this
    // row.
    if (id.isEmpty()) return endPage(run);
    // A row that fails in every run would hold back every later row for good.
    const QString key = rowFailuresKey(parts_.userId);
    QJsonObject failures = backfill_detail::jsonPreference(key);
    // An id not seen before reads as 0. The first and second failures give 1 and 2 and end the
    // page before the row; the third gives 3, which is no longer below the limit, so the row is
    // recorded and the page goes on.
    const int count = failures.value(id).toInt() + 1;
    if (count < kFailuresBeforeSkip) {
        failures.insert(id, count);
        backfill_detail::setJsonPreference(key, failures);
        return endPage(run);
    }
    // The count is dropped once the row is recorded, so the failure list holds just rows that
    // still block the cursor.
    failures.remove(id);
    backfill_detail::setJsonPreference(key, failures);
    QJsonObject skipped = backfill_detail::jsonPreference(skippedRowsKey(parts_.userId));
    const QString createdAt = backfill_detail::backfillText(run->page.at(run->next - 1).toObject(), "created_at");
    skipped.insert(id, createdAt);
    backfill_detail::setJsonPreference(skippedRowsKey(parts_.userId), skipped);
    Logger::warning(QStringLiteral("SYNC: Message %1 failed in %2 runs — recorded in %3 and passed")
                        .arg(id).arg(count).arg(skippedRowsKey(parts_.userId)));
    ++run->skipped;
    moveCursor(run, createdAt, id);
    nextRow(run);
}

void MessageBackfill::moveCursor(const RunPtr& run, const QString& createdAt, const QString& id)
{
    // The rows after it are stored all the same; the next run merges them.
    if (run->heldBack) return;
    // Held in memory until saveCursor writes it, which leaves endPage free to take it back when
    // the batch was not stored.
    run->moved = BackfillCursor{createdAt, id, false};
}

void MessageBackfill::endPage(const RunPtr& run)
{
    if (run->finished) return;  // ended by its guard time; the next run reads its rows again
    // The edit and status catch-ups, the chats from membership and the
    // cursor's write need nothing of each other: they run at once.
    run->tails = 4;
    // The number of tails is set before any of them starts, as some can report at once. The
    // exchange makes sure that one batch is not closed twice.
    if (!std::exchange(run->batched, false)) {
        startCatchups(run);
        return saveCursor(run);
    }
    // The cursor waits for the store only, not for the rows' notifications.
    QPointer<MessageBackfill> self(this);
    (void)parts_.handler.endSyncBatch([self, run](bool stored) {
        if (!self) return;
        // Rows kept back and not stored are read again by the next run.
        if (!stored && run->beforeBatch) {
            Logger::warning(QStringLiteral("SYNC: the page's new rows were not stored — cursor left before them"));
            run->moved = *run->beforeBatch;
        } else if (run->beforeBatch) {
            // Set before saveCursor, which reads it to decide whether to note where this run
            // began.
            run->unacknowledged = true;
            ++self->unansweredPages_;
        }
        self->saveCursor(run);
    });
    // Their local reads were asked as the run started.
    startCatchups(run);
}

void MessageBackfill::startCatchups(const RunPtr& run)
{
    editCatchup(run);
    statusCatchup(run);
    // The future's outcome is not examined: this tail is counted as done however the membership
    // sync ended.
    whenDone(run->membership, this, [this, run](QFuture<void>) { tailDone(run); });
}

void MessageBackfill::saveCursor(const RunPtr& run)
{
    Logger::info(QStringLiteral("✅ PART 1 Complete: %1 new incoming messages processed").arg(run->fresh));
    // Nothing was passed, because the page was empty or its first row failed or was in flight. The
    // stored cursor stays, but the tail is still reported, or the run would wait for it.
    if (!run->moved) {
        if (run->page.isEmpty()) Logger::info(QStringLiteral("📌 No pending messages — keeping existing cursor unchanged"));
        return tailDone(run);
    }
    // In the process's store before the run goes on, where every later read
    // finds it; the file is written by the marks' writer, as writing syncs it. A
    // process ended before that reads the page again from the older cursor, and
    // its rows, stored by then, are merged, never stored twice.
    const QString key = BackfillCursor::preferenceKey(parts_.userId);
    const QString cursor = run->moved->stored();
    // Until the page's acknowledgements answered, a later start reads from
    // where this run began: its stored rows are then acknowledged again.
    const QString unackedKey = unacknowledgedFromKey(parts_.userId);
    // Empty when no acknowledgement is outstanding, and then no marker is written. A start without
    // an id is noted as its bare time.
    const QString from = run->unacknowledged ? (run->cursor.id ? run->cursor.stored() : run->cursor.time) : QString();
    const auto change = [key, cursor, unackedKey, from](QSettings& preferences) {
        preferences.setValue(key, cursor);
        // An existing marker is kept because it is the older one. If a run from A is still
        // unanswered when a run from B saves, the marker stays at A and covers the rows of both.
        if (!from.isEmpty() && !preferences.contains(unackedKey)) preferences.setValue(unackedKey, from);
    };
    const auto advanced = [this, run] {
        Logger::info(QStringLiteral("📌 Cursor advanced to: ts=%1 id=%2…%3")
                         .arg(run->moved->time, run->moved->id->left(8),
                              run->cursor.legacy ? QStringLiteral(" (upgraded from legacy ts-only)") : QString()));
        tailDone(run);
    };
    // The run's end flag follows at once: both go in one write of the file.
    if (PreferenceMarks::applyNow(change, true)) return advanced();
    // Behind marks not in the store yet: the run goes on once the writer has set it.
    auto set = std::make_shared<QPromise<void>>();
    set->start();
    // The run goes on through whenDone with this object as context, not inside the writer's
    // callback, since the next step works on the run's state.
    whenDone(set->future(), this, [advanced](QFuture<void>) { advanced(); });
    PreferenceMarks::post(
        [change, set](QSettings& preferences) {
            change(preferences);
            set->finish();
        },
        true);
}


QFuture<void> MessageBackfill::_syncLocalChatsFromRemoteMembership()
{
    auto promise = backfill_detail::backfillPromise();
    // Without a port or a user the future is finished at once, so the tail that waits for it is
    // still counted.
    if (!parts_.ports.syncChatsFromMembership || parts_.userId.isEmpty()) {
        promise->finish();
        return promise->future();
    }
    parts_.ports.syncChatsFromMembership(parts_.userId, this, [promise] { promise->finish(); });
    return promise->future();
}

QFuture<void> MessageBackfill::_logGroupDeliveryDiagnostics(const QString& userId)
{
    auto promise = backfill_detail::backfillPromise();
    QFuture<void> future = promise->future();
    const qint64 now = clock().nowMs();
    // A call 299999 ms after the last one is skipped, one at 300000 ms goes ahead. A skipped call
    // still finishes its promise, and so does each failure below.
    if ((_lastDeliveryDiagnosticsAt && now - *_lastDeliveryDiagnosticsAt < kDiagnosticsEveryMs) || !parts_.ports.query) {
        promise->finish();
        return future;
    }
    // Noted before the answers are in, so a failed query also waits out the interval before it is
    // tried again.
    _lastDeliveryDiagnosticsAt = now;
    const auto memberships = backend::RestQuery::from(QStringLiteral("participants"))
                                 .select(QStringLiteral("conversation_id"))
                                 .eq(QStringLiteral("user_id"), userId)
                                 .where(backend::RestFilter::is(QStringLiteral("left_at"), QVariant()))
                                 .limit(300);
    parts_.ports.query(QStringLiteral("delivery_diag_memberships"), memberships, 2, 12000, this,
                       [this, userId, now, promise](const backend::QueryResult& result) {
        QStringList conversations;
        for (const QJsonValue& value : result.data.toArray()) {
            const QString id = value.toObject().value(QStringLiteral("conversation_id")).toString();
            if (!id.isEmpty() && !conversations.contains(id)) conversations << id;
        }
        // With no conversations there is nothing to ask about, and the second query would go out
        // with an empty list.
        if (!result.success || conversations.isEmpty()) return promise->finish();
        const QString since = QDateTime::fromMSecsSinceEpoch(now - 24LL * 3600 * 1000, Qt::UTC).toString(Qt::ISODateWithMs);
        // Newest first with a limit, so in a busy day the counts cover the latest 400 matching
        // rows and not the full 24 hours.
        const auto messages = backend::RestQuery::from(QStringLiteral("messages"))
                                  .select(QStringLiteral("id, conversation_id, sender_id, status, message_type, created_at"))
                                  .in(QStringLiteral("conversation_id"), conversations)
                                  .in(QStringLiteral("status"), {QStringLiteral("sent"), QStringLiteral("decryption_failed")})
                                  .where(backend::RestFilter::gte(QStringLiteral("created_at"), since))
                                  .order(QStringLiteral("created_at"), backend::Direction::descending)
                                  .limit(400);
        parts_.ports.query(QStringLiteral("delivery_diag_messages"), messages, 2, 12000, this,
                           [userId, now, promise, groups = conversations.size()](const backend::QueryResult& rows) {
            if (!rows.success) return promise->finish();
            int failed = 0;
            int stuck = 0;
            QStringList samples;
            const QJsonArray list = rows.data.toArray();
            for (const QJsonValue& value : list) {
                const QJsonObject row = value.toObject();
                const QString status = backfill_detail::backfillText(row, "status");
                // Failed decryptions count whoever sent the message. The stuck count below takes
                // just the user's own rows still "sent", without reactions.
                if (status == MessageStatus::decryptionFailed) ++failed;
                if (status != MessageStatus::sent || backfill_detail::backfillText(row, "sender_id") != userId ||
                    backfill_detail::backfillText(row, "message_type") == QLatin1String("reaction"))
                    continue;
                const QDateTime created = backfill_detail::backfillTime(backfill_detail::backfillText(row, "created_at"));
                // A message gets two minutes to be delivered: at exactly 120000 ms it is not
                // counted yet, at 120001 ms it is. A row without a valid time is left out.
                if (!created.isValid() || now - created.toMSecsSinceEpoch() <= 120000) continue;
                ++stuck;
                // The samples stop at ten to keep the log line short, while the counts go on.
                if (samples.size() < 10) samples << backfill_detail::backfillText(row, "id").left(8) + QLatin1Char('@') + backfill_detail::backfillText(row, "conversation_id");
            }
            if (stuck == 0 && failed == 0)
                Logger::info(QStringLiteral("DELIVERY_AUDIT: healthy groups=%1 checked=%2").arg(groups).arg(list.size()));
            else
                Logger::warning(QStringLiteral("DELIVERY_AUDIT: groups=%1 stuck_sent=%2 decryption_failed=%3 samples=%4")
                                    .arg(groups).arg(stuck).arg(failed).arg(samples.join(QLatin1Char(','))));
            promise->finish();
        });
    });
    return future;
}

}  // namespace orvo::chat
