#include "chat/transfer/background_upload_manager.h"

#include "chat/database/chat_database.h"
#include "chat/services/database_service.h"
#include "chat/services/status_continuation.h"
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

const QStringList kMediaTypes = {QStringLiteral("voice"), QStringLiteral("image"), QStringLiteral("video"),
                                 QStringLiteral("document"), QStringLiteral("sticker")};

QString text(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)).toString(); }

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
}

void BackgroundUploadManager::failPostUpload(const QString& messageId, const QString& error)
{
    Logger::error(QStringLiteral("Failed to process uploaded file: ") + error);
    (void)state_.updateMessageUploadStatus(messageId, QStringLiteral("failed"),
                                           {std::nullopt, std::nullopt, QStringLiteral("Post-upload processing failed: ") + error});
    deleteTempEncryptedFile(tempFolder(), messageId);
}

BackgroundUploadManager::RemoteRow BackgroundUploadManager::remoteRowOf(const Message& message, const QString& publicUrl,
                                                                        const QJsonObject& metadata)
{
    RemoteRow out;
    QString iv = text(metadata, "iv");
    std::optional<QString> tag;
    if (!iv.isEmpty()) {
        if (metadata.contains(QStringLiteral("authTag"))) tag = text(metadata, "authTag");
    } else {
        iv = message.iv.value_or(QString());
        tag = message.authTag;
    }
    const bool encrypted = !iv.isEmpty() || message.isEncrypted;
    const QString& type = message.type;
    if (kMediaTypes.contains(type) && encrypted && iv.isEmpty()) {
        out.ivMissing = true;
        out.refusal = QStringLiteral("Refusing to ship encrypted media %1 with null IV").arg(message.id);
        return out;
    }
    QJsonObject encryption;
    if (encrypted) {
        encryption.insert(QStringLiteral("iv"), iv);
        if (tag) encryption.insert(QStringLiteral("authTag"), *tag);
    }
    QJsonObject& row = out.row;
    row.insert(QStringLiteral("id"), message.id);
    row.insert(QStringLiteral("conversation_id"), message.conversationId);
    row.insert(QStringLiteral("sender_id"), message.senderId);
    const QString caption = message.content.value_or(QString());
    if (encrypted) {
        // The caption travels only sealed, under an IV of its own.
        row.insert(QStringLiteral("content"), QString());
        if (!caption.isEmpty()) {
            const QString sealed = text(metadata, "captionEncrypted");
            const QString captionIv = text(metadata, "captionIv");
            if (sealed.isEmpty() || captionIv.isEmpty() || captionIv == iv) {
                out.refusal = QStringLiteral("Caption of %1 is not encrypted").arg(message.id);
                return out;
            }
            row.insert(QStringLiteral("encrypted_content"), sealed);
            encryption.insert(QStringLiteral("captionIv"), captionIv);
            if (metadata.contains(QStringLiteral("captionAuthTag")))
                encryption.insert(QStringLiteral("captionAuthTag"), text(metadata, "captionAuthTag"));
        }
    } else {
        row.insert(QStringLiteral("content"), caption);
    }
    row.insert(QStringLiteral("type"), type);
    row.insert(QStringLiteral("message_type"), type);
    row.insert(QStringLiteral("media_url"), publicUrl);
    row.insert(QStringLiteral("is_encrypted"), encrypted);
    row.insert(QStringLiteral("encryption_metadata"), encryption);
    row.insert(QStringLiteral("status"), QStringLiteral("sent"));
    row.insert(QStringLiteral("is_forwarded"), message.isForwarded);
    row.insert(QStringLiteral("forward_count"), message.forwardCount);
    if (message.forwardedFrom && !message.forwardedFrom->isEmpty())
        row.insert(QStringLiteral("forwarded_from"), *message.forwardedFrom);
    if (metadata.contains(QStringLiteral("groupEncryptionEpoch")))
        row.insert(QStringLiteral("encryption_epoch"),
                   qint64(std::trunc(metadata.value(QStringLiteral("groupEncryptionEpoch")).toDouble())));
    if (type == QLatin1String("voice") || type == QLatin1String("video")) {
        if (message.mediaDuration) row.insert(QStringLiteral("media_duration"), *message.mediaDuration);
        else row.insert(QStringLiteral("media_duration"), QJsonValue::Null);
    }
    if (type == QLatin1String("voice"))
        row.insert(QStringLiteral("waveform_data"), message.waveformData ? QJsonValue(*message.waveformData) : QJsonValue());
    if (type == QLatin1String("image") || type == QLatin1String("video") || type == QLatin1String("document"))
        row.insert(QStringLiteral("media_size"), message.mediaSize ? QJsonValue(*message.mediaSize) : QJsonValue());
    if (type == QLatin1String("document")) {
        row.insert(QStringLiteral("media_mime_type"),
                   message.mediaMimeType ? QJsonValue(*message.mediaMimeType) : QJsonValue());
        const QString name = message.originalFilename.value_or(QString());
        if (encrypted && !name.isEmpty()) {
            // "<ciphertext>:<iv>:<tag>", sealed by the send path with the conversation's key.
            const QString sealed = text(metadata, "encryptedFilename");
            if (sealed.split(QLatin1Char(':')).size() != 3) {
                out.refusal = QStringLiteral("File name of %1 is not encrypted").arg(message.id);
                return out;
            }
            row.insert(QStringLiteral("original_filename"), sealed);
        } else {
            row.insert(QStringLiteral("original_filename"), message.originalFilename ? QJsonValue(name) : QJsonValue());
        }
    }
    if (message.replyToMessageId) row.insert(QStringLiteral("reply_to_message_id"), *message.replyToMessageId);
    if (metadata.contains(QStringLiteral("replyEncrypted"))) {
        row.insert(QStringLiteral("encrypted_reply_preview"), metadata.value(QStringLiteral("replyEncrypted")));
        row.insert(QStringLiteral("reply_encryption_metadata"),
                   QJsonObject{{QStringLiteral("iv"), metadata.value(QStringLiteral("replyIv"))},
                               {QStringLiteral("authTag"), metadata.value(QStringLiteral("replyAuthTag"))}});
    }
    return out;
}

