/*
 * Runs a wake-up sync as a chain of asynchronous steps over one shared `Run`: read the signal,
 * look up the sender's local name, check the stored user and settings, start the backend, drop
 * duplicates, lock the conversation, then fetch messages and conversation side by side. A step
 * that ends the run early goes through `finish`, which releases the lock and completes the
 * promise. The callbacks hold the run by shared pointer, which keeps it alive between steps. The
 * lock table belongs to the handler and is shared by its runs.
 */
#include "chat/push/wake_signal_handler.h"

#include "chat/services/database_service.h"
#include "chat/services/orvo_chat.h"
#include "chat/utils/logger.h"

#include <QJsonObject>
#include <QSettings>

namespace orvo::chat {


namespace {

// An unknown user, a missing nickname and one of blanks only all give an empty text, so the caller
// needs a single check.
QString trimmedNickname(const std::optional<User>& user)
{
    return user ? user->nickname.value_or(QString()).trimmed() : QString();
}

}  // namespace

WakeSignalHandler::WakeSignalHandler(DatabaseService& store, QSettings& preferences, WakeSyncPorts ports, QObject* parent)
    : QObject(parent),
      store_(store),
      preferences_(preferences),
      ports_(std::move(ports)),
      records_(preferences),
      now_([] { return QDateTime::currentDateTime(); })
{
}

WakeSignalHandler::~WakeSignalHandler() = default;

// Gives the lower bound for the `created_at` filter. With no local message at 12:00 it is 11:50. A
// server timestamp is used exactly. A message with only a local `createdAt` of 12:00 gives 11:55,
// which leaves room for a device clock running ahead of the server's.
QDateTime WakeSignalHandler::sinceTime(const std::optional<Message>& newest, const QDateTime& nowUtc)
{
    if (!newest) return nowUtc.toUTC().addSecs(-10 * 60);
    if (newest->serverTimestamp) return newest->serverTimestamp->toQDateTime().toUTC();
    return newest->createdAt.toQDateTime().toUTC().addSecs(-5 * 60);
}

QFuture<void> WakeSignalHandler::_processWakeSignal(const PushData& data)
{
    auto run = std::make_shared<Run>();
    run->promise->start();
    QFuture<void> future = run->promise->future();
    try {
        run->wake = WakeSignal::read(data);
    } catch (const std::exception& error) {
        // A malformed signal is reported through the future and not thrown, so the caller has one
        // place to look for errors.
        finish(run, QString::fromUtf8(error.what()));
        return future;
    }
    const WakeSignal& w = run->wake;
    Logger::info(QStringLiteral("Processing %1 wake signal...").arg(w.batch ? QStringLiteral("INDUSTRIAL BATCHED") : QStringLiteral("SINGLE")));
    if (w.batch) Logger::info(QStringLiteral("BATCH: Processing industrial batch of %1 messages").arg(w.batchSize));
    // The lookup is optional. `result` rethrows a failed read inside the `try`, and the run goes
    // on in either case.
    store_.getUserById(w.senderId).then(this, [this, run](QFuture<std::optional<User>> read) {
        try {
            if (const QString nickname = trimmedNickname(read.result()); !nickname.isEmpty()) run->wake.senderName = nickname;
        } catch (const std::exception&) {
            // The server's name stays.
        }
        afterSenderName(run);
    });
    return future;
}

void WakeSignalHandler::afterSenderName(const RunPtr& run)
{
    const WakeSignal& w = run->wake;
    Logger::info(QStringLiteral("PURE WAKE SIGNAL from: %1 (%2)").arg(w.senderName, w.senderId));
    Logger::debug(QStringLiteral("Conversation: %1, Type: %2").arg(w.conversationId, w.messageType));
    // The user comes from the preference store because the backend session may not have been
    // started yet.
    run->userId = preferences_.value(QLatin1String(OrvoChat::kStoredUserIdKey)).toString();
    if (run->userId.isEmpty()) {
        Logger::warning(QStringLiteral("No user ID found - user not logged in"));
        // Without a user nothing can be synced now, so the conversation is noted for later and the
        // run ends without an error.
        records_.addPendingConversation(w.conversationId);
        Logger::warning(QStringLiteral("Fallback: Conversation added to retry list for sync on app startup"));
        return finish(run);
    }
    Logger::info(QStringLiteral("Initializing Supabase for background sync..."));
    const QString url = preferences_.value(QLatin1String(OrvoChat::kUrlPreference)).toString();
    const QString key = preferences_.value(QLatin1String(OrvoChat::kAnonKeyPreference)).toString();
    if (url.isEmpty() || key.isEmpty()) {
        Logger::error(QStringLiteral("Backend URL or public key missing from the preference store"));
        return finish(run);
    }
    // Neither a missing port nor a failed sign-in stops the run; the reads are still tried.
    if (!ports_.startBackend) return afterBackend(run);
    ports_.startBackend(url, key, this, [this, run](bool authenticated) {
        if (!authenticated)
            Logger::warning(QStringLiteral("BACKGROUND AUTH: Could not establish authenticated session - will try with anon key"));
        afterBackend(run);
    });
}

void WakeSignalHandler::afterBackend(const RunPtr& run)
{
    const WakeSignal& w = run->wake;
    // The key is made from the id together with the event and edit time, and edits and rewraps
    // have lists of their own, so an edit is not taken for a repeat of the message it changes. A
    // wake without a message id cannot be recognised as a duplicate and goes on.
    if (w.messageId) {
        const WakeSyncRecords::WakeKey key = WakeSyncRecords::keyOf(*w.messageId, w.messageEvent, w.editedAt);
        if (records_.isProcessed(key)) {
            if (key.list == WakeSyncRecords::kProcessedEdits)
                Logger::info(QStringLiteral("BACKGROUND: Edit wake already processed: %1 — skipping").arg(key.key));
            else if (key.list == WakeSyncRecords::kProcessedRewraps)
                Logger::info(QStringLiteral("BACKGROUND: Rewrap wake already processed: %1 — skipping").arg(key.key));
            else
                Logger::info(QStringLiteral("Duplicate message detected: %1 already processed - skipping").arg(key.key));
            return finish(run);
        }
    }
    const QString id = w.conversationId;
    Logger::info(QStringLiteral("Processing wake signal for conversation ") + id);
    // One reading of the clock serves both the age check and the new lock. Nothing between the
    // check and the insert returns to the event loop, so another run on this thread cannot get in
    // between.
    const QDateTime now = now_();
    if (_conversationLockTimestamps.contains(id)) {
        const qint64 age = _conversationLockTimestamps.value(id).secsTo(now);
        // A lock whose age equals `kLockSeconds` is already stale and is taken over.
        if (age < kLockSeconds) {
            Logger::info(QStringLiteral("LOCK: Conversation %1 is being processed by another handler (%2s ago) - skipping")
                             .arg(id).arg(age));
            return finish(run);
        }
        Logger::warning(QStringLiteral("STALE LOCK: Found old lock for %1 (%2s ago) - will process anyway").arg(id).arg(age));
    }
    _conversationLockTimestamps.insert(id, now);
    run->locked = true;
    // Must be the same value as the one in the table, since `release` uses it to tell whether the
    // lock is still this run's.
    run->lockedAt = now;
    Logger::info(QStringLiteral("LOCK ACQUIRED: Processing conversation ") + id);
    sync(run);
}

void WakeSignalHandler::release(const RunPtr& run)
{
    if (!run->locked) return;
    run->locked = false;
    // A run that took over a stale lock owns it now; the older run leaves it alone.
    const QString id = run->wake.conversationId;
    // If the entry is already gone, `value` gives an invalid time, which does not match
    // `lockedAt`, and nothing is removed.
    if (_conversationLockTimestamps.value(id) == run->lockedAt) _conversationLockTimestamps.remove(id);
    Logger::info(QStringLiteral("LOCK RELEASED: Conversation %1 unlocked").arg(run->wake.conversationId));
}

// The first call decides the outcome and later ones do nothing, as a promise can finish only once.
// The lock goes before the promise finishes, so whoever waits on the future finds the conversation
// free. The exception must be set before `finish`, or the future would complete as a success.
void WakeSignalHandler::finish(const RunPtr& run, const std::optional<QString>& error)
{
    if (run->done) return;
    run->done = true;
    release(run);
    if (error) run->promise->setException(std::make_exception_ptr(std::runtime_error(error->toStdString())));
    run->promise->finish();
}

void WakeSignalHandler::sync(const RunPtr& run)
{
    Logger::info(QStringLiteral("Syncing messages via direct REST API..."));
    run->startedAt = QDateTime::currentDateTimeUtc();
    store_.getMessagesForChat(run->wake.conversationId, 1).then(this, [this, run](QFuture<std::vector<Message>> read) {
        // Stays empty for an empty chat and after a failed read alike; both then use the
        // ten-minute window of `sinceTime`.
        std::optional<Message> newest;
        try {
            const std::vector<Message> rows = read.result();
            if (!rows.empty()) newest = rows.front();
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("Sync since: local read failed: ") + QString::fromUtf8(error.what()));
        }
        const QDateTime since = sinceTime(newest, now_().toUTC());
        Logger::info(QStringLiteral("Sync since: ") + since.toString(Qt::ISODateWithMs));
        readBoth(run, since);
    });
}

