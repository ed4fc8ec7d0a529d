#include "chat/services/chat_clearing.h"

#include "chat/database/chat_database.h"
#include "chat/database/chat_time_text.h"
#include "chat/services/clear_chat_tombstone.h"
#include "chat/services/media_path_resolver.h"
#include "chat/services/message_deletion.h"
#include "chat/utils/logger.h"

#include "base/sqlite/transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>
#include <vector>

namespace orvo::chat {

struct ChatClearing::Page {
    std::vector<std::pair<QString, QString>> files;  // media path, thumbnail path
    qint64 lastRowId = 0;
    int rows = 0;
};

namespace {

QString textOf(const sql::SqlValue& value) { return value.isNull() ? QString() : value.text(); }

}  // namespace

QStringList ChatClearing::filesOf(const QString& mediaPath, const QString& thumbnailPath)
{
    QStringList files;
    if (!mediaPath.isEmpty()) files << mediaPath;
    if (!thumbnailPath.isEmpty()) files << thumbnailPath;
    if (!mediaPath.isEmpty()) files << MessageDeletion::encryptedCopiesOf(mediaPath);
    return files;
}

QFuture<ChatClearResult> ChatClearing::clearChat(const QString& conversationId)
{
    return QtConcurrent::run([clearing = *this, conversationId]() mutable { return clearing.clearNow(conversationId); });
}

QSet<QString> ChatClearing::usedElsewhere(const QString& conversationId)
{
    const QStringList stored = database_
                                   .run([conversationId](ChatDatabaseBase& db) {
                                       QStringList paths;
                                       for (const sql::ResultRow& row : db.connection().query(
                                                "SELECT \"media_path\", \"video_thumbnail_path\" FROM \"messages\" "
                                                "WHERE \"conversation_id\" <> ? AND (\"media_path\" IS NOT NULL OR "
                                                "\"video_thumbnail_path\" IS NOT NULL)",
                                                {conversationId})) {
                                           paths << textOf(row.valueAt(0)) << textOf(row.valueAt(1));
                                       }
                                       return paths;
                                   })
                                   .result();
    QSet<QString> keep;
    for (const QString& path : stored) {
        if (path.isEmpty()) continue;
        const QString resolved = MediaPathResolver::resolve(path);
        if (!resolved.isEmpty()) keep.insert(QFileInfo(resolved).absoluteFilePath());
    }
    return keep;
}

int ChatClearing::removeFilesOf(const Page& page, const QSet<QString>& keep)
{
    int removed = 0;
    for (const auto& [media, thumbnail] : page.files) {
        const QString mediaFile = media.isEmpty() ? QString() : QFileInfo(MediaPathResolver::resolve(media)).absoluteFilePath();
        const bool mediaShared = !mediaFile.isEmpty() && keep.contains(mediaFile);
        for (const QString& stored : filesOf(media, thumbnail)) {
            if (stored != thumbnail && mediaShared) continue;  // the copies go with the file they belong to
            const QString resolved = MediaPathResolver::resolve(stored);
            if (resolved.isEmpty()) continue;
            const QString path = QFileInfo(resolved).absoluteFilePath();
            if (!QFileInfo::exists(path) || keep.contains(path)) continue;
            if (!MediaPathResolver::isInsideMediaFolders(stored)) continue;  // e.g. the picked original of a send
            QFile file(path);
            if (file.remove()) {
                ++removed;
            } else {
                Logger::debug(QStringLiteral("Could not delete %1: %2").arg(path, file.errorString()));
            }
        }
    }
    return removed;
}

ChatClearResult ChatClearing::clearNow(const QString& conversationId)
{
    ChatClearResult result;
    if (conversationId.isEmpty()) return result;
    const QSet<QString> keep = usedElsewhere(conversationId);
    // Every row's files, deleted rows and rows past any window included, a page at a time.
    for (qint64 after = 0;;) {
        const Page page = database_
                              .run([conversationId, after](ChatDatabaseBase& db) {
                                  Page p;
                                  p.lastRowId = after;
                                  for (const sql::ResultRow& row : db.connection().query(
                                           "SELECT rowid, \"media_path\", \"video_thumbnail_path\" FROM \"messages\" "
                                           "WHERE \"conversation_id\" = ? AND rowid > ? AND (\"media_path\" IS NOT NULL "
                                           "OR \"video_thumbnail_path\" IS NOT NULL) ORDER BY rowid LIMIT ?",
                                           {conversationId, after, qint64(kPageRows)})) {
                                      p.lastRowId = row.valueAt(0).integer();
                                      p.files.emplace_back(textOf(row.valueAt(1)), textOf(row.valueAt(2)));
                                      ++p.rows;
                                  }
                                  return p;
                              })
                              .result();
        result.filesRemoved += removeFilesOf(page, keep);
        if (page.rows < kPageRows) break;
        after = page.lastRowId;
    }
    result.rows = database_
                      .run([conversationId](ChatDatabaseBase& db) {
                          sql::Transaction transaction(db.connection());
                          const int rows = db.connection().execute(
                              "DELETE FROM messages WHERE conversation_id = ?", {conversationId});
                          (void)db.connection().execute(
                              "UPDATE \"chats\" SET \"last_message_id\" = NULL, \"last_message_at\" = NULL, "
                              "\"last_message_sender_id\" = NULL, \"last_message_status\" = NULL, "
                              "\"last_message_text\" = ?, \"updated_at\" = ? WHERE \"id\" = ?",
                              {QString::fromLatin1(kPreview), ChatTimeText::write(sql::DateTime::currentDateTime()),
                               conversationId});
                          transaction.commit();
                          return rows;
                      })
                      .result();
    // Once the rows are gone: the receive path drops what was cleared.
    ClearChatTombstone::record(conversationId, QDateTime::currentDateTimeUtc(), preferences_);
    Logger::info(QStringLiteral("Chat %1 cleared: %2 messages, %3 files").arg(conversationId).arg(result.rows).arg(result.filesRemoved));
    return result;
}

}  // namespace orvo::chat