void BackgroundUploadManager::onUploadComplete(const TransferTask& task)
{
    const QString id = task.taskId;
    Logger::info(QStringLiteral("Upload complete: ") + id);
    // A manager gone before the row is read drops the step (a contexted
    // continuation asserts on it).
    whenDone(parts_.database.getMessageById(id), this, [this, task, id](QFuture<std::optional<Message>> read) {
        std::optional<Message> message;
        try {
            message = read.result();
        } catch (const std::exception& error) {
            failPostUpload(id, QString::fromUtf8(error.what()));
            return;
        }
        if (!message) {
            // Deleted here while its file went up: the file has no message left to belong to.
            failPostUpload(id, QStringLiteral("Message not found in database: ") + id);
            removeCancelledObject(task);
            return;
        }
        const QString me = parts_.session.userId();
        // The name kept on the row when the send chose it; a row stored before has the derived one.
        const bool kept = message->remoteMediaPath && !message->remoteMediaPath->isEmpty();
        const auto storedPath = [&]() -> std::optional<QString> {
            if (me.isEmpty()) return std::nullopt;
            return kept ? message->remoteMediaPath : storagePathFor(message->type, me, id);
        };
        if (message->uploadStatus == QLatin1String("cancelled")) {
            Logger::info(QStringLiteral("Upload completed but was cancelled - deleting file from storage: ") + id);
            const auto path = storedPath();
            if (!me.isEmpty() && path) {
                parts_.storage.remove(QString::fromLatin1(kBucket), {*path}, this, [path](const backend::StorageResponse& r) {
                    if (r.ok()) Logger::info(QStringLiteral("Deleted cancelled file from storage: ") + *path);
                    else Logger::error(QStringLiteral("Failed to delete cancelled file from storage: ") + r.error->message);
                });
            }
            return;
        }
        const auto path = storedPath();
        if (me.isEmpty()) return failPostUpload(id, QStringLiteral("No current user"));
        if (!path) return failPostUpload(id, QStringLiteral("Unsupported message type: ") + message->type);
        const QString publicUrl = parts_.storage.publicUrl(QString::fromLatin1(kBucket), *path).toString();
        Logger::info(QStringLiteral("Public URL (%1): %2").arg(message->type, publicUrl));
        const QJsonObject metadata = QJsonDocument::fromJson(task.metaData.toUtf8()).object();
        (void)state_.updateMessageUploadStatus(id, QStringLiteral("completed"), {1.0, std::nullopt, std::nullopt});
        insertWithRetry(*message, publicUrl, metadata, 1, [this, id](std::optional<QString> error) {
            if (error) return failPostUpload(id, *error);
            deleteTempEncryptedFile(tempFolder(), id);
            Logger::info(QStringLiteral("UPLOAD COMPLETE: ") + id);
        });
    });
}

void BackgroundUploadManager::insertWithRetry(const Message& message, const QString& publicUrl,
                                              const QJsonObject& metadata, int attempt,
                                              std::function<void(std::optional<QString>)> done)
{
    insertOnce(message, publicUrl, metadata,
               [this, message, publicUrl, metadata, attempt, done](std::optional<QString> error, bool final) {
                   if (!error) return done(std::nullopt);
                   if (final || attempt >= kInsertAttempts) return done(error);
                   Logger::warning(QStringLiteral("Insert retry for %1: %2").arg(message.id, *error));
                   schedule_(insertRetryDelay(attempt, uniform_()), this, [this, message, publicUrl, metadata, attempt, done] {
                       insertWithRetry(message, publicUrl, metadata, attempt + 1, done);
                   });
               });
}

