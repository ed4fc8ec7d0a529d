// The media and transfer state of stored messages: upload and download status
// with progress, task id, error and times, the local file after a download,
// the server's time stamp of a sent message and how far a voice note was
// heard; and the queries that find transfers to resume at start. One per
// thread that writes transfer state (the UI thread, the transfer thread), over
// that thread's chat database instance, which must outlive it. Writes that
// the UI thread's live queries must see are announced through the
// "orvo_chat_bg_writes_main" port.
#pragma once

#include "chat/database/chat_database.h"
#include "chat/database/chat_message.h"
#include "chat/database/tables/messages_tables.h"

#include <QFuture>
#include <QString>

#include <optional>
#include <vector>

namespace orvo::chat {

// The optional fields of a status write; absent ones keep their stored value.
struct TransferStatusFields {
    std::optional<double> progress;
    std::optional<QString> taskId;
    std::optional<QString> error;
};

class MessageTransferState {
public:
    explicit MessageTransferState(ChatDatabase& database) : database_(database) {}

    // Failures reach the caller.
    [[nodiscard]] QFuture<void> updateMessageUploadStatus(const QString& messageId, const QString& status,
                                                          const TransferStatusFields& fields = {});
    [[nodiscard]] QFuture<void> updateMessageUploadProgress(const QString& messageId, double progress);
    // With `onlyIfNotCompleted` a completed row is left as it is, decided
    // inside the one UPDATE; a row with no status yet passes.
    [[nodiscard]] QFuture<void> updateMessageDownloadStatus(const QString& messageId, DownloadStatus status,
                                                            const TransferStatusFields& fields = {},
                                                            bool onlyIfNotCompleted = false);
    // Logs a failure instead of reporting it.
    [[nodiscard]] QFuture<void> updateMessageDownloadProgress(const QString& messageId, double progress);
    [[nodiscard]] QFuture<void> updateMessageAfterDownload(const QString& messageId, const QString& localPath);
    [[nodiscard]] QFuture<void> updateMessageVideoThumbnailPath(const QString& messageId, const QString& path);
    // {"width": w, "height": h} of a received video.
    [[nodiscard]] QFuture<void> updateMessageVideoDimensions(const QString& messageId, const QString& dimensionsJson);
    struct MediaFields {
        std::optional<QString> originalFilename;
        std::optional<qint64> mediaSize;
        std::optional<qint64> mediaDuration;
        std::optional<QString> waveformData;
    };
    // `mediaPath` is always written (none: NULL).
    [[nodiscard]] QFuture<void> updateMessageMediaFields(const QString& messageId, const std::optional<QString>& mediaPath,
                                                         const MediaFields& fields);
    // The displayed time stays, the order becomes the server's; logs a failure instead of reporting it.
    [[nodiscard]] QFuture<void> updateMessageServerTimestamp(const QString& messageId, const sql::DateTime& serverTime);

    [[nodiscard]] QFuture<std::vector<Message>> getMessagesWithPendingUploads();
    // Oldest first; empty on failure.
    [[nodiscard]] QFuture<std::vector<Message>> getMessagesNeedingDownload();
    // Latest started first, never-started last; empty on failure.
    [[nodiscard]] QFuture<std::vector<Message>> getMessagesWithPendingDownloads();

    // Furthest position heard and whether the note was heard to its end, read
    // and written in one transaction; voice and audio rows only. Logs a
    // failure instead of reporting it.
    [[nodiscard]] QFuture<void> updateVoiceLocalListenState(const QString& messageId, qint64 positionMs, bool fullyPlayed);

    // Tells the UI thread's receiver that the row changed; silent without one.
    static void _signalMainWorkerForDownloadChange(const QString& messageId);
    static void signalMainWorkerForUploadChange(const QString& messageId);

private:
    ChatDatabase& database_;
};

}  // namespace orvo::chat
