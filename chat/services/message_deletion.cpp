#include "chat/services/message_deletion.h"

#include "chat/database/chat_queries.h"
#include "chat/database/chat_time_text.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/services/media_path_resolver.h"
#include "chat/services/message_preview_texts.h"
#include "chat/services/message_reactions.h"
#include "chat/utils/logger.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace orvo::chat {

namespace {

QString lastPreviewOf(const Message& row)
{
    QString preview;
    if (row.type == QLatin1String("text")) {
        preview = row.content.value_or(QString());
        if (preview.size() > 100) {
            preview = preview.left(preview.at(99).isHighSurrogate() ? 99 : 100) + QStringLiteral("...");
        }
    } else {
        preview = MessagePreviewTexts::mediaTypeDisplayText(row.type);
    }
    return row.isAnnouncement ? MessagePreviewTexts::announcementPrefixed(preview) : preview;
}

// Deletes a media file of the message only where the chat keeps its own files.
void deleteOwnFile(const QString& stored)
{
    if (!MediaPathResolver::isInsideMediaFolders(stored)) {
        Logger::info(QStringLiteral("Keeping file outside the chat's media folders: ") + stored);
        return;
    }
    MessageDeletion::_deletePhysicalFile(MediaPathResolver::resolve(stored));
}

void refreshChatAfter(ChatDatabaseBase& db, const QString& conversationId)
{
    const std::optional<Message> last = db.messages().selectOne(
        QStringLiteral("WHERE \"conversation_id\" = ? ORDER BY \"sequence_number\" DESC, "
                       "julianday(\"created_at\") DESC, \"created_at\" DESC LIMIT 1"),
        {conversationId});
    if (!last) {
        Logger::info(QStringLiteral("No messages left in chat - clearing last message fields"));
        (void)db.connection().execute(
            "UPDATE \"chats\" SET \"last_message_id\" = NULL, \"last_message_at\" = NULL, "
            "\"last_message_sender_id\" = NULL, \"last_message_status\" = NULL, \"last_message_text\" = ?, "
            "\"updated_at\" = ? WHERE \"id\" = ?",
            {QStringLiteral("No messages yet"), ChatTimeText::write(sql::DateTime::currentDateTime()), conversationId});
        Logger::info(QStringLiteral("Chat preview cleared - no messages remain"));
        return;
    }
    Logger::info(QStringLiteral("Found new last message: ") + last->id);
    const bool system = last->type == QLatin1String("system");
    ChatQueries::writeLastMessage(db, conversationId, last->id, lastPreviewOf(*last),
                                  system ? std::nullopt : std::optional(last->senderId), last->createdAt,
                                  last->status);
    Logger::info(QStringLiteral("Chat preview updated with new last message"));
}

// A reaction's preview names the reaction, which is no stored row, and quotes
// the message reacted to: with that message gone the quote must go too.
bool previewQuotesReactedMessage(ChatDatabaseBase& db, const Chat& chat, const Message& row)
{
    if (!chat.lastMessageId || MessageReactions::_parseReactionsJson(row.reactions).empty()) return false;
    return !db.connection().queryValue("SELECT 1 FROM \"messages\" WHERE \"id\" = ?", {*chat.lastMessageId}).has_value();
}

void deleteRowAndRefresh(ChatDatabaseBase& db, const Message& row)
{
    const std::optional<Chat> chat = db.chats().findByKey(row.conversationId);
    const bool wasLast = chat && chat->lastMessageId == row.id;
    const bool quoted = chat && !wasLast && previewQuotesReactedMessage(db, *chat, row);
    if (wasLast) Logger::info(QStringLiteral("Deleted message was last message in chat - updating chat preview"));
    if (quoted) Logger::info(QStringLiteral("Deleted message was quoted by the chat's reaction preview - updating chat preview"));
    (void)db.connection().execute("DELETE FROM \"messages\" WHERE \"id\" = ?", {row.id});
    if (wasLast || quoted) refreshChatAfter(db, row.conversationId);
}

void deleteFilesOf(ChatDatabaseBase& db, const Message& row)
{
    const QString media = row.mediaPath.value_or(QString());
    const QString thumbnail = row.videoThumbnailPath.value_or(QString());
    // Decided before anything is deleted.
    const bool mediaShared = !media.isEmpty() && MessageDeletion::referencedElsewhere(db, media, row.id);
    const bool thumbnailShared =
        !thumbnail.isEmpty() && MessageDeletion::referencedElsewhere(db, thumbnail, row.id);
    if (!media.isEmpty()) {
        if (mediaShared) {
            Logger::info(QStringLiteral("Skipping file unlink — mediaPath shared by another message: ") + media);
        } else {
            deleteOwnFile(media);
        }
    }
    if (!thumbnail.isEmpty()) {
        if (thumbnailShared) {
            Logger::info(QStringLiteral("Skipping thumbnail unlink — videoThumbnailPath shared by another message: ") +
                         thumbnail);
        } else {
            deleteOwnFile(thumbnail);
        }
    }
    if (!media.isEmpty() && !mediaShared) {
        for (const QString& copy : MessageDeletion::encryptedCopiesOf(media)) deleteOwnFile(copy);
    }
}

}  // namespace

