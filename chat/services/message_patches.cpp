#include "chat/services/message_patches.h"

#include "chat/database/chat_queries.h"
#include "chat/database/message_preview.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/services/message_preview_texts.h"
#include "chat/utils/logger.h"

#include "base/sqlite/transaction.h"

namespace orvo::chat {

namespace {

void writeMessage(ChatDatabaseBase& db, const QString& messageId, const MessagesCompanion& change)
{
    (void)db.messages().update(change, QStringLiteral("\"id\" = ?"), {messageId});
}

// The chat list text follows a patched text message while it is the chat's last one.
void refreshPreview(ChatDatabaseBase& db, const Message& row, const QString& plaintext, const QString& status)
{
    const std::optional<Chat> chat = db.chats().findByKey(row.conversationId);
    if (!chat || chat->lastMessageId != row.id || row.type != QLatin1String("text")) return;
    QString preview = plaintext;
    if (preview.size() > 100) {
        // An emoji across the cut is left out whole rather than split.
        preview = plaintext.left(plaintext.at(99).isHighSurrogate() ? 99 : 100) + QStringLiteral("...");
    }
    if (row.isAnnouncement) preview = MessagePreviewTexts::announcementPrefixed(preview);
    ChatQueries::writeLastMessage(db, row.conversationId, row.id, preview, row.senderId, row.createdAt, status);
}

}  // namespace

QFuture<void> MessagePatches::updateMessageEncryptionMetadata(const QString& messageId, const QString& iv,
                                                              const std::optional<QString>& authTag)
{
    return database_.run([messageId, iv, authTag](ChatDatabaseBase& db) {
        MessagesCompanion change;
        change.iv = std::optional<QString>(iv);
        if (authTag) change.authTag = authTag;
        change.isEncrypted = true;
        writeMessage(db, messageId, change);
        Logger::info(QStringLiteral("STATE: Saved encryption metadata for %1 (IV: %2...)").arg(messageId, iv.left(8)));
    });
}

QFuture<void> MessagePatches::clearMessageEncryptionFieldsForPlaintextMedia(const QString& messageId)
{
    return database_.run([messageId](ChatDatabaseBase& db) {
        MessagesCompanion change;
        change.iv = std::optional<QString>();
        change.authTag = std::optional<QString>();
        change.isEncrypted = false;
        writeMessage(db, messageId, change);
        Logger::info(QStringLiteral("STATE: Cleared encryption fields (plaintext media) for ") + messageId);
    });
}

QFuture<void> MessagePatches::patchTextMessageCryptoAfterServerRewrap(const QString& messageId, const RewrapPatch& patch)
{
    return database_.run([messageId, patch](ChatDatabaseBase& db) {
        try {
            const std::optional<Message> row = db.messages().findByKey(messageId);
            if (!row) {
                Logger::warning(QStringLiteral("patchTextMessageCryptoAfterServerRewrap: message %1 not found").arg(messageId));
                return;
            }
            const sql::DateTime now = sql::DateTime::currentDateTime();
            MessagesCompanion change;
            change.content = std::optional<QString>(patch.plaintext);
            change.encryptedContent = std::optional<QString>(patch.ciphertext);
            change.iv = std::optional<QString>(patch.iv);
            change.authTag = patch.authTag;
            change.mentions = MessagePreviewTexts::mentionsJsonFromContent(patch.plaintext);
            change.updatedAt = now;
            change.isEncrypted = true;
            change.encryptionError = std::optional<QString>();
            if (patch.status) change.status = *patch.status;
            // The sender wrote the preview: cut as every stored reply preview is, never a refused row.
            if (patch.replyPreview) change.replyPreview = MessagePreview::cut(patch.replyPreview, MessagePreview::replyLimit);
            if (patch.setMessageEdited) {
                change.isEdited = true;
                change.editedAt = std::optional(patch.messageEditedAt.value_or(now));
            }
            // Row and chat preview together: a failure leaves neither half written.
            sql::Transaction tx(db.connection());
            writeMessage(db, messageId, change);
            Logger::info(QStringLiteral("\u2705 Text crypto rewrap: patched local fields for ") + messageId);
            refreshPreview(db, *row, patch.plaintext, patch.status.value_or(row->status));
            tx.commit();
            Logger::info(QStringLiteral("\u2705 Chat list preview refreshed for last message ") + messageId);
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("\u274C patchTextMessageCryptoAfterServerRewrap: ") + QString::fromUtf8(error.what()));
            throw;
        }
    });
}

QFuture<void> MessagePatches::updateMessagePlaintextAfterDecryption(const QString& messageId, const QString& plaintext)
{
    return database_.run([messageId, plaintext](ChatDatabaseBase& db) {
        try {
            const std::optional<Message> row = db.messages().findByKey(messageId);
            MessagesCompanion change;
            change.content = std::optional<QString>(plaintext);
            change.mentions = MessagePreviewTexts::mentionsJsonFromContent(plaintext);
            change.updatedAt = sql::DateTime::currentDateTime();
            change.encryptionError = std::optional<QString>();
            sql::Transaction tx(db.connection());
            writeMessage(db, messageId, change);
            Logger::info(QStringLiteral("\u2705 Decrypt retry: updated plaintext for ") + messageId);
            if (row) refreshPreview(db, *row, plaintext, row->status);
            tx.commit();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("\u274C updateMessagePlaintextAfterDecryption: ") + QString::fromUtf8(error.what()));
        }
    });
}

QFuture<void> MessagePatches::updateMessageAfterPlaintextEditFromServer(const QString& messageId, const QString& text,
                                                                        bool edited,
                                                                        const std::optional<sql::DateTime>& editedAt)
{
    return database_.run([messageId, text, edited, editedAt](ChatDatabaseBase& db) {
        try {
            const std::optional<Message> row = db.messages().findByKey(messageId);
            if (!row) return;
            MessagesCompanion change;
            change.content = std::optional<QString>(text);
            change.mentions = MessagePreviewTexts::mentionsJsonFromContent(text);
            change.isEdited = edited;
            if (editedAt) change.editedAt = editedAt;
            change.updatedAt = sql::DateTime::currentDateTime();
            sql::Transaction tx(db.connection());
            writeMessage(db, messageId, change);
            refreshPreview(db, *row, text, row->status);
            tx.commit();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("\u274C updateMessageAfterPlaintextEditFromServer: ") +
                          QString::fromUtf8(error.what()));
        }
    });
}

QFuture<void> MessagePatches::updateMessageForwardMetadata(const QString& messageId, bool forwarded,
                                                           const std::optional<QString>& forwardedFrom,
                                                           qint64 forwardCount)
{
    return database_.run([messageId, forwarded, forwardedFrom, forwardCount](ChatDatabaseBase& db) {
        try {
            MessagesCompanion change;
            change.isForwarded = forwarded;
            change.forwardedFrom =
                forwardedFrom && !forwardedFrom->isEmpty() ? forwardedFrom : std::optional<QString>();
            change.forwardCount = forwardCount;
            change.updatedAt = sql::DateTime::currentDateTime();
            writeMessage(db, messageId, change);
            Logger::info(QStringLiteral("\u2705 Updated forward metadata for message: ") + messageId);
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("\u274C Error updating forward metadata: ") + QString::fromUtf8(error.what()));
        }
    });
}

}  // namespace orvo::chat
