// Outgoing texts and local call messages stored on a real chat database file.
#include "chat/services/database_service.h"

#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::chat;

namespace {

// Sends messages through a DatabaseService and checks both the returned message row and the row of
// the chat it belongs to. Each test starts from the one direct chat that SetUp creates, and chat()
// queries it afresh at each call. No user is marked as current until signIn() runs, so the unread
// checks depend on which side of that call a message is sent.
const QString kOutChat = QStringLiteral("99999999-0000-4000-8000-000000000001");
const QString kOutMe = QStringLiteral("99999999-0000-4000-8000-000000000002");
const QString kOutPeer = QStringLiteral("99999999-0000-4000-8000-000000000003");

QString outId(int n)
{
    return QStringLiteral("88888888-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// Members are destroyed in reverse order: the query object and the service go before the settings
// and the database they were given, and the directory goes last, after its files are closed.
class DatabaseServiceOutgoingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        preferences_ = std::make_unique<QSettings>(dir_.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        // The callback yields no open conversation, so an incoming message counts as unread
        // instead of being read at once.
        service_ = std::make_unique<DatabaseService>(*db_, [] { return std::optional<QString>(); }, preferences_.get());
        chats_ = std::make_unique<ChatQueries>(*db_);
        (void)chats_
            ->createChat(ChatsCompanion::insert(kOutChat, QStringLiteral("direct"), QStringLiteral("[]"),
                                                QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}")))
            .result();
    }
    void signIn()
    {
        auto me = UsersCompanion::insert(kOutMe, QStringLiteral("me_user"), QStringLiteral("Me"), QStringLiteral("system"));
        me.isCurrentUser = true;
        chats_->upsertUser(me).waitForFinished();
    }
    // Dereferences the lookup unchecked, so the row made in SetUp must exist.
    Chat chat() { return *chats_->getChatById(kOutChat).result(); }

    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<QSettings> preferences_;
    std::unique_ptr<DatabaseService> service_;
    std::unique_ptr<ChatQueries> chats_;
};

TEST_F(DatabaseServiceOutgoingTest, OutgoingTextIsStoredWholeWithACutPreview)
{
    // One character more than a preview keeps: the row holds all 101, the chat 100 plus three
    // dots.
    const QString text = QString(101, QLatin1Char('o'));
    OutgoingMessageExtras forwarded;
    forwarded.isForwarded = true;
    forwarded.forwardedFrom = QStringLiteral("Nadia");
    forwarded.forwardCount = 3;
    const Message row =
        service_->sendTextMessage(kOutChat, text, kOutMe, QStringLiteral("text"), outId(1), forwarded).result();
    EXPECT_EQ(row.content, text);
    EXPECT_EQ(row.status, QStringLiteral("sending"));
    EXPECT_EQ(row.forwardCount, 3);
    EXPECT_EQ(row.forwardedFrom, QStringLiteral("Nadia"));
    EXPECT_EQ(row.createdAt, row.updatedAt);
    Chat c = chat();
    EXPECT_EQ(c.lastMessageText, QString(100, QLatin1Char('o')) + QStringLiteral("..."));
    EXPECT_EQ(c.lastMessageStatus, QStringLiteral("sending"));
    EXPECT_EQ(c.unreadCount, 0);  // no current user: never counted

    const Message gif = service_->sendTextMessage(kOutChat, QStringLiteral("{}"), kOutMe, QStringLiteral("gif"), outId(2))
                            .result();
    EXPECT_GT(gif.sequenceNumber, row.sequenceNumber);
    // A gif's preview is a fixed label; its content, here an empty JSON object, does not show.
    EXPECT_EQ(chat().lastMessageText, QStringLiteral("\U0001F39E\uFE0F GIF"));

    // From here the sender decides the count: kOutMe's message leaves it at 0, kOutPeer's raises
    // it to 1, though both go through sendTextMessage.
    signIn();
    (void)service_->sendTextMessage(kOutChat, QStringLiteral("mine"), kOutMe, QStringLiteral("text"), outId(3)).result();
    EXPECT_EQ(chat().unreadCount, 0);
    (void)service_->sendTextMessage(kOutChat, QStringLiteral("{\"name\":\"Amal\"}"), kOutPeer, QStringLiteral("contact"),
                                    outId(4))
        .result();
    EXPECT_EQ(chat().unreadCount, 1);
    // For a contact the preview takes the name out of the JSON content.
    EXPECT_EQ(chat().lastMessageText, QStringLiteral("\U0001F464 Amal"));
}

TEST_F(DatabaseServiceOutgoingTest, CallMessageIsStoredOnceAndLeavesTheChat)
{
    const Chat before = chat();
    const auto first =
        service_->insertLocalCallSystemMessage(outId(7), kOutChat, QStringLiteral(R"({"k":"call"})"), kOutMe).result();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->isSystemMessage);
    EXPECT_EQ(first->systemMessageType, QStringLiteral("call"));
    EXPECT_EQ(first->status, QStringLiteral("sent"));

    // The same id with other content gives an empty result, and the first content stays.
    const auto second =
        service_->insertLocalCallSystemMessage(outId(7), kOutChat, QStringLiteral(R"({"k":"other"})"), kOutMe).result();
    EXPECT_FALSE(second.has_value());
    EXPECT_EQ(MessageQueries(*db_).getMessageById(outId(7)).result()->content, QStringLiteral(R"({"k":"call"})"));
    // Compares the whole chat row, so a call message may change neither the preview nor the unread
    // count.
    EXPECT_EQ(chat(), before);
}

}  // namespace
