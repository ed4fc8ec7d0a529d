// Sends an image, sticker, video, voice note or document. The local row
// comes first ("sending", the chat preview), so the message shows at once;
// then, holding a slot of the media limiter, the file is encrypted file to
// file on a worker into "temp_uploads/<id>.enc" and handed to the upload
// manager, whose completion inserts the server row. The caption, a reply
// preview and a document's name travel sealed beside the file; a file is
// never uploaded in plain bytes. A send that only met an unreachable backend
// stays "sending" for the outbox.
//
// The stored object and the server row's IV always belong together: a
// resend asks the server first, and a row there is kept as it is; without
// it, bytes already stored are kept with the IV they were encrypted under and
// only the row is inserted; otherwise the file is encrypted anew and its
// upload replaces any earlier object. Lives on the UI thread.
#pragma once

#include "base/sqlite/date_time.h"
#include "chat/services/message_forwarder.h"
#include "chat/services/outgoing_media_file.h"

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvo::backend {
class RestClient;
class SupabaseQueryService;
}  // namespace orvo::backend

namespace orvo::chat {

class BackgroundUploadManager;
class DatabaseService;
class PendingMessageQueue;
class SendLimiter;
struct Chat;

// The named parameters the four sends share.
struct MediaSendOptions {
    std::optional<QString> providedMessageId;
    std::optional<QString> recipientId;
    std::optional<QString> replyToMessageId;
    std::optional<QString> replyPreviewContent;
    std::optional<QString> replyMediaPath;
    std::optional<QString> replyMessageType;
    bool isForwarded = false;
    std::optional<QString> forwardedFrom;
    qint64 forwardCount = 0;
};

struct MediaSendRequest {
    QString type;  // "image", "sticker", "video", "voice", "document"
    QString conversationId;
    QString filePath;
    std::optional<QString> caption;
    std::optional<qint64> durationMs;      // video, voice
    std::optional<QString> thumbnailPath;  // video
    std::optional<QSize> dimensions;       // video
    std::optional<qint64> fileSize;        // video's size as given; document's when above 0
    QList<double> waveform;                // voice
    QString fileName;                      // document
    QString mimeType;                      // document
    MediaSendOptions options;
};

struct MediaMessageSenderParts {
    DatabaseService* data = nullptr;
    OutgoingMediaFile::Parts crypto;
    BackgroundUploadManager* uploads = nullptr;
    backend::RestClient* rest = nullptr;
    backend::SupabaseQueryService* queries = nullptr;
    PendingMessageQueue* pendingQueue = nullptr;
    SendLimiter* limiter = nullptr;  // none: the process's media limiter
    QString userId;                  // empty: nobody signed in
    std::function<QFuture<void>(const QString& messageId, const QString& status)> updateStatus;
    QString documentsFolder;  // "sent_stickers" lives in it
    int probeTimeoutMs = 8000;
};

class MediaMessageSender : public QObject {
    Q_OBJECT
public:
    explicit MediaMessageSender(MediaMessageSenderParts parts, QObject* parent = nullptr);
    ~MediaMessageSender() override;