void BackgroundUploadManager::insertOnce(const Message& message, const QString& publicUrl, const QJsonObject& metadata,
                                         std::function<void(std::optional<QString>, bool)> done)
{
    const QString id = message.id;
    Logger::info(QStringLiteral("Inserting message to Supabase: %1 (type: %2, mediaSize: %3)")
                     .arg(id, message.type, message.mediaSize ? QString::number(*message.mediaSize) : QStringLiteral("null")));
    const RemoteRow remote = remoteRowOf(message, publicUrl, metadata);
    if (!remote.refusal.isEmpty()) {
        // Nothing was sent, so there is nothing to probe for, and a retry would refuse again.
        if (remote.ivMissing) {
            Logger::error(QStringLiteral("INSERT GUARD: Refusing to ship %1 (type=%2) with null IV \u2014 task metadata "
                                         "empty and DB iv was wiped. Marking as failed.")
                              .arg(id, message.type));
            (void)state_.updateMessageUploadStatus(
                id, QStringLiteral("failed"),
                {std::nullopt, std::nullopt,
                 QStringLiteral("Encryption metadata lost (IV missing) \u2014 message cannot be decrypted by recipients")});
        }
        return done(remote.refusal, true);
    }
    if (metadata.contains(QStringLiteral("replyEncrypted")))
        Logger::info(QStringLiteral("REPLY: Using encrypted reply preview from taskMetaData for ") + id);
    const auto query = backend::RestQuery::from(QStringLiteral("messages"))
                           .insert(QJsonDocument(QJsonArray{remote.row}), backend::Returning::representation)
                           .select()
                           .single();
    parts_.rest.send(query, this, [this, id, done](const backend::RestResponse& response) {
        if (response.ok()) {
            Logger::info(QStringLiteral("Message inserted to Supabase: ") + id);
            handleServerResponse(id, response.data.toObject());
            return done(std::nullopt, false);
        }
        if (response.error->isUniqueViolation()) {
            Logger::info(QStringLiteral("Message %1 already on server (duplicate key recovery)").arg(id));
            const auto read = backend::RestQuery::from(QStringLiteral("messages"))
                                  .select(QStringLiteral("created_at, status"))
                                  .eq(QStringLiteral("id"), id)
                                  .single();
            parts_.rest.send(read, this, [this, id, done](const backend::RestResponse& existing) {
                if (existing.ok()) handleServerResponse(id, existing.data.toObject());
                else (void)parts_.database.updateMessageStatus(id, QStringLiteral("sent"));
                done(std::nullopt, false);
            });
            return;
        }
        const QString error = backend::BackendSession::errorText(*response.error);
        probe(id, [this, id, error, done](std::optional<QJsonObject> row) {
            if (row) {
                Logger::info(QStringLiteral("Insert error was ambiguous \u2014 %1 is on the server; treating as success: %2")
                                 .arg(id, error));
                handleServerResponse(id, *row);
                return done(std::nullopt, false);
            }
            Logger::error(QStringLiteral("Failed to insert message to Supabase: ") + error);
            done(error, false);
        });
    });
}

void BackgroundUploadManager::probe(const QString& messageId, std::function<void(std::optional<QJsonObject>)> done)
{
    // One answer: the row, or none at the time-out or on failure.
    auto once = std::make_shared<std::function<void(std::optional<QJsonObject>)>>(std::move(done));
    auto* guard = new QObject(this);
    QTimer::singleShot(kProbeTimeout, guard, [once, guard, messageId] {
        Logger::warning(QStringLiteral("Probe for %1 failed: timed out").arg(messageId));
        if (auto d = std::exchange(*once, {})) d(std::nullopt);
        guard->deleteLater();
    });
    const auto query = backend::RestQuery::from(QStringLiteral("messages"))
                           .select(QStringLiteral("id, created_at, status"))
                           .eq(QStringLiteral("id"), messageId)
                           .limit(1)
                           .maybeSingle();
    parts_.rest.send(query, guard, [once, guard, messageId](const backend::RestResponse& response) {
        guard->deleteLater();
        auto d = std::exchange(*once, {});
        if (!d) return;
        if (!response.ok()) {
            Logger::warning(QStringLiteral("Probe for %1 failed: %2")
                                .arg(messageId, backend::BackendSession::errorText(*response.error)));
            return d(std::nullopt);
        }
        d(response.data.isObject() ? std::optional(response.data.toObject()) : std::nullopt);
    });
}

void BackgroundUploadManager::handleServerResponse(const QString& messageId, const QJsonObject& row)
{
    const QString createdAt = row.value(QStringLiteral("created_at")).toString();
    if (!createdAt.isEmpty()) {
        bool ok = false;
        const sql::DateTime serverTime = sql::DateTime::fromIsoString(createdAt, &ok);
        if (ok) (void)state_.updateMessageServerTimestamp(messageId, serverTime);
    }
    const QString status = row.value(QStringLiteral("status")).toString();
    (void)parts_.database.updateMessageStatus(messageId, status.isEmpty() ? QStringLiteral("sent") : status);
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
