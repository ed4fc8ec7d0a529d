// The processing's steps around the receive path: members, the local
// snapshot, edits made on the server, then notifications, the one
// acknowledgement batch and the downloads.
#include "chat/push/background_message_processor.h"
#include "chat/push/background_message_run.h"
#include "chat/push/wake_sync_records.h"
#include "chat/services/database_service.h"
#include "chat/services/message_patches.h"
#include "chat/services/status_rpc.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QSettings>
#include <QTimer>

namespace orvo::chat {

namespace {

// A flag counts as set only when it is true, 1, "true" or "1". The comparison is strict about type
// and case, so a missing key, null or "TRUE" reads as false.
bool isTrue(const QJsonValue& value)
{
    return value == QJsonValue(true) || value == QJsonValue(1) || value == QJsonValue(QStringLiteral("true")) ||
           value == QJsonValue(QStringLiteral("1"));
}

// A value that does not parse gives no instant. `nextMessage` then cannot count the edit as later
// than the stored one, and `applyEdit` passes the absence on to the patch.
std::optional<sql::DateTime> instantOf(const QJsonValue& value)
{
    const auto parsed = MessageServiceHelpers::_parsePostgresTimestamptzForStorage(value);
    return parsed ? std::optional(sql::DateTime::fromQDateTime(*parsed)) : std::nullopt;
}

// Runs `futures` one after the other, then `done`.
void inTurn(QObject* context, std::shared_ptr<QList<std::function<QFuture<void>()>>> steps, std::function<void()> done)
{
    // The list is shared and used up from the front, one step a round, so its being empty is what
    // ends the chain and calls `done`.
    if (steps->isEmpty()) return done();
    QFuture<void> next = steps->takeFirst()();
    // The continuation takes the QFuture itself and not its value, so it runs after a failed step
    // too; `waitForFinished` then rethrows the step's exception into the catch below.
    next.then(context, [context, steps, done](QFuture<void> f) {
        try {
            f.waitForFinished();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Background step failed: ") + QString::fromUtf8(error.what()));
        }
        // Reached after a failure as well, so one failed upsert or notification does not keep the
        // later steps, or `done`, from running.
        inTurn(context, steps, done);
    });
}

}  // namespace

// Collects the upserts first and runs them afterwards, each step holding copies of its strings. No
// message is looked at for storing until all upserts have ended, because only the `done` of
// `inTurn` leads on to `takeSnapshot`.
void BackgroundMessageProcessor::saveParticipants(const RunPtr& run)
{
    const WakeConversation& entry = run->entry();
    auto steps = std::make_shared<QList<std::function<QFuture<void>()>>>();
    QSet<QString> known;
    for (const QJsonValue& value : entry.participants) {
        const QJsonObject p = value.toObject();
        const QString id = p.value(QStringLiteral("id")).toString();
        const QString username = p.value(QStringLiteral("username")).toString();
        // A participant without a user name does not enter `known`; if he also wrote one of the
        // messages, he gets a placeholder profile from the second loop.
        if (id.isEmpty() || username.isEmpty()) continue;
        // The user's own id is entered before he is passed over, so it counts in `members`
        // although no step writes his profile.
        known.insert(id);
        if (id == run->me) continue;
        // The display name the foreground sync reads too; the user name only when there is none.
        const QString display = p.value(QStringLiteral("display_name")).toString().trimmed();
        *steps << [this, id, username, display] { return store_.upsertUser(display.isEmpty() ? username : display, id, username); };
    }
    int fallbacks = 0;
    for (const QJsonValue& value : entry.messages) {
        const QString sender = value.toObject().value(QStringLiteral("sender_id")).toString();
        if (sender.isEmpty() || sender == run->me || known.contains(sender)) continue;
        // Entered at once, so several messages from the same unlisted sender queue a single
        // placeholder.
        known.insert(sender);
        ++fallbacks;
        // A sender "abcdef12-3456" becomes "User abcdef12" with the user name "user_abcdef12".
        const QString shortId = sender.left(8);
        *steps << [this, sender, shortId] {
            return store_.upsertUser(QStringLiteral("User ") + shortId, sender, QStringLiteral("user_") + shortId);
        };
    }
    // With participants me, A and B and messages from A and C, `known` ends with 4 ids and
    // `fallbacks` is 1, so `members` is 3.
    const int members = int(known.size()) - fallbacks;
    inTurn(this, steps, [this, run, members, fallbacks] {
        Logger::info(QStringLiteral("Participant profiles saved for %1 users (%2 fallbacks)").arg(members).arg(fallbacks));
        takeSnapshot(run);
    });
}

void BackgroundMessageProcessor::takeSnapshot(const RunPtr& run)
{
    // The snapshot decides a row's path: a stored message that this read does not return is
    // missing from it, and its row goes to the receive path as if it were new.
    store_.getMessagesForChat(run->entry().id, kSnapshotSize).then(this, [this, run](QFuture<std::vector<Message>> read) {
        try {
            for (const Message& m : read.result())
                run->snapshot.insert(m.id, {m.isEdited, m.editedAt, m.senderId, m.conversationId});
        } catch (const std::exception& error) {
            // A failed read does not stop the run. Rows that are not in the snapshot simply take
            // the receive path instead of being weighed as edits.
            Logger::warning(QStringLiteral("Local snapshot unavailable: ") + QString::fromUtf8(error.what()));
        }
        Logger::info(QStringLiteral("Found %1 existing messages in local database").arg(run->snapshot.size()));
        nextMessage(run);
    });
}

// Handles one row and is called again from each outcome, at once or from a continuation. Rows are
// therefore worked through strictly in order, and every branch must end in another call, directly
// or through `applyEdit`, or the run stalls.
void BackgroundMessageProcessor::nextMessage(const RunPtr& run)
{
    const QJsonArray& messages = run->entry().messages;
    if (run->message >= messages.size()) return notifyAll(run);
    // The cursor moves on before the row is handled, so whichever branch calls back, it resumes at
    // the following row, even after a failure.
    const QJsonObject row = messages.at(run->message++).toObject();
    const QString id = row.value(QStringLiteral("id")).toString();
    if (run->seen.contains(id)) {
        Logger::info(QStringLiteral("BACKGROUND: Skipping duplicate message in same sync: %1...").arg(id.left(8)));
        return nextMessage(run);
    }
    run->seen.insert(id);
    // This comes before the snapshot lookup, so the whole row is passed over and not just its
    // notification: an edit of the user's own message is not patched here either.
    if (row.value(QStringLiteral("sender_id")).toString() == run->me) {
        Logger::info(QStringLiteral("Skipping notification for own message: %1...").arg(id.left(8)));
        return nextMessage(run);
    }
    const auto stored = run->snapshot.constFind(id);
    if (stored != run->snapshot.cend()) {
        // An edit is its sender's, of his message where it was written: a row
        // that names another sender or conversation patches nothing.
        if (row.value(QStringLiteral("sender_id")).toString() != stored->senderId ||
            row.value(QStringLiteral("conversation_id")).toString() != stored->conversationId) {
            Logger::warning(QStringLiteral("BACKGROUND: %1... names another sender or conversation than the stored message; "
                                           "not patched").arg(id.left(8)));
            return nextMessage(run);
        }
        const bool serverEdited = isTrue(row.value(QStringLiteral("is_edited")));
        const std::optional<sql::DateTime> serverTime = instantOf(row.value(QStringLiteral("edited_at")));
        // A stored message without an edit time counts as older than any server time. Equal times
        // are not later, so the same edit arriving twice is not taken for a new one.
        const bool later = serverTime && (!stored->editedAt || stored->editedAt->toMSecsSinceEpoch() < serverTime->toMSecsSinceEpoch());
        // The server must call the message edited, and one more reason is needed: the wake is
        // about an edit, the local copy is unedited, or the server's time is later. Stored as
        // edited at 10:00, a server edit of 10:00 is passed over in an ordinary wake, while one of
        // 10:05 is applied.
        const bool editUpdate = serverEdited && (run->editWake || !stored->edited || later);
        if (editUpdate) return applyEdit(run, row);
        // A known message with no newer edit adds nothing to `results`, so it raises no second
        // notification.
        return nextMessage(run);
    }
    engine_->handler->_handleIncomingMessage(row, true).then(this, [this, run, row, id](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (const std::exception& error) {
            const QString conversation = run->entry().id;
            Logger::error(QStringLiteral("BG_SAVE_FAILED: Failed to save message %1... (conv=%2, type=%3): %4")
                              .arg(id.left(8), conversation, row.value(QStringLiteral("message_type")).toString(),
                                   QString::fromUtf8(error.what())));
            // The id is kept in the wake sync records, so a message that could not be saved is not
            // lost when the run moves on; the call also gives the list size for the log.
            const int size = WakeSyncRecords(preferences_).addFailedInsert(conversation, id);
            Logger::warning(QStringLiteral("BG_SAVE_FAILED: queued %1 for foreground re-fetch (list size=%2)").arg(id).arg(size));
        }
        // Called only when the handler's future has ended, well or badly, so two rows are never in
        // the receive path at once within this loop.
        nextMessage(run);
    });
}

// Patches the stored message in place. The row is parsed first, then decrypted if it has a cipher
// and a decrypt port is set, and the `patch` closure writes the outcome and moves on to the next
// row.
void BackgroundMessageProcessor::applyEdit(const RunPtr& run, const QJsonObject& json)
{
    IncomingMessageRow row;
    try {
        row = IncomingMessageRow::read(json);
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("BACKGROUND: Failed to apply edit patch: ") + QString::fromUtf8(error.what()));
        return nextMessage(run);
    }
    // Holds copies of the run and the row, because decryption may call it long after `applyEdit`
    // has returned. `plain` is absent when nothing was decrypted.
    const auto patch = [this, run, row](const std::optional<QString>& plain) {
        const bool edited = isTrue(row.raw.value(QStringLiteral("is_edited")));
        const std::optional<sql::DateTime> editedAt = instantOf(row.raw.value(QStringLiteral("edited_at")));
        MessagePatches patches(database_);
        QFuture<void> applied;
        if (!row.hasCipher()) {
            applied = patches.updateMessageAfterPlaintextEditFromServer(row.id, row.content, edited, editedAt);
        } else {
            // The new ciphertext is stored together with the readable text. Without a decrypt port
            // there is no such text, and the placeholder takes its place.
            RewrapPatch p{row.ciphertext, row.metadata->value(QStringLiteral("iv")).toString(), std::nullopt,
                          plain.value_or(DatabaseService::encryptedPlaceholder), std::nullopt, std::nullopt, edited, editedAt};
            if (row.metadata->contains(QStringLiteral("authTag"))) p.authTag = row.metadata->value(QStringLiteral("authTag")).toString();
            applied = patches.patchTextMessageCryptoAfterServerRewrap(row.id, p);
        }
        // The result is queued only once the patch has succeeded, so a failed write is logged and
        // raises no notification.
        applied.then(this, [this, run, row, plain](QFuture<void> done) {
            try {
                done.waitForFinished();
                Logger::info(QStringLiteral("BACKGROUND: Applied in-place edit for %1…").arg(row.id.left(8)));
                QVariantMap result = row.raw.toVariantMap();
                result.insert(QStringLiteral("type"), row.kind);
                // Overrides the raw row's content with the decrypted text, from which the notifier
                // builds the body.
                result.insert(QStringLiteral("content"), plain.value_or(row.content));
                // Set as a real bool whatever form the server used; the notifier reads it to put
                // the edit prefix before the body.
                result.insert(QStringLiteral("is_edited"), true);
                result.insert(QStringLiteral("skip_delivery_ack"), true);
                run->results << result;
            } catch (const std::exception& error) {
                Logger::error(QStringLiteral("BACKGROUND: Failed to apply edit patch: ") + QString::fromUtf8(error.what()));
            }
            nextMessage(run);
        });
    };
    if (!row.hasCipher() || !ports_.incoming.decrypt) return patch(std::nullopt);
    decryptEdit(run, row, 1, patch);
}