void WakeSignalHandler::read(const QString& label, const backend::RestQuery& query, int timeoutMs,
                             std::function<void(const backend::QueryResult&)> done)
{
    // Without a query port the callback runs at once, before this method returns, and takes the
    // same path as a failed request.
    if (!ports_.query) return done(backend::QueryResult::failure(QStringLiteral("no backend client")));
    ports_.query(label, query, timeoutMs, this, std::move(done));
}

void WakeSignalHandler::readBoth(const RunPtr& run, const QDateTime& since)
{
    const WakeSignal& w = run->wake;
    using backend::RestQuery;
    RestQuery messages = RestQuery::from(QStringLiteral("messages")).select();
    // An edited message may have been created long before `since`, so the time window would miss
    // it; it is fetched by id instead.
    if (w.isEditFetch()) {
        messages = messages.eq(QStringLiteral("id"), *w.messageId).limit(1);
    } else {
        // Oldest first matters together with the limit: when more rows match than `kBatchCap`, the
        // oldest are kept and the newer ones are left for a later sync. The time bound is
        // inclusive, so the newest local message can be fetched again.
        messages = messages.eq(QStringLiteral("conversation_id"), w.conversationId)
                       .in(QStringLiteral("status"), {QStringLiteral("sent"), QStringLiteral("delivered"), QStringLiteral("read")})
                       .where(backend::RestFilter::gte(QStringLiteral("created_at"), since.toString(Qt::ISODateWithMs)))
                       .order(QStringLiteral("created_at"), backend::Direction::ascending, backend::Nulls::last)
                       .limit(kBatchCap);
    }
    // The inner joins drop the conversation itself when no participant with a profile is visible.
    // The result is then empty although the row may exist, which `afterEarlyChat` allows for.
    const RestQuery conversation =
        RestQuery::from(QStringLiteral("conversations"))
            .select(QStringLiteral("id, name, is_group, created_at, participants!inner(user_id, joined_at, "
                                   "profiles!participants_user_id_fkey!inner(id, username, display_name, avatar_url))"))
            .eq(QStringLiteral("id"), w.conversationId)
            .limit(1);
    // The two reads may finish in either order. Each callback stores its result before testing for
    // the other, so only the second to arrive goes on, and `afterReads` runs once. This holds too
    // when both callbacks run at once for want of a query port.
    read(QStringLiteral("bg_wake_messages"), messages, kReadTimeoutMs, [this, run](const backend::QueryResult& r) {
        run->messages = r;
        if (run->conversation) afterReads(run);
    });
    read(QStringLiteral("bg_wake_conversation"), conversation, kReadTimeoutMs, [this, run](const backend::QueryResult& r) {
        run->conversation = r;
        if (run->messages) afterReads(run);
    });
}

