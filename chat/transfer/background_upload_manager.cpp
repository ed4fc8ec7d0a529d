#include "chat/transfer/background_upload_manager.h"

#include "chat/database/chat_database.h"
#include "chat/services/database_service.h"
#include "chat/services/status_continuation.h"
#include "chat/transfer/background_upload_parts.h"
#include "chat/transfer/transfer_callbacks.h"
#include "chat/utils/logger.h"

#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/storage_client.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>

namespace orvo::chat {

struct BackgroundUploadManager::TransferSide {
    std::unique_ptr<ChatDatabase> database;
    std::unique_ptr<MessageTransferState> state;
    QMutex mutex;
    BackgroundUploadManager* owner = nullptr;

    // Runs `work` on the owner's thread while the owner lives.
    void toOwner(std::function<void(BackgroundUploadManager&)> work)
    {
        QMutexLocker lock(&mutex);
        if (!owner) return;
        QMetaObject::invokeMethod(owner, [o = owner, work = std::move(work)] { work(*o); }, Qt::QueuedConnection);
    }
};

namespace {

using upload_parts::kMediaTypes;

QString percentText(double fraction) { return QString::number(std::lround(fraction * 100.0)); }

}  // namespace

BackgroundUploadManager::BackgroundUploadManager(Parts parts, QObject* parent)
    : QObject(parent),
      parts_(std::move(parts)),
      state_(parts_.database.database()),
      transferSide_(std::make_shared<TransferSide>())
{
    transferSide_->database = std::make_unique<ChatDatabase>(parts_.database.database().filePath());
    transferSide_->state = std::make_unique<MessageTransferState>(*transferSide_->database);
    transferSide_->owner = this;
    uniform_ = [] { return QRandomGenerator::global()->generateDouble() * 2.0 - 1.0; };
    schedule_ = [](std::chrono::milliseconds wait, QObject* context, std::function<void()> then) {
        QTimer::singleShot(wait, context, std::move(then));
    };
}

BackgroundUploadManager::~BackgroundUploadManager()
{
    if (attachedToStartCallbacks_) TransferCallbacks::detach(this);
    QMutexLocker lock(&transferSide_->mutex);
    transferSide_->owner = nullptr;
}

QString BackgroundUploadManager::tempFolder() const
{
    return QDir(parts_.documentsFolder).filePath(QStringLiteral("temp_uploads"));
}

std::optional<QString> BackgroundUploadManager::storagePathFor(const QString& type, const QString& userId,
                                                                const QString& messageId)
{
    if (!kMediaTypes.contains(type)) return std::nullopt;
    return QStringLiteral("encrypted_%1_messages/%2/%3.enc").arg(type, userId, messageId);
}

QString BackgroundUploadManager::buildSupabaseUploadUrl(const QString& storagePath) const
{
    Logger::info(QStringLiteral("Building upload URL for: ") + storagePath);
    const QString url = parts_.session.config().url.toString() + QStringLiteral("/storage/v1/object/") +
                        backend::StorageClient::objectPath(QString::fromLatin1(kBucket), storagePath);
    Logger::info(QStringLiteral("Upload URL built"));
    return url;
}

std::chrono::milliseconds BackgroundUploadManager::insertRetryDelay(int failedAttempts, double u)
{
    const double ms = 2000.0 * std::pow(2.0, failedAttempts) * (1.0 + 0.25 * std::clamp(u, -1.0, 1.0));
    return std::chrono::milliseconds(std::min<qint64>(15000, std::llround(ms)));
}

void BackgroundUploadManager::setInsertRetryPolicy(std::function<double()> uniform, Schedule schedule)
{
    uniform_ = std::move(uniform);
    schedule_ = std::move(schedule);
}

void BackgroundUploadManager::setDownloadCallbacks(TransferQueue::StatusCallback onStatus,
                                                   TransferQueue::ProgressCallback onProgress)
{
    downloadStatus_ = std::move(onStatus);
    downloadProgress_ = std::move(onProgress);
}

QFuture<void> BackgroundUploadManager::initialize()
{
    if (initialized_) {
        Logger::warning(QStringLiteral("BackgroundUploadManager already initialized"));
        return QtFuture::makeReadyFuture();
    }
    initialized_ = true;
    // The callbacks hold the transfer side, never this object.
    std::weak_ptr<TransferSide> side = transferSide_;
    auto downloadStatus = downloadStatus_;
    auto downloadProgress = downloadProgress_;
    auto onStatusUpdate = [side, downloadStatus](const TaskStatusUpdate& update) {
        try {
            if (update.task.kind == TaskKind::download) {
                if (downloadStatus) downloadStatus(update);
                return;
            }
            if (auto s = side.lock()) onStatus(*s, update);
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Background task callback error: ") + QString::fromUtf8(error.what()));
        }
    };
    auto onProgressUpdate = [side, downloadProgress](const TaskProgressUpdate& update) {
        try {
            if (update.task.kind == TaskKind::download) {
                if (downloadProgress) downloadProgress(update);
                return;
            }
            if (auto s = side.lock()) onProgress(*s, update);
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Background progress callback error: ") + QString::fromUtf8(error.what()));
        }
    };
    // The process's queue took its callbacks at program start: this session's
    // handlers go behind them; any other queue takes them directly.
    if (TransferCallbacks::isRegisteredWith(parts_.queue)) {
        TransferCallbacks::attach(this, std::move(onStatusUpdate), std::move(onProgressUpdate));
        attachedToStartCallbacks_ = true;
    } else {
        parts_.queue.registerCallbacks(QStringLiteral("default"), std::move(onStatusUpdate), std::move(onProgressUpdate));
    }
    return restoreInProgressUploads().then(this, [this] { sweepOrphanedTempEncryptedFiles(); });
}

// --- transfer thread: only the transfer side, never the manager itself ---

void BackgroundUploadManager::onStatus(TransferSide& side, const TaskStatusUpdate& update)
{
    const QString id = update.task.taskId;
    Logger::info(QStringLiteral("Upload status update: %1 -> %2").arg(id, taskStatusName(update.status)));
    MessageTransferState& state = *side.state;
    switch (update.status) {
    case TaskStatus::complete:
        side.toOwner([task = update.task](BackgroundUploadManager& m) { m.onUploadComplete(task); });
        break;
    case TaskStatus::failed:
        Logger::error(QStringLiteral("Upload failed: ") + id);
        (void)state.updateMessageUploadStatus(id, QStringLiteral("failed"), {std::nullopt, std::nullopt, QStringLiteral("Upload failed")});
        side.toOwner([id](BackgroundUploadManager& m) { m.onUploadFailed(id); });
        break;
    case TaskStatus::canceled:
        (void)state.updateMessageUploadStatus(id, QStringLiteral("cancelled"));
        side.toOwner([task = update.task](BackgroundUploadManager& m) { m.removeCancelledObject(task); });
        break;
    case TaskStatus::paused:
        (void)state.updateMessageUploadStatus(id, QStringLiteral("paused"));
        // A paused send holds none of those asked for after it.
        side.toOwner([id](BackgroundUploadManager& m) { m.leaveInsertLine(id); });
        break;
    default:
        break;
    }
}

void BackgroundUploadManager::onProgress(TransferSide& side, const TaskProgressUpdate& update)
{
    const double stored = 0.5 + 0.5 * update.progress;
    (void)side.state->updateMessageUploadProgress(update.task.taskId, stored);
    if (std::lround(stored * 100.0) % 25 == 0)
        Logger::info(QStringLiteral("Upload progress: %1 -> %2% (upload: %3%)")
                         .arg(update.task.taskId, percentText(stored), percentText(update.progress)));
}

// --- this object's thread ---

QFuture<std::optional<QString>> BackgroundUploadManager::startMediaUpload(const QJsonObject& metadata,
                                                                          const QString& filePath, const QString& type,
                                                                          const QString& messageId,
                                                                          const QString& uploadUrl)
{
    Logger::info(QStringLiteral("Starting upload for message: %1 (type: %2)").arg(messageId, type));
    using Answer = std::optional<QString>;
    if (cancelled_.remove(messageId)) {
        Logger::info(QStringLiteral("Upload cancelled before start: ") + messageId);
        return state_.updateMessageUploadStatus(messageId, QStringLiteral("cancelled")).then([] { return Answer(); });
    }
    const auto fail = [this, messageId](const QString& error) {
        Logger::error(QStringLiteral("Error starting upload for %1: %2").arg(messageId, error));
        return state_.updateMessageUploadStatus(messageId, QStringLiteral("failed"), {std::nullopt, std::nullopt, error})
            .then([] { return Answer(); });
    };
    const QFileInfo file(filePath);
    if (!file.exists()) return fail(QStringLiteral("Upload file not found: ") + filePath);
    Logger::info(QStringLiteral("File size: %1 MB").arg(double(file.size()) / (1024.0 * 1024.0), 0, 'f', 2));
    if (!parts_.session.isSignedIn()) return fail(QStringLiteral("No active session - cannot upload"));

    TransferTask task;
    task.taskId = messageId;
    task.url = QUrl(uploadUrl);
    task.httpMethod = "POST";
    task.filePath = QDir(tempFolder()).filePath(file.fileName());
    // A resend replaces the object of an earlier attempt, so the stored bytes
    // always match the IV the row will carry.
    task.headers = {{"Authorization", "Bearer " + parts_.session.accessToken()},
                    {"Content-Type", "application/octet-stream"},
                    {"x-upsert", "true"}};
    task.metaData = QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Compact));
    task.retries = 5;
    task.priority = 5;
    (void)parts_.queue.cancelTaskWithId(messageId);  // a leftover of an earlier attempt
    return state_
        .updateMessageUploadStatus(messageId, QStringLiteral("uploading"), {0.5, messageId, std::nullopt})
        .then(this, [this, task, messageId] {
            if (!parts_.queue.enqueue(task)) {
                const QString status = taskStatusName(TaskStatus::failed);
                Logger::error(QStringLiteral("Failed to start upload: %1 - status: %2").arg(messageId, status));
                return state_
                    .updateMessageUploadStatus(messageId, QStringLiteral("failed"),
                                               {std::nullopt, std::nullopt, QStringLiteral("Failed to start upload: ") + status})
                    .then([] { return Answer(); });
            }
            Logger::info(QStringLiteral("Upload started successfully: %1 (status: %2)")
                             .arg(messageId, taskStatusName(TaskStatus::enqueued)));
            cancelled_.remove(messageId);
            return QtFuture::makeReadyFuture(Answer(messageId));
        })
        .unwrap();
}

