// Clearing a conversation on a real chat file with real media files: every
// row's files go (deleted rows and rows past the newest 10,000 included), but
// only inside the chat's media folders and never one another conversation
// still uses; the rows go in one statement, the chat keeps everything but its
// preview, and the clear's time is recorded so the receive path drops what
// was cleared.
#include "chat/services/chat_clearing.h"

#include "chat/database/chat_database.h"
#include "chat/database/chat_queries.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/services/clear_chat_tombstone.h"
#include "chat/services/media_path_resolver.h"

#include "base/sqlite/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

using chat::ChatClearing;
using chat::ClearChatTombstone;

// Fixed ids in UUID form. The database tests clear the first chat and use the second as the
// bystander whose row, files and recorded time must stay as they were; both chats have the same
// peer, so only the conversation id tells their messages apart.
const QString kClearChat = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000301");
const QString kKeptChat = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000302");
const QString kClearPeer = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000301");

// Pads n with zeros to twelve decimal digits, so 1 ends in 000000000001 and 100 in 000000000100.
// Different numbers give different message ids of equal length.
QString clearingId(int n) { return QStringLiteral("eeeeeeee-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

// One message row to be written by store(). The tests fill it by position, as in {name, {}, true},
// so the order of the fields is part of how it is used.
struct StoredRow {
    QString mediaPath;
    QString thumbnailPath;
    bool deleted = false;
    QString conversation = kClearChat;
};

// Gives each test its own folder, chat file and settings file. A test makes files with touch(),
// writes the rows naming them with store(), calls clear() and then looks at the disk and the
// database.
class ChatClearingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that could not be made.
        ASSERT_TRUE(dir_.isValid());
        documents_ = dir_.filePath(QStringLiteral("documents"));
        // touch() opens files without making their parent folders, so all of them must exist
        // beforehand. Pictures lies beside documents, not in it, and so stands for a place the
        // chat does not own.
        for (const char* folder : {"cached_images", "cached_documents", "video_thumbnails"})
            ASSERT_TRUE(QDir().mkpath(documents_ + QLatin1Char('/') + QLatin1String(folder)));
        ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("Pictures"))));
        // The resolver is set up through static calls and outlives the fixture object, so TearDown
        // has to reset it or the next test would meet this test's folder.
        chat::MediaPathResolver::initialize(documents_, dir_.filePath(QStringLiteral("tmp")));
        db_ = std::make_unique<chat::ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        preferences_ = std::make_unique<QSettings>(dir_.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        // Both chats start with the same values, none of them what a cleared chat shows. A field
        // that clearing changes, or one it wrongly touches in the other chat, therefore stands
        // out.
        for (const QString& id : {kClearChat, kKeptChat}) {
            auto row = chat::ChatsCompanion::insert(id, QStringLiteral("direct"), QStringLiteral("[]"), QStringLiteral("{}"),
                                                    QStringLiteral("[]"), QStringLiteral("{}"));
            row.participantId = kClearPeer;
            row.unreadCount = 4;
            row.isPinned = true;
            row.lastMessageText = QStringLiteral("hello");
            row.lastMessageId = clearingId(1);
            (void)chat::ChatQueries(*db_).createChat(row).result();
        }
    }
    void TearDown() override { chat::MediaPathResolver::reset(); }

    // Writes the rows in order and returns only when they are stored. Ids count up from first, so
    // a second call in the same test needs a start beyond the ids already used.
    void store(const std::vector<StoredRow>& rows, int first = 1)
    {
        db_->run([rows, first](chat::ChatDatabaseBase& db) {
               // One transaction covers the whole batch, so the test with 10,050 rows pays for one
               // commit instead of one per row.
               sql::Transaction transaction(db.connection());
               int n = first;
               for (const StoredRow& r : rows) {
                   auto c = chat::MessagesCompanion::insert(clearingId(n++), r.conversation, kClearPeer,
                                                            QStringLiteral("image"), QStringLiteral("sent"),
                                                            QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
                   // An empty path leaves the column unset instead of storing an empty text, so
                   // the row looks like a message without media.
                   if (!r.mediaPath.isEmpty()) c.mediaPath = r.mediaPath;
                   if (!r.thumbnailPath.isEmpty()) c.videoThumbnailPath = r.thumbnailPath;
                   c.isDeleted = r.deleted;
                   // By this line n has already moved on: with first = 1 the first row has id 1
                   // and a time ending in 2. Each row is one second newer than the one before,
                   // which makes the first rows of a batch the oldest.
                   c.createdAt = sql::DateTime::fromSecsSinceEpoch(1'720'000'000 + n, true);
                   db.messages().insert(c);
               }
               transaction.commit();
           })
            .waitForFinished();
    }
    // Makes a one-byte file and returns its full path. The argument is relative to the test
    // folder, not to documents, while the rows name their media relative to documents. EXPECT is
    // used because a function that returns a value cannot contain ASSERT.
    QString touch(const QString& relative)
    {
        const QString path = QDir(dir_.path()).filePath(relative);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
        file.write("x");
        return path;
    }
    // QFileInfo::exists follows links, so for a link it answers whether the target is there, not
    // whether the link is.
    [[nodiscard]] bool exists(const QString& relative) const { return QFileInfo::exists(QDir(dir_.path()).filePath(relative)); }
    // Counts on the table itself with no filter on the deleted flag, so rows marked as deleted
    // count too.
    [[nodiscard]] qint64 count(const QString& chatId)
    {
        return db_->run([chatId](chat::ChatDatabaseBase& db) {
                      return db.connection()
                          .queryValue("SELECT COUNT(*) FROM messages WHERE conversation_id = ?", {chatId})
                          ->integer();
                  })
            .result();
    }
    // The chat must exist, because the optional is dereferenced without a test.
    [[nodiscard]] chat::Chat chatRow(const QString& id) { return *chat::ChatQueries(*db_).getChatById(id).result(); }
    // result() waits for the clear to end before the temporary ChatClearing is destroyed, so the
    // callers can check files and rows at once.
    chat::ChatClearResult clear() { return ChatClearing(*db_, preferences_.get()).clearChat(kClearChat).result(); }

    // Members are destroyed in reverse order: the settings and the database are closed before the
    // temporary folder is removed.
    QTemporaryDir dir_;
    QString documents_;
    std::unique_ptr<chat::ChatDatabase> db_;
    std::unique_ptr<QSettings> preferences_;
};

// With no message row to delete, the preview must still be replaced: the text changes and the last
// message's id and time become empty. The unread count of 4 and the pin show that the rest of the
// row is left alone.
TEST_F(ChatClearingTest, EmptyChatGetsItsPreviewAndKeepsTheRest)
{
    const chat::ChatClearResult result = clear();
    EXPECT_EQ(result.rows, 0);
    const chat::Chat row = chatRow(kClearChat);
    EXPECT_EQ(row.lastMessageText, QStringLiteral("No messages yet"));
    EXPECT_FALSE(row.lastMessageId.has_value());
    EXPECT_FALSE(row.lastMessageAt.has_value());
    EXPECT_EQ(row.unreadCount, 4);
    EXPECT_TRUE(row.isPinned);
    EXPECT_EQ(chatRow(kKeptChat).lastMessageText, QStringLiteral("hello"));
}

TEST_F(ChatClearingTest, FilesGoOnlyWhereTheChatKeepsItsOwn)
{
    // Each case makes one file and one row. The two paths may differ: the .enc cases make
    // report.enc or report.pdf.enc while their rows name only report.pdf, so those files can go
    // only by being derived from the stored name.
    struct Case {
        const char* name;
        QString file;     // made before the clear, relative to the test folder
        QString stored;   // the row's media path ("" : the file's own absolute path)
        QString thumbnail;
        bool gone;
    } cases[] = {
        {"a photo picked from Pictures and sent stays", QStringLiteral("Pictures/holiday.jpg"), {}, {}, false},
        {"a received photo in the media cache goes", QStringLiteral("documents/cached_images/in.jpg"),
         QStringLiteral("cached_images/in.jpg"), {}, true},
        {"a received document goes", QStringLiteral("documents/cached_documents/report.pdf"),
         QStringLiteral("cached_documents/report.pdf"), {}, true},
        {"its copy with the ending replaced goes", QStringLiteral("documents/cached_documents/report.enc"),
         QStringLiteral("cached_documents/report.pdf"), {}, true},
        {"its copy with .enc added goes", QStringLiteral("documents/cached_documents/report.pdf.enc"),
         QStringLiteral("cached_documents/report.pdf"), {}, true},
        {"a video thumbnail goes", QStringLiteral("documents/video_thumbnails/v.jpg"), {},
         QStringLiteral("video_thumbnails/v.jpg"), true},
        {"a path that climbs out stays", QStringLiteral("Pictures/escape.jpg"),
         QStringLiteral("cached_images/../../Pictures/escape.jpg"), {}, false},
    };
    // A folder inside the media cache that is a link to Pictures, and a file there that is a link to one.
    ASSERT_TRUE(QFile::link(dir_.filePath(QStringLiteral("Pictures")), documents_ + QStringLiteral("/cached_images/outside")));
    // Both pictures are reached through paths that read as if they lay inside cached_images: one
    // through the linked folder, the other through the linked file. Comparing the text of the path
    // alone would take them for the chat's own.
    touch(QStringLiteral("Pictures/linked.jpg"));
    touch(QStringLiteral("Pictures/aliased.jpg"));
    ASSERT_TRUE(QFile::link(dir_.filePath(QStringLiteral("Pictures/aliased.jpg")),
                            documents_ + QStringLiteral("/cached_images/alias.jpg")));
    std::vector<StoredRow> rows{{QStringLiteral("cached_images/outside/linked.jpg")}, {QStringLiteral("cached_images/alias.jpg")}};
    for (const Case& c : cases) {
        const QString absolute = touch(c.file);
        StoredRow r;
        // The full path is used only if the case names neither a media path nor a thumbnail, as
        // for holiday.jpg. The thumbnail case keeps its media path empty, so v.jpg can be found
        // through the thumbnail column alone.
        r.mediaPath = c.stored.isEmpty() && c.thumbnail.isEmpty() ? absolute : c.stored;
        r.thumbnailPath = c.thumbnail;
        rows.push_back(r);
    }
    store(rows);
    (void)clear();
    for (const Case& c : cases) EXPECT_EQ(!exists(c.file), c.gone) << c.name;
    EXPECT_TRUE(exists(QStringLiteral("Pictures/linked.jpg"))) << "a file reached through a linked folder stays";
    EXPECT_TRUE(exists(QStringLiteral("Pictures/aliased.jpg"))) << "a link's target stays";
    // isSymLink looks at the entry itself, so the answer does not depend on whether the target is
    // still there.
    EXPECT_FALSE(QFileInfo(documents_ + QStringLiteral("/cached_images/alias.jpg")).isSymLink()) << "the link itself goes";
    // The rows go even where their files had to stay.
    EXPECT_EQ(count(kClearChat), 0);
}

TEST_F(ChatClearingTest, AFileAnotherConversationUsesStays)
{
    touch(QStringLiteral("documents/cached_images/shared.jpg"));
    // No row names this file. It belongs to shared.jpg by its name, so the other chat's use of
    // shared.jpg must protect it as well.
    touch(QStringLiteral("documents/cached_images/shared.enc"));
    touch(QStringLiteral("documents/cached_images/own.jpg"));
    store({{QStringLiteral("cached_images/shared.jpg")}, {QStringLiteral("cached_images/own.jpg")}});
    StoredRow forwarded{QStringLiteral("cached_images/shared.jpg")};
    forwarded.conversation = kKeptChat;
    // Starting at 100 keeps this id apart from 1 and 2, which the first batch took.
    store({forwarded}, 100);
    (void)clear();
    EXPECT_TRUE(exists(QStringLiteral("documents/cached_images/shared.jpg")));
    EXPECT_TRUE(exists(QStringLiteral("documents/cached_images/shared.enc")));
    EXPECT_FALSE(exists(QStringLiteral("documents/cached_images/own.jpg")));
    EXPECT_EQ(count(kKeptChat), 1);
}

TEST_F(ChatClearingTest, EveryRowsFilesGoPastTheNewestTenThousandAndDeletedOnes)
{
    // Fifty rows more than 10,000; a clear that read only the newest 10,000 would leave p0.jpg to
    // p49.jpg behind.
    constexpr int kRows = 10'050;
    std::vector<StoredRow> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const QString name = QStringLiteral("cached_images/p%1.jpg").arg(i);
        touch(QStringLiteral("documents/") + name);
        // Every seventh row is marked as deleted, 1,436 in all. Eight of them (0, 7, up to 49) are
        // also among the oldest fifty, so both conditions meet in the same rows.
        rows.push_back({name, {}, i % 7 == 0});
    }
    store(rows);
    const chat::ChatClearResult result = clear();
    EXPECT_EQ(result.rows, kRows);
    // Each row has exactly one file and there are no .enc copies, so the two counts must agree.
    EXPECT_EQ(result.filesRemoved, kRows);
    EXPECT_TRUE(QDir(documents_ + QStringLiteral("/cached_images")).entryList(QDir::Files).isEmpty());
}

