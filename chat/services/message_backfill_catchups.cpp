// The catch-ups that follow a page of the backfill: edits and statuses of
// rows already here, then the run's end.
#include "base/workers/worker_pool.h"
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
#include "chat/services/status_continuation.h"
#include "chat/services/sync_coordinator.h"
#include "chat/utils/logger.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo::chat {

// Every catch-up ends here once, or in failRun when its failure has to end the run. The call that
// brings the count to zero completes the run: with two tails the first call leaves 1 and returns,
// the second leaves 0 and completes. A second call from the same catch-up would complete the run
// while the other one is still working.
void MessageBackfill::tailDone(const RunPtr& run)
{
    if (--run->tails == 0) complete(run);
}

// Works from ids whose local read began with the run. A step that fails here is logged or passed
// over and the run still counts as good, unlike statusCatchup, where a failed read ends the run.
// Control goes on through editSlices and editRows, and whichever path is taken ends in tailDone.
void MessageBackfill::editCatchup(const RunPtr& run)
{
    whenDone(run->recentTexts, this, [this, run](QFuture<QStringList> read) {
        QStringList ids;
        try {
            ids = read.result();
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("PART 1b edit catch-up skipped: ") + QString::fromUtf8(error.what()));
            return tailDone(run);
        }
        // The page just read holds its rows as the server has them now.
        QSet<QString> fresh;
        for (const QJsonValue& row : std::as_const(run->page)) fresh.insert(backfill_detail::backfillText(row.toObject(), "id"));
        // With local ids a, b and c and a page that holds b, only a and c are asked for again.
        ids.removeIf([&fresh](const QString& id) { return fresh.contains(id); });
        // With nothing left to ask, or no port to ask through, the catch-up still has to count
        // itself down, or the run would never complete.
        if (ids.isEmpty() || !parts_.ports.query) return tailDone(run);
        // A sender's rewrite of a text locked here, or its answer that it cannot seal
        // it again, is merged too: its update came while this device was away.
        DatabaseService locked(parts_.database, [] { return std::optional<QString>(); });
        whenDone(locked.getLockedReceivedTextCiphers(parts_.userId), this, [this, run, ids](QFuture<QHash<QString, QString>> read) {
            try {
                // If this read throws, the map stays empty and editRows merges only the rows
                // marked as edited.
                run->locked = read.result();
            } catch (const std::exception&) {
            }
            Logger::info(QStringLiteral("✏️ PART 1b: edit catch-up — re-checking %1 recent received text messages for edits").arg(ids.size()));
            editSlices(run, ids);
        });
    });
}

// An error does not drop the rows that came back beside it: errors are logged and the rows go on
// to editRows, which also ends the catch-up when there are none.
void MessageBackfill::editSlices(const RunPtr& run, const QStringList& ids)
{
    // Their rows are merged one by one when every slice answered.
    MessageRowsById::read(parts_.ports.query, QStringLiteral("sync_edit_catchup"), ids, 1, 20000, this,
                          [this, run](const QJsonArray& rows, const QStringList& errors) {
                              for (const QString& error : errors)
                                  Logger::warning(QStringLiteral("PART 1b edit catch-up skipped: ") + error);
                              editRows(run, std::make_shared<QJsonArray>(rows), 0, 0);
                          });
}

