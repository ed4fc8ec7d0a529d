// Clearing a conversation from this device: the files of every one of its
// messages (in pages, deleted rows included), its rows in one DELETE, and its
// chat preview ("No messages yet"; unread count, pin and the rest kept), then
// the clear's time for the receive path. Files are removed only inside the
// chat's media folders, and never one that a message of another conversation
// still uses (a forward shares its file). Its uploads under way are ended
// first. Nothing else goes to the server. The work
// runs on a pool thread, which waits on the database's worker; the database
// must outlive the future.
#pragma once

#include <QFuture>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QSettings;

namespace orvo::chat {

class ChatDatabase;

struct ChatClearResult {
    int rows = 0;          // message rows deleted
    int filesRemoved = 0;  // files that existed and went
};

class ChatClearing {
public:
    static constexpr int kPageRows = 500;
    static constexpr char kPreview[] = "No messages yet";

    // Handed, on the pool thread and before the rows go, the ids of the
    // chat's messages whose upload is under way; the uploads' owner ends
    // them on its own thread. Empty: nothing uploads here (tests).
    using StopUploads = std::function<void(const QStringList& messageIds)>;

    // `preferences` null: the program's own QSettings, made on the pool thread.
    // One given here is written from the pool thread: no other thread may use
    // it meanwhile (tests), and its owner's thread must not be turning its
    // event loop (a QSettings syncs itself there).
    explicit ChatClearing(ChatDatabase& database, QSettings* preferences = nullptr, StopUploads stopUploads = {})
        : database_(database), preferences_(preferences), stopUploads_(std::move(stopUploads))
    {
    }

    [[nodiscard]] QFuture<ChatClearResult> clearChat(const QString& conversationId);
    // The same on the calling thread (never the UI thread, nor the database's worker).
    [[nodiscard]] ChatClearResult clearNow(const QString& conversationId);

    // The files a message may have left, in the order they are removed: the
    // media, the thumbnail, the media's encrypted copies.
    [[nodiscard]] static QStringList filesOf(const QString& mediaPath, const QString& thumbnailPath);

private:
    struct Page;
    [[nodiscard]] QFuture<Page> readPage(const QString& conversationId, qint64 after);
    [[nodiscard]] QSet<QString> usedElsewhere(const QString& conversationId);
    [[nodiscard]] int removeFilesOf(const Page& page, const QSet<QString>& keep);
    [[nodiscard]] QStringList uploadsUnderway(const QString& conversationId);

    ChatDatabase& database_;
    QSettings* preferences_;
    StopUploads stopUploads_;
};

}  // namespace orvo::chat
