// The sending side of one signed-in user's chat, on the UI thread beside the
// keys it encrypts with: its own data service over the chat file, the
// pending queue in the preferences, the text sender, the outbox, forwards
// and reactions. At start the user's own queue elements become "failed"
// rows, then the outbox sends again what was left "sending". Made and ended
// with the chat session.
#pragma once

#include "chat/services/chat_outbox.h"
#include "chat/services/media_message_sender.h"
#include "chat/services/message_forwarder.h"
#include "chat/services/message_sender.h"
#include "chat/services/pending_message_queue.h"
#include "chat/services/reaction_sender.h"

#include <QObject>
#include <QSettings>

#include <functional>
#include <memory>

namespace orvo::backend {
class BackendSession;
class StorageClient;
}

namespace orvo::chat {

class BackgroundUploadManager;
class ChatDatabase;
class TransferQueue;

struct ChatSendingSetup {
    backend::BackendSession* backend = nullptr;
    backend::RestClient* rest = nullptr;
    backend::SupabaseQueryService* queries = nullptr;
    ChatDatabase* database = nullptr;
    EncryptionService* encryption = nullptr;
    GroupKeyService* groupKeys = nullptr;
    QString userId;
    // Status writes through the message service's status gate.
    std::function<QFuture<void>(const QString&, const QString&)> updateStatus;
    // The transfer queue media uploads go through; none: the process's
    // queue, and without one no media is sent.
    TransferQueue* transfers = nullptr;
    // Where "temp_uploads" and "sent_stickers" live; empty: the chat file's folder.
    QString documentsFolder;
};

class ChatSending : public QObject {
    Q_OBJECT
public:
    explicit ChatSending(const ChatSendingSetup& setup, QObject* parent = nullptr);
    ~ChatSending() override;

    // Recovers the pending queue, then starts the outbox; completes once the
    // queue's elements are rows (never fails).
    QFuture<void> start();
    [[nodiscard]] MessageSender& sender() { return *sender_; }
    // The data service the sends go through (direct chats, sequence numbers).
    [[nodiscard]] DatabaseService& data() { return *data_; }
    [[nodiscard]] ChatOutbox& outbox() { return *outbox_; }
    [[nodiscard]] MessageForwarder& forwarder() { return *forwarder_; }
    [[nodiscard]] ReactionSender& reactions() { return *reactions_; }
    // None without a transfer queue.
    [[nodiscard]] MediaMessageSender* media() { return media_.get(); }
    // None without a transfer queue.
    [[nodiscard]] BackgroundUploadManager* uploads() { return uploads_.get(); }

private:
    void startMedia(const ChatSendingSetup& setup);

    QString userId_;
    QSettings preferences_;
    std::unique_ptr<DatabaseService> data_;
    std::unique_ptr<PendingMessageQueue> queue_;
    std::unique_ptr<MessageSender> sender_;
    std::unique_ptr<backend::StorageClient> storage_;
    std::unique_ptr<BackgroundUploadManager> uploads_;
    std::unique_ptr<MediaMessageSender> media_;
    std::unique_ptr<ChatOutbox> outbox_;
    std::unique_ptr<MessageForwarder> forwarder_;
    std::unique_ptr<ReactionSender> reactions_;
};

}  // namespace orvo::chat
