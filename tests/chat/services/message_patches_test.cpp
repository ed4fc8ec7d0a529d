// Later changes of stored messages on a real chat database file: crypto data,
// server re-encryption with the chat preview, late decryption, server edits
// and forward data.
#include "chat/services/message_patches.h"

#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::chat;

namespace {

// Applies MessagePatches calls to a stored message and reads back the message row and the chat
// row, because a patch may have to change both. Tests start from storeLast(), which writes a
// message with old crypto data and points the chat row at it. A text patch reaches the chat
// preview only while its message is that last one and of type text, so a second storeLast() takes
// the preview away from the first message. Each patch is waited for before anything is read.
const QString kPatchChat = QStringLiteral("77777777-0000-4000-8000-000000000001");
const QString kPatchSender = QStringLiteral("77777777-0000-4000-8000-000000000002");

QString patchId(int n)
{
    return QStringLiteral("66666666-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

class MessagePatchesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        patches_ = std::make_unique<MessagePatches>(*db_);
        chats_ = std::make_unique<ChatQueries>(*db_);
        messages_ = std::make_unique<MessageQueries>(*db_);
        (void)chats_
            ->createChat(ChatsCompanion::insert(kPatchChat, QStringLiteral("direct"), QStringLiteral("[]"),
                                                QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}")))
            .result();
    }
    // A stored message that is the chat's last one.
    void storeLast(int n, const char* type = "text", bool announcement = false)
    {
        auto m = MessagesCompanion::insert(patchId(n), kPatchChat, kPatchSender, QString::fromLatin1(type),
                                           QStringLiteral("delivered"), QStringLiteral("{}"), QStringLiteral("[]"),
                                           QStringLiteral("[]"));
        // These old values differ from what the patches write, so a check can tell a field that
        // was kept from one replaced or cleared.
        m.content = std::optional<QString>(QStringLiteral("old"));
        m.authTag = std::optional<QString>(QStringLiteral("TAG"));
        m.encryptedContent = std::optional<QString>(QStringLiteral("CIPHER"));
        m.encryptionError = std::optional<QString>(QStringLiteral("bad key"));
        m.isAnnouncement = announcement;
        (void)messages_->sendMessage(m).result();
        // Makes the message the chat's last with the known preview "old", so a preview that a
        // patch left alone can be recognised.
        chats_->updateChatLastMessage(kPatchChat, patchId(n), QStringLiteral("old"), kPatchSender, std::nullopt,
                                      QStringLiteral("delivered"))
            .waitForFinished();
    }
    // The row must exist, as the optional is dereferenced unchecked. Each call reads the database
    // anew.
    Message stored(int n) { return *messages_->getMessageById(patchId(n)).result(); }
    Chat chat() { return *chats_->getChatById(kPatchChat).result(); }
    // Leaves status, edit flag and reply preview unset, so a test adds just the ones it is about.
    RewrapPatch rewrap(const QString& plaintext)
    {
        RewrapPatch p;
        p.ciphertext = QStringLiteral("NEW");
        p.iv = QStringLiteral("IV123456789");
        p.plaintext = plaintext;
        return p;
    }

    // Declared first so that the folder outlives the database opened in it.
    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<MessagePatches> patches_;
    std::unique_ptr<ChatQueries> chats_;
    std::unique_ptr<MessageQueries> messages_;
};

TEST_F(MessagePatchesTest, RewrapPatchesRowAndPreview)
{
    storeLast(1);
    // The text passes the 100 characters of a preview and names u1 twice, while the stored
    // mentions are expected to list u1 once.
    auto patch = rewrap(QString(150, QLatin1Char('p')) + QStringLiteral(" @[u1] @[u1]"));
    patch.status = QStringLiteral("sent");
    patch.setMessageEdited = true;
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    patches_->patchTextMessageCryptoAfterServerRewrap(patchId(1), patch).waitForFinished();
    const Message m = stored(1);
    EXPECT_EQ(m.encryptedContent, QStringLiteral("NEW"));
    // The old tag and the old error belong to the replaced ciphertext, so a patch without a tag
    // clears them instead of leaving them beside the new one.
    EXPECT_FALSE(m.authTag.has_value());
    EXPECT_FALSE(m.encryptionError.has_value());
    EXPECT_EQ(m.mentions, QStringLiteral(R"(["u1"])"));
    EXPECT_EQ(m.status, QStringLiteral("sent"));
    EXPECT_TRUE(m.isEdited);
    // Allows the stored time to be one millisecond below the clock reading taken before the patch.
    EXPECT_GE(m.editedAt->toMSecsSinceEpoch(), before - 1);
    // The chat preview keeps 100 characters and adds the dots, 103 in all, unlike the reply
    // preview further down.
    EXPECT_EQ(chat().lastMessageText, QString(100, QLatin1Char('p')) + QStringLiteral("..."));
    EXPECT_EQ(chat().lastMessageStatus, QStringLiteral("sent"));

    // No status: the stored one stays and the preview carries it; edited stays edited.
    patches_->patchTextMessageCryptoAfterServerRewrap(patchId(1), rewrap(QString(100, QLatin1Char('q'))))
        .waitForFinished();
    EXPECT_EQ(stored(1).status, QStringLiteral("sent"));
    EXPECT_TRUE(stored(1).isEdited);
    // Exactly 100 characters is still within the limit, so no dots are added.
    EXPECT_EQ(chat().lastMessageText, QString(100, QLatin1Char('q')));
    EXPECT_EQ(chat().lastMessageStatus, QStringLiteral("sent"));

    // A chat row that cannot be written refuses the patch whole.
    const auto exec = [this](const char* sql) {
        db_->run([sql](ChatDatabaseBase& base) { (void)base.connection().execute(sql); }).waitForFinished();
    };
    // Makes any update of the chats table fail, while the messages table can still be written.
    exec("CREATE TRIGGER refuse_chats BEFORE UPDATE ON chats BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_ANY_THROW(patches_->patchTextMessageCryptoAfterServerRewrap(patchId(1), rewrap(QStringLiteral("never")))
                         .waitForFinished());
    // The message keeps its former text, so its update must be undone when the chat update fails;
    // otherwise the row and the preview would disagree.
    EXPECT_EQ(stored(1).content, QString(100, QLatin1Char('q')));
    // Removed again because the patches below have to update the chat row.
    exec("DROP TRIGGER refuse_chats");

    // A sender's reply preview past 100 is cut as any stored one, not a refused (still locked) row.
    auto longReply = rewrap(QStringLiteral("answered"));
    longReply.replyPreview = QString(101, QLatin1Char('r'));
    patches_->patchTextMessageCryptoAfterServerRewrap(patchId(1), longReply).waitForFinished();
    EXPECT_EQ(stored(1).content, QStringLiteral("answered"));
    // Here the dots count towards the limit: 101 characters become 97 plus three, exactly 100.
    EXPECT_EQ(stored(1).replyPreview, QString(97, QLatin1Char('r')) + QStringLiteral("..."));
    // No message 99 was stored; patching an unknown id is no error.
    EXPECT_NO_THROW(patches_->patchTextMessageCryptoAfterServerRewrap(patchId(99), rewrap(QStringLiteral("x")))
                        .waitForFinished());
}

TEST_F(MessagePatchesTest, PreviewOnlyForTheChatsLastTextMessage)
{
    // Stored as an announcement, which puts the megaphone sign in front of its preview.
    storeLast(1, "text", true);
    patches_->patchTextMessageCryptoAfterServerRewrap(patchId(1), rewrap(QStringLiteral("News"))).waitForFinished();
    EXPECT_EQ(chat().lastMessageText, QStringLiteral("\U0001F4E3 News"));
    // The text already starts with the sign, and the preview must not get a second one.
    patches_->updateMessagePlaintextAfterDecryption(patchId(1), QStringLiteral("\U0001F4E3 News")).waitForFinished();
    EXPECT_EQ(chat().lastMessageText, QStringLiteral("\U0001F4E3 News"));

    storeLast(2, "image");
    patches_->patchTextMessageCryptoAfterServerRewrap(patchId(2), rewrap(QStringLiteral("caption"))).waitForFinished();
    // Message 2 is the chat's last one but an image, so its new caption leaves the preview from
    // storeLast() in place.
    EXPECT_EQ(chat().lastMessageText, QStringLiteral("old"));
    // An older text message is patched without touching the chat.
    patches_->updateMessagePlaintextAfterDecryption(patchId(1), QStringLiteral("older")).waitForFinished();
    EXPECT_EQ(stored(1).content, QStringLiteral("older"));
    // The chat row has pointed at message 2 since the second storeLast(), so message 1 changes
    // alone.
    EXPECT_EQ(chat().lastMessageText, QStringLiteral("old"));
}

TEST_F(MessagePatchesTest, EditForwardAndMediaPatches)
{
    storeLast(1);
    const auto editTime = sql::DateTime::fromSecsSinceEpoch(1'720'000'000, true);
    patches_->updateMessageAfterPlaintextEditFromServer(patchId(1), QStringLiteral("edited"), true, editTime)
        .waitForFinished();
    EXPECT_TRUE(stored(1).isEdited);
    EXPECT_EQ(chat().lastMessageText, QStringLiteral("edited"));
    // The edit flag is taken as given, even back to false, while a missing time keeps the stored
    // one.
    patches_->updateMessageAfterPlaintextEditFromServer(patchId(1), QStringLiteral("again"), false, std::nullopt)
        .waitForFinished();
    EXPECT_FALSE(stored(1).isEdited);
    EXPECT_EQ(stored(1).editedAt->toMSecsSinceEpoch(), editTime.toMSecsSinceEpoch());

    patches_->updateMessageForwardMetadata(patchId(1), true, QString(), 2).waitForFinished();
    EXPECT_TRUE(stored(1).isForwarded);
    // An empty origin is stored as null, not as an empty string.
    EXPECT_FALSE(stored(1).forwardedFrom.has_value());
    EXPECT_EQ(stored(1).forwardCount, 2);

    patches_->updateMessageEncryptionMetadata(patchId(1), QStringLiteral("IV2")).waitForFinished();
    EXPECT_EQ(stored(1).iv, QStringLiteral("IV2"));
    // Only the IV was passed, so the tag from storeLast() stays beside the new value.
    EXPECT_EQ(stored(1).authTag, QStringLiteral("TAG"));
    EXPECT_TRUE(stored(1).isEncrypted);
    patches_->clearMessageEncryptionFieldsForPlaintextMedia(patchId(1)).waitForFinished();
    const Message cleared = stored(1);
    EXPECT_FALSE(cleared.iv.has_value());
    EXPECT_FALSE(cleared.authTag.has_value());
    EXPECT_FALSE(cleared.isEncrypted);
    // Clearing covers the IV, the tag and the encrypted flag; the ciphertext and the recorded
    // error stay in the row.
    EXPECT_EQ(cleared.encryptedContent, QStringLiteral("CIPHER"));
    EXPECT_EQ(cleared.encryptionError, QStringLiteral("bad key"));
}

}  // namespace
