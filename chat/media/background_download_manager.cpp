/*
 * Turns queue events into message-row states for downloads keyed by message id, which doubles as
 * the task id. A start validates its input into a task, marks the row downloading and hands the
 * task to the queue; the queue's callbacks then come back as queued calls on the manager's thread
 * through a shared Side object that can outlive the manager. Late failures, cancels and pauses are
 * checked against the row first, so they don't undo a finished download. Call initialize() once to
 * hook up the callbacks; it then reconciles stored rows with the queue's live tasks and afterwards
 * repairs failed rows whose file exists.
 */
#include "chat/media/background_download_manager.h"

#include "chat/database/chat_database.h"
#include "chat/services/incoming_message_row.h"
#include "chat/services/media_auto_download_prefs.h"
#include "chat/services/media_path_resolver.h"
#include "chat/transfer/transfer_callbacks.h"
#include "chat/utils/logger.h"

#include "chat/database/message_queries.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>

#include <cmath>

namespace orvo::chat {

// Link between queue threads and the manager. Callbacks hold it weakly and the destructor clears
// `owner`, so an update arriving during or after destruction finds nothing to call.
struct BackgroundDownloadManager::Side {
    QMutex mutex;
    BackgroundDownloadManager* owner = nullptr;

    void toOwner(std::function<void(BackgroundDownloadManager&)> work)
    {
        // The lock is held while posting, so the destructor cannot get past clearing `owner` until
        // the event is queued. An event still queued when the manager dies is discarded by Qt with
        // its receiver, which is why the lambda may carry the raw pointer.
        QMutexLocker lock(&mutex);
        if (!owner) return;
        QMetaObject::invokeMethod(owner, [o = owner, work = std::move(work)] { work(*o); }, Qt::QueuedConnection);
    }
};

namespace {

// QVariantMap iterates in key order, so the text doesn't depend on insertion order: iv=a and
// authTag=b give "{authTag: b, iv: a}", and an empty map gives "{}".
QString metadataText(const QVariantMap& metadata)
{
    QStringList parts;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it)
        parts.append(it.key() + QStringLiteral(": ") + it.value().toString());
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

// Runs `then` with the row once read; a read failure counts as no row.
template <class Then>
void withMessage(ChatDatabase& db, QObject* context, const QString& id, Then then)
{
    // The continuation takes the future rather than its value, so it also runs when the read
    // failed; result() then rethrows here. `then` can tell the cases apart: no message with empty
    // error text means no such row, no message with a text means the read failed. With `context`
    // given, it runs on that object's thread.
    MessageQueries(db).getMessageById(id).then(context, [then](QFuture<std::optional<Message>> read) {
        std::optional<Message> message;
        QString error;
        try {
            message = read.result();
        } catch (const std::exception& e) {
            error = errorText(e);
        }
        then(message, error);
    });
}

}  // namespace

// `state_` is built from the member `parts_`, not from the moved-from parameter, so `parts_` must
// stay declared before `state_` in the class.
BackgroundDownloadManager::BackgroundDownloadManager(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)), state_(parts_.database), side_(std::make_shared<Side>())
{
    side_->owner = this;
    // The clock counts milliseconds from construction and is monotonic, so changes of the system
    // time cannot stall or flood the progress writes.
    auto steady = std::make_shared<QElapsedTimer>();
    steady->start();
    clock_ = [steady] { return steady->elapsed(); };
}

BackgroundDownloadManager::~BackgroundDownloadManager()
{
    // Detaching comes first so no new updates are routed here; the lock then waits for a forwarder
    // that is just posting. Both happen before the QObject base is torn down.
    if (attached_) TransferCallbacks::detachDownloads(this);
    QMutexLocker lock(&side_->mutex);
    side_->owner = nullptr;
}

QString BackgroundDownloadManager::tempFolder() const
{
    return QDir(parts_.documentsFolder).filePath(QStringLiteral("temp_downloads"));
}

