// Fetches the encrypted file of a received image, video, voice note, document
// or sticker through the transfer queue into "temp_downloads", decrypts it
// with the conversation's key into the cache folder of its kind under a
// temporary name, checks that the content is what the kind says, and only
// then gives it its final name; stores the path relative to the documents
// folder, makes a thumbnail and reads the size of videos, tells the backend
// the media was downloaded and removes the temporary file. Progress and
// failures are mirrored in the message row; start-up repairs what an earlier
// run left unfinished. A file not decrypted only because the keys could not be
// read (a locked keyring) is no failure: its row says the download stopped,
// to be started again, and its sender hears nothing.
//
// Outside data is hostile: only this backend's public media objects are
// fetched, ids must be UUIDs and kinds known before a file name is built, a
// download stops past its kind's limit or its declared size (plus the tag),
// and nothing is written outside the chat's folders.
//
// Lives on one thread (the session's UI thread, where the encryption services
// are); `startMediaDownload` and the transfer callbacks may be called from
// any thread. The parts must outlive it.
#pragma once

#include "chat/database/chat_message.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/media/media_download_rules.h"
#include "chat/services/status_rpc.h"
#include "chat/transfer/message_transfer_state.h"
#include "chat/transfer/transfer_queue.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvo::chat {

class ChatDatabase;
class MediaFileDecryptor;
// A medium in its final place: defined with the completion.
struct PlacedMedia;

struct MediaDownloadStart {
    std::optional<qint64> sizeBytes;
    bool userInitiated = false;
};

class BackgroundDownloadManager : public QObject {
public:
    struct Parts {
        TransferQueue& queue;
        ChatDatabase& database;
        MediaFileDecryptor& decryptor;
        StatusBatchSender sendStatuses;
        QString ownId;          // the signed-in chat user
        QUrl backendUrl;        // whose public media objects may be fetched
        QString documentsFolder;  // the chat's own media folders live in it
    };
    static constexpr std::chrono::milliseconds kProgressWriteInterval{750};
    static constexpr double kProgressWriteStep = 0.05;
    static constexpr int kThumbnailSize = 320;
    static constexpr int kThumbnailQuality = 85;

    explicit BackgroundDownloadManager(Parts parts, QObject* parent = nullptr);
    ~BackgroundDownloadManager() override;

    // Once: takes the download updates of the queue, then repairs the rows an
    // earlier run left downloading and those marked failed whose file is there.
    [[nodiscard]] QFuture<void> initialize();
    [[nodiscard]] QString tempFolder() const;

    // Any thread. The task id (the message id) when a task is live or was
    // enqueued; none when starting failed (the row then says why).
    std::optional<QString> startMediaDownload(const QVariantMap& metadata, const QString& mediaUrl,
                                              const QString& messageId, const QString& type,
                                              const MediaDownloadStart& options = MediaDownloadStart());
    // Downloads and stores one medium, waiting for the outcome: true when stored.
    [[nodiscard]] QFuture<bool> downloadAndProcessMedia(const QVariantMap& metadata, const QString& mediaUrl,
                                                        const QString& messageId, const QString& type,
                                                        std::optional<qint64> sizeBytes);
    void retryDownload(const QString& messageId);
    void cancelDownload(const QString& messageId);

    // This object's thread; the queue's updates arrive here.
    void onDownloadStatusChanged(const TaskStatusUpdate& update);
    void onDownloadProgress(const TaskProgressUpdate& update);
    // Thread-safe forwarders to the two above while this object lives.
    [[nodiscard]] TransferQueue::StatusCallback statusCallback() const;
    [[nodiscard]] TransferQueue::ProgressCallback progressCallback() const;

    // The received video's thumbnail "video_thumbnails/thumb_<id>.jpg" in
    // `documentsFolder`: kept when there, else made; none on failure. Blocking.
    [[nodiscard]] static std::optional<QString> generateThumbnailForReceivedVideo(const QString& documentsFolder,
                                                                                  const QString& videoPath,
                                                                                  const QString& messageId);
    // Milliseconds of a steady clock; tests give their own.
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
    // Whether the row's media is already local.
    [[nodiscard]] static bool isDownloadAlreadyCompleted(const Message& message);

private:
    struct Side;
    struct ProgressThrottle {
        qint64 lastWriteMs = std::numeric_limits<qint64>::min() / 2;
        double lastValue = -1.0;
    };
    enum class FailureKind { processing, decryption };

    std::optional<TransferTask> buildTask(const QVariantMap& metadata, const QString& mediaUrl, const QString& messageId,
                                          const QString& type, std::optional<qint64> sizeBytes, int retries,
                                          bool allowPause, QString* refusal) const;
    void failRow(const QString& messageId, const QString& error, bool onlyIfNotCompleted = false);
    void onDownloadComplete(const TransferTask& task, std::function<void(bool)> done = {});
    void processDownloaded(const TransferTask& task, const Message& message, std::function<void(bool)> done);
    void placeStaged(const TransferTask& task, const Message& message, const CacheTarget& target,
                     const QString& staged, std::function<void(bool)> done);
    void storeCompleted(const TransferTask& task, const Message& message, const PlacedMedia& outcome,
                        std::function<void(bool)> done);
    void failCompletion(const QString& messageId, const QString& error, FailureKind kind, std::function<void(bool)> done);
    void stopForKeys(const TransferTask& task, const QString& messageId, const QString& error, std::function<void(bool)> done);
    void onDownloadFailed(const TaskStatusUpdate& update);
    void sendDeliveryAcknowledgment(const QString& messageId);
    void sendDecryptionFailure(const QString& messageId);
    [[nodiscard]] QFuture<void> restoreInProgressDownloads();
    [[nodiscard]] QFuture<void> recoverFalselyFailedDownloads();
    void ignoreLateOr(const QString& messageId, const QString& what, std::function<void()> otherwise);
    // The stored path's file when it lies inside the chat's own folders.
    [[nodiscard]] QString ownLocalFile(const std::optional<QString>& stored) const;

    Parts parts_;
    MessageTransferState state_;
    std::shared_ptr<Side> side_;
    QHash<QString, ProgressThrottle> progressThrottles_;
    QSet<QString> completing_;
    QHash<QString, QList<std::function<void(bool)>>> completionWaiters_;
    std::function<qint64()> clock_;
    bool initialized_ = false;
    bool attached_ = false;
};

}  // namespace orvo::chat
