/*
 * Serves the voice note player from the chat database by forwarding to two helpers: one reads
 * message rows, the other writes the heard position and the download status. A missing message or
 * user comes back as none.
 */
#include "chat/voice/voice_note_store.h"

#include "chat/database/message_queries.h"
#include "chat/services/chat_current_user.h"
#include "chat/transfer/message_transfer_state.h"

namespace orvo::chat {

ChatVoiceNoteStore::ChatVoiceNoteStore(ChatDatabase& database, ChatCurrentUser& user)
    : user_(user),
      queries_(std::make_unique<MessageQueries>(database)),
      transfers_(std::make_unique<MessageTransferState>(database))
{
}

// Defined here because the header only forward-declares the types its unique pointers delete.
ChatVoiceNoteStore::~ChatVoiceNoteStore() = default;

QFuture<std::optional<VoiceNoteRow>> ChatVoiceNoteStore::messageById(const QString& messageId)
{
    return queries_->getMessageById(messageId).then([](const std::optional<Message>& message) {
        std::optional<VoiceNoteRow> row;
        if (!message) return row;
        // Filled by position, so the order must match `VoiceNoteRow`; swapping `iv` and `authTag`
        // would still compile.
        row = VoiceNoteRow{message->type,         message->senderId,         message->conversationId,
                           message->isEncrypted,  message->iv,               message->authTag,
                           message->mediaDuration, message->voiceLocalMaxPositionMs};
        return row;
    });
}

std::optional<QString> ChatVoiceNoteStore::currentUserId()
{
    // A throw from the user object becomes none, which callers read as nobody signed in.
    try {
        return user_.currentUserId();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QFuture<void> ChatVoiceNoteStore::updateVoiceLocalListenState(const QString& messageId, qint64 positionMs,
                                                              bool fullyPlayed)
{
    return transfers_->updateVoiceLocalListenState(messageId, positionMs, fullyPlayed);
}

QFuture<void> ChatVoiceNoteStore::markDownloadFailed(const QString& messageId, const QString& error)
{
    return transfers_->updateMessageDownloadStatus(messageId, DownloadStatus::failed, {std::nullopt, std::nullopt, error});
}

}  // namespace orvo::chat