// Captures a weak pointer to Side, never `this`: the queue may keep and call the returned function
// for longer than the manager exists, and it then does nothing.
TransferQueue::StatusCallback BackgroundDownloadManager::statusCallback() const
{
    std::weak_ptr<Side> side = side_;
    return [side](const TaskStatusUpdate& update) {
        if (auto s = side.lock()) s->toOwner([update](BackgroundDownloadManager& m) { m.onDownloadStatusChanged(update); });
    };
}

TransferQueue::ProgressCallback BackgroundDownloadManager::progressCallback() const
{
    std::weak_ptr<Side> side = side_;
    return [side](const TaskProgressUpdate& update) {
        if (auto s = side.lock()) s->toOwner([update](BackgroundDownloadManager& m) { m.onDownloadProgress(update); });
    };
}

QFuture<void> BackgroundDownloadManager::initialize()
{
    if (initialized_) {
        Logger::warning(QStringLiteral("BackgroundDownloadManager already initialized"));
        return QtFuture::makeReadyFuture();
    }
    // Set before any asynchronous work, so a second call made while the first is still repairing
    // gets a ready future and does not register twice. That ready future doesn't mean the repair
    // is done.
    initialized_ = true;
    Logger::info(QStringLiteral("Initializing BackgroundDownloadManager..."));
    // If TransferCallbacks already serves this queue, the download handlers are attached to it;
    // otherwise they are registered directly under "default". `attached_` records the first case
    // because only that one has to be detached in the destructor.
    if (TransferCallbacks::isRegisteredWith(parts_.queue)) {
        TransferCallbacks::attachDownloads(this, statusCallback(), progressCallback());
        attached_ = true;
    } else {
        parts_.queue.registerCallbacks(QStringLiteral("default"), statusCallback(), progressCallback());
    }
    // Callbacks are in place before the repair starts, so updates of surviving tasks are not
    // missed meanwhile. unwrap() flattens the nested future, making the last step wait for the
    // recovery itself. If reading the pending rows fails, the later steps are skipped and the
    // exception ends up in the returned future.
    return restoreInProgressDownloads()
        .then(this, [this] { return recoverFalselyFailedDownloads(); })
        .unwrap()
        .then(this, [] { Logger::info(QStringLiteral("BackgroundDownloadManager initialized")); });
}

// The media path holds the remote address until a local path replaces it, so any non-empty path
// not starting with "http" counts as completed even if the status says "failed". The disk is not
// consulted here; ownLocalFile does that.
bool BackgroundDownloadManager::isDownloadAlreadyCompleted(const Message& message)
{
    if (message.downloadStatus == QLatin1String("completed")) return true;
    const QString path = message.mediaPath.value_or(QString());
    return !path.isEmpty() && !path.startsWith(QLatin1String("http"));
}

// Stricter than isDownloadAlreadyCompleted: the path must resolve inside the chat's folders and
// name an existing regular file. Null, empty, remote and unresolvable paths, directories and
// missing files all give an empty string.
QString BackgroundDownloadManager::ownLocalFile(const std::optional<QString>& stored) const
{
    if (!stored || stored->isEmpty() || stored->startsWith(QLatin1String("http"))) return {};
    try {
        const QString file = MediaPathResolver::resolveOwn(*stored);
        return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
    } catch (const std::logic_error&) {
        return {};  // no media folders known yet
    }
}