QStringList MessageDeletion::encryptedCopiesOf(const QString& mediaPath)
{
    static const QRegularExpression extension(QStringLiteral("\\.(jpg|png|mp4|m4a|pdf|doc|docx)$"));
    QStringList copies;
    QString replaced = mediaPath;
    replaced.replace(extension, QStringLiteral(".enc"));
    if (replaced != mediaPath) copies.append(replaced);
    copies.append(mediaPath + QStringLiteral(".enc"));
    return copies;
}

bool MessageDeletion::referencedElsewhere(ChatDatabaseBase& db, const QString& path, const QString& excludeId)
{
    if (path.isEmpty() || path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
        return false;
    }
    const QString name = path.split(QRegularExpression(QStringLiteral("[/\\\\]"))).last();
    if (name.isEmpty()) return false;
    const QString like = QStringLiteral("%/") + name;
    return db.connection()
        .queryValue("SELECT 1 FROM \"messages\" WHERE \"id\" <> ? AND ("
                    "\"media_path\" = ? OR \"media_path\" = ? OR \"media_path\" LIKE ? OR "
                    "\"video_thumbnail_path\" = ? OR \"video_thumbnail_path\" = ? OR \"video_thumbnail_path\" LIKE ?) "
                    "LIMIT 1",
                    {excludeId, path, name, like, path, name, like})
        .has_value();
}

QFuture<bool> MessageDeletion::isMediaFileReferencedElsewhere(const QString& path, const QString& excludeMessageId)
{
    return database_.run(
        [path, excludeMessageId](ChatDatabaseBase& db) { return referencedElsewhere(db, path, excludeMessageId); });
}

void MessageDeletion::_deletePhysicalFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo::exists(path)) {
        Logger::debug(QStringLiteral("File does not exist (already deleted?): ") + path);
        return;
    }
    if (file.remove()) {
        Logger::info(QStringLiteral("Deleted file: ") + path);
    } else {
        Logger::error(QStringLiteral("Error deleting file %1: %2").arg(path, file.errorString()));
    }
}

QFuture<void> MessageDeletion::hardDeleteMessage(const QString& messageId)
{
    return database_.run([messageId](ChatDatabaseBase& db) {
        Logger::info(QStringLiteral("Hard deleting message: ") + messageId);
        try {
            const std::optional<Message> row = db.messages().findByKey(messageId);
            if (row) {
                deleteFilesOf(db, *row);
                deleteRowAndRefresh(db, *row);
            } else {
                (void)db.connection().execute("DELETE FROM \"messages\" WHERE \"id\" = ?", {messageId});
            }
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Error hard deleting message %1: %2").arg(messageId, QString::fromUtf8(error.what())));
            throw;
        }
        try {
            (void)db.connection().execute("DELETE FROM status_retry_queue WHERE message_id = ?", {messageId});
            Logger::info(QStringLiteral("Deleted message from status retry queue: ") + messageId);
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("Could not delete from status_retry_queue (table may not exist): ") +
                            QString::fromUtf8(error.what()));
        }
        Logger::info(QStringLiteral("Message hard deleted successfully: ") + messageId);
    });
}

}  // namespace orvo::chat
