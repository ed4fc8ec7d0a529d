// The completion of a download: the row read again, the file decrypted (or,
// when sent in plain, moved) into its cache folder under a temporary name,
// its content checked, then given its final name; the row, the backend and
// the temporary file after that. A second completion of one message is
// harmless, and a failure never leaves or overwrites a file at the final path.
#include "base/workers/worker_pool.h"
#include "chat/media/background_download_manager.h"

#include "chat/database/chat_database.h"
#include "chat/database/message_queries.h"
#include "chat/media/media_content_check.h"
#include "chat/media/media_file_decryptor.h"
#include "chat/media/media_file_place.h"
#include "chat/media/video_probe.h"
#include "chat/services/encryption_service.h"
#include "chat/services/status_rpc.h"
#include "chat/utils/logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo::chat {

// What placeInFolder on the pool thread hands back to storeCompleted. When error is set, the other
// fields are unset. For a video that was placed, dimensions always has a value, the fallback if
// need be, while thumbnail may still be missing; for other types both stay empty.
struct PlacedMedia {
    QString error;  // empty: placed
    QString finalPath;
    std::optional<QString> thumbnail;
    std::optional<VideoDimensions> dimensions;
};

namespace {

// The staged file lies in the same folder as the final one, so giving it its final name does not
// cross file systems. The name depends on the message id alone, so a new attempt finds and removes
// what an interrupted one left behind.
QString stagedPathFor(const QString& folder, const QString& messageId)
{
    return QDir(folder).filePath(QStringLiteral(".incoming_%1.part").arg(messageId));
}

// Content check, final name, and for videos the thumbnail and size. Pool thread.
PlacedMedia placeInFolder(const QString& documents, const QString& type, const QString& messageId,
                                                 const QString& staged, const QString& finalPath);

}  // namespace

// Returns the absolute path of the thumbnail, or nothing when none could be made; placeInFolder
// passes that on as a missing thumbnail and not as an error, so the video itself is still stored.
// It is called on the pool thread and uses no state of a manager object.
std::optional<QString> BackgroundDownloadManager::generateThumbnailForReceivedVideo(const QString& documentsFolder,
                                                                                    const QString& videoPath,
                                                                                    const QString& messageId)
{
    Logger::info(QStringLiteral("THUMBNAIL: Generating for received video: ") + messageId);
    // The id becomes part of a file name below, so it is checked before any path is built from it.
    if (!MediaDownloadRules::isMessageId(messageId)) return std::nullopt;
    const QString folder = QDir(documentsFolder).filePath(QStringLiteral("video_thumbnails"));
    const QString target = QDir(folder).filePath(QStringLiteral("thumb_%1.jpg").arg(messageId));
    // An existing thumbnail is reused by its name alone, so completing the same message again does
    // not decode the video a second time.
    if (QFileInfo(target).isFile()) {
        Logger::info(QStringLiteral("THUMBNAIL: Already exists at ") + target);
        return target;
    }
    QString error;
    if (!QDir().mkpath(folder) || !VideoProbe::thumbnail(videoPath, target, kThumbnailSize, kThumbnailQuality, &error)) {
        Logger::info(QStringLiteral("THUMBNAIL: Generation failed for %1: %2").arg(messageId, error));
        return std::nullopt;
    }
    Logger::info(QStringLiteral("THUMBNAIL: Generated and saved at ") + target);
    return target;
}

namespace {

// Works on the staged file until the content check has passed, so a rejected file never gets the
// final name. Both error exits remove the staged file. For plain media that was the downloaded
// file itself, moved here by processDownloaded; for encrypted media the temporary download still
// exists at this point.
PlacedMedia placeInFolder(const QString& documents, const QString& type, const QString& messageId,
                                                 const QString& staged, const QString& finalPath)
{
    PlacedMedia out;
    if (const std::optional<QString> problem = MediaContentCheck::problem(type, staged)) {
        QFile::remove(staged);
        out.error = *problem;
        return out;
    }
    QString why;
    if (!replaceFileAtomically(staged, finalPath, &why)) {
        QFile::remove(staged);
        out.error = QStringLiteral("Cannot move the file to %1: %2").arg(finalPath, why);
        return out;
    }
    out.finalPath = finalPath;
    // From here on the file is in place and nothing sets error any more: a video that cannot be
    // probed gets the fallback dimensions, and a failed thumbnail is left empty. Both are read
    // from the final path because the staged name is gone.
    if (type == QLatin1String("video")) {
        QString error;
        out.dimensions = VideoProbe::dimensions(finalPath, &error);
        if (!out.dimensions) {
            Logger::info(QStringLiteral("DIMENSIONS_DEBUG: Using FALLBACK dimensions ") + VideoDimensions::fallback().toString());
            out.dimensions = VideoDimensions::fallback();
        }
        out.thumbnail = BackgroundDownloadManager::generateThumbnailForReceivedVideo(documents, finalPath, messageId);
    }
    return out;
}

}  // namespace