// Returns a task or nothing; on nothing, `refusal` holds the text that callers log and store in
// the row. `refusal` must not be null.
std::optional<TransferTask> BackgroundDownloadManager::buildTask(const QVariantMap& metadata, const QString& mediaUrl,
                                                                const QString& messageId, const QString& type,
                                                                std::optional<qint64> sizeBytes, int retries,
                                                                bool allowPause, QString* refusal) const
{
    // Checked before anything else because the id becomes part of a file name below; a value with
    // path separators must not get that far.
    if (!MediaDownloadRules::isMessageId(messageId)) {
        *refusal = QStringLiteral("Not a message id");
        return std::nullopt;
    }
    if (!MessageServiceHelpers::isOwnMediaObject(mediaUrl, parts_.backendUrl)) {
        *refusal = QStringLiteral("Media address is not a media object of this backend");
        return std::nullopt;
    }
    const std::optional<qint64> maxBytes = MediaDownloadRules::maxDownloadBytes(type, sizeBytes, refusal);
    if (!maxBytes) return std::nullopt;
    if (!QDir().mkpath(tempFolder())) {
        *refusal = QStringLiteral("Cannot create ") + tempFolder();
        return std::nullopt;
    }
    TransferTask task;
    // Using the message id as task id is what lets isLive(), cancelTaskWithId() and the callbacks
    // find the task and its row without a lookup table.
    task.taskId = messageId;
    task.kind = TaskKind::download;
    task.url = QUrl(mediaUrl, QUrl::StrictMode);
    task.httpMethod = "GET";
    // Type and id together name the file, so type "image" with id X gives "encrypted_image_X.enc"
    // and a repeated download of that message uses the same path.
    task.filePath = QDir(tempFolder()).filePath(QStringLiteral("encrypted_%1_%2.enc").arg(type, messageId));
    task.metaData = metadataText(metadata);
    task.retries = retries;
    task.allowPause = allowPause;
    task.priority = 5;
    task.maxBytes = *maxBytes;
    return task;
}

// Stores a failure without waiting for it. With `onlyIfNotCompleted` a row that finished in the
// meantime keeps its state; callers reacting to possibly late events pass true.
void BackgroundDownloadManager::failRow(const QString& messageId, const QString& error, bool onlyIfNotCompleted)
{
    // buildTask also refuses malformed ids, and its callers pass them straight on to here; such an
    // id must not reach the database.
    if (!MediaDownloadRules::isMessageId(messageId)) return;
    // No context object is given and only the id is captured, so this continuation does not touch
    // the manager. The future is already finished there, so waitForFinished() doesn't block; it
    // serves to rethrow a stored exception.
    state_.updateMessageDownloadStatus(messageId, DownloadStatus::failed, {0.0, std::nullopt, error}, onlyIfNotCompleted)
        .then([messageId](QFuture<void> done) {
            try {
                done.waitForFinished();
            } catch (const std::exception& e) {
                Logger::warning(QStringLiteral("Download status of %1 not stored: %2").arg(messageId, errorText(e)));
            }
        });
}

std::optional<QString> BackgroundDownloadManager::startMediaDownload(const QVariantMap& metadata, const QString& mediaUrl,
                                                                     const QString& messageId, const QString& type,
                                                                     const MediaDownloadStart& options)
{
    // Id and type are not validated yet at this point, so their length in the log is capped.
    Logger::info(QStringLiteral("Starting download for message: %1 (type: %2)").arg(messageId.left(64), type.left(32)));
    if (parts_.queue.isLive(messageId)) {
        Logger::info(QStringLiteral("startMediaDownload: task already live for %1 \u2014 returning existing task, not "
                                    "enqueuing a duplicate")
                         .arg(messageId));
        return messageId;
    }
    QString refusal;
    const std::optional<TransferTask> task =
        buildTask(metadata, mediaUrl, messageId, type, options.sizeBytes, 5, true, &refusal);
    if (!task) {
        Logger::error(QStringLiteral("Error starting download for %1: %2").arg(messageId.left(64), refusal));
        failRow(messageId, refusal);
        return std::nullopt;
    }
    const bool wifi = !options.userInitiated &&
                      MediaAutoDownloadPrefs::requiresWifiForAutoDownloadTaskForType(type, options.sizeBytes);
    Logger::debug(QStringLiteral("Download %1 requires Wi-Fi: %2").arg(messageId, wifi ? QStringLiteral("yes") : QStringLiteral("no")));
    (void)state_.updateMessageDownloadStatus(messageId, DownloadStatus::downloading, {0.0, messageId, std::nullopt});
    // The downloading state is requested before enqueuing, so that it is not issued after an
    // update of the task itself. isLive() above and enqueue() are separate steps, and another
    // thread can enqueue the same id between them; the refusal then counts as success, since a
    // task for the message is running.
    if (!parts_.queue.enqueue(*task)) {
        if (parts_.queue.isLive(messageId)) return messageId;  // another caller enqueued it meanwhile
        Logger::error(QStringLiteral("Failed to enqueue download: ") + messageId);
        failRow(messageId, QStringLiteral("Failed to enqueue download"));
        return std::nullopt;
    }
    Logger::info(QStringLiteral("Download enqueued successfully: ") + messageId);
    return messageId;
}

