#include "chat/services/chat_sending.h"

#include "chat/services/database_service.h"
#include "chat/services/status_continuation.h"

namespace orvo::chat {

ChatSending::ChatSending(const ChatSendingSetup& setup, QObject* parent) : QObject(parent), userId_(setup.userId)
{
    if (!setup.backend || !setup.rest || !setup.queries || !setup.database)
        throw std::invalid_argument("chat sending without backend or chat file");
    data_ = std::make_unique<DatabaseService>(*setup.database, [] { return std::nullopt; }, &preferences_);
    data_->attachBackend(*setup.backend, *setup.rest);
    queue_ = std::make_unique<PendingMessageQueue>(preferences_);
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
    MessageForwarder::MediaForward mediaCopies;
    if (setup.uploads) {
        MediaMessageSenderParts media;
        media.data = data_.get();
        media.crypto = {setup.encryption, setup.groupKeys, {}};
        media.uploads = setup.uploads;
        media.rest = setup.rest;
        media.queries = setup.queries;
        media.pendingQueue = queue_.get();
        media.userId = setup.userId;
        media.updateStatus = setup.updateStatus;
        media.documentsFolder = setup.documentsFolder;
        media_ = std::make_unique<MediaMessageSender>(media);
        outbox_->setMediaSender(media_.get());
        mediaCopies = [sender = media_.get()](const Message& message, const QString& target,
                                              const std::optional<QString>& caption, qint64 count, const QString& origin) {
            return sender->forwardCopy(message, target, caption, count, origin);
        };
    }
    forwarder_ = std::make_unique<MessageForwarder>(*sender_, setup.userId, mediaCopies);
    reactions_ = std::make_unique<ReactionSender>(*data_, *setup.encryption, *setup.groupKeys, *setup.rest,
                                                  *setup.queries, setup.userId);
}

ChatSending::~ChatSending()
{
    // Those that hold the sender go first.
    reactions_.reset();
    forwarder_.reset();
    outbox_.reset();
    media_.reset();
    sender_.reset();
}

void ChatSending::start()
{
    whenDone(queue_->recover(*data_, userId_, this), this, [this](QFuture<void>) { outbox_->start(); });
}

}  // namespace orvo::chat