// Walks the rows by calling itself from the continuation of each merge, so one merge has ended
// before the next begins. The index is the next row to look at, applied the merges that changed
// something so far. Of four rows with 1 and 3 wanted, the first call passes 0 and merges 1, the
// second passes 2 and merges 3, and the third starts at 4 and ends the catch-up.
void MessageBackfill::editRows(const RunPtr& run, const std::shared_ptr<QJsonArray>& rows, int index, int applied)
{
    // Only edited rows are merged, and locked ones the sender wrote again or refused; the others are passed here.
    const auto wanted = [&run](const QJsonObject& row) {
        const QString id = backfill_detail::backfillText(row, "id");
        if (id.isEmpty()) return false;
        // Only a JSON true counts; a missing field, null or the text "true" does not mark the row
        // as edited.
        if (row.value(QStringLiteral("is_edited")) == QJsonValue(true)) return true;
        const auto locked = run->locked.constFind(id);
        // For a text locked here the stored ciphertext is the yardstick: a different one means the
        // sender wrote it again, while the same one is worth merging only if the row carries a
        // refusal.
        return locked != run->locked.constEnd() &&
               (backfill_detail::backfillText(row, "encrypted_content") != *locked || IncomingMessageRow::refusedIn(row));
    };
    while (index < rows->size() && !wanted(rows->at(index).toObject())) ++index;
    if (index >= rows->size()) {
        if (applied > 0) Logger::info(QStringLiteral("✏️ PART 1b: applied %1 edit(s) from catch-up").arg(applied));
        return tailDone(run);
    }
    const QJsonObject row = rows->at(index).toObject();
    whenDone(MessageQueries(parts_.database).getMessageById(backfill_detail::backfillText(row, "id")), this,
             [this, run, rows, index, applied, row](QFuture<std::optional<Message>> read) {
                 std::optional<Message> local;
                 try {
                     local = read.result();
                 } catch (const std::exception&) {
                 }
                 // The merge needs a local message to merge into, so a row that is not stored
                 // here, or whose read failed, is passed without being counted.
                 if (!local) return editRows(run, rows, index + 1, applied);
                 whenDone(parts_.updates._mergeExistingMessageFromServer(row, *local), this,
                          [this, run, rows, index, applied](QFuture<bool> merged) {
                              int count = applied;
                              try {
                                  // A merge that answers false is not counted, and one that throws
                                  // is logged; the walk goes on to the next row in both cases.
                                  if (merged.result()) ++count;
                              } catch (const std::exception& error) {
                                  Logger::warning(QStringLiteral("PART 1b edit catch-up skipped: ") + QString::fromUtf8(error.what()));
                              }
                              editRows(run, rows, index + 1, count);
                          });
             });
}

// Compares own sent messages with the server's statuses in three steps: the ids come from the
// local read started with the run, statusChunks fetches their rows, and applyStatuses writes the
// differences. A failed local read or request goes to failRun, so the whole run answers false.
void MessageBackfill::statusCatchup(const RunPtr& run)
{
    Logger::info(QStringLiteral("📤 PART 2: Syncing status updates for sent messages (LOCAL-FIRST approach)"));
    whenDone(run->ownSent, this, [this, run](QFuture<std::vector<Message>> read) {
        std::vector<Message> own;
        try {
            own = read.result();
        } catch (const std::exception& error) {
            return failRun(run, QString::fromUtf8(error.what()));
        }
        if (own.empty() || !parts_.ports.query) {
            Logger::info(QStringLiteral("✅ PART 2 Complete: No sent messages need status updates"));
            return tailDone(run);
        }
        QStringList ids;
        QHash<QString, QString> local;
        for (const Message& m : own) {
            ids << m.id;
            // Status and conversation travel in one string, status first: "sent|c1" gives "sent"
            // for the comparison in applyStatuses and "c1" for finding the recipient there.
            // Changing the order or the separator means changing both of those readers.
            local.insert(m.id, m.status + QLatin1Char('|') + m.conversationId);
        }
        Logger::info(QStringLiteral("📋 Checking status for message IDs: %1%2")
                         .arg(ids.mid(0, 5).join(QStringLiteral(", ")), ids.size() > 5 ? QStringLiteral("...") : QString()));
        // Long lists go as several requests: one URL holds about a hundred ids.
        auto chunks = std::make_shared<QList<backend::RestQuery>>(
            backend::RestQuery::from(QStringLiteral("messages")).select(QStringLiteral("id, status, delivered_at, read_at"))
                .inChunks(QStringLiteral("id"), ids));
        statusChunks(run, chunks, std::make_shared<QJsonArray>(), local);
    });
}