// Runs the task and resolves the returned future when the medium is stored or the attempt has
// failed. Compared with startMediaDownload it uses 3 retries instead of 5 and disallows pausing,
// because a caller is waiting for the answer.
QFuture<bool> BackgroundDownloadManager::downloadAndProcessMedia(const QVariantMap& metadata, const QString& mediaUrl,
                                                                 const QString& messageId, const QString& type,
                                                                 std::optional<qint64> sizeBytes)
{
    Logger::info(QStringLiteral("SYNC DOWNLOAD: Starting awaitable download for %1 (type: %2)").arg(messageId.left(64), type.left(32)));
    QString refusal;
    const std::optional<TransferTask> task = buildTask(metadata, mediaUrl, messageId, type, sizeBytes, 3, false, &refusal);
    if (!task) {
        Logger::error(QStringLiteral("SYNC DOWNLOAD error for %1: %2").arg(messageId.left(64), refusal));
        failRow(messageId, refusal);
        return QtFuture::makeReadyFuture(false);
    }
    (void)state_.updateMessageDownloadStatus(messageId, DownloadStatus::downloading, {0.0, messageId, std::nullopt});
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    parts_.queue.run(*task).then(this, [this, messageId, promise](const TaskStatusUpdate& last) {
        Logger::info(QStringLiteral("SYNC DOWNLOAD result: %1 -> %2").arg(messageId, taskStatusName(last.status)));
        // Must be called once per download: either onDownloadComplete takes it over, as decryption
        // and storing go on after the transfer, or the failure branches fall through to
        // answer(false). The promise is shared because this function returns before the answer
        // exists.
        const auto answer = [promise](bool stored) {
            promise->addResult(stored);
            promise->finish();
        };
        if (last.status == TaskStatus::complete) return onDownloadComplete(last.task, answer);
        if (last.status == TaskStatus::failed) {
            onDownloadFailed(last);
        } else {
            Logger::error(QStringLiteral("SYNC DOWNLOAD unexpected status: ") + taskStatusName(last.status));
            failRow(messageId, QStringLiteral("Unexpected download status: ") + taskStatusName(last.status), true);
        }
        answer(false);
    });
    return promise->future();
}

// Runs `otherwise` unless the row is already completed. A missing row or a failed read also runs
// it, so a database error does not swallow a real failure. The read is asynchronous and the row
// may complete right after it, hence the actions passed in set the not-completed guard on their
// own write too.
void BackgroundDownloadManager::ignoreLateOr(const QString& messageId, const QString& what, std::function<void()> otherwise)
{
    withMessage(parts_.database, this, messageId, [messageId, what, otherwise](const std::optional<Message>& message,
                                                                               const QString& error) {
        if (!error.isEmpty()) Logger::warning(QStringLiteral("IGNORE_LATE_STATUS lookup failed: ") + error);
        if (message && isDownloadAlreadyCompleted(*message)) {
            Logger::info(QStringLiteral("IGNORE_LATE_STATUS: %1 already completed locally \u2014 dropping stale %2")
                             .arg(messageId, what));
            return;
        }
        otherwise();
    });
}

