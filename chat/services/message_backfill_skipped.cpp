// The backfill's second chance for rows it passed after three failed runs
// (a database locked at the wrong moment must not lose the message on this
// device): at most every 10 minutes, after a run, the recorded rows are read
// again by id and go through the receive path one by one. A row stored is
// forgotten; one that failed six more times is stored as a message this
// device cannot show, so the conversation says so instead of missing it.
#include "base/workers/worker_pool.h"
#include "chat/services/message_backfill.h"
#include "chat/services/unreadable_message.h"

#include "chat/database/chat_database.h"
#include "chat/database/message_queries.h"
#include "chat/services/incoming_message_handler.h"
#include "chat/services/message_sequence.h"
#include "chat/services/own_history_restore.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QJsonDocument>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo::chat {

namespace {

// A missing key or text that is not a JSON object gives an empty object, so callers treat
// unreadable state as no state. It takes the preferences lock itself and must not be called with
// that lock held.
QJsonObject skippedPreference(const QString& key)
{
    QMutexLocker guard(&MessageSequence::preferencesLock());
    return QJsonDocument::fromJson(QSettings().value(key).toString().toUtf8()).object();
}

// An empty map removes its key instead of storing "{}": once the last skipped id is forgotten,
// nothing is left in the preferences.
void setSkippedPreference(const QString& key, const QJsonObject& value)
{
    QMutexLocker guard(&MessageSequence::preferencesLock());
    QSettings preferences;
    if (value.isEmpty()) preferences.remove(key);
    else preferences.setValue(key, QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
}

// A missing, null or non-string field reads as an empty string.
QString rowText(const QJsonObject& row, const char* key) { return row.value(QLatin1String(key)).toString(); }

}  // namespace

const QString MessageBackfill::kUnreadableText = unreadableMessageText();

// Drops everything the backfill remembers for one user: the cursor, the acknowledgement mark, the
// failure counts, the skipped rows with their retries and the progress of the history restore.
// They go together under one lock, since a count or mark left behind would refer to progress that
// no longer exists. A new per-user key of the backfill belongs in this list too.
void MessageBackfill::forgetProgress(const QString& userId)
{
    QMutexLocker guard(&MessageSequence::preferencesLock());
    QSettings preferences;
    for (const QString& key : {BackfillCursor::preferenceKey(userId), unacknowledgedFromKey(userId),
                               rowFailuresKey(userId), skippedRowsKey(userId), skippedRetriesKey(userId),
                               OwnHistoryRestore::progressKey(userId)})
        preferences.remove(key);
}

// The returned future finishes on every path, with failures logged or passed over, because
// afterAnswer waits for it before the run can end. With force the time between retries is ignored.
QFuture<void> MessageBackfill::retrySkippedRows(bool force)
{
    const qint64 now = clock().nowMs();
    // With ten minutes between retries, one started at 12:00 makes a run that ends at 12:07 return
    // at once and lets one that ends at 12:11 go ahead. Before the first retry there is no time to
    // compare, so it goes ahead.
    if (!parts_.ports.query || (!force && lastSkippedRetryAt_ && now - *lastSkippedRetryAt_ < kSkippedRetryEveryMs))
        return QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    // Read on the pool: a run ends while its cursor's write holds the
    // preferences file, and the run's answer waited for that write here.
    const QString key = skippedRowsKey(parts_.userId);
    whenDone(QtConcurrent::run(orvo::workerPool(), [key] { return skippedPreference(key); }), this, [this, promise, now](QFuture<QJsonObject> read) {
        QJsonObject skipped;
        try {
            skipped = read.result();
        } catch (const std::exception&) {
        }
        if (skipped.isEmpty()) return promise->finish();
        // Noted only when there are rows to retry, so an empty list does not delay a row skipped
        // soon after. It is noted before the request, so a failed request waits out the interval
        // too.
        lastSkippedRetryAt_ = now;
        Logger::info(QStringLiteral("SYNC: retrying %1 skipped rows").arg(skipped.size()));
        // The map's keys are the message ids; its values are not needed here.
        const auto query = backend::RestQuery::from(QStringLiteral("messages")).select().in(QStringLiteral("id"), skipped.keys());
        QPointer<MessageBackfill> self(this);
        parts_.ports.query(QStringLiteral("sync_skipped_rows"), query, 2, 15000, this,
                           [self, promise](const backend::QueryResult& result) {
                               // The promise is finished even when the backfill is gone or the
                               // request failed, so whoever waits on the future is not left
                               // hanging.
                               if (!self || !result.success) {
                                   if (!result.success)
                                       Logger::warning(QStringLiteral("SYNC: skipped rows not read: ") + result.error);
                                   return promise->finish();
                               }
                               self->retryRows(std::make_shared<QJsonArray>(result.data.toArray()), 0, promise);
                           });
    });
    return done;
}

// Takes one row through the receive path, settles it as stored or failed, and moves on through
// next. Every branch must call next exactly once: a missed call leaves the promise open and the
// run unended, a double one would walk the remaining rows twice.
void MessageBackfill::retryRows(const std::shared_ptr<QJsonArray>& rows, int index,
                                const std::shared_ptr<QPromise<void>>& promise)
{
    if (index >= rows->size()) return promise->finish();
    const QJsonObject row = rows->at(index).toObject();
    const QString id = rowText(row, "id");
    QPointer<MessageBackfill> self(this);
    const auto next = [self, rows, index, promise] {
        if (self) self->retryRows(rows, index + 1, promise);
        else promise->finish();
    };
    whenDone(parts_.handler._handleIncomingMessage(row, true), this, [this, row, id, next](QFuture<void> handled) {
        bool ok = true;
        try {
            // The future is already done, so this does not wait; it is here to rethrow an
            // exception the handler left in it.
            handled.waitForFinished();
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok) return skippedRowFailed(row, id, next);
        // A handler that ends without throwing has not proved that the row was stored, so the row
        // is read back by id. Absent or unreadable counts as a failed try.
        whenDone(MessageQueries(parts_.database).getMessageById(id), this,
                 [this, row, id, next](QFuture<std::optional<Message>> read) {
                     bool present = false;
                     try {
                         present = read.result().has_value();
                     } catch (const std::exception&) {
                     }
                     if (!present) return skippedRowFailed(row, id, next);
                     Logger::info(QStringLiteral("SYNC: skipped row %1 stored on a later try").arg(id));
                     forgetSkipped(id);
                     next();
                 });
    });
}

// Clears the id from both maps. A retry count left behind would give the same row fewer tries if
// it were ever skipped again.
void MessageBackfill::forgetSkipped(const QString& id)
{
    for (const QString& key : {skippedRowsKey(parts_.userId), skippedRetriesKey(parts_.userId)}) {
        QJsonObject map = skippedPreference(key);
        map.remove(id);
        setSkippedPreference(key, map);
    }
}

// Counts one more failure for the row and, at the limit, stores a placeholder in its place. With a
// limit of six, a saved count of 4 becomes 5 and is written back; the next failure makes 6, which
// is not saved, and the placeholder is stored instead.
void MessageBackfill::skippedRowFailed(const QJsonObject& row, const QString& id, const std::function<void()>& next)
{
    const QString key = skippedRetriesKey(parts_.userId);
    QJsonObject retries = skippedPreference(key);
    // An id without an entry reads as 0, so its first failed retry counts as 1.
    const int count = retries.value(id).toInt() + 1;
    if (count < kSkippedRetriesBeforeUnreadable) {
        retries.insert(id, count);
        setSkippedPreference(key, retries);
        Logger::warning(QStringLiteral("SYNC: skipped row %1 failed again (%2)").arg(id).arg(count));
        return next();
    }
    // Shown as a message this device could not load, in its place in the conversation.
    MessagesCompanion shown = MessagesCompanion::insert(
        id, rowText(row, "conversation_id"), rowText(row, "sender_id"), QStringLiteral("text"),
        QStringLiteral("decryption_failed"), QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
    shown.content = std::optional<QString>(kUnreadableText);
    const QDateTime created = QDateTime::fromString(rowText(row, "created_at"), Qt::ISODateWithMs);
    // A time that cannot be parsed falls back to now, which puts the placeholder at the current
    // end of the conversation rather than leaving it without a time.
    shown.createdAt = created.isValid() ? sql::DateTime::fromQDateTime(created) : sql::DateTime::currentDateTime();
    shown.encryptionStatus = QStringLiteral("failed");
    whenDone(MessageQueries(parts_.database).sendMessage(shown), this, [this, id, next](QFuture<QString> stored) {
        try {
            stored.waitForFinished();
            Logger::warning(QStringLiteral("SYNC: row %1 stays unreadable — shown as such").arg(id));
            // Forgotten only after the placeholder is stored. If storing throws, both entries stay
            // with the old count, so the next failed retry reaches the limit again and makes
            // another attempt at the placeholder.
            forgetSkipped(id);
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("SYNC: unreadable row %1 not stored: ").arg(id) + QString::fromUtf8(error.what()));
        }
        next();
    });
}

}  // namespace orvo::chat