// Entry point of the chain: read the row, decrypt or move to the staged name, place the file on
// the pool, store the row, then acknowledge. An id is in completing_ while its chain runs, and
// callers that come meanwhile are parked in completionWaiters_. A malformed id is answered at once
// with false and enters neither.
void BackgroundDownloadManager::onDownloadComplete(const TransferTask& task, std::function<void(bool)> done)
{
    const QString id = task.taskId;
    Logger::info(QStringLiteral("Download complete: ") + id);
    Logger::info(QStringLiteral("Starting decryption process..."));
    if (!MediaDownloadRules::isMessageId(id)) return done ? done(false) : void();
    // The awaited run and the queue's callback both complete one task: the
    // second waits for the first one's outcome.
    if (done) completionWaiters_[id].append(std::move(done));
    // The callback was added to the waiters just above, so returning here loses nothing: the
    // running chain calls it with its own outcome. With the order reversed, a second caller would
    // never be answered.
    if (completing_.contains(id)) {
        Logger::info(QStringLiteral("DUP COMPLETE: %1 is being processed already").arg(id));
        return;
    }
    completing_.insert(id);
    // From here done stands for all waiters, and it can be called even when the caller passed
    // none, so later steps do not test it. The id is released and the list taken out before the
    // waiters run, so a waiter that starts the same id again begins a new chain instead of joining
    // the finished one.
    done = [this, id](bool stored) {
        completing_.remove(id);
        for (const auto& waiter : completionWaiters_.take(id)) waiter(stored);
    };
    // The continuation takes the future and not its value, so it also runs when the query failed;
    // result() then rethrows the error into the catch below. With a plain value it would be
    // skipped, and the id would stay in completing_ with its waiters unanswered.
    MessageQueries(parts_.database).getMessageById(id).then(this, [this, task, id, done](QFuture<std::optional<Message>> read) {
        std::optional<Message> message;
        QString error;
        try {
            message = read.result();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!message) {
            // Nothing is stored and the temporary file stays for a later look.
            completing_.remove(id);
            Logger::error(QStringLiteral("Failed to process downloaded file: ") +
                          (error.isEmpty() ? QStringLiteral("Message not found in database: ") + id : error));
            return done(false);
        }
        // The status alone is not enough: if the row says completed but ownLocalFile finds no
        // file, for instance because the cached copy was deleted, the download is processed again.
        if (message->downloadStatus == QLatin1String("completed")) {
            if (const QString file = ownLocalFile(message->mediaPath); !file.isEmpty()) {
                completing_.remove(id);
                Logger::info(QStringLiteral("DUP COMPLETE: %1 already completed by another handler (file exists at %2) "
                                            "\u2014 skipping duplicate processing").arg(id, file));
                return done(true);
            }
        }
        processDownloaded(task, *message, done);
    });
}