void BackgroundDownloadManager::onDownloadStatusChanged(const TaskStatusUpdate& update)
{
    const QString id = update.task.taskId;
    Logger::info(QStringLiteral("Download status update: %1 -> %2").arg(id, taskStatusName(update.status)));
    switch (update.status) {
    case TaskStatus::complete:
        // Updates of uploads can carry this status as well; treating one as a finished download
        // would start decrypting a file that was never fetched.
        if (update.task.kind == TaskKind::download) onDownloadComplete(update.task);
        return;
    case TaskStatus::failed:
        return ignoreLateOr(id, taskStatusName(update.status) + QStringLiteral(" echo from a prior task"),
                            [this, update] { onDownloadFailed(update); });
    case TaskStatus::canceled:
        return ignoreLateOr(id, taskStatusName(update.status) + QStringLiteral(" echo from a prior task"), [this, id] {
            (void)state_.updateMessageDownloadStatus(id, DownloadStatus::cancelled, {}, true);
        });
    case TaskStatus::paused:
        return ignoreLateOr(id, taskStatusName(update.status) + QStringLiteral(" echo from a prior task"), [this, id] {
            (void)state_.updateMessageDownloadStatus(id, DownloadStatus::paused, {}, true);
        });
    default:
        return;
    }
}

// Handles two kinds of values: negative ones are signals that change the status, the others are
// fractions written to the row at a limited rate.
void BackgroundDownloadManager::onDownloadProgress(const TaskProgressUpdate& update)
{
    const QString id = update.task.taskId;
    const double p = update.progress;
    // NaN would slip through the comparisons below, and rounding NaN or infinity to an integer has
    // no defined result.
    if (!std::isfinite(p)) return;
    if (p < 0) {
        const long sentinel = std::lround(p);
        // Rounded first, so the comparison doesn't hinge on exact floating-point equality. -2
        // becomes cancelled, -4 and -5 stay downloading, and any other negative value, such as -1,
        // becomes failed.
        const DownloadStatus status = sentinel == -2                     ? DownloadStatus::cancelled
                                      : sentinel == -4 || sentinel == -5 ? DownloadStatus::downloading
                                                                         : DownloadStatus::failed;
        const bool guarded = status != DownloadStatus::downloading;
        const auto apply = [this, id, p, status, guarded] {
            progressThrottles_.remove(id);
            (void)state_.updateMessageDownloadStatus(id, status, {0.0, std::nullopt, std::nullopt}, guarded);
            Logger::info(QStringLiteral("Download progress sentinel for %1: %2 -> status=%3").arg(id).arg(p).arg(downloadStatusName(status)));
        };
        // A signal that keeps the row downloading is applied at once; cancelled and failed go
        // through the late-update check, since they could overwrite a finished row.
        if (!guarded) return apply();
        return ignoreLateOr(id, QStringLiteral("progress sentinel %1").arg(p), apply);
    }
    const double value = std::clamp(p, 0.0, 1.0);
    ProgressThrottle& throttle = progressThrottles_[id];
    const qint64 now = clock_();
    // Writes at 1.0, after 750 ms, or on a change of 0.05. With 0.40 written at 1000 ms, 0.43 at
    // 1500 ms is skipped, but 0.43 at 1750 ms or 0.46 at 1200 ms is written. A new entry starts at
    // half the minimum time and at -1.0, so its first value gets through and the subtraction
    // cannot overflow.
    const bool write = value == 1.0 || now - throttle.lastWriteMs >= kProgressWriteInterval.count() ||
                       std::abs(value - throttle.lastValue) >= kProgressWriteStep;
    if (!write) return;
    throttle.lastWriteMs = now;
    throttle.lastValue = value;
    // Drops the entry once the download is through, which also invalidates the `throttle`
    // reference; don't use it below this line.
    if (value == 1.0) progressThrottles_.remove(id);
    (void)state_.updateMessageDownloadProgress(id, value);
    // Reached just for values that were written: 0.504 rounds to 50 and is logged, 0.51 is not.
    if (std::lround(value * 100.0) % 25 == 0)
        Logger::info(QStringLiteral("Download progress: %1 -> %2%").arg(id).arg(std::lround(value * 100.0)));
}