// Sends one request at a time: each call takes the first chunk off the shared list, appends its
// rows and calls itself. Statuses are applied only when the list is empty, so a failed request
// ends the run before any status of this catch-up was written.
void MessageBackfill::statusChunks(const RunPtr& run, const std::shared_ptr<QList<backend::RestQuery>>& chunks,
                                   const std::shared_ptr<QJsonArray>& rows, const QHash<QString, QString>& local)
{
    if (chunks->isEmpty()) return applyStatuses(run, *rows, local, 0);
    parts_.ports.query(QStringLiteral("sync_sent_statuses"), chunks->takeFirst(), 2, 15000, this,
                       [this, run, chunks, rows, local](const backend::QueryResult& result) {
                           if (!result.success) return failRun(run, result.error);
                           for (const QJsonValue& value : result.data.toArray()) rows->append(value);
                           statusChunks(run, chunks, rows, local);
                       });
}

// Like editRows, this passes unwanted rows in a loop and calls itself with the next index once an
// update has ended. The order for a message the recipient could not decrypt is fixed: drop the
// keys, write the status, then ask for the resend.
void MessageBackfill::applyStatuses(const RunPtr& run, QJsonArray rows, QHash<QString, QString> local, int index)
{
    const auto wanted = [&](const QJsonObject& row) {
        const QString server = backfill_detail::backfillText(row, "status");
        const QString id = backfill_detail::backfillText(row, "id");
        // A row counts when it is one of the messages asked for, its status differs from the local
        // one, and the new status is one of these three. Local "sent" against "delivered" is
        // applied; "read" against "read" is passed, and so is any other server status.
        return local.contains(id) && server != local.value(id).section(QLatin1Char('|'), 0, 0) &&
               (server == MessageStatus::delivered || server == MessageStatus::read ||
                server == MessageStatus::decryptionFailed);
    };
    while (index < rows.size() && !wanted(rows.at(index).toObject())) ++index;
    if (index >= rows.size()) {
        Logger::info(QStringLiteral("✅ PART 2 Complete: %1 status updates applied").arg(run->statuses));
        return tailDone(run);
    }
    const QJsonObject row = rows.at(index).toObject();
    const QString id = backfill_detail::backfillText(row, "id");
    const QString server = backfill_detail::backfillText(row, "status");
    const QStringList mine = local.value(id).split(QLatin1Char('|'));
    const QString localStatus = mine.value(0);
    Logger::info(QStringLiteral("📬 STATUS UPDATE: Message %1: %2 -> %3").arg(id, localStatus, server));
    // Captures by value because it may run much later, after the recipient lookup and the key
    // invalidation, when this call's locals are gone.
    const auto apply = [this, run, rows, local, index, id, server, row] {
        // Stays empty for a failed decryption, which has no time column among those selected.
        std::optional<QDateTime> time;
        if (server == MessageStatus::read) time = MessageServiceHelpers::_parsePostgresTimestamptzForStorage(row.value(QStringLiteral("read_at")));
        if (server == MessageStatus::delivered)
            time = MessageServiceHelpers::_parsePostgresTimestamptzForStorage(row.value(QStringLiteral("delivered_at")));
        whenDone(parts_.statuses.updateMessageStatus(id, server, StatusUpdateSource::sync, false, time), this,
                 [this, run, rows, local, index, id, server](QFuture<bool>) {
                     ++run->statuses;
                     // As the receipt and the reconciliation do: a failure heard only here
                     // (the channel was down when it was reported) is sealed again too.
                     if (server == MessageStatus::decryptionFailed && parts_.ports.autoResendAfterDecryptFailure)
                         parts_.ports.autoResendAfterDecryptFailure(id);
                     // A delivered or read message needs no further resend, so the port hears that
                     // the matter is settled.
                     if (server != MessageStatus::decryptionFailed && parts_.ports.autoResendSettled)
                         parts_.ports.autoResendSettled(id);
                     applyStatuses(run, rows, local, index + 1);
                 });
    };
    // Only a failed decryption takes the detour over the keys. Without the means to find the
    // recipient or to drop keys, the status is still applied.
    if (server != MessageStatus::decryptionFailed || !parts_.kinds || !parts_.ports.invalidateKeysForRecipient) return apply();
    Logger::warning(QStringLiteral("🔑 SYNC: Recipient could not decrypt message %1 — invalidating keys").arg(id));
    const QString conversation = mine.value(1);
    parts_.kinds->_getRecipientFromConversation(conversation, parts_.userId, [this, conversation, apply](std::optional<QString> recipient) {
        // An unknown recipient leaves no keys to name, but the status must still be written and
        // the walk continued; apply does both.
        if (!recipient) return apply();
        parts_.ports.invalidateKeysForRecipient(*recipient, conversation, this, apply);
    });
}