    // True once the upload is enqueued (or the server already holds the
    // message); false otherwise, the row saying how it ended.
    [[nodiscard]] QFuture<bool> send(const MediaSendRequest& request);
    [[nodiscard]] QFuture<bool> sendImageMessage(const std::optional<QString>& caption, const QString& conversationId,
                                                 const QString& path, const MediaSendOptions& options = {},
                                                 const QString& messageTypeOverride = QStringLiteral("image"));
    [[nodiscard]] QFuture<bool> sendVideoMessage(const std::optional<QString>& caption, const QString& conversationId,
                                                 std::optional<qint64> durationMs, const QString& path,
                                                 const std::optional<QString>& thumbnailPath,
                                                 const std::optional<QSize>& dimensions,
                                                 const MediaSendOptions& options = {},
                                                 std::optional<qint64> fileSizeBytes = std::nullopt);
    [[nodiscard]] QFuture<bool> sendVoiceMessage(const QString& conversationId, std::chrono::microseconds duration,
                                                 const QString& path, const QList<double>& waveform,
                                                 const MediaSendOptions& options = {});
    [[nodiscard]] QFuture<bool> sendDocumentMessage(const std::optional<QString>& caption,
                                                    const QString& conversationId, const QString& fileName,
                                                    const QString& path, const QString& mimeType,
                                                    const MediaSendOptions& options = {},
                                                    std::optional<qint64> fileSize = std::nullopt);
    // A copy of a sticker kept in "sent_stickers/<id>.webp", sent forwarded.
    [[nodiscard]] QFuture<bool> sendStickerMessage(const QString& conversationId, qint64 forwardCount,
                                                   const QString& origin, const QString& sourcePath);
    // The media copy of a forward (the forwarder's MediaForward).
    [[nodiscard]] QFuture<bool> forwardCopy(const Message& message, const QString& target,
                                            const std::optional<QString>& caption, qint64 forwardCount,
                                            const QString& origin);
    // A media message left "sending", sent again by the outbox.
    [[nodiscard]] QFuture<bool> resend(const Message& row);
    [[nodiscard]] bool isSending(const QString& messageId) const { return inFlight_.contains(messageId); }

    // The local row of a new send, by its kind ("sending", the caption in plain text).
    [[nodiscard]] static MessagesCompanion storedRow(const MediaSendRequest& request, const QString& messageId,
                                                     const QString& chatId, const QString& senderId,
                                                     qint64 sequenceNumber, const sql::DateTime& now);
    [[nodiscard]] static QString previewText(const MediaSendRequest& request);
    [[nodiscard]] static QString waveformJson(const QList<double>& waveform);
    // A forwarded voice note's waveform text: a JSON array, or numbers split
    // at commas; anything unreadable gives 50 values alternating 0.3 and 0.7.
    [[nodiscard]] static QList<double> parseWaveform(const std::optional<QString>& text);
    // {"width": w, "height": h} with whole numbers only; else none.
    [[nodiscard]] static std::optional<QSize> parseDimensions(const std::optional<QString>& text);
    // The file's length when it exists, else none.
    [[nodiscard]] static std::optional<qint64> fileLength(const QString& path);

signals:
    void sendFinished(const QString& messageId, bool enqueued);

private:
    struct Send;
    using SendPtr = std::shared_ptr<Send>;

    void checkAccessThenStore(const SendPtr& send);
    void storeLocally(const SendPtr& send);
    void storeNew(const SendPtr& send);
    void resendStored(const SendPtr& send, const Message& stored);
    void enterStage(const SendPtr& send);
    [[nodiscard]] QFuture<bool> prepareAndEnqueue(const SendPtr& send);
    // The peer of a direct conversation; `unreachable` when the backend could not say.
    void withRecipient(const SendPtr& send, std::function<void(std::optional<QString>, bool unreachable)> then);
    void afterEncryption(const SendPtr& send, const OutgoingMediaFile::Outcome& outcome,
                         const std::shared_ptr<QPromise<bool>>& stage);
    // The object's name kept on the row, or a fresh one kept there first.
    void keptStoragePath(const SendPtr& send, const std::optional<Message>& stored,
                         std::function<void(std::optional<QString>)> then);
    void startUpload(const SendPtr& send, const QJsonObject& metadata, const QString& path,
                     std::function<void(bool)> yield, std::function<void()> fail);
    void insertStoredObject(const SendPtr& send, const Message& stored);
    void cleanupEncryptionData(const Message& stored);
    [[nodiscard]] bool isChatOwnFile(const QString& path) const;
    void lastChance(const SendPtr& send, const QString& error);
    void stopGone(const SendPtr& send, const std::function<void(bool)>& yield);
    void setStatus(const SendPtr& send, const QString& status, std::function<void()> then);
    void setProgress(const QString& messageId, double fraction);
    void finish(const SendPtr& send, bool enqueued);

    MediaMessageSenderParts parts_;
    QHash<QString, QFuture<bool>> inFlight_;
    QList<std::weak_ptr<QPromise<bool>>> openStages_;
    sql::DateTime lastCreatedAt_;
    bool ending_ = false;
};

}  // namespace orvo::chat