// Reached through ignoreLateOr for queue updates but directly from downloadAndProcessMedia, so it
// sets the not-completed guard itself.
void BackgroundDownloadManager::onDownloadFailed(const TaskStatusUpdate& update)
{
    const QString id = update.task.taskId;
    Logger::error(QStringLiteral("Download failed: ") + id);
    Logger::warning(QStringLiteral("[DIAG_TRACE] media_dl message_id=%1 phase=transport_fail").arg(id));
    progressThrottles_.remove(id);
    // A refusal of ours (too large, no room) says more than the bare word.
    const QString why = update.error.startsWith(QLatin1String("File larger")) ||
                                update.error.startsWith(QLatin1String("Not enough free space"))
                            ? QStringLiteral("Download failed: ") + update.error
                            : QStringLiteral("Download failed");
    failRow(id, why, true);
}

// Decides by the stored path: empty cannot be retried, a local path is verified and needs no
// transfer, and a remote address is downloaded again unless a task is live.
void BackgroundDownloadManager::retryDownload(const QString& messageId)
{
    Logger::info(QStringLiteral("Retrying download: ") + messageId);
    withMessage(parts_.database, this, messageId, [this, messageId](const std::optional<Message>& message, const QString& error) {
        if (!message) return Logger::error(QStringLiteral("Error retrying download: ") +
                                           (error.isEmpty() ? QStringLiteral("Message not found: ") + messageId : error));
        const QString path = message->mediaPath.value_or(QString());
        if (path.isEmpty()) return Logger::error(QStringLiteral("Cannot retry - no remote URL available"));
        if (!path.startsWith(QLatin1String("http"))) {
            // Only a file of our own folders counts as already here.
            if (ownLocalFile(path).isEmpty()) {
                Logger::warning(QStringLiteral("Retry: stored path of %1 is no file of the chat's folders").arg(messageId));
                return failRow(messageId, QStringLiteral("Media file missing"));
            }
            Logger::info(QStringLiteral("Retry: file already local for %1 \u2014 flipping status to completed so the bubble "
                                        "repaints (was: %2)").arg(messageId, message->downloadStatus.value_or(QStringLiteral("null"))));
            (void)state_.updateMessageDownloadStatus(messageId, DownloadStatus::completed, {1.0, std::nullopt, std::nullopt});
            return;
        }
        if (parts_.queue.isLive(messageId)) {
            Logger::info(QStringLiteral("Retry ignored: a download task is already live for %1 \u2014 not enqueuing a duplicate").arg(messageId));
            // The running task is kept, but a row showing something else, such as "failed", is
            // brought back in line with it.
            if (message->downloadStatus != QLatin1String("downloading"))
                (void)state_.updateMessageDownloadStatus(messageId, DownloadStatus::downloading);
            return;
        }
        // Only the values present in the row are added. They are rebuilt here because the original
        // call's metadata is not at hand on a retry; `true` marks the start as requested by the
        // user.
        QVariantMap metadata;
        if (message->iv) metadata.insert(QStringLiteral("iv"), *message->iv);
        if (message->authTag) metadata.insert(QStringLiteral("authTag"), *message->authTag);
        (void)startMediaDownload(metadata, path, messageId, message->type, {message->mediaSize, true});
    });
}

void BackgroundDownloadManager::cancelDownload(const QString& messageId)
{
    Logger::info(QStringLiteral("Cancelling download: ") + messageId);
    // A false result does not end the cancel: a row can still say downloading with no task behind
    // it, and it has to leave that state. The guard on the write below keeps a row that completed
    // first.
    if (!parts_.queue.cancelTaskWithId(messageId))
        Logger::warning(QStringLiteral("cancelTaskWithId returned false for %1 \u2014 task may have already finished or "
                                       "never existed; still marking cancelled").arg(messageId));
    // Touches the throttle map without a lock, so this method belongs on the manager's thread.
    progressThrottles_.remove(messageId);
    state_.updateMessageDownloadStatus(messageId, DownloadStatus::cancelled, {0.0, std::nullopt, std::nullopt}, true)
        .then(this, [messageId](QFuture<void> done) {
            try {
                done.waitForFinished();
                Logger::info(QStringLiteral("Download cancel recorded: ") + messageId);
            } catch (const std::exception& e) {
                Logger::error(QStringLiteral("Error cancelling download: ") + errorText(e));
            }
        });
}