void BackgroundMessageProcessor::decryptEdit(const RunPtr& run, const IncomingMessageRow& row, int attempt,
                                             std::function<void(const std::optional<QString>&)> patch)
{
    // Tries up to three times, counting from 1. Success hands the text to `patch`; a failure
    // starts the next attempt from a timer, and the third one gives up without touching the stored
    // message.
    ports_.incoming.decrypt({row.body(), row.conversationId, row.senderId, row.epoch}, this,
                            [this, run, row, attempt, patch](const CryptoOutcome<QString>& outcome) {
                                if (outcome.ok()) return patch(*outcome.value);
                                Logger::info(QStringLiteral("DECRYPTION: Attempt %1 failed for %2: %3")
                                                 .arg(attempt).arg(row.id, outcome.error));
                                if (attempt >= 3) {
                                    // Nothing readable to patch in: the server learns it is undecryptable.
                                    if (!run->undecryptable.contains(row.id)) run->undecryptable << row.id;
                                    return nextMessage(run);
                                }
                                // Only a row with an epoch waits between attempts. A pause of 0
                                // still goes through the event loop, so the retry does not run
                                // inside the failed attempt's callback.
                                const int pause = row.epoch ? ports_.incoming.groupRetryPauseMs : 0;
                                QTimer::singleShot(pause, this, [this, run, row, attempt, patch] {
                                    decryptEdit(run, row, attempt + 1, patch);
                                });
                            });
}

