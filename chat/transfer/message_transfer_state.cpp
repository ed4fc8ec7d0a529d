#include "chat/transfer/message_transfer_state.h"

#include "chat/transfer/worker_ports.h"
#include "chat/utils/logger.h"

#include "base/sqlite/transaction.h"

#include <cmath>
#include <stdexcept>

namespace orvo::chat {

namespace {

const QString kById = QStringLiteral("\"id\" = ?");

int writeRow(ChatDatabaseBase& db, const QString& messageId, const MessagesCompanion& change,
             const QString& where = kById)
{
    return db.messages().update(change, where, {messageId});
}

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

void postChange(const QString& event, const QString& messageId)
{
    // A lost signal costs at most a late refresh: nothing to report.
    try {
        (void)WorkerPorts::post(QString::fromLatin1(WorkerPorts::kBgWritesMain),
                                {{QStringLiteral("event"), event}, {QStringLiteral("msgId"), messageId}});
    } catch (...) {
    }
}

}  // namespace

void MessageTransferState::_signalMainWorkerForDownloadChange(const QString& messageId)
{
    postChange(QStringLiteral("download_update"), messageId);
}

void MessageTransferState::signalMainWorkerForUploadChange(const QString& messageId)
{
    postChange(QStringLiteral("upload_update"), messageId);
}

QFuture<void> MessageTransferState::updateMessageUploadStatus(const QString& messageId, const QString& status,
                                                              const TransferStatusFields& fields)
{
    return database_.run([messageId, status, fields](ChatDatabaseBase& db) {
        MessagesCompanion change;
        change.uploadStatus = std::optional<QString>(status);
        if (fields.progress) change.uploadProgress = *fields.progress;
        if (fields.taskId) change.uploadTaskId = std::optional<QString>(*fields.taskId);
        if (fields.error) change.uploadError = std::optional<QString>(*fields.error);
        const auto now = std::optional<sql::DateTime>(sql::DateTime::currentDateTime());
        if (status == QLatin1String("uploading") && fields.taskId) change.uploadStartedAt = now;
        if (status == QLatin1String("completed")) change.uploadCompletedAt = now;
        const int changed = writeRow(db, messageId, change);
        Logger::debug(QStringLiteral("Upload status updated: %1 -> %2").arg(messageId, status));
        if (changed > 0) signalMainWorkerForUploadChange(messageId);
    });
}

QFuture<void> MessageTransferState::updateMessageUploadProgress(const QString& messageId, double progress)
{
    return database_.run([messageId, progress](ChatDatabaseBase& db) {
        MessagesCompanion change;
        change.uploadProgress = progress;
        if (writeRow(db, messageId, change) > 0) signalMainWorkerForUploadChange(messageId);
    });
}

QFuture<void> MessageTransferState::updateMessageDownloadStatus(const QString& messageId, DownloadStatus status,
                                                                const TransferStatusFields& fields,
                                                                bool onlyIfNotCompleted)
{
    return database_.run([messageId, status, fields, onlyIfNotCompleted](ChatDatabaseBase& db) {
        const QString name = downloadStatusName(status);
        try {
            MessagesCompanion change;
            change.downloadStatus = std::optional<QString>(name);
            if (fields.progress) change.downloadProgress = std::optional<double>(*fields.progress);
            if (fields.error) change.downloadError = std::optional<QString>(*fields.error);
            if (fields.taskId) change.downloadTaskId = std::optional<QString>(*fields.taskId);
            const auto now = std::optional<sql::DateTime>(sql::DateTime::currentDateTime());
            if (status == DownloadStatus::downloading && fields.progress && *fields.progress == 0.0)
                change.downloadStartedAt = now;
            if (status == DownloadStatus::completed) change.downloadCompletedAt = now;
            // The guard is part of the statement, so no interleaving can undo a
            // completed download; a row with no status yet is not completed.
            const int changed = onlyIfNotCompleted
                                    ? writeRow(db, messageId, change,
                                               QStringLiteral("\"id\" = ? AND \"download_status\" IS NOT 'completed'"))
                                    : writeRow(db, messageId, change);
            if (!onlyIfNotCompleted || changed > 0) {
                Logger::debug(QStringLiteral("Updated download status: %1 -> %2").arg(messageId, name));
                _signalMainWorkerForDownloadChange(messageId);
            } else {
                Logger::info(QStringLiteral("Download status write skipped for %1 \u2014 row already completed "
                                            "(monotonic guard blocked %2)")
                                 .arg(messageId, name));
            }
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Failed to update download status: ") + errorText(error));
            throw;
        }
    });
}

QFuture<void> MessageTransferState::updateMessageDownloadProgress(const QString& messageId, double progress)
{
    return database_.run([messageId, progress](ChatDatabaseBase& db) {
        try {
            MessagesCompanion change;
            change.downloadProgress = std::optional<double>(progress);
            (void)writeRow(db, messageId, change);
            if (!std::isfinite(progress)) throw std::invalid_argument("progress is not a finite number");
            const long percent = std::lround(progress * 100.0);
            if (percent % 25 == 0)
                Logger::debug(QStringLiteral("Download progress: %1 -> %2%").arg(messageId).arg(percent));
            _signalMainWorkerForDownloadChange(messageId);
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Failed to update download progress: ") + errorText(error));
        }
    });
}

QFuture<void> MessageTransferState::updateMessageAfterDownload(const QString& messageId, const QString& localPath)
{
    return database_.run([messageId, localPath](ChatDatabaseBase& db) {
        try {
            MessagesCompanion change;
            change.mediaPath = std::optional<QString>(localPath);
            change.downloadStatus = std::optional<QString>(QStringLiteral("completed"));
            change.downloadProgress = std::optional<double>(1.0);
            change.downloadError = std::optional<QString>();
            change.downloadCompletedAt = std::optional<sql::DateTime>(sql::DateTime::currentDateTime());
            (void)writeRow(db, messageId, change);
            Logger::info(QStringLiteral("Message updated after download: %1 -> %2").arg(messageId, localPath));
            _signalMainWorkerForDownloadChange(messageId);
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Failed to update message after download: ") + errorText(error));
            throw;
        }
    });
}

QFuture<void> MessageTransferState::updateMessageVideoThumbnailPath(const QString& messageId, const QString& path)
{
    return database_.run([messageId, path](ChatDatabaseBase& db) {
        MessagesCompanion change;
        change.videoThumbnailPath = std::optional<QString>(path);
        change.updatedAt = sql::DateTime::currentDateTime();
        (void)writeRow(db, messageId, change);
        _signalMainWorkerForDownloadChange(messageId);
    });
}

QFuture<void> MessageTransferState::updateMessageVideoDimensions(const QString& messageId, const QString& dimensionsJson)
{
    return database_.run([messageId, dimensionsJson](ChatDatabaseBase& db) {
        MessagesCompanion change;
        change.videoThumbnailDimensions = std::optional<QString>(dimensionsJson);
        (void)writeRow(db, messageId, change);
        _signalMainWorkerForDownloadChange(messageId);
    });
}

QFuture<void> MessageTransferState::updateMessageMediaFields(const QString& messageId,
                                                             const std::optional<QString>& mediaPath,
                                                             const MediaFields& fields)
{
    return database_.run([messageId, mediaPath, fields](ChatDatabaseBase& db) {
        try {
            MessagesCompanion change;
            change.mediaPath = mediaPath;
            if (fields.originalFilename) change.originalFilename = fields.originalFilename;
            if (fields.mediaSize) change.mediaSize = fields.mediaSize;
            if (fields.mediaDuration) change.mediaDuration = fields.mediaDuration;
            if (fields.waveformData) change.waveformData = fields.waveformData;
            (void)writeRow(db, messageId, change);
            Logger::info(QStringLiteral("Updated media fields for message: ") + messageId);
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Failed to update media fields: ") + errorText(error));
            throw;
        }
    });
}

QFuture<void> MessageTransferState::updateMessageServerTimestamp(const QString& messageId,
                                                                 const sql::DateTime& serverTime)
{
    return database_.run([messageId, serverTime](ChatDatabaseBase& db) {
        try {
            MessagesCompanion change;
            change.serverTimestamp = std::optional<sql::DateTime>(serverTime);
            // From now on it sorts by the server's time, as received messages do.
            change.sequenceNumber = serverTime.toMSecsSinceEpoch();
            (void)writeRow(db, messageId, change);
            Logger::debug(QStringLiteral("Updated message %1 server timestamp (display time preserved): %2")
                              .arg(messageId, serverTime.toString()));
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Failed to update server timestamp: ") + errorText(error));
        }
    });
}

QFuture<std::vector<Message>> MessageTransferState::getMessagesWithPendingUploads()
{
    return database_.run([](ChatDatabaseBase& db) {
        return db.messages().select(
            QStringLiteral("WHERE \"upload_status\" IN ('uploading', 'paused', 'pending')"));
    });
}

QFuture<std::vector<Message>> MessageTransferState::getMessagesNeedingDownload()
{
    return database_.run([](ChatDatabaseBase& db) {
        try {
            return db.messages().select(
                QStringLiteral("WHERE \"download_status\" IN ('pending', 'failed') ORDER BY \"created_at\" ASC"));
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Failed to get messages needing download: ") + errorText(error));
            return std::vector<Message>{};
        }
    });
}

QFuture<std::vector<Message>> MessageTransferState::getMessagesWithPendingDownloads()
{
    return database_.run([](ChatDatabaseBase& db) {
        try {
            return db.messages().select(
                QStringLiteral("WHERE \"download_status\" IN ('downloading', 'paused', 'pending')"
                               " ORDER BY \"download_started_at\" IS NULL, \"download_started_at\" DESC"));
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Failed to get messages with pending downloads: ") + errorText(error));
            return std::vector<Message>{};
        }
    });
}

QFuture<void> MessageTransferState::updateVoiceLocalListenState(const QString& messageId, qint64 positionMs,
                                                                bool fullyPlayed)
{
    return database_.run([messageId, positionMs, fullyPlayed](ChatDatabaseBase& db) {
        try {
            // One transaction: two overlapping calls cannot undo each other's furthest position.
            sql::Transaction tx(db.connection());
            const std::optional<Message> row = db.messages().findByKey(messageId);
            if (!row || (row->type != QLatin1String("voice") && row->type != QLatin1String("audio"))) return;
            const qint64 duration = row->mediaDuration.value_or(0);
            qint64 position = qMax<qint64>(0, positionMs);
            if (duration > 0 && position > duration) position = duration;
            const qint64 furthest = row->voiceLocalMaxPositionMs.value_or(0);
            MessagesCompanion change;
            change.voiceLocalFullyPlayed = fullyPlayed || row->voiceLocalFullyPlayed;
            change.voiceLocalMaxPositionMs =
                std::optional<qint64>(fullyPlayed && duration > 0 ? duration : qMax(furthest, position));
            change.updatedAt = sql::DateTime::currentDateTime();
            (void)writeRow(db, messageId, change);
            tx.commit();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Failed to update voice local listen state: ") + errorText(error));
        }
    });
}

}  // namespace orvo::chat