// Checks everything that can fail cheaply before touching the file, then takes one of two ways to
// the staged path: a move for plain media, decryption for encrypted media. Both end in
// placeStaged. Each early exit goes through failCompletion, which releases the id and answers the
// waiters.
void BackgroundDownloadManager::processDownloaded(const TransferTask& task, const Message& message,
                                                  std::function<void(bool)> done)
{
    const QString id = message.id;
    Logger::info(QStringLiteral("DATABASE MESSAGE DETAILS:"));
    Logger::info(QStringLiteral("   Message ID: ") + id);
    Logger::info(QStringLiteral("   Sender ID: ") + message.senderId);
    Logger::info(QStringLiteral("   Conversation ID: ") + message.conversationId);
    Logger::info(QStringLiteral("   isEncrypted: ") + (message.isEncrypted ? QStringLiteral("true") : QStringLiteral("false")));
    const QString temp = task.filePath;
    if (temp.isEmpty()) return failCompletion(id, QStringLiteral("Downloaded file path is empty"), FailureKind::processing, done);
    if (!QFileInfo(temp).isFile())
        return failCompletion(id, QStringLiteral("Downloaded file not found: ") + temp, FailureKind::processing, done);
    Logger::info(QStringLiteral("Encrypted file: ") + temp);
    Logger::info(QStringLiteral("Encrypted file size: %1 bytes").arg(QFileInfo(temp).size()));
    if (parts_.ownId.isEmpty())
        return failCompletion(id, QStringLiteral("No current user available for decryption"), FailureKind::processing, done);
    QString error;
    const std::optional<CacheTarget> target = MediaDownloadRules::targetFor(message.type, id, message.originalFilename, &error);
    if (!target) return failCompletion(id, error, FailureKind::processing, done);
    const QString folder = QDir(parts_.documentsFolder).filePath(target->folder);
    if (!QDir().mkpath(folder)) return failCompletion(id, QStringLiteral("Cannot create ") + folder, FailureKind::processing, done);
    const QString staged = stagedPathFor(folder, id);
    // QFile::rename and QFile::copy refuse to overwrite an existing file, so a leftover from an
    // earlier attempt would make the move below fail.
    QFile::remove(staged);
    if (!message.isEncrypted) {
        // When renaming fails, the file is copied and the source removed. The comma expression
        // discards the result of that removal: once the copy exists, a source that cannot be
        // deleted does not fail the completion.
        if (!QFile::rename(temp, staged) && !(QFile::copy(temp, staged) && (QFile::remove(temp), true)))
            return failCompletion(id, QStringLiteral("Cannot move the file to ") + folder, FailureKind::processing, done);
        Logger::info(QStringLiteral("Plaintext media moved to: ") + staged);
        return placeStaged(task, message, *target, staged, done);
    }
    const QString iv = message.iv.value_or(QString());
    Logger::info(QStringLiteral("Decrypting with IV: ") + iv);
    const MediaDecryptionRequest request{id, message.conversationId, parts_.ownId, message.senderId, iv};
    // The lambda outlives this call, so it captures copies; target in particular is taken out of
    // the local optional.
    parts_.decryptor.decryptToFile(temp, staged, request, this,
                                   [this, task, message, target = *target, staged, done](const CryptoOutcome<bool>& result) {
        // Whatever was written before the error is removed first. Then the error decides: one that
        // mayOpenLater accepts ends as cancelled without a report to the server, any other counts
        // as a decryption failure, which is reported.
        if (!result.ok()) {
            QFile::remove(staged);
            if (EncryptionService::mayOpenLater(result.error)) return stopForKeys(task, message.id, result.error, done);
            return failCompletion(message.id, result.error, FailureKind::decryption, done);
        }
        Logger::info(QStringLiteral("Decryption successful (file-to-file) -> ") + staged);
        placeStaged(task, message, target, staged, done);
    });
}

// The check, the move and the video probing can be slow, so they run on the worker pool.
// QtConcurrent::run copies its arguments, so the references passed in here need not outlive the
// call. The continuation has this object as its context and so runs in its thread, where the row
// is written.
void BackgroundDownloadManager::placeStaged(const TransferTask& task, const Message& message, const CacheTarget& target,
                                            const QString& staged, std::function<void(bool)> done)
{
    const QString documents = parts_.documentsFolder;
    const QString finalPath = QDir(QDir(documents).filePath(target.folder)).filePath(target.fileName);
    QtConcurrent::run(orvo::workerPool(), placeInFolder, documents, message.type, message.id, staged, finalPath)
        .then(this, [this, task, message, done](const PlacedMedia& outcome) {
            if (!outcome.error.isEmpty()) return failCompletion(message.id, outcome.error, FailureKind::processing, done);
            storeCompleted(task, message, outcome, done);
        });
}

