// Sends one message whose body is text (a typed text, a forwarded text, a GIF
// descriptor, a report). The local row comes first, so the message shows at
// once and survives a crash; then the text is encrypted end to end and the
// row inserted on the backend with an empty `content`. An insert whose answer
// was lost is settled by reading the server's row; a duplicate id means the
// row is already there. When the local database fails, a reduced "failed" row
// is written, and when even that fails the message goes to the pending queue.
// A send that failed only because the backend was unreachable stays
// "sending", direct and group alike, for the outbox to send again.
// Lives on the thread of the encryption service (the UI thread).
#pragma once

#include "chat/crypto/encrypted_data.h"
#include "chat/services/pending_message_queue.h"

#include <QFuture>
#include <QJsonObject>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvo::backend {
class RestClient;
class SupabaseQueryService;
}  // namespace orvo::backend

namespace orvo::chat {

struct Chat;
struct Message;
class ChatDatabaseBase;
class DatabaseService;
class EncryptionService;
class GroupKeyService;
struct SealOutcome;
struct SealTarget;

struct TextSendRequest {
    QString content;
    QString conversationId;
    QString messageType = QStringLiteral("text");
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

struct MessageSenderParts {
    DatabaseService* data = nullptr;
    EncryptionService* encryption = nullptr;
    GroupKeyService* groupKeys = nullptr;
    backend::RestClient* rest = nullptr;
    backend::SupabaseQueryService* queries = nullptr;
    PendingMessageQueue* pendingQueue = nullptr;
    QString userId;  // empty: nobody signed in
    // Status writes through the status gate; none: the data service's forward-only write.
    std::function<QFuture<void>(const QString& messageId, const QString& status)> updateStatus;
    int insertTimeoutMs = 15000;
    int probeTimeoutMs = 8000;
};

class MessageSender : public QObject {
    Q_OBJECT
public:
    explicit MessageSender(MessageSenderParts parts, QObject* parent = nullptr);
    ~MessageSender() override;

    // True when the server holds the message.
    [[nodiscard]] QFuture<bool> sendMessage(const TextSendRequest& request);
    // Whether a send of the id is under way.
    [[nodiscard]] bool isSending(const QString& messageId) const { return inFlight_.contains(messageId); }
    // Asked before a new message goes out: the older ones of its conversation
    // that wait "sending", read on the database's worker in the task that
    // stores the new row; then sent first, true once they went (none: at
    // once); false leaves it "sending" behind them. The outbox answers it.
    struct OlderFirst {
        std::function<std::vector<Message>(ChatDatabaseBase& db, const QString& conversationId, const QString& messageId)>
            read;
        std::function<QFuture<bool>(const std::vector<Message>& older)> send;
    };
    void setOlderFirst(OlderFirst olderFirst) { olderFirst_ = std::move(olderFirst); }
    // A conversation whose access check answered "member" is checked again after this long.
    static constexpr qint64 kAccessCheckFreshMs = 60000;

    // The row the backend's `messages` table gets (the text itself never).
    struct Sealed {
        EncryptedData content;
        std::optional<EncryptedData> preview;
        std::optional<int> epoch;  // group conversations only
    };
    [[nodiscard]] static QJsonObject remoteRow(const TextSendRequest& request, const QString& messageId,
                                               const QString& senderId, const Sealed& sealed);

    // The other member of a direct conversation by the server's participants
    // (none when there is no other); or the error of the read.
    using Recipient = std::function<void(std::optional<QString> recipient, const QString& error)>;
    static void lookUpRecipient(backend::SupabaseQueryService& queries, backend::RestClient& rest, QObject* context,
                                const QString& conversationId, const QString& me, Recipient done);

    // The server's status of a row of `messages`, none when it has no such
    // row; or the error of the read (a time-out after `timeoutMs` included).
    using Probed = std::function<void(std::optional<QString> status, QString error)>;
    static void probeMessageOnServer(backend::RestClient& rest, QObject* context, const QString& messageId,
                                     int timeoutMs, Probed done);

signals:
    // A send ended; `onServer` as the result.
    void sendFinished(const QString& messageId, bool onServer);

private:
    struct Send;
    struct Local;
    using SendPtr = std::shared_ptr<Send>;

    void storeLocally(const SendPtr& send);
    [[nodiscard]] std::function<Local(ChatDatabaseBase&)> storeTask(const SendPtr& send,
                                                                  const std::optional<QString>& chatId) const;
    void storeInChat(const SendPtr& send, const Chat& chat);
    void retryInChat(const SendPtr& send, const Chat& chat);
    void afterStored(const SendPtr& send, const Local& local);
    void goAfterOlder(const SendPtr& send, const std::vector<Message>& older);
    void encryptAndInsert(const SendPtr& send);
    void seal(const SendPtr& send, const SealTarget& target);
    void sealFailed(const SendPtr& send, const SealOutcome& outcome);
    void insertRemote(const SendPtr& send);
    void onDuplicate(const SendPtr& send);
    void recoverAmbiguousInsert(const SendPtr& send, const QString& error, bool offline);
    void runBackgroundAccessCheck(const SendPtr& send);
    void safetyNet(const SendPtr& send, const QString& error);
    void setStatus(const SendPtr& send, const QString& status, std::function<void()> then);
    void finish(const SendPtr& send, bool onServer);

    MessageSenderParts parts_;
    QHash<QString, int> inFlight_;
    OlderFirst olderFirst_;
    // When each conversation's access check last answered "member".
    QHash<QString, qint64> memberSince_;
};

}  // namespace orvo::chat
