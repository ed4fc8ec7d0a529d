// The wake-up sync's second half: the conversation entry built from what the
// backend answered, the processing, and the paths of a failed or empty sync.
#include "chat/push/wake_signal_handler.h"

#include "chat/services/database_service.h"
#include "chat/utils/logger.h"

#include <QJsonObject>

namespace orvo::chat {


namespace {

// Flattens each participant row and its nested profile into one object. The row's user_id wins
// over the profile's id, and a blank username becomes "Unknown". A profile field the backend left
// out stays absent, because inserting an undefined JSON value adds no key; a JSON null is kept as
// null.
QJsonArray participantsOf(const QJsonObject& row)
{
    QJsonArray out;
    for (const QJsonValue& value : row.value(QStringLiteral("participants")).toArray()) {
        const QJsonObject p = value.toObject();
        const QJsonObject profile = p.value(QStringLiteral("profiles")).toObject();
        const QString userId = p.value(QStringLiteral("user_id")).toString();
        const QString username = profile.value(QStringLiteral("username")).toString();
        out.append(QJsonObject{
            {QStringLiteral("id"), !userId.isEmpty() ? userId : profile.value(QStringLiteral("id")).toString()},
            {QStringLiteral("username"), username.isEmpty() ? QStringLiteral("Unknown") : username},
            {QStringLiteral("display_name"), profile.value(QStringLiteral("display_name"))},
            {QStringLiteral("avatar_url"), profile.value(QStringLiteral("avatar_url"))},
            {QStringLiteral("joined_at"), p.value(QStringLiteral("joined_at"))},
        });
    }
    return out;
}

}  // namespace

// Needs run->messages to be set, since it is dereferenced without a test. An empty row still gives
// a usable entry: the id comes from the wake, and with no name and no participants nameAndProcess
// falls back to the wake's sender name.
void WakeSignalHandler::buildConversation(const RunPtr& run, QJsonObject row)
{
    WakeConversation entry;
    entry.id = row.value(QStringLiteral("id")).toString();
    if (entry.id.isEmpty()) entry.id = run->wake.conversationId;
    entry.name = row.value(QStringLiteral("name")).toString();
    entry.isGroup = row.value(QStringLiteral("is_group")).toBool();
    entry.createdAt = row.value(QStringLiteral("created_at")).toString();
    entry.participants = participantsOf(row);
    entry.messages = run->messages->data.toArray();
    nameAndProcess(run, std::move(entry));
}

// Settles the title before processing. Named chats, groups and chats without participants go on at
// once; an unnamed direct chat is titled after the other person, which needs a read of the local
// store first.
void WakeSignalHandler::nameAndProcess(const RunPtr& run, WakeConversation entry)
{
    if (!entry.name.isEmpty() || entry.isGroup || entry.participants.isEmpty()) {
        if (entry.name.isEmpty()) entry.name = run->wake.senderName;
        return process(run, entry);
    }
    const std::optional<QString> me = ports_.signedInUser ? ports_.signedInUser() : std::nullopt;
    // Starting from the first participant covers a chat whose only participant is the user; the
    // loop then stops at the first id that is not theirs. The test above has ruled out an empty
    // list, which first() requires.
    QJsonObject other = entry.participants.first().toObject();
    for (const QJsonValue& value : entry.participants) {
        if (value.toObject().value(QStringLiteral("id")).toString() != me.value_or(run->userId)) {
            other = value.toObject();
            break;
        }
    }
    // The continuation takes the future itself rather than its value, so it also runs when the
    // read failed. The error is caught inside, the name stays empty and the backend's names are
    // used, so a failed lookup does not stop the sync.
    store_.getUserById(other.value(QStringLiteral("id")).toString())
        .then(this, [this, run, entry, other](QFuture<std::optional<User>> read) mutable {
            QString name;
            try {
                // A locally set nickname goes before the backend's names. It is trimmed first, so
                // " Al " gives "Al" and a nickname of spaces falls through to the display name.
                if (const std::optional<User> user = read.result()) name = user->nickname.value_or(QString()).trimmed();
            } catch (const std::exception&) {
            }
            if (name.isEmpty()) name = other.value(QStringLiteral("display_name")).toString();
            if (name.isEmpty()) name = other.value(QStringLiteral("username")).toString();
            entry.name = name.isEmpty() ? run->wake.senderName : name;
            process(run, entry);
        });
}

// Processing can fail in two ways, by throwing during the call or through the future it returns,
// and both end in syncFailed. Only a future that finishes without an exception leads to succeeded.
void WakeSignalHandler::process(const RunPtr& run, const WakeConversation& entry)
{
    Logger::info(QStringLiteral("Direct REST sync returned 1 conversations"));
    if (!ports_.processConversations) return syncFailed(run, QStringLiteral("no processing of fetched messages"));
    QFuture<void> processed;
    try {
        processed = ports_.processConversations({entry}, run->wake.isEditFetch(), run->wake.senderName);
    } catch (const std::exception& error) {
        return syncFailed(run, QString::fromUtf8(error.what()));
    }
    processed.then(this, [this, run](QFuture<void> done) {
        try {
            // A QFuture<void> has no result to read, so this call is what rethrows a stored
            // exception; without it a failed processing would be taken for a success.
            done.waitForFinished();
        } catch (const std::exception& error) {
            return syncFailed(run, QString::fromUtf8(error.what()));
        }
        succeeded(run);
    });
}

// Stores the time of the good sync, then marks the wake's message under the key keyOf gives it. A
// wake without a message id has nothing to be recognised by later, so it is not marked.
void WakeSignalHandler::succeeded(const RunPtr& run)
{
    Logger::info(QStringLiteral("NEW WAKE SIGNAL ARCHITECTURE: Messages synced and saved via API"));
    records_.recordSuccess(QDateTime::currentDateTime());
    const WakeSignal& w = run->wake;
    if (w.messageId) {
        // Only now: a failed or interrupted wake is processed again when delivered again.
        const WakeSyncRecords::WakeKey key = WakeSyncRecords::keyOf(*w.messageId, w.messageEvent, w.editedAt);
        records_.markProcessed(key);
        if (key.list == WakeSyncRecords::kProcessedEdits)
            Logger::info(QStringLiteral("DEDUP: Edit %1 marked processed AFTER successful save").arg(key.key));
        else if (key.list == WakeSyncRecords::kProcessedRewraps)
            Logger::info(QStringLiteral("DEDUP: Rewrap %1 marked as processed AFTER successful save").arg(key.key));
        else
            Logger::info(QStringLiteral("DEDUP: Message %1 marked as processed AFTER successful save").arg(key.key));
    }
    finish(run);
}

// Lists the conversation before anything asynchronous starts, so the entry is stored even if the
// worker ends before the mute test answers. The wake is not marked processed here. The run ends in
// fallbackUnlessMuted, which calls finish without an error although the sync failed.
void WakeSignalHandler::syncFailed(const RunPtr& run, const QString& error)
{
    Logger::error(QStringLiteral("Wake signal sync failed: ") + error);
    const QString id = run->wake.conversationId;
    if (records_.addPendingConversation(id)) Logger::info(QStringLiteral("Added conversation %1 to pending retry list").arg(id));
    release(run);
    fallbackUnlessMuted(run, QStringLiteral("Fallback notification suppressed by per-chat mute for ") + id, {});
}

// No conversations can mean that the message came earlier by another way, or that the sync missed
// it, and the local store decides which. If the message is stored, the run ends without a
// notification; if it is absent, cannot be checked for lack of an id, or the store read fails, the
// conversation goes to the retry list.
void WakeSignalHandler::emptySync(const RunPtr& run)
{
    Logger::warning(QStringLiteral("Sync returned 0 conversations - checking if duplicate or failure"));
    const auto toRetryList = [this, run] {
        Logger::warning(QStringLiteral("Adding to retry list for sync on app open"));
        if (records_.addPendingConversation(run->wake.conversationId))
            Logger::info(QStringLiteral("Added conversation to retry list (will reconcile on app open)"));
        release(run);
        fallbackUnlessMuted(run,
                            QStringLiteral("Empty-sync fallback notification suppressed by per-chat mute for ") +
                                run->wake.conversationId,
                            QStringLiteral("Fallback notification shown, app open will reconcile"));
    };
    if (!run->wake.messageId) return toRetryList();
    const QString messageId = *run->wake.messageId;
    // toRetryList is captured by value because emptySync has returned by the time the read
    // completes; the copy also keeps the run alive.
    store_.getMessageById(messageId).then(this, [this, run, messageId, toRetryList](QFuture<std::optional<Message>> read) {
        try {
            if (read.result()) {
                Logger::info(QStringLiteral("TRUE DUPLICATE: Message %1 already exists locally - skipping").arg(messageId));
                return finish(run);
            }
            Logger::warning(QStringLiteral("SYNC ISSUE: Message %1 NOT found locally but sync returned 0").arg(messageId));
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Database check failed: ") + QString::fromUtf8(error.what()));
        }
        toRetryList();
    });
}

// Last step of both failure paths. Callers must not call finish themselves, as it is called here
// whether the chat is muted or not. An empty shownLog means that no line is logged for a shown
// notification.
void WakeSignalHandler::fallbackUnlessMuted(const RunPtr& run, const QString& mutedLog, const QString& shownLog)
{
    const WakeSignal w = run->wake;
    store_.isChatMutedNow(w.conversationId).then(this, [this, run, w, mutedLog, shownLog](QFuture<bool> muted) {
        bool isMuted = false;
        try {
            isMuted = muted.result();
        } catch (const std::exception&) {
            // A failed mute test shows the notification.
        }
        if (isMuted) {
            Logger::info(mutedLog);
        } else {
            if (ports_.showFallback) ports_.showFallback(w.messageType, w.conversationId, w.senderId, w.senderName);
            if (!shownLog.isEmpty()) Logger::info(shownLog);
        }
        finish(run);
    });
}

}  // namespace orvo::chat
