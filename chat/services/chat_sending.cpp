/*
 * Builds the senders of one session on top of each other and takes them down in reverse. The data
 * service and the pending queue come first, the text sender uses both, and the outbox sits on the
 * sender; media, forwards and reactions follow. The parts hold each other by plain pointer or
 * reference, so the order in the constructor and destructor matters. start() then lets the queue
 * recover before it starts the outbox.
 */
#include "chat/services/chat_sending.h"

#include "backend/client/storage_client.h"
#include "chat/database/chat_database.h"
#include "chat/services/database_service.h"
#include "chat/services/status_continuation.h"
#include "chat/transfer/background_upload_manager.h"
#include "chat/transfer/transfer_callbacks.h"

#include <QFileInfo>

namespace orvo::chat {

ChatSending::ChatSending(const ChatSendingSetup& setup, QObject* parent) : QObject(parent), userId_(setup.userId)
{
    // Checked before anything is built, as these are dereferenced below.
    if (!setup.backend || !setup.rest || !setup.queries || !setup.database)
        throw std::invalid_argument("chat sending without backend or chat file");
    data_ = std::make_unique<DatabaseService>(*setup.database, [] { return std::nullopt; }, &preferences_);
    data_->attachBackend(*setup.backend, *setup.rest);
    // Removing a member rotates the group's key at once, not at the next send.
    data_->attachGroupKeys(setup.groupKeys);
    queue_ = std::make_unique<PendingMessageQueue>(*setup.database, preferences_);
    MessageSenderParts parts;
    parts.data = data_.get();
    parts.encryption = setup.encryption;
    parts.groupKeys = setup.groupKeys;
    parts.rest = setup.rest;
    parts.queries = setup.queries;
    parts.pendingQueue = queue_.get();
    parts.userId = setup.userId;
    parts.updateStatus = setup.updateStatus;
    sender_ = std::make_unique<MessageSender>(parts);
    outbox_ = std::make_unique<ChatOutbox>(*sender_, *setup.database, setup.userId);
    // Must come after the outbox, which is handed the media sender, and before the forwarder,
    // whose media function depends on media_.
    startMedia(setup);
    MessageForwarder::MediaForward mediaCopies;
    if (media_) {
        mediaCopies = [sender = media_.get()](const Message& message, const QString& target,
                                              const std::optional<QString>& caption, qint64 count, const QString& origin) {
            return sender->forwardCopy(message, target, caption, count, origin);
        };
    }
    forwarder_ = std::make_unique<MessageForwarder>(*sender_, setup.userId, mediaCopies);
    reactions_ = std::make_unique<ReactionSender>(*data_, *setup.encryption, *setup.groupKeys, *setup.rest,
                                                  *setup.queries, setup.userId);
}

void ChatSending::startMedia(const ChatSendingSetup& setup)
{
    TransferQueue* transfers = setup.transfers ? setup.transfers : TransferCallbacks::processQueue();
    // media_ and uploads_ then stay null: the outbox keeps to text and gif rows, and the forwarder
    // gets an empty media function.
    if (!transfers || !setup.encryption || !setup.groupKeys) return;
    const QString documents = setup.documentsFolder.isEmpty() ? QFileInfo(setup.database->filePath()).absolutePath()
                                                              : setup.documentsFolder;
    storage_ = std::make_unique<backend::StorageClient>(*setup.backend);
    uploads_ = std::make_unique<BackgroundUploadManager>(
        BackgroundUploadManager::Parts{*transfers, *setup.backend, *setup.rest, *storage_, *data_, documents});
    (void)uploads_->initialize();
    MediaMessageSenderParts media;
    media.data = data_.get();
    media.crypto = {setup.encryption, setup.groupKeys, {}};
    media.uploads = uploads_.get();
    media.rest = setup.rest;
    media.queries = setup.queries;
    media.pendingQueue = queue_.get();
    media.userId = setup.userId;
    media.updateStatus = setup.updateStatus;
    media.documentsFolder = documents;
    media_ = std::make_unique<MediaMessageSender>(media);
    // This also reinstalls the outbox's hooks, so from here on its queries take media rows too.
    outbox_->setMediaSender(media_.get());
}

ChatSending::~ChatSending()
{
    // Those that hold the sender go first.
    reactions_.reset();
    forwarder_.reset();
    // Goes before media_, which it points to. The hooks left in the sender find the outbox gone
    // and answer true.
    outbox_.reset();
    media_.reset();
    // Its storage client was passed by reference and lives on until the members are destroyed
    // after this body.
    uploads_.reset();
    sender_.reset();
}

QFuture<void> ChatSending::start()
{
    QFuture<void> recovered = queue_->recover(*data_, userId_, this);
    // The recovery's result is not looked at. The future returned stands for the recovery alone,
    // not for the outbox's first pass.
    whenDone(recovered, this, [this](QFuture<void>) { outbox_->start(); });
    return recovered;
}

}  // namespace orvo::chat
