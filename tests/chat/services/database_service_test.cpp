// Received messages stored once on a real chat database file: row, chat
// preview and unread step in one transaction, alone or a page at once, local
// sequence numbers, the skip of a repeated delivery, and the cut of previews
// that would not fit.
#include "chat/services/database_service.h"
#include "chat/services/new_chat_row.h"

#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"
#include "chat/services/message_sequence.h"
#include "chat/utils/diagnostic_log_buffer.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace orvo;
using namespace orvo::chat;

namespace {

// Stores received messages through DatabaseService, singly or as a page, and reads the message and
// chat rows back with separate query objects. The number given to received() fixes both a
// message's id and its creation time, so order and repeats follow from it. Two pieces of state
// steer the unread count: activeChat_, which the service reads through its callback, and the
// current user, absent until signIn(). Triggers that refuse the unread update show that a failure
// undoes the earlier steps too. The last test needs no database and draws sequence numbers from
// two threads over one settings file.
const QString kChat = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString kOtherChat = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000002");
const QString kDataMe = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000001");
const QString kPeer = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000002");

// The number ends the id, zero-padded to 12 digits; the sorting test reads only the last digit,
// which is enough below 10.
QString messageId(int n)
{
    return QStringLiteral("cccccccc-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// Creation times are one second apart per number, so received(3) is two seconds younger than
// received(1) whatever the order of insertion. Nothing is stored yet, and a test may still change
// fields.
ChatMessage received(int n, const QString& content, MessageType type = MessageType::text, const QString& sender = kPeer)
{
    ChatMessage m;
    m.id = messageId(n);
    m.conversationId = kChat;
    m.senderId = sender;
    m.content = content;
    m.messageType = type;
    m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'720'000'000 + n, true);
    m.updatedAt = m.createdAt;
    return m;
}

class DatabaseServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        preferences_ = std::make_unique<QSettings>(dir_.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        // The callback reads the member when it is called, so assigning activeChat_ before an
        // insert opens or switches the conversation without a new service.
        service_ = std::make_unique<DatabaseService>(*db_, [this] { return activeChat_; }, preferences_.get());
        chats_ = std::make_unique<ChatQueries>(*db_);
        messages_ = std::make_unique<MessageQueries>(*db_);
        for (const QString& id : {kChat, kOtherChat}) {
            (void)chats_
                ->createChat(ChatsCompanion::insert(id, QStringLiteral("group"), QStringLiteral("[]"),
                                                    QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}")))
                .result();
        }
        // The log buffer is static and outlives a fixture; lines left by an earlier test could
        // otherwise satisfy a log check.
        DiagnosticLogBuffer::clear();
    }
    void signIn()
    {
        auto me = UsersCompanion::insert(kDataMe, QStringLiteral("me_user"), QStringLiteral("Me"), QStringLiteral("system"));
        me.isCurrentUser = true;
        chats_->upsertUser(me).waitForFinished();
    }
    Chat chat() { return *chats_->getChatById(kChat).result(); }
    // Empty when there is no such row, which the rollback tests rely on.
    std::optional<Message> stored(int n) { return messages_->getMessageById(messageId(n)).result(); }

    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<QSettings> preferences_;
    std::unique_ptr<DatabaseService> service_;
    std::unique_ptr<ChatQueries> chats_;
    std::unique_ptr<MessageQueries> messages_;
    std::optional<QString> activeChat_;
};

TEST_F(DatabaseServiceTest, ReceivedMessageIsStoredWithPreviewAndUnreadStep)
{
    auto first = received(1, QString(101, QLatin1Char('t')));
    // The mention comes after the 100 characters the preview keeps, yet it must be found: mentions
    // are taken from the whole content.
    first.content += QStringLiteral(" @[u1]");
    // A null value in the metadata must leave the column empty, while the iv beside it is stored.
    first.encryptionMetadata = QVariantMap{{QStringLiteral("iv"), QStringLiteral("IV")},
                                           {QStringLiteral("authTag"), QVariant()}};
    service_->insertMessageIfNotExists(first).waitForFinished();
    const Message row = *stored(1);
    EXPECT_EQ(row.status, QStringLiteral("delivered"));
    EXPECT_EQ(row.mentions, QStringLiteral(R"(["u1"])"));
    EXPECT_EQ(row.iv, QStringLiteral("IV"));
    EXPECT_FALSE(row.authTag.has_value());
    // The number is the server's creation time in milliseconds: 1,720,000,001 s gives
    // 1,720,000,001,000.
    EXPECT_EQ(row.sequenceNumber, first.createdAt.toMSecsSinceEpoch());
    Chat c = chat();
    EXPECT_EQ(c.lastMessageText, QString(100, QLatin1Char('t')) + QStringLiteral("..."));
    EXPECT_EQ(c.lastMessageSenderId, kPeer);
    EXPECT_EQ(c.lastMessageAt->toMSecsSinceEpoch(), first.createdAt.toMSecsSinceEpoch());
    EXPECT_EQ(c.unreadCount, 1);  // no current user: counted as received

    // Received while the conversation is open: read at once.
    activeChat_ = kChat;
    service_->insertMessageIfNotExists(received(2, QStringLiteral("hi"))).waitForFinished();
    c = chat();
    // The count was 1 from the first message, so an arrival in the open chat clears earlier unread
    // messages as well as not counting itself.
    EXPECT_EQ(c.unreadCount, 0);
    EXPECT_TRUE(c.lastOpenedAt.has_value());

    // Another conversation open; then one's own message changes nothing.
    activeChat_ = kOtherChat;
    service_->insertMessageIfNotExists(received(3, QStringLiteral("yo"))).waitForFinished();
    EXPECT_EQ(chat().unreadCount, 1);
    signIn();
    service_->insertMessageIfNotExists(received(4, QStringLiteral("mine"), MessageType::text, kDataMe)).waitForFinished();
    EXPECT_EQ(chat().unreadCount, 1);
    EXPECT_GT(stored(4)->sequenceNumber, stored(3)->sequenceNumber);
}

// Two first messages of a new conversation each made its chat; the later
// maker replaced the row and reset the unread count the first had begun.
TEST_F(DatabaseServiceTest, ALateMakerOfAChatKeepsTheRowAsItStands)
{
    // SetUp makes no chat with this id, so the first call below really creates the row.
    const QString id = QStringLiteral("cccccccc-0000-4000-8000-000000000009");
    const Chat made = service_->createChatRowIfAbsent(NewChatRow::direct(id, kPeer)).result();
    EXPECT_EQ(made.unreadCount, 0);
    // Stands for the unread step of the first message, taken between the two attempts to make the
    // chat.
    chats_->incrementUnreadCount(id).waitForFinished();
    const Chat again = service_->createChatRowIfAbsent(NewChatRow::direct(id, kPeer)).result();
    // The second call must return the row as stored, with count 1, and not the fresh row it was
    // given, whose count is 0.
    EXPECT_EQ(again.unreadCount, 1);
    EXPECT_EQ(chats_->getChatById(id).result()->unreadCount, 1);
}

TEST_F(DatabaseServiceTest, RepeatedDeliveryKeepsTheFirstRow)
{
    service_->insertMessageIfNotExists(received(1, QStringLiteral("first"))).waitForFinished();
    // Kept to show that the repeat does not renumber the row, which would move the message in the
    // list.
    const qint64 firstNumber = stored(1)->sequenceNumber;
    EXPECT_NO_THROW(service_->insertMessageIfNotExists(received(1, QStringLiteral("again"))).waitForFinished());
    EXPECT_EQ(stored(1)->content, QStringLiteral("first"));
    EXPECT_EQ(stored(1)->sequenceNumber, firstNumber);
    // A second unread step would make this 2.
    EXPECT_EQ(chat().unreadCount, 1);
    EXPECT_EQ(chat().lastMessageText, QStringLiteral("first"));
    // The log line carries only the first eight characters of the id.
    const QString logged = DiagnosticLogBuffer::lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral("IDEMPOTENT: Message cccccccc... already exists, skipping insert")));

    // Any other failure reaches the caller.
    auto broken = received(2, QStringLiteral("x"));
    // Fails for a reason other than a repeated id, so the quiet skip must not swallow it.
    broken.conversationId = QStringLiteral("short");
    EXPECT_ANY_THROW(service_->insertMessageIfNotExists(broken).waitForFinished());
}

// Received messages sort by the server's creation time, then by id, whatever
// order they arrive in; an own message sent meanwhile sorts by its send time.
TEST_F(DatabaseServiceTest, ReceivedMessagesSortByServerTimeThenId)
{
    auto later = received(3, QStringLiteral("later"));
    auto early = received(1, QStringLiteral("early"));
    auto twin = received(2, QStringLiteral("twin"));
    // Gives messages 1 and 2 the same creation time, leaving only the id to order them.
    twin.createdAt = early.createdAt;
    for (const auto& m : {later, twin, early}) service_->insertMessageIfNotExists(m).waitForFinished();
    const auto sent = service_->getNextSequenceNumber();
    QStringList order;
    for (const Message& m : messages_->getMessagesForChat(kChat, 10).result()) order << m.id.right(1);
    // The list runs newest first: 3 by its time, then 2 before 1 because the higher id wins the
    // tie. They arrived as 3, 2, 1 with the tied pair in the opposite order to their ids.
    EXPECT_EQ(order, QStringList({"3", "2", "1"}));
    EXPECT_GT(sent, stored(3)->sequenceNumber);  // sent now: after messages of 2024
}

TEST_F(DatabaseServiceTest, LongPreviewsAreCutAndTheMessageStored)
{
    // The preview of a system message is a sentence built from its JSON, and 240 letters of the
    // new name alone exceed the limit of 200.
    auto rename = received(1, QStringLiteral(R"({"k":"group_name_changed","by":"%1","to":"%2"})")
                                  .arg(kPeer, QString(240, QLatin1Char('g'))),
                           MessageType::system);
    rename.replyPreview = QString(150, QLatin1Char('r'));
    service_->insertMessageIfNotExists(rename).waitForFinished();
    ASSERT_TRUE(stored(1).has_value());
    // The reply preview is cut from 150 characters to 100.
    EXPECT_EQ(stored(1)->replyPreview->size(), 100);
    EXPECT_TRUE(stored(1)->isSystemMessage);
    const Chat c = chat();
    // Here the dots count towards the limit: 197 characters of the sentence and three dots make
    // 200. A text preview instead keeps 100 characters and adds the dots, 103 in all.
    EXPECT_EQ(c.lastMessageText->size(), 200);
    EXPECT_TRUE(c.lastMessageText->startsWith(QStringLiteral("A member renamed the group to 'ggg")));
    EXPECT_TRUE(c.lastMessageText->endsWith(QStringLiteral("...")));
    // A system message leaves the preview without a sender, although its row has one.
    EXPECT_FALSE(c.lastMessageSenderId.has_value());
}

TEST_F(DatabaseServiceTest, FailureAtTheUnreadStepLeavesNothing)
{
    db_->run([](ChatDatabaseBase& db) {
           // Makes every update of unread_count fail. With no chat open and no current user the
           // message would be counted, so the insert is sure to reach this step.
           db.connection().exec("CREATE TRIGGER refuse_unread BEFORE UPDATE OF unread_count ON chats "
                                "BEGIN SELECT RAISE(ABORT, 'unread step refused'); END");
       }).waitForFinished();
    const Chat before = chat();
    EXPECT_ANY_THROW(service_->insertMessageIfNotExists(received(1, QStringLiteral("hi"))).waitForFinished());
    EXPECT_FALSE(stored(1).has_value());
    // The whole row is compared, so a preview written before the refused step must be undone as
    // well.
    EXPECT_EQ(chat(), before);
}

// A page from the sync ends as its messages stored one by one would: each
// chat's preview is its last new row, the unread count rises by its others'
// new rows only (a row stored before counts once), the open chat is read,
// early reactions apply; then the muted chats and the named users are read.
TEST_F(DatabaseServiceTest, APageIsStoredAsOneByOneWithOnePreviewAndUnreadStepPerChat)
{
    // Without a current user, message 5 could not be told apart as an own one.
    signIn();
    chats_->upsertUser(UsersCompanion::insert(kPeer, QStringLiteral("peer"), QStringLiteral("Peer"), QStringLiteral("system")))
        .waitForFinished();
    db_->run([](ChatDatabaseBase& db) {
           ChatsCompanion muted;
           muted.isMuted = true;
           (void)db.chats().update(muted, QStringLiteral("\"id\" = ?"), {kChat});
       }).waitForFinished();
    // Stored ahead of the page, which brings the same id again; it has already raised kChat's
    // unread count to 1.
    service_->insertMessageIfNotExists(received(2, QStringLiteral("two"))).waitForFinished();
    // The reaction comes before its message has a row, so it is kept until the page stores message
    // 1.
    service_->queuePendingReaction(messageId(1), QStringLiteral("👍"), kPeer, std::nullopt, QString());
    // Takes the message by value, so setting the chat changes only the copy that goes into the
    // page.
    const auto in = [](ChatMessage m, const QString& chatId) {
        m.conversationId = chatId;
        return DatabaseService::NewMessage{m, m.createdAt};
    };
    const QList<DatabaseService::NewMessage> page{
        in(received(1, QStringLiteral("one")), kChat),         in(received(2, QStringLiteral("two again")), kChat),
        in(received(3, QStringLiteral("three")), kChat),       in(received(4, QStringLiteral("four")), kOtherChat),
        in(received(5, QStringLiteral("mine"), MessageType::text, kDataMe), kOtherChat)};
    activeChat_ = kOtherChat;
    // The local name hides the fixture's stored(), hence this->stored() below. The names asked for
    // include kPeer twice and one unknown user, and a single user must come back.
    const DatabaseService::StoredPage stored =
        service_->insertMessagesIfNew(page, {kPeer, kPeer, QStringLiteral("nobody")}).result();

    // One flag for each message, in page order; only the repeated message 2 is false.
    EXPECT_EQ(stored.stored, QList<bool>({true, false, true, true, true}));
    EXPECT_EQ(this->stored(2)->content, QStringLiteral("two"));
    EXPECT_EQ(this->stored(1)->reactions, QStringLiteral(R"({"👍":["%1"]})").arg(kPeer));
    const Chat first = chat();
    EXPECT_EQ(first.lastMessageText, QStringLiteral("three"));
    EXPECT_EQ(first.lastMessageId, messageId(3));
    // One from the earlier message 2, plus messages 1 and 3; "two again" adds nothing.
    EXPECT_EQ(first.unreadCount, 3);
    const Chat other = *chats_->getChatById(kOtherChat).result();
    EXPECT_EQ(other.lastMessageText, QStringLiteral("mine"));
    EXPECT_EQ(other.lastMessageSenderId, kDataMe);
    // Message 4 is from the peer, but its chat is open, so it does not count.
    EXPECT_EQ(other.unreadCount, 0);
    EXPECT_TRUE(other.lastOpenedAt.has_value());
    EXPECT_EQ(stored.mutedChats, QSet<QString>{kChat});
    ASSERT_EQ(stored.users.size(), 1u);
    EXPECT_EQ(stored.users.front().id, kPeer);

    // A refused step stores none of the page.
    db_->run([](ChatDatabaseBase& db) {
           db.connection().exec("CREATE TRIGGER refuse_unread BEFORE UPDATE OF unread_count ON chats "
                                "BEGIN SELECT RAISE(ABORT, 'unread step refused'); END");
       }).waitForFinished();
    // The page spans two chats, and neither message may remain: one failure undoes the page as a
    // whole, not just the chat it happened in.
    EXPECT_ANY_THROW((void)service_->insertMessagesIfNew({in(received(6, QStringLiteral("six")), kOtherChat),
                                                          in(received(7, QStringLiteral("seven")), kChat)})
                         .result());
    EXPECT_FALSE(this->stored(6).has_value());
    EXPECT_FALSE(this->stored(7).has_value());
    EXPECT_EQ(chat().lastMessageText, QStringLiteral("three"));
}

TEST(MessageSequenceTest, NumbersFromTwoThreadsAreDistinctAndIncreasing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    std::vector<qint64> a, b;
    // Each thread opens its own QSettings on the same path and fills its own vector, so the
    // settings file is the only thing they share.
    const auto take = [&path](std::vector<qint64>& out) {
        QSettings preferences(path, QSettings::IniFormat);
        for (int i = 0; i < 500; ++i) out.push_back(MessageSequence::next(preferences));
    };
    // std::thread copies its arguments; std::ref makes it fill the caller's vector.
    std::thread first(take, std::ref(a));
    std::thread second(take, std::ref(b));
    // Both threads must end before their vectors are read.
    first.join();
    second.join();
    std::set<qint64> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    // Two threads with 500 numbers each: a number given out twice would leave fewer than 1000 in
    // the set.
    EXPECT_EQ(all.size(), 1000u);
    // is_sorted accepts equal neighbours and adjacent_find rules them out, so together they prove
    // a strict increase.
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end()) && std::adjacent_find(a.begin(), a.end()) == a.end());
    EXPECT_TRUE(std::is_sorted(b.begin(), b.end()) && std::adjacent_find(b.begin(), b.end()) == b.end());

    // The stored bound covers every number handed out, so a new run starts above them.
    QSettings preferences(path, QSettings::IniFormat);
    EXPECT_GE(preferences.value(QLatin1String(MessageSequence::preferenceKey)).toLongLong(), *all.rbegin());

    // Stored far ahead of the clock (by an earlier run): one more each time.
    const qint64 ahead = QDateTime::currentMSecsSinceEpoch() + 100'000;
    preferences.setValue(QLatin1String(MessageSequence::preferenceKey), ahead);
    EXPECT_EQ(MessageSequence::next(preferences), ahead + 1);
    EXPECT_EQ(MessageSequence::next(preferences), ahead + 2);
}

}  // namespace