// Compares pending rows with live download tasks in both directions. Example: rows A and B are
// downloading and tasks A and C are live; A is kept, B is marked failed for a retry, and C is
// cancelled as no row claims it.
QFuture<void> BackgroundDownloadManager::restoreInProgressDownloads()
{
    Logger::info(QStringLiteral("Restoring in-progress downloads..."));
    return state_.getMessagesWithPendingDownloads().then(this, [this](const std::vector<Message>& pending) {
        Logger::info(QStringLiteral("Found %1 pending downloads in database").arg(pending.size()));
        if (pending.empty()) return Logger::info(QStringLiteral("No downloads to restore"));
        // Only download tasks: an upload of this session is no orphan of ours.
        QHash<QString, TransferTask> live;
        for (const TransferTask& task : parts_.queue.allTasks())
            if (task.kind == TaskKind::download) live.insert(task.taskId, task);
        Logger::info(QStringLiteral("Found %1 active tasks in OS").arg(live.size()));
        QSet<QString> pendingIds;
        int restored = 0, stuck = 0, orphaned = 0;
        for (const Message& message : pending) {
            // Rows without a stored task id fall back to the message id, which is what buildTask
            // uses. The id is recorded before the row is judged, so the orphan pass below spares
            // tasks of every pending row.
            const QString taskId = message.downloadTaskId.value_or(message.id);
            pendingIds.insert(taskId);
            if (live.contains(taskId)) {
                Logger::info(QStringLiteral("Restored download: %1 (%2)").arg(message.id, message.type));
                ++restored;
            } else if (message.downloadStatus == QLatin1String("pending") && !message.downloadStartedAt) {
                Logger::info(QStringLiteral("Restore skip: pending-not-started ") + message.id);
            } else {
                Logger::warning(QStringLiteral("Stuck download found: %1 - no OS task").arg(message.id));
                failRow(message.id, QStringLiteral("Download interrupted - please retry"));
                ++stuck;
            }
        }
        // keys() returns a copy, so the loop is unaffected by whatever cancelling a task triggers.
        for (const QString& taskId : live.keys()) {
            if (pendingIds.contains(taskId)) continue;
            Logger::warning(QStringLiteral("Orphaned task found: %1 - cancelling").arg(taskId));
            (void)parts_.queue.cancelTaskWithId(taskId);
            ++orphaned;
        }
        Logger::info(QStringLiteral("Download restoration complete:"));
        Logger::info(QStringLiteral("   - Restored: %1").arg(restored));
        Logger::info(QStringLiteral("   - Stuck (marked failed): %1").arg(stuck));
        Logger::info(QStringLiteral("   - Orphaned (cancelled): %1").arg(orphaned));
    });
}

// Second repair step: sets a failed row to completed when its own file is on disk. A row still
// holding a remote address gives an empty path from ownLocalFile and stays failed, to be
// downloaded again.
QFuture<void> BackgroundDownloadManager::recoverFalselyFailedDownloads()
{
    return state_.getMessagesNeedingDownload().then(this, [this](const std::vector<Message>& rows) {
        int flipped = 0;
        for (const Message& message : rows) {
            if (message.downloadStatus != QLatin1String("failed")) continue;
            const QString file = ownLocalFile(message.mediaPath);
            if (file.isEmpty()) continue;
            (void)state_.updateMessageDownloadStatus(message.id, DownloadStatus::completed, {1.0, std::nullopt, std::nullopt});
            Logger::info(QStringLiteral("RECOVERY: Flipped %1 (%2) failed \u2192 completed (cached file present at %3)")
                             .arg(message.id, message.type, file));
            ++flipped;
        }
        if (flipped > 0) Logger::info(QStringLiteral("RECOVERY: Restored %1 falsely-failed downloads").arg(flipped));
    });
}

}  // namespace orvo::chat