void WakeSignalHandler::afterReads(const RunPtr& run)
{
    // When both reads failed, the error of the messages read is the one passed on.
    if (!run->messages->success) return syncFailed(run, run->messages->error);
    if (!run->conversation->success) return syncFailed(run, run->conversation->error);
    // Only the woken conversation's rows: an edit is fetched by its id alone,
    // and a row of another chat would be notified under this one's name and mute.
    QJsonArray messages;
    for (const QJsonValue& value : run->messages->data.toArray()) {
        if (value.toObject().value(QStringLiteral("conversation_id")).toString() == run->wake.conversationId)
            messages.append(value);
        else
            Logger::warning(QStringLiteral("BACKGROUND: Fetched message %1 belongs to another conversation - ignored")
                                .arg(value.toObject().value(QStringLiteral("id")).toString().left(64)));
    }
    // The filtered rows replace the fetched ones in the run, because later steps read them from
    // there. The counts, the cap check and the empty check below also see only what was kept.
    run->messages->data = messages;
    const QJsonArray conversations = run->conversation->data.toArray();
    Logger::info(QStringLiteral("REST parallel queries: %1 messages, %2 conversations in %3ms")
                     .arg(messages.size()).arg(conversations.size())
                     .arg(run->startedAt.msecsTo(QDateTime::currentDateTimeUtc())));
    if (messages.size() >= kBatchCap)
        Logger::info(QStringLiteral("BACKGROUND: Batch capped at 50 messages — remaining will be synced on next wake or app open"));
    if (messages.isEmpty()) {
        Logger::info(QStringLiteral("Direct REST sync returned 0 conversations"));
        return emptySync(run);
    }
    const std::optional<QString> me = ports_.signedInUser ? ports_.signedInUser() : std::nullopt;
    // The early chat row needs the user's own id, so without one that step is skipped and the sync
    // continues.
    if (!me) return afterEarlyChat(run);
    // Takes the first sender who is neither empty nor the user: with user "a" and senders "a", "",
    // "b", "c" it is "b". It stays unset when all the rows are the user's own.
    std::optional<QString> peer;
    for (const QJsonValue& m : messages) {
        const QString sender = m.toObject().value(QStringLiteral("sender_id")).toString();
        if (!sender.isEmpty() && sender != *me) {
            peer = sender;
            break;
        }
    }
    const QString id = run->wake.conversationId;
    store_.getOrCreateChatForConversation(id, *me, ChatEnsureOptions{false, peer})
        .then(this, [this, run, id](QFuture<Chat> done) {
            // Creating the chat row early is a best effort: a failure is logged and the messages
            // are still processed.
            try {
                done.waitForFinished();
                Logger::info(QStringLiteral("EARLY_CHAT_GUARANTEE: Chat row ensured for %1 before crypto loop").arg(id));
            } catch (const std::exception& error) {
                Logger::warning(QStringLiteral("EARLY_CHAT_GUARANTEE: Could not ensure chat row early: ") +
                                QString::fromUtf8(error.what()));
            }
            afterEarlyChat(run);
        });
}