void BackgroundUploadManager::completeStoredUpload(const QString& messageId, const QJsonObject& metadata)
{
    TransferTask task;
    task.taskId = messageId;
    task.metaData = QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Compact));
    onUploadComplete(task);
}

QFuture<void> BackgroundUploadManager::cancelUpload(const QString& messageId)
{
    Logger::info(QStringLiteral("Cancelling upload: ") + messageId);
    cancelled_.insert(messageId);
    line_.leave(messageId);
    const bool found = parts_.queue.cancelTaskWithId(messageId);
    return state_.updateMessageUploadStatus(messageId, QStringLiteral("cancelled")).then([messageId, found] {
        Logger::info(found ? QStringLiteral("Upload task cancelled: ") + messageId
                           : QStringLiteral("Upload task not found (will be cancelled when it starts): ") + messageId);
    });
}

void BackgroundUploadManager::clearCancelledFlag(const QString& messageId)
{
    if (cancelled_.remove(messageId)) Logger::info(QStringLiteral("Cleared cancelled flag for: ") + messageId);
}

void BackgroundUploadManager::deleteTempEncryptedFile(const QString& tempFolder, const QString& messageId)
{
    for (const QString& name : {messageId + QStringLiteral(".enc"), messageId + QStringLiteral(".rewrap.enc")}) {
        QFile file(QDir(tempFolder).filePath(name));
        if (!file.exists()) continue;
        if (file.remove()) Logger::info(QStringLiteral("Deleted temp encrypted file: ") + name);
        else Logger::warning(QStringLiteral("deleteTempEncryptedFile(%1) failed (non-fatal): %2").arg(messageId, file.errorString()));
    }
}