// The order matters: the row is written first, and only once that succeeded is the server told and
// the temporary file deleted. If the write fails, failCompletion takes over and no acknowledgment
// is sent.
void BackgroundDownloadManager::storeCompleted(const TransferTask& task, const Message& message, const PlacedMedia& outcome,
                                               std::function<void(bool)> done)
{
    const QString id = message.id;
    const QDir documents(parts_.documentsFolder);
    // Paths are stored relative to the documents folder: with /data as that folder,
    // /data/video_thumbnails/thumb_X.jpg is stored as video_thumbnails/thumb_X.jpg. The row
    // therefore stays valid if the folder itself moves.
    const QString relative = documents.relativeFilePath(outcome.finalPath);
    Logger::info(QStringLiteral("Saved decrypted file: ") + outcome.finalPath);
    Logger::info(QStringLiteral("Storing relative path: ") + relative);
    state_.updateMessageAfterDownload(id, relative).then(this, [this, task, id, outcome, documents, done](QFuture<void> stored) {
        try {
            // Rethrows an exception of the database write, which would otherwise go unnoticed in
            // the future.
            stored.waitForFinished();
        } catch (const std::exception& e) {
            return failCompletion(id, QString::fromUtf8(e.what()), FailureKind::processing, done);
        }
        Logger::info(QStringLiteral("Database updated with local file path"));
        // The thumbnail and dimension writes are started but not awaited, so the waiters may hear
        // of success before they finish, and their failure does not change the outcome. Since
        // dimensions are set for videos alone, the warning below does not appear for other types.
        if (outcome.thumbnail) {
            Logger::info(QStringLiteral("Thumbnail generated: ") + *outcome.thumbnail);
            (void)state_.updateMessageVideoThumbnailPath(id, documents.relativeFilePath(*outcome.thumbnail));
        } else if (outcome.dimensions) {
            Logger::warning(QStringLiteral("Thumbnail generation returned null"));
        }
        if (outcome.dimensions)
            (void)state_.updateMessageVideoDimensions(
                id, QString::fromUtf8(QJsonDocument(outcome.dimensions->toJson()).toJson(QJsonDocument::Compact)));
        Logger::info(QStringLiteral("DOWNLOAD & DECRYPTION COMPLETE: ") + id);
        Logger::info(QStringLiteral("Final path: ") + outcome.finalPath);
        sendDeliveryAcknowledgment(id);
        // Plain media was moved away earlier, so a file that no longer exists counts as deleted. A
        // file that cannot be removed is only logged; the message is already stored.
        QFile temp(task.filePath);
        if (!temp.exists() || temp.remove()) Logger::info(QStringLiteral("Deleted temp encrypted file"));
        else Logger::warning(QStringLiteral("Failed to delete temp file (non-fatal): ") + temp.errorString());
        completing_.remove(id);
        done(true);
    });
}

// Common end of the failing paths, apart from missing keys and an unreadable row. The kind chooses
// the prefix of the stored error, and only a decryption failure is also reported to the server; a
// full disk or a rejected file is not.
void BackgroundDownloadManager::failCompletion(const QString& messageId, const QString& error, FailureKind kind,
                                               std::function<void(bool)> done)
{
    Logger::error(QStringLiteral("Failed to process downloaded file: ") + error);
    Logger::warning(QStringLiteral("[DIAG_TRACE] media_dl message_id=%1 phase=decrypt_fail err_summary=%2")
                        .arg(messageId, kind == FailureKind::decryption ? QStringLiteral("decryption") : QStringLiteral("processing")));
    // The row is read again because another handler may have completed the message since the chain
    // began. Marking it failed without looking would hide a file that is there. If this read
    // throws, message stays empty and the failure is recorded as usual.
    MessageQueries(parts_.database).getMessageById(messageId).then(this, [this, messageId, error, kind, done](QFuture<std::optional<Message>> read) {
        completing_.remove(messageId);
        std::optional<Message> message;
        try {
            message = read.result();
        } catch (const std::exception& e) {
            Logger::warning(QStringLiteral("DUP COMPLETE RECOVERY: guard check threw %1 \u2014 falling through to normal "
                                           "failure handling").arg(QString::fromUtf8(e.what())));
        }
        // As at the start of the chain, both the status and an existing file are needed. The
        // waiters then get true although this attempt failed, because the media is available.
        if (message && message->downloadStatus == QLatin1String("completed")) {
            if (const QString file = ownLocalFile(message->mediaPath); !file.isEmpty()) {
                Logger::warning(QStringLiteral("DUP COMPLETE RECOVERY: %1 \u2014 our decrypt failed but another handler "
                                               "already produced a valid cached file at %2.").arg(messageId, file));
                return done(true);
            }
        }
        const QString prefix = kind == FailureKind::decryption ? QStringLiteral("Decryption failed: ")
                                                               : QStringLiteral("Media not stored: ");
        failRow(messageId, prefix + error, true);
        if (kind == FailureKind::decryption) sendDecryptionFailure(messageId);
        done(false);
    });
}

