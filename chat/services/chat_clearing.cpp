/*
 * Empties one conversation in a fixed order. clearNow() first has uploads under way stopped, then
 * collects the files other conversations still use, then walks the rows that name files page by
 * page and removes those files, and last deletes the rows, resets the preview and records the
 * tombstone. The file paths come from the rows, so the files have to go before the DELETE. The
 * queries run through the database's run() and are waited for with result(), while the file work
 * stays on the calling thread; clearChat() just puts clearNow() on the worker pool.
 */
#include "chat/services/chat_clearing.h"

#include "base/workers/worker_pool.h"
#include "chat/database/chat_database.h"
#include "chat/database/chat_time_text.h"
#include "chat/services/clear_chat_tombstone.h"
#include "chat/services/media_path_resolver.h"
#include "chat/services/message_deletion.h"
#include "chat/utils/logger.h"

#include "base/sqlite/transaction.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace orvo::chat {

// One batch of rows that name a file; lastRowId is where the next batch continues, and rows is
// compared with kPageRows to tell whether to ask for one.
struct ChatClearing::Page {
    std::vector<std::pair<QString, QString>> files;  // media path, thumbnail path
    qint64 lastRowId = 0;
    int rows = 0;
};

namespace {

// Null becomes an empty string, which the later steps skip.
QString textOf(const sql::SqlValue& value) { return value.isNull() ? QString() : value.text(); }

}  // namespace

QStringList ChatClearing::filesOf(const QString& mediaPath, const QString& thumbnailPath)
{
    QStringList files;
    if (!mediaPath.isEmpty()) files << mediaPath;
    if (!thumbnailPath.isEmpty()) files << thumbnailPath;
    // The encrypted copies are derived from the media path alone, so a thumbnail adds none.
    if (!mediaPath.isEmpty()) files << MessageDeletion::encryptedCopiesOf(mediaPath);
    return files;
}

QFuture<ChatClearResult> ChatClearing::clearChat(const QString& conversationId)
{
    // Works on a copy of this object, so the ChatClearing itself may go before the future
    // finishes; the copy still refers to the same database and preferences.
    return QtConcurrent::run(orvo::workerPool(), [clearing = *this, conversationId]() mutable { return clearing.clearNow(conversationId); });
}

QFuture<ChatClearing::Page> ChatClearing::readPage(const QString& conversationId, qint64 after)
{
    return database_.run([conversationId, after](ChatDatabaseBase& db) {
        Page p;
        p.lastRowId = after;
        // Pages continue from the last rowid instead of an offset, so each one starts after the
        // rows already read, and rows without any file path are not fetched at all.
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
    });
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
        // Resolved and cleaned as in removeFilesOf(), because the two sides are compared as plain
        // text.
        const QString resolved = MediaPathResolver::resolve(path);
        if (!resolved.isEmpty()) keep.insert(QDir::cleanPath(resolved));
    }
    return keep;
}

int ChatClearing::removeFilesOf(const Page& page, const QSet<QString>& keep)
{
    if (page.files.empty()) return 0;
    const QStringList folders = MediaPathResolver::ownFolders();
    // A folder's links are followed once: a file is removed only when the
    // folder it really lies in is one of the chat's own (or below one).
    QHash<QString, bool> ownFolder;
    const auto inOwnFolder = [&](const QString& path) {
        const QString dir = QFileInfo(path).absolutePath();
        auto it = ownFolder.constFind(dir);
        if (it == ownFolder.constEnd()) {
            // Empty when the folder does not exist; the file is then treated as outside and left
            // alone.
            const QString real = QFileInfo(dir).canonicalFilePath();
            bool inside = false;
            for (const QString& folder : folders) {
                // The added slash keeps a sibling out: for a folder /a/media, /a/media/x is inside
                // but /a/media2 is not.
                if (!real.isEmpty() && (real == folder || real.startsWith(folder + QLatin1Char('/')))) inside = true;
            }
            it = ownFolder.insert(dir, inside);
        }
        return *it;
    };
    int removed = 0;
    for (const auto& [media, thumbnail] : page.files) {
        // Resolved once; the encrypted copies lie beside the media file.
        const QString mediaFile = media.isEmpty() || media.startsWith(QLatin1String("http"))
                                      ? QString() : QDir::cleanPath(MediaPathResolver::resolve(media));
        const QString thumbnailFile = thumbnail.isEmpty() || thumbnail.startsWith(QLatin1String("http"))
                                          ? QString() : QDir::cleanPath(MediaPathResolver::resolve(thumbnail));
        // A media file another conversation uses keeps its encrypted copies too; only this
        // message's thumbnail is then still considered.
        const bool mediaShared = !mediaFile.isEmpty() && keep.contains(mediaFile);
        QStringList paths;
        if (!mediaShared) paths = filesOf(mediaFile, thumbnailFile);  // the copies go with the file they belong to
        else if (!thumbnailFile.isEmpty()) paths << thumbnailFile;
        for (const QString& path : paths) {
            // Checked for each path on its own, since a thumbnail can be shared even when the
            // media file is not.
            if (path.isEmpty() || keep.contains(path) || !inOwnFolder(path)) continue;  // e.g. the picked original of a send
            // Missing copies are the common case: no stat first. A link is
            // removed itself, never what it points at.
            std::error_code error;
            // False without an error means the file was not there, so neither the count nor the
            // log changes.
            if (std::filesystem::remove(std::filesystem::path(QFile::encodeName(path).toStdString()), error)) {
                ++removed;
            } else if (error) {
                Logger::debug(QStringLiteral("Could not delete %1: %2").arg(path, QString::fromStdString(error.message())));
            }
        }
    }
    return removed;
}

// Paused and pending uploads count as well, not just those running.
QStringList ChatClearing::uploadsUnderway(const QString& conversationId)
{
    return database_
        .run([conversationId](ChatDatabaseBase& db) {
            QStringList ids;
            for (const sql::ResultRow& row : db.connection().query(
                     "SELECT \"id\" FROM \"messages\" WHERE \"conversation_id\" = ? "
                     "AND \"upload_status\" IN ('uploading', 'paused', 'pending')",
                     {conversationId}))
                ids << row.valueAt(0).text();
            return ids;
        })
        .result();
}

ChatClearResult ChatClearing::clearNow(const QString& conversationId)
{
    ChatClearResult result;
    // An empty id clears nothing and leaves no tombstone.
    if (conversationId.isEmpty()) return result;
    // Nothing of a cleared chat goes on going up.
    if (stopUploads_) {
        const QStringList uploading = uploadsUnderway(conversationId);
        if (!uploading.isEmpty()) stopUploads_(uploading);
    }
    const QSet<QString> keep = usedElsewhere(conversationId);
    // Every row's files, deleted rows and rows past any window included, a
    // page at a time; the next page is read while this one's files go.
    QFuture<Page> next = readPage(conversationId, 0);
    for (;;) {
        const Page page = next.result();
        // Only a full page can have a successor. With 1200 matching rows the pages hold 500, 500
        // and 200, and the loop ends at 200; with exactly 1000 a third, empty page ends it.
        if (page.rows == kPageRows) next = readPage(conversationId, page.lastRowId);
        result.filesRemoved += removeFilesOf(page, keep);
        if (page.rows < kPageRows) break;
    }
    result.rows = database_
                      .run([conversationId](ChatDatabaseBase& db) {
                          // The DELETE and the preview reset commit together, so the chat row is
                          // not left pointing at a last message that is gone.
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