void WakeSignalHandler::afterEarlyChat(const RunPtr& run)
{
    const QJsonArray messages = run->messages->data.toArray();
    const QJsonArray conversations = run->conversation->data.toArray();
    if (!conversations.isEmpty()) return buildConversation(run, conversations.first().toObject());
    Logger::warning(QStringLiteral("BACKGROUND: Conversation embed empty but %1 messages fetched — loading conversation row")
                        .arg(messages.size()));
    // Asks for the plain row without the participant joins, which can succeed where the joined
    // read came back empty. The object passed on then has no `participants`.
    const auto row = backend::RestQuery::from(QStringLiteral("conversations"))
                         .select(QStringLiteral("id, name, is_group, created_at"))
                         .eq(QStringLiteral("id"), run->wake.conversationId)
                         .maybeSingle();
    read(QStringLiteral("bg_wake_conversation_row"), row, kFallbackReadTimeoutMs, [this, run](const backend::QueryResult& r) {
        if (!r.success) Logger::error(QStringLiteral("BACKGROUND: Fallback conversation fetch failed: ") + r.error);
        // A failed read and a row that was not found are handled alike, as an empty sync; only the
        // failure is logged as an error.
        if (!r.success || !r.data.isObject()) {
            Logger::info(QStringLiteral("Direct REST sync returned 0 conversations"));
            return emptySync(run);
        }
        buildConversation(run, r.data.toObject());
    });
}

}  // namespace orvo::chat