// Nothing is wrong with the file, its keys could not be read or fetched now:
// "cancelled" offers to download it again, for once they can; the fetched copy goes.
void BackgroundDownloadManager::stopForKeys(const TransferTask& task, const QString& messageId, const QString& error,
                                            std::function<void(bool)> done)
{
    Logger::warning(QStringLiteral("MEDIA DOWNLOAD: %1 not decrypted, its keys cannot be read or fetched now; it can be "
                                   "downloaded again once they can (%2)").arg(messageId, error));
    QFile::remove(task.filePath);
    // The waiters are answered after the write has ended, so they find the new status in the row.
    // A failed write is only logged: the id must be released and the waiters answered either way.
    state_.updateMessageDownloadStatus(messageId, DownloadStatus::cancelled, {0.0, std::nullopt, error}, true)
        .then(this, [this, messageId, done](QFuture<void> written) {
            try {
                written.waitForFinished();
            } catch (const std::exception& e) {
                Logger::warning(QStringLiteral("Download status of %1 not stored: %2").arg(messageId, QString::fromUtf8(e.what())));
            }
            completing_.remove(messageId);
            done(false);
        });
}

// Called after the row is stored, so the server does not hear of a download that the database
// lacks. The time is this machine's clock in UTC. The answer is just logged: a failed update
// neither changes the local row nor is repeated here.
void BackgroundDownloadManager::sendDeliveryAcknowledgment(const QString& messageId)
{
    Logger::info(QStringLiteral("MEDIA DOWNLOAD ACK: Sending for message: ") + messageId);
    if (!parts_.sendStatuses) return;
    const QJsonArray payload{QJsonObject{
        {QStringLiteral("message_id"), messageId},
        {QStringLiteral("media_downloaded_at"), StatusRpc::iso8601TimestamptzUtc(QDateTime::currentDateTimeUtc())}}};
    parts_.sendStatuses(payload, std::nullopt, this, [](const QJsonObject& answer) {
        if (answer.value(QStringLiteral("success")).toBool()) Logger::info(QStringLiteral("MEDIA DOWNLOAD ACK: Remote updated successfully"));
        else Logger::warning(QStringLiteral("MEDIA DOWNLOAD ACK: Remote update failed: ") +
                             QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
    });
}

// Reports through the same channel as the acknowledgment, with a status in place of a time.
// failCompletion calls it after failRow, and the answer has no effect on the outcome given to the
// waiters.
void BackgroundDownloadManager::sendDecryptionFailure(const QString& messageId)
{
    Logger::info(QStringLiteral("DECRYPTION_FAILED: Reporting to server for message: ") + messageId);
    if (!parts_.sendStatuses) return;
    const QJsonArray payload{QJsonObject{{QStringLiteral("message_id"), messageId},
                                         {QStringLiteral("status"), QStringLiteral("decryption_failed")}}};
    parts_.sendStatuses(payload, std::nullopt, this, [](const QJsonObject& answer) {
        if (answer.value(QStringLiteral("success")).toBool())
            Logger::info(QStringLiteral("DECRYPTION_FAILED: Server status updated successfully"));
        else Logger::error(QStringLiteral("DECRYPTION_FAILED: Failed to update server status: ") +
                           QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
    });
}

}  // namespace orvo::chat