TEST_F(ChatClearingTest, TheClearsTimeIsRecordedOnceTheRowsAreGone)
{
    store({{}, {}});
    // Taken before the clear, so the recorded time may not be earlier. The comparison is in
    // milliseconds: a time cut down to whole seconds could fall before it.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    (void)clear();
    const QString text = preferences_->value(ClearChatTombstone::keyFor(kClearChat)).toString();
    // The stored text has to carry its zone, here the Z of UTC, so that reading it back does not
    // depend on the device's local time.
    EXPECT_TRUE(text.endsWith(QLatin1Char('Z'))) << qPrintable(text);
    const std::optional<QDateTime> at = ClearChatTombstone::clearedAt(kClearChat, preferences_.get());
    ASSERT_TRUE(at.has_value());
    EXPECT_GE(at->toMSecsSinceEpoch(), before.toMSecsSinceEpoch());
    EXPECT_FALSE(ClearChatTombstone::clearedAt(kKeptChat, preferences_.get()).has_value());
}

// Checks the decision without a database: one chat has a known clear time, one has a text that
// cannot be read as a time, and one has no entry. In the last two cases nothing may be hidden.
TEST(ClearChatTombstoneTest, WhatTheReceivePathDrops)
{
    QTemporaryDir dir;
    QSettings preferences(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    const QDateTime cleared(QDate(2026, 3, 4), QTime(10, 0, 0), Qt::UTC);
    ClearChatTombstone::record(kClearChat, cleared, &preferences);
    preferences.setValue(ClearChatTombstone::keyFor(kKeptChat), QStringLiteral("not a time"));
    // Messages from shortly before the clear are let through: 4 s before is shown and 6 s before
    // is hidden, so the limit lies between them. Moments are compared, not clock faces: 09:59 UTC
    // written as 12:59 at +03:00 is still a minute before the clear and hidden.
    struct Case {
        const char* name;
        QString chat;
        QDateTime created;
        bool hidden;
    } cases[] = {
        {"an hour before", kClearChat, cleared.addSecs(-3600), true},
        {"6 s before", kClearChat, cleared.addSecs(-6), true},
        {"4 s before: within the grace", kClearChat, cleared.addSecs(-4), false},
        {"after", kClearChat, cleared.addSecs(10), false},
        {"the same moment in another zone", kClearChat, cleared.addSecs(-60).toOffsetFromUtc(3 * 3600), true},
        {"a chat never cleared", QStringLiteral("never"), cleared.addSecs(-3600), false},
        {"a stored text that is no time", kKeptChat, cleared.addSecs(-3600), false},
        {"no creation time", kClearChat, QDateTime(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ClearChatTombstone::hides(c.chat, c.created, &preferences), c.hidden) << c.name;
}

}  // namespace
}  // namespace orvo::test