void BackgroundUploadManager::removeCancelledObject(const TransferTask& task)
{
    line_.leave(task.taskId);
    // The server may have stored every byte before the cancel reached it.
    const QString prefix = QStringLiteral("/storage/v1/object/%1/").arg(QString::fromLatin1(kBucket));
    const QString urlPath = task.url.path(QUrl::FullyDecoded);
    const qsizetype at = urlPath.indexOf(prefix);
    const QString me = parts_.session.userId();
    if (at < 0 || me.isEmpty()) return;
    const QString path = urlPath.mid(at + prefix.size());
    if (path.section(QLatin1Char('/'), 1, 1) != me) return;
    parts_.storage.remove(QString::fromLatin1(kBucket), {path}, this, [path](const backend::StorageResponse& r) {
        if (!r.ok()) Logger::error(QStringLiteral("Failed to delete cancelled file from storage: ") + r.error->message);
        else if (!r.data.toArray().isEmpty()) Logger::info(QStringLiteral("Deleted cancelled file from storage: ") + path);
    });
}

void BackgroundUploadManager::onUploadFailed(const QString& messageId)
{
    deleteTempEncryptedFile(tempFolder(), messageId);
    line_.leave(messageId);
}

void BackgroundUploadManager::failPostUpload(const QString& messageId, const QString& error)
{
    Logger::error(QStringLiteral("Failed to process uploaded file: ") + error);
    (void)state_.updateMessageUploadStatus(messageId, QStringLiteral("failed"),
                                           {std::nullopt, std::nullopt, QStringLiteral("Post-upload processing failed: ") + error});
    deleteTempEncryptedFile(tempFolder(), messageId);
    line_.leave(messageId);
}