void BackgroundMessageProcessor::notifyAll(const RunPtr& run)
{
    Logger::info(QStringLiteral("Creating notifications for %1 new text messages").arg(run->results.size()));
    auto steps = std::make_shared<QList<std::function<QFuture<void>()>>>();
    const QString conversation = run->entry().id;
    for (const QVariantMap& result : run->results) {
        const QString id = result.value(QStringLiteral("id")).toString();
        // An id can have a result and still be listed as undecryptable; it then gets no
        // notification, but `acknowledge` still reports it.
        if (run->undecryptable.contains(id)) {
            Logger::info(QStringLiteral("NOTIFICATION: Skipping — message %1… not readable (decrypt failed)").arg(id.left(8)));
            continue;
        }
        *steps << [this, conversation, result, run] {
            return notifier_._createNotificationForMessage(conversation, result, run->senderName);
        };
    }
    // The notifications go out one by one, and the acknowledgement waits for the last of them.
    inTurn(this, steps, [this, run] { acknowledge(run); });
}

void BackgroundMessageProcessor::acknowledge(const RunPtr& run)
{
    const auto next = [this, run] { downloadAll(run); };
    if (run->delivered.isEmpty() && run->undecryptable.isEmpty()) return next();
    // One timestamp is taken for the whole batch, so all its delivered messages carry the same
    // time.
    const QString now = StatusRpc::iso8601TimestamptzUtc(QDateTime::currentDateTimeUtc());
    QJsonArray updates;
    for (const QString& id : run->delivered)
        updates.append(QJsonObject{{QStringLiteral("message_id"), id}, {QStringLiteral("status"), QStringLiteral("delivered")},
                                   {QStringLiteral("delivered_at"), now}});
    // These updates carry no `delivered_at`. With 3 delivered and 1 undecryptable message the
    // batch holds 4 updates.
    for (const QString& id : run->undecryptable)
        updates.append(QJsonObject{{QStringLiteral("message_id"), id}, {QStringLiteral("status"), QStringLiteral("decryption_failed")}});
    Logger::info(QStringLiteral("BATCH DELIVERY ACK: Acknowledging %1 received messages").arg(updates.size()));
    if (!run->undecryptable.isEmpty())
        Logger::info(QStringLiteral("BATCH DELIVERY ACK: %1 messages marked as decryption_failed").arg(run->undecryptable.size()));
    if (!ports_.incoming.sendStatuses) return next();
    const qsizetype total = updates.size();
    ports_.incoming.sendStatuses(updates, QSet<QString>{}, this, [next, total](const QJsonObject& answer) {
        // A refusal is only logged: the downloads follow whatever the server answers.
        if (answer.value(QStringLiteral("success")) != QJsonValue(true))
            Logger::error(QStringLiteral("BATCH DELIVERY ACK: All retry attempts failed: refused"));
        const int ok = answer.value(QStringLiteral("results")).toObject().value(QStringLiteral("successful")).toInt();
        Logger::info(QStringLiteral("BATCH DELIVERY ACK: Successfully acknowledged %1/%2 messages").arg(ok).arg(total));
        next();
    });
}

