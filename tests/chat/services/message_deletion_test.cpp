// Deleting a message on a real chat database file with real media files:
// shared files and their encrypted copies stay, stored paths are resolved
// before anything is deleted, files outside the chat's media folders are never
// touched, and the chat preview follows the newest remaining message.
#include "chat/services/database_service.h"

#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"
#include "chat/services/media_path_resolver.h"
#include "chat/services/reaction_preview.h"
#include "chat/utils/diagnostic_log_buffer.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::chat;

namespace {

// Drives DatabaseService::hardDeleteMessage() and then looks at what it left: the message row, the
// files on disk, the chat row's preview and, in the last test, the retry queue. Each test gets a
// new temporary folder with its own database, and store() inserts messages through the same
// service that later deletes them. ChatQueries and MessageQueries read the outcome from the same
// ChatDatabase, so the checks look at stored rows. The path resolver and the log buffer are
// process-wide, so SetUp() prepares them for each test and TearDown() resets the resolver.
const QString kDeleteChat = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000071");
const QString kDeletePeer = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000071");

// Pads n with zeros to twelve decimal digits, so 71 ends in "000000000071" and the id keeps its
// UUID shape.
QString deletionId(int n)
{
    return QStringLiteral("eeeeeeee-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

class MessageDeletionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        documents_ = dir_.filePath(QStringLiteral("documents"));
        ASSERT_TRUE(QDir().mkpath(documents_ + QStringLiteral("/cached_images")));
        // Lies beside `documents`, not inside it, so files here count as outside the chat's media
        // folders.
        ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("Pictures"))));
        // Relative stored paths such as "cached_images/x.jpg" resolve against documents_ from here
        // on, so this must precede the first deletion.
        MediaPathResolver::initialize(documents_, dir_.filePath(QStringLiteral("tmp")));
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        preferences_ = std::make_unique<QSettings>(dir_.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        service_ = std::make_unique<DatabaseService>(*db_, [] { return std::nullopt; }, preferences_.get());
        chats_ = std::make_unique<ChatQueries>(*db_);
        messages_ = std::make_unique<MessageQueries>(*db_);
        (void)chats_
            ->createChat(ChatsCompanion::insert(kDeleteChat, QStringLiteral("group"), QStringLiteral("[]"),
                                                QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}")))
            .result();
        // The last test searches the log for a line, which must not come from an earlier test.
        DiagnosticLogBuffer::clear();
    }
    // The folders the resolver was given vanish with dir_, so it must not keep them for the next
    // test.
    void TearDown() override { MediaPathResolver::reset(); }

    void store(int n, MessageType type, const QString& content, const std::optional<QString>& mediaPath = {})
    {
        ChatMessage m;
        m.id = deletionId(n);
        m.conversationId = kDeleteChat;
        m.senderId = kDeletePeer;
        m.content = content;
        m.messageType = type;
        m.mediaPath = mediaPath;
        // A higher n is one second newer per step, so n alone decides which message is the newest
        // remaining one.
        m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'720'000'000 + n, true);
        m.updatedAt = m.createdAt;
        // The preview tests rely on this insert also making the message the chat's last one.
        // Waiting for each insert keeps them in the order of the calls.
        service_->insertMessageIfNotExists(m).waitForFinished();
    }
    // Creates an empty file; its folder must exist already, since opening a file makes no folders.
    static QString touch(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    bool exists(int n) { return messages_->getMessageById(deletionId(n)).result().has_value(); }
    // Needs the chat row from SetUp(), as the optional is dereferenced unchecked. The result is a
    // copy, so a Chat taken before a deletion can be compared with one taken after it.
    Chat chat() { return *chats_->getChatById(kDeleteChat).result(); }

    // Declared first and so destroyed last, after the database and the settings inside the folder
    // are closed.
    QTemporaryDir dir_;
    QString documents_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<QSettings> preferences_;
    std::unique_ptr<DatabaseService> service_;
    std::unique_ptr<ChatQueries> chats_;
    std::unique_ptr<MessageQueries> messages_;
};

// The two rows name one file by different strings, so other users of a file can only be found by
// comparing resolved paths. Comparing the stored text would remove the image with the first
// message.
TEST_F(MessageDeletionTest, SharedFileStaysUntilItsLastMessageGoes)
{
    const QString image = touch(documents_ + QStringLiteral("/cached_images/x.jpg"));
    // An encrypted copy can have either name: the extension replaced by ".enc", or ".enc" appended
    // to the full name.
    const QString copies[] = {touch(documents_ + QStringLiteral("/cached_images/x.enc")),
                              touch(documents_ + QStringLiteral("/cached_images/x.jpg.enc"))};
    // The same file stored relative and, by an older install, as another absolute path.
    store(1, MessageType::image, QString(), QStringLiteral("cached_images/x.jpg"));
    store(2, MessageType::image, QString(), QStringLiteral("/old/install/Documents/cached_images/x.jpg"));

    service_->hardDeleteMessage(deletionId(1)).waitForFinished();
    EXPECT_FALSE(exists(1));
    EXPECT_TRUE(QFile::exists(image));
    for (const QString& copy : copies) EXPECT_TRUE(QFile::exists(copy));

    // Resolved before deletion, never taken against the working directory.
    service_->hardDeleteMessage(deletionId(2)).waitForFinished();
    // No row names the file any more, so the image goes together with both copies.
    EXPECT_FALSE(QFile::exists(image));
    for (const QString& copy : copies) EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(MessageDeletionTest, EncryptedCopiesByExtension)
{
    // The appended form is expected for each path, the replaced one only for ".jpg" and ".docx"
    // here, and it comes first. "x.JPG" shows that case matters. "a/b.docx" must not be cut at
    // ".doc", which would give "a/b.encx", and the ".doc" inside "b.doc.txt" is no extension to
    // replace.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {QStringLiteral("x.jpg"), {QStringLiteral("x.enc"), QStringLiteral("x.jpg.enc")}},
        {QStringLiteral("x.JPG"), {QStringLiteral("x.JPG.enc")}},
        {QStringLiteral("a/b.docx"), {QStringLiteral("a/b.enc"), QStringLiteral("a/b.docx.enc")}},
        {QStringLiteral("b.doc.txt"), {QStringLiteral("b.doc.txt.enc")}},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(MessageDeletion::encryptedCopiesOf(path), expected) << path.toStdString();
}

TEST_F(MessageDeletionTest, FilesOutsideTheChatFoldersStay)
{
    // A sent photo's stored path is the user's own file.
    const QString picked = touch(dir_.filePath(QStringLiteral("Pictures/holiday.jpg")));
    const QString pickedCopy = touch(dir_.filePath(QStringLiteral("Pictures/holiday.jpg.enc")));
    store(1, MessageType::image, QString(), picked);
    // A link inside a media folder to a file outside it.
    const QString outside = touch(dir_.filePath(QStringLiteral("Pictures/linked.png")));
    // By its name the path lies in cached_images; only following the link shows that the file is
    // elsewhere.
    ASSERT_TRUE(QFile::link(outside, documents_ + QStringLiteral("/cached_images/linked.png")));
    store(2, MessageType::image, QString(), QStringLiteral("cached_images/linked.png"));
    // Climbing out of the folder by "..".
    const QString climbed = touch(dir_.filePath(QStringLiteral("Pictures/up.png")));
    // From documents/cached_images the first ".." leads to documents and the second to the
    // temporary folder, so this is Pictures/up.png. The text still starts with a media folder's
    // name, so a plain prefix check would accept it.
    store(3, MessageType::image, QString(), QStringLiteral("cached_images/../../Pictures/up.png"));

    for (int n : {1, 2, 3}) service_->hardDeleteMessage(deletionId(n)).waitForFinished();
    // Leaving a file alone does not stop the deletion: the rows go in all three cases.
    for (int n : {1, 2, 3}) EXPECT_FALSE(exists(n));
    for (const QString& file : {picked, pickedCopy, outside, climbed}) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

TEST_F(MessageDeletionTest, PreviewFollowsTheNewestRemainingMessage)
{
    // The content differs from the label expected below, which shows that a voice message's
    // preview comes from its type and not from its text.
    store(1, MessageType::voice, QStringLiteral("any text"));
    store(2, MessageType::text, QStringLiteral("middle"));
    store(3, MessageType::text, QStringLiteral("last"));

    // Not the last message: the chat row is untouched.
    const Chat before = chat();
    service_->hardDeleteMessage(deletionId(2)).waitForFinished();
    // An equal updatedAt shows that the chat row was not even rewritten with the same values.
    EXPECT_EQ(chat().updatedAt, before.updatedAt);
    EXPECT_EQ(chat().lastMessageText, QStringLiteral("last"));

    service_->hardDeleteMessage(deletionId(3)).waitForFinished();
    Chat c = chat();
    // Message 2 is already gone, so the preview falls back from 3 straight to 1.
    EXPECT_EQ(c.lastMessageId, deletionId(1));
    EXPECT_EQ(c.lastMessageText, QStringLiteral("🎤 Voice message"));
    EXPECT_EQ(c.lastMessageSenderId, kDeletePeer);
    EXPECT_EQ(c.unreadCount, before.unreadCount);

    service_->hardDeleteMessage(deletionId(1)).waitForFinished();
    c = chat();
    // With no message left, the text becomes a fixed placeholder while id, time, sender and status
    // become null.
    EXPECT_EQ(c.lastMessageText, QStringLiteral("No messages yet"));
    EXPECT_FALSE(c.lastMessageId.has_value());
    EXPECT_FALSE(c.lastMessageAt.has_value());
    EXPECT_FALSE(c.lastMessageSenderId.has_value());
    EXPECT_FALSE(c.lastMessageStatus.has_value());
}

TEST_F(MessageDeletionTest, AReactionPreviewQuotingTheDeletedMessageGoesWithIt)
{
    store(1, MessageType::text, QStringLiteral("first words"));
    store(2, MessageType::text, QStringLiteral("meet at the pier"));
    store(3, MessageType::text, QStringLiteral("see you"));
    service_->addReactionLocally(deletionId(2), QStringLiteral("👍"), kDeletePeer).waitForFinished();
    // The preview now carries id 80, which no stored message has, while its text quotes message 2.
    // Comparing the chat's last message id with the deleted id would therefore miss the quote.
    updateChatPreviewForReaction(*db_, {kDeleteChat, QStringLiteral("👍"), deletionId(2), deletionId(80), kDeletePeer,
                                        QStringLiteral("me"), sql::DateTime::fromSecsSinceEpoch(1'720'000'100, true), true})
        .waitForFinished();
    // Both preconditions are asserted, since without the quote in place the checks at the end
    // would prove nothing.
    ASSERT_EQ(chat().lastMessageId, deletionId(80));
    ASSERT_TRUE(chat().lastMessageText.value_or(QString()).contains(QStringLiteral("meet at the pier")));

    // A message nobody reacted to leaves the reaction's preview as it is.
    service_->hardDeleteMessage(deletionId(1)).waitForFinished();
    EXPECT_EQ(chat().lastMessageId, deletionId(80));

    // The reacted-to message goes: the chat list no longer quotes it.
    service_->hardDeleteMessage(deletionId(2)).waitForFinished();
    const Chat c = chat();
    // The preview is built from the newest remaining message, 3, although the deleted one was
    // older than that.
    EXPECT_EQ(c.lastMessageId, deletionId(3));
    EXPECT_EQ(c.lastMessageText, QStringLiteral("see you"));
    EXPECT_FALSE(c.lastMessageText.value_or(QString()).contains(QStringLiteral("pier")));
}

TEST_F(MessageDeletionTest, MissingMessageStillLeavesTheRetryQueue)
{
    // Queues a status retry for message 9, which is never stored, so only the queue row exists.
    db_->run([](ChatDatabaseBase& db) {
           (void)db.connection().execute(
               "INSERT INTO status_retry_queue (id, message_id, target_status, target_timestamp, next_retry_at, source) "
               "VALUES (?, ?, 'read', '2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z', 'test')",
               {deletionId(90), deletionId(9)});
       })
        .waitForFinished();
    EXPECT_NO_THROW(service_->hardDeleteMessage(deletionId(9)).waitForFinished());
    const auto left = db_->run([](ChatDatabaseBase& db) {
                            return db.connection().queryValue("SELECT COUNT(*) FROM status_retry_queue")->integer();
                        }).result();
    // The queue held just that one row, so counting the whole table is enough.
    EXPECT_EQ(left, 0);
    // The success line is logged even though there was no message row to delete.
    EXPECT_TRUE(DiagnosticLogBuffer::lines().join(u'\n').contains(
        QStringLiteral("Message hard deleted successfully: ") + deletionId(9)));
}

}  // namespace