QFuture<void> BackgroundUploadManager::restoreInProgressUploads()
{
    return state_.getMessagesWithPendingUploads().then(this, [this](QFuture<std::vector<Message>> read) {
        try {
            const std::vector<Message> pending = read.result();
            QSet<QString> pendingIds;
            int restored = 0;
            int stuck = 0;
            int orphaned = 0;
            if (pending.empty()) Logger::info(QStringLiteral("No uploads to restore"));
            else Logger::info(QStringLiteral("Found %1 pending uploads in database").arg(pending.size()));
            QSet<QString> live;
            for (const TransferTask& task : parts_.queue.allTasks())
                if (task.kind == TaskKind::upload) live.insert(task.taskId);
            if (!pending.empty()) Logger::info(QStringLiteral("Found %1 active upload tasks in OS").arg(live.size()));
            for (const Message& message : pending) {
                const QString taskId = message.uploadTaskId.value_or(message.id);
                pendingIds.insert(taskId);
                if (!live.contains(taskId)) {
                    Logger::warning(QStringLiteral("Stuck upload found: %1 - no OS task").arg(message.id));
                    (void)state_.updateMessageUploadStatus(message.id, QStringLiteral("failed"),
                                                           {std::nullopt, std::nullopt, QStringLiteral("Upload interrupted - please retry")});
                    ++stuck;
                } else {
                    Logger::info(QStringLiteral("Restored upload: %1 (%2)").arg(message.id, message.type));
                    ++restored;
                }
            }
            if (pending.empty()) return;
            for (const QString& taskId : std::as_const(live)) {
                if (pendingIds.contains(taskId)) continue;
                Logger::warning(QStringLiteral("Orphaned upload task found: %1 - cancelling").arg(taskId));
                (void)parts_.queue.cancelTaskWithId(taskId);
                ++orphaned;
            }
            Logger::info(QStringLiteral("Upload restoration complete:"));
            Logger::info(QStringLiteral("   - Restored: %1").arg(restored));
            Logger::info(QStringLiteral("   - Stuck (marked failed): %1").arg(stuck));
            Logger::info(QStringLiteral("   - Orphaned (cancelled): %1").arg(orphaned));
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Failed to restore uploads: ") + QString::fromUtf8(error.what()));
        }
    });
}

void BackgroundUploadManager::sweepOrphanedTempEncryptedFiles()
{
    const QDir folder(tempFolder());
    if (!folder.exists()) return;
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.enc")}, QDir::Files);
    parts_.database.database()
        .run([files, now](ChatDatabaseBase& db) {
            int removed = 0;
            for (const QFileInfo& file : files) {
                const QDateTime modified = file.lastModified();
                if (modified.isValid() && modified.secsTo(now) < 60 * kSweepAge.count()) continue;
                QString id = file.fileName().chopped(4);
                if (id.endsWith(QLatin1String(".rewrap"))) id.chop(7);
                const std::optional<Message> message = db.messages().findByKey(id);
                static const QStringList busy = {QStringLiteral("pending"), QStringLiteral("uploading"), QStringLiteral("paused")};
                if (message && message->uploadStatus && busy.contains(*message->uploadStatus)) continue;
                if (QFile::remove(file.filePath())) ++removed;
            }
            return removed;
        })
        .then([](QFuture<int> done) {
            try {
                if (const int removed = done.result(); removed > 0)
                    Logger::info(QStringLiteral("Swept %1 orphaned temp encrypted file(s)").arg(removed));
            } catch (const std::exception& error) {
                Logger::warning(QStringLiteral("Orphaned temp-file sweep failed (non-fatal): ") + QString::fromUtf8(error.what()));
            }
        });
}

}  // namespace orvo::chat