void BackgroundMessageProcessor::downloadAll(const RunPtr& run)
{
    if (run->downloads.isEmpty() || !ports_.download) return nextConversation(run);
    Logger::info(QStringLiteral("BACKGROUND: Starting %1 parallel media downloads").arg(run->downloads.size()));
    // Starts at the full count before any download is started, so one that ends early cannot bring
    // it to zero while others are still to start.
    auto left = std::make_shared<qsizetype>(run->downloads.size());
    const qsizetype count = run->downloads.size();
    for (const IncomingDownload& download : run->downloads) {
        QFuture<void> started;
        try {
            started = ports_.download(download);
        } catch (const std::exception&) {
            // A port that throws is turned into a failed future, so its continuation still runs
            // and counts down. Otherwise `left` would never reach zero and the next conversation
            // would not begin.
            started = QtFuture::makeExceptionalFuture(std::current_exception());
        }
        started.then(this, [this, run, left, count, id = download.messageId](QFuture<void> done) {
            try {
                done.waitForFinished();
            } catch (const std::exception& error) {
                Logger::error(QStringLiteral("BACKGROUND: Error in download pipeline: ") + QString::fromUtf8(error.what()));
            }
            // The continuations run in this object's thread, so a plain counter is enough. With 3
            // downloads it goes 2, 1, 0, and only the last to end moves the run on, failed or not.
            if (--*left > 0) return;
            Logger::info(QStringLiteral("BACKGROUND: All %1 parallel downloads complete").arg(count));
            nextConversation(run);
        });
    }
}

}  // namespace orvo::chat
