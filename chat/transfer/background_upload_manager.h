// Sends the encrypted file of an image, video, voice, document or sticker
// message: the send path hands over the temporary encrypted file, this
// uploads it through the transfer queue to the sender's folder of the media
// bucket and, once the bytes are stored, inserts the message row into the
// backend, which is what makes the message reach its recipients. Upload state
// is mirrored in the local row for the bubbles.
//
// The transfer callbacks run on the queue's thread and write the row through
// a chat database instance of their own; the post-upload work (the backend
// insert with its retries, the server's answer) runs on this object's thread,
// where the backend session lives. One per signed-in session; the parts it is
// given must outlive it.
#pragma once

#include "chat/database/tables/messages_tables.h"
#include "chat/transfer/insert_line.h"
#include "chat/transfer/message_transfer_state.h"
#include "chat/transfer/transfer_queue.h"

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvo::backend {
class BackendSession;
class RestClient;
class StorageClient;
}  // namespace orvo::backend

namespace orvo::chat {

class ChatDatabase;
class DatabaseService;

class BackgroundUploadManager : public QObject {
public:
    struct Parts {
        TransferQueue& queue;
        backend::BackendSession& session;
        backend::RestClient& rest;
        backend::StorageClient& storage;
        DatabaseService& database;  // of this object's thread
        QString documentsFolder;    // "temp_uploads" lives in it
    };
    static constexpr const char* kBucket = "media_files";
    static constexpr int kInsertAttempts = 4;
    static constexpr std::chrono::milliseconds kProbeTimeout{8000};
    static constexpr std::chrono::minutes kSweepAge{5};

    explicit BackgroundUploadManager(Parts parts, QObject* parent = nullptr);
    ~BackgroundUploadManager() override;

    // Once per process: takes the queue's callbacks of group "default", marks
    // uploads that have no live task failed, cancels live tasks without a
    // pending message, then sweeps old temporary files.
    [[nodiscard]] QFuture<void> initialize();
    [[nodiscard]] QString buildSupabaseUploadUrl(const QString& storagePath) const;
    // "encrypted_<type>_messages/<user>/<id>.enc", the object of a row stored
    // before names were random (newer rows keep theirs); none for other types.
    [[nodiscard]] static std::optional<QString> storagePathFor(const QString& type, const QString& userId,
                                                              const QString& messageId);
    [[nodiscard]] QString tempFolder() const;

    // The task id (the message id) when the queue took the upload, else none
    // (the row then says why).
    [[nodiscard]] QFuture<std::optional<QString>> startMediaUpload(const QJsonObject& metadata, const QString& filePath,
                                                                   const QString& type, const QString& messageId,
                                                                   const QString& uploadUrl);
    // A resend whose bytes are stored already under the row's IV: only the
    // server row is inserted, as after an upload.
    void completeStoredUpload(const QString& messageId, const QJsonObject& metadata);
    [[nodiscard]] QFuture<void> cancelUpload(const QString& messageId);
    // Sends asked for together reach the server, and so every chat, in the
    // order asked: a send joins when it is asked for, and leaves when its row
    // is up, or it failed, was cancelled or paused, or never got to upload.
    void joinInsertLine(const QString& conversationId, const QString& messageId) { line_.join(conversationId, messageId); }
    void leaveInsertLine(const QString& messageId) { line_.leave(messageId); }
    void clearCancelledFlag(const QString& messageId);
    static void deleteTempEncryptedFile(const QString& tempFolder, const QString& messageId);

    // Downloads share the queue's group; their callbacks are handed on here.
    void setDownloadCallbacks(TransferQueue::StatusCallback onStatus, TransferQueue::ProgressCallback onProgress);

    // The wait before insert attempt k + 1 after k failures (1..3), `u` in [-1, 1].
    [[nodiscard]] static std::chrono::milliseconds insertRetryDelay(int failedAttempts, double u);
    using Schedule = std::function<void(std::chrono::milliseconds, QObject* context, std::function<void()>)>;
    // Tests give their own random source and clock.
    void setInsertRetryPolicy(std::function<double()> uniform, Schedule schedule);

    // The backend row of an uploaded message; none with `refusal` set when it
    // must not be shipped (encrypted media without IV, a caption or file name
    // that would leave in plain text).
    struct RemoteRow {
        QJsonObject row;
        QString refusal;
        bool ivMissing = false;
    };
    [[nodiscard]] static RemoteRow remoteRowOf(const Message& message, const QString& publicUrl,
                                               const QJsonObject& metadata);

private:
    struct TransferSide;
    static void onStatus(TransferSide& side, const TaskStatusUpdate& update);
    static void onProgress(TransferSide& side, const TaskProgressUpdate& update);
    void onUploadComplete(const TransferTask& task);
    void insertUploaded(const TransferTask& task);
    void onUploadFailed(const QString& messageId);
    // A cancelled task's object, in case its bytes were all stored already.
    void removeCancelledObject(const TransferTask& task);
    void failPostUpload(const QString& messageId, const QString& error);
    void insertWithRetry(const Message& message, const QString& publicUrl, const QJsonObject& metadata, int attempt,
                         std::function<void(std::optional<QString> error)> done);
    void insertOnce(const Message& message, const QString& publicUrl, const QJsonObject& metadata,
                    std::function<void(std::optional<QString> error, bool final)> done);
    void probe(const QString& messageId, std::function<void(std::optional<QJsonObject>)> done);
    void handleServerResponse(const QString& messageId, const QJsonObject& row);
    [[nodiscard]] QFuture<void> restoreInProgressUploads();
    void sweepOrphanedTempEncryptedFiles();

    // What the transfer thread's callbacks hold: their own chat database
    // instance and its writes, and the way back to this object while it lives.

    Parts parts_;
    // This thread's writes.
    MessageTransferState state_;
    std::shared_ptr<TransferSide> transferSide_;
    QSet<QString> cancelled_;
    InsertLine line_;
    bool initialized_ = false;
    bool attachedToStartCallbacks_ = false;
    TransferQueue::StatusCallback downloadStatus_;
    TransferQueue::ProgressCallback downloadProgress_;
    std::function<double()> uniform_;
    Schedule schedule_;
};

}  // namespace orvo::chat