// Reached from tailDone when the last catch-up is through. It answers the run with true, while the
// slower work that does not affect the answer is left to afterAnswer.
void MessageBackfill::complete(const RunPtr& run)
{
    // A catch-up that failed ended the run already.
    if (run->finished) return;
    Logger::info(QStringLiteral("✅ Sync complete: %1 new messages, %2 status updates, %3 skipped")
                     .arg(run->fresh).arg(run->statuses).arg(run->skipped));
    // Set before the promise is finished, so that a late failRun finds the run closed and does not
    // answer it a second time.
    run->finished = true;
    run->promise->addResult(true);
    run->promise->finish();
    // The answer's continuations (queued on this thread) go before the
    // acknowledgement calls and the diagnostics; nothing of them changes it.
    // A later run starts only once this tail ended (runEnded).
    QMetaObject::invokeMethod(this, [this, run] { afterAnswer(run); }, Qt::QueuedConnection);
}

// Sends the acknowledgements, then retries the skipped rows, then restores own history, and only
// then calls runEnded. The last three are chained, so each waits for the one before; the
// acknowledgements are not waited for and may be answered after the run has ended.
void MessageBackfill::afterAnswer(const RunPtr& run)
{
    // Worked out now because the pool task that uses it must not reach back into this object.
    const QString unackedKey = unacknowledgedFromKey(parts_.userId);
    QPointer<MessageBackfill> self(this);
    // The mark goes once every page stored since it was set has its answers.
    parts_.handler.sendBatchAcknowledgements([self, unackedKey, run] {
        if (!self) return;
        // The counter spans runs. With two runs' pages waiting it stands at 2: the first answer
        // leaves 1 and the mark stays, the second leaves 0 and the mark may go.
        if (run->unacknowledged) --self->unansweredPages_;
        // A run that neither stored new rows nor started from the mark has no say over it, even
        // when nothing is outstanding.
        if ((!run->unacknowledged && !run->fromUnacknowledged) || self->unansweredPages_ > 0) return;
        (void)QtConcurrent::run(orvo::workerPool(), [unackedKey] {
            QMutexLocker guard(&MessageSequence::preferencesLock());
            QSettings().remove(unackedKey);
        });
    });
    (void)_logGroupDeliveryDiagnostics(parts_.userId);
    // Its rows take the receive path outside any page's batch: the next run waits for it.
    whenDone(retrySkippedRows(), this, [this](QFuture<void>) {
        // Own rows go in beside the receive path, never through it: the next run waits for them too.
        whenDone(ownHistory_->restore(), this, [this](QFuture<void>) { runEnded(); });
    });
}

// Ends a run with false, from whichever step failed. It may be reached with a batch still open,
// and the exchange below clears the flag as it tests it, so a second call for the same run does
// not close the batch twice.
void MessageBackfill::failRun(const RunPtr& run, const QString& error)
{
    Logger::info(QStringLiteral("❌ Sync failed: ") + error);
    // Rows kept back are still stored; the cursor stays where it was.
    if (std::exchange(run->batched, false)) {
        // Acknowledgements follow the end of the batch, because its rows are stored only then.
        whenDone(parts_.handler.endSyncBatch(), this, [this](QFuture<bool>) { parts_.handler.sendBatchAcknowledgements(); });
    } else {
        parts_.handler.sendBatchAcknowledgements();
    }
    // A run already answered keeps its answer; finishing the promise or calling runEnded again
    // would count one run as two.
    if (run->finished) return;
    run->finished = true;
    run->promise->addResult(false);
    run->promise->finish();
    // Called directly: a failed run goes through neither the retry of skipped rows nor the history
    // restore that afterAnswer does.
    runEnded();
}

}  // namespace orvo::chat
