// The chat list, chat users and invitations over a real chat database file:
// list order by instant, upserts that keep absent columns, read state and
// unread counts, member changes, placeholders, and the user reads.
#include "chat/database/chat_queries.h"
#include "chat/database/chat_time_text.h"
#include "chat/database/message_preview.h"
#include "chat/database/message_queries.h"
#include "chat/database/tables/social_tables.h"

#include "chat/utils/diagnostic_log_buffer.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>

using namespace orvo;
using namespace orvo::chat;

namespace {

// The number is padded to twelve digits, which gives the 36 characters of a UUID; 1 ends in
// 000000000001.
QString chatUuid(int n)
{
    return QStringLiteral("11111111-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// Another first group than in chatUuid keeps user and chat ids apart even for the same number.
QString userUuid(int n)
{
    return QStringLiteral("22222222-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// Only the required columns are set. The others stay absent, so a new row gets its defaults and a
// second create on the same id leaves them as stored.
ChatsCompanion newChat(int n, const char* type = "direct", const char* participantIds = "[]")
{
    return ChatsCompanion::insert(chatUuid(n), QString::fromLatin1(type), QString::fromLatin1(participantIds),
                                  QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}"));
}

UsersCompanion newUser(int n)
{
    return UsersCompanion::insert(userUuid(n), QStringLiteral("user%1").arg(n), QStringLiteral("User %1").arg(n),
                                  QStringLiteral("system"));
}

// Two digits are enough to name a row as long as the tests number their chats below 100.
QStringList chatIds(const std::vector<Chat>& rows)
{
    QStringList ids;
    for (const Chat& row : rows) ids << row.id.right(2);
    return ids;
}

// For reads whose order a test does not want to depend on.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Each test gets its own fixture object, and with it an empty database in its own directory. The
// helpers wait for their futures, so a later step sees what an earlier one wrote.
class ChatQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        chats_ = std::make_unique<ChatQueries>(*db_);
    }
    // Waiting for the result also checks that the new chat's id is what comes back.
    void create(const ChatsCompanion& chat) { EXPECT_EQ(chats_->createChat(chat).result(), chat.id.value()); }
    // Dereferences the lookup directly, so it is only for chats that exist; a test of a missing
    // chat calls getChatById itself.
    Chat chat(int n) { return *chats_->getChatById(chatUuid(n)).result(); }
    // Raw SQL sets up column values directly, such as an old updated_at, without going through the
    // queries under test.
    void execute(const char* sql, const sql::Args& args)
    {
        db_->run([sql, args](ChatDatabaseBase& db) { (void)db.connection().execute(sql, args); }).waitForFinished();
    }

    // The order of these members matters: they are destroyed from last to first, so the queries go
    // before the database and the database before its directory.
    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<ChatQueries> chats_;
};

// Chat 1 is pinned and leads with the oldest message, day 1. Chat 2 follows with day 5 and chat 3
// with its creation on day 3. Chat 4 is archived and stays out although its day 9 is the newest.
TEST_F(ChatQueriesTest, ListPutsPinnedFirstThenNewestActivity)
{
    // Days are counted from one fixed instant, so the order does not depend on when the test runs.
    const auto at = [](qint64 day) { return sql::DateTime::fromSecsSinceEpoch(1'700'000'000 + day * 86400, true); };
    auto oldPinned = newChat(1);
    oldPinned.isPinned = true;
    oldPinned.lastMessageAt = std::optional(at(1));
    auto recent = newChat(2);
    recent.lastMessageAt = std::optional(at(5));
    auto quiet = newChat(3);  // no message: placed by created_at
    quiet.createdAt = at(3);
    auto archived = newChat(4);
    archived.isArchived = true;
    archived.lastMessageAt = std::optional(at(9));
    for (const auto& c : {oldPinned, recent, quiet, archived}) create(c);

    QObject context;
    QStringList listed;
    // The callback writes to listed by reference. The watch is declared after listed and context,
    // so it is destroyed before them.
    ChatWatch watch = chats_->watchAllChats(&context, [&](const std::vector<Chat>& rows) { listed = chatIds(rows); });
    // qWaitFor runs the event loop while it waits, which lets the watch deliver its rows to this
    // thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed == QStringList({"01", "02", "03"}); })) << listed.join(',').toStdString();
    // The one-time read is checked for which chats it holds, not for their order.
    EXPECT_EQ(sorted(chatIds(chats_->getAllChats().result())), QStringList({"01", "02", "03"}));

    // A new message in the quiet chat moves it up after the pinned one.
    chats_->updateChatLastMessage(chatUuid(3), QStringLiteral("m"), QStringLiteral("hi"), std::nullopt, at(6))
        .waitForFinished();
    // Day 6 now beats day 5 of chat 2. The watch has to report this by itself, as nothing here
    // asks for the list again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed == QStringList({"01", "03", "02"}); })) << listed.join(',').toStdString();
}

// Around the end of summer time in Berlin the local texts of one hour repeat
// with another offset; the list still follows the instants.
TEST_F(ChatQueriesTest, ListOrdersByInstantAcrossTextForms)
{
    // The zone belongs to the whole process, so the old value is kept and put back at the end. The
    // checks in between are EXPECTs, which go on after a failure; a failed ASSERT would return
    // early and leave Berlin set for later tests.
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library takes up the changed TZ here.
    tzset();
    // The hour is given in UTC, where it is unambiguous, and then turned into a local time, so the
    // stored text carries Berlin's offset.
    const auto utc = [](int hour, int minute) {
        return sql::DateTime::fromQDateTime(QDateTime(QDate(2024, 10, 27), QTime(hour, minute), Qt::UTC)).toLocal();
    };
    for (int n = 1; n <= 3; ++n) create(newChat(n));
    chats_->updateChatLastMessage(chatUuid(1), std::nullopt, QStringLiteral("a"), std::nullopt, utc(0, 50))
        .waitForFinished();  // 02:50 +02:00
    chats_->updateChatLastMessage(chatUuid(2), std::nullopt, QStringLiteral("b"), std::nullopt, utc(1, 10))
        .waitForFinished();  // 02:10 +01:00
    // Chat 3 has no message and is placed by this creation time. Text without a zone counts as
    // UTC, which puts it between the other two.
    execute("UPDATE chats SET created_at = '2024-10-27 00:55:00' WHERE id = ?", {chatUuid(3)});

    QObject context;
    QStringList listed;
    ChatWatch watch = chats_->watchAllChats(&context, [&](const std::vector<Chat>& rows) { listed = chatIds(rows); });
    // The three rows were complete before the watch began, so the first non-empty delivery can be
    // compared as it is.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !listed.isEmpty(); }));
    // In UTC the instants are 01:10, 00:55 and 00:50, newest first. Sorting the texts would put
    // chat 1 with 02:50 ahead of chat 2 with 02:10.
    EXPECT_EQ(listed, QStringList({"02", "03", "01"}));
    // Confirms that the two stored texts do differ in offset; without that the order above would
    // prove nothing about mixed text forms.
    db_->run([](ChatDatabaseBase& db) {
           const auto texts = db.connection().query("SELECT last_message_at FROM chats ORDER BY id");
           EXPECT_TRUE(texts.at(0).find(QStringLiteral("last_message_at"))->text().endsWith(QLatin1String(" +02:00")));
           EXPECT_TRUE(texts.at(1).find(QStringLiteral("last_message_at"))->text().endsWith(QLatin1String(" +01:00")));
       }).waitForFinished();

    // A null value means that TZ was not set at all, which differs from set but empty, so the
    // variable is removed.
    if (savedTz.isNull()) {
        qunsetenv("TZ");
    } else {
        qputenv("TZ", savedTz);
    }
    tzset();
}

TEST_F(ChatQueriesTest, CreateOnAnExistingIdKeepsAbsentColumns)
{
    auto first = newChat(1, "group");
    first.name = std::optional<QString>(QStringLiteral("Team"));
    // A count other than the default, so that a reset by the second create would show.
    first.unreadCount = 5;
    create(first);

    // This second record carries no unread count, so the stored 5 has to survive, while the name
    // and the participants it does carry replace the old ones.
    ChatsCompanion again = newChat(1, "group", R"(["a"])");
    again.name = std::optional<QString>(QStringLiteral("Team 2"));
    create(again);
    EXPECT_EQ(chat(1).unreadCount, 5);
    EXPECT_EQ(chat(1).name, QStringLiteral("Team 2"));
    EXPECT_EQ(chat(1).participantIds, QStringLiteral(R"(["a"])"));
}

TEST_F(ChatQueriesTest, LastMessagePreviewKeepsOrClearsAsAsked)
{
    create(newChat(1));
    const auto when = sql::DateTime::fromSecsSinceEpoch(1'720'000'000, true);
    chats_->updateChatLastMessage(chatUuid(1), QStringLiteral("m1"), QStringLiteral("hi"), userUuid(1), when,
                                  QStringLiteral("sent"))
        .waitForFinished();
    // The status argument is left out here and the stored "sent" stays, but the sender is passed
    // as no value and is cleared. Leaving out and passing nothing are different requests.
    chats_->updateChatLastMessage(chatUuid(1), QStringLiteral("m2"), QStringLiteral("yo"), std::nullopt, when)
        .waitForFinished();
    const Chat c = chat(1);
    EXPECT_EQ(c.lastMessageId, QStringLiteral("m2"));
    EXPECT_EQ(c.lastMessageStatus, QStringLiteral("sent"));
    EXPECT_FALSE(c.lastMessageSenderId.has_value());
    // Compares the instants alone, not whether the value came back as UTC or local.
    EXPECT_EQ(c.lastMessageAt->toMSecsSinceEpoch(), when.toMSecsSinceEpoch());

    // A chat preview past 200 characters is cut before it is stored.
    const QString text = MessagePreview::forChat(QString(250, QLatin1Char('x')));
    chats_->updateChatLastMessage(chatUuid(1), QStringLiteral("m3"), text, std::nullopt, when).waitForFinished();
    // 197 characters and three dots make up the limit of 200.
    EXPECT_EQ(chat(1).lastMessageText, QString(197, QLatin1Char('x')) + QStringLiteral("..."));
    // Also when the caller did not cut it: stored cut, not refused.
    chats_->updateChatLastMessage(chatUuid(1), QStringLiteral("m4"), QString(250, QLatin1Char('y')), std::nullopt, when)
        .waitForFinished();
    EXPECT_EQ(chat(1).lastMessageId, QStringLiteral("m4"));
    EXPECT_EQ(chat(1).lastMessageText, QString(197, QLatin1Char('y')) + QStringLiteral("..."));
}

TEST_F(ChatQueriesTest, MarkReadAndIncrementKeepTheCount)
{
    // The log buffer is shared, so lines from earlier tests are dropped before the text is
    // searched below.
    DiagnosticLogBuffer::clear();
    auto unread = newChat(1);
    unread.unreadCount = 3;
    create(unread);
    create(newChat(2));
    const QString stale = QStringLiteral("2020-01-01T00:00:00.000Z");
    // Without a WHERE both chats get the old time, so any later write of updated_at can be told
    // from none.
    execute("UPDATE chats SET updated_at = ?", {stale});

    chats_->markChatAsRead(chatUuid(1)).waitForFinished();
    EXPECT_EQ(chat(1).unreadCount, 0);
    EXPECT_TRUE(chat(1).lastOpenedAt.has_value());
    // The count went from 3 to 0, and such a change also moves updated_at.
    EXPECT_NE(ChatTimeText::write(chat(1).updatedAt), stale);

    chats_->markChatAsRead(chatUuid(2)).waitForFinished();
    EXPECT_TRUE(chat(2).lastOpenedAt.has_value());
    // Chat 2 had nothing unread: opening it is recorded, but updated_at keeps exactly the old
    // text.
    EXPECT_EQ(ChatTimeText::write(chat(2).updatedAt), stale);

    const QString unknown = chatUuid(99);
    // An unknown id is no error. The call ends normally and its log line reports 0 rows.
    chats_->markChatAsRead(unknown).waitForFinished();
    const QString logged = DiagnosticLogBuffer::lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral("DATABASE: markChatAsRead called for chat: ") + unknown));
    EXPECT_TRUE(logged.contains(QStringLiteral("DATABASE: Updated 0 rows - unread count set to 0 for chat: ") + unknown));
    EXPECT_TRUE(logged.contains(QStringLiteral("DATABASE: Updated 1 rows - unread count set to 0 for chat: ") + chatUuid(1)));

    // Taken before the increments, as the lower bound for the updated_at they write.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    chats_->incrementUnreadCount(chatUuid(2)).waitForFinished();
    chats_->incrementUnreadCount(chatUuid(2)).waitForFinished();
    // Each call adds one to the stored count, 0 to 1 to 2.
    EXPECT_EQ(chat(2).unreadCount, 2);
    // One millisecond of difference between the two clock readings is allowed.
    EXPECT_GE(chat(2).updatedAt.toMSecsSinceEpoch(), before - 1);
}

TEST_F(ChatQueriesTest, MemberChangesWriteJsonListsAndNow)
{
    auto direct = newChat(1);
    direct.participantId = std::optional<QString>(QStringLiteral("unknown"));
    create(direct);
    const QString stale = QStringLiteral("2020-01-01T00:00:00.000Z");
    execute("UPDATE chats SET updated_at = ?", {stale});

    // One call sets both the single peer and the list, so the two cannot disagree: U and ["U"].
    chats_->updateChatParticipant(chatUuid(1), QStringLiteral("U")).waitForFinished();
    EXPECT_EQ(chat(1).participantId, QStringLiteral("U"));
    EXPECT_EQ(chat(1).participantIds, QStringLiteral(R"(["U"])"));
    EXPECT_NE(ChatTimeText::write(chat(1).updatedAt), stale);

    // Turns the direct chat into a group in place, under the same id. The empty admin list is
    // stored as [] and not as null.
    chats_->rewriteChatAsGroup(chatUuid(1), QStringLiteral("Group"), {QStringLiteral("a"), QStringLiteral("b")}, {})
        .waitForFinished();
    Chat group = chat(1);
    EXPECT_EQ(group.type, QStringLiteral("group"));
    EXPECT_EQ(group.name, QStringLiteral("Group"));
    EXPECT_EQ(group.participantIds, QStringLiteral(R"(["a","b"])"));
    EXPECT_EQ(group.adminIds, QStringLiteral("[]"));
    EXPECT_EQ(group.participantId, QStringLiteral("U"));  // kept

    // The list given replaces the stored one as a whole: ["a","b"] becomes ["a"].
    chats_->updateGroupParticipantIds(chatUuid(1), {QStringLiteral("a")}).waitForFinished();
    chats_->updateGroupAdminIds(chatUuid(1), {QStringLiteral("a"), QStringLiteral("c")}).waitForFinished();
    chats_->updateChatName(chatUuid(1), QStringLiteral("Renamed")).waitForFinished();
    chats_->updateChatAvatarUrl(chatUuid(1), QStringLiteral("https://x/y.png")).waitForFinished();
    group = chat(1);
    EXPECT_EQ(group.participantIds, QStringLiteral(R"(["a"])"));
    EXPECT_EQ(group.adminIds, QStringLiteral(R"(["a","c"])"));
    EXPECT_EQ(group.name, QStringLiteral("Renamed"));
    EXPECT_EQ(group.avatarUrl, QStringLiteral("https://x/y.png"));
    // No value clears the address; it does not mean "leave as it is".
    chats_->updateChatAvatarUrl(chatUuid(1), std::nullopt).waitForFinished();
    EXPECT_FALSE(chat(1).avatarUrl.has_value());
    // A group name past 100 characters (renamed elsewhere) is stored cut, not refused.
    chats_->updateChatName(chatUuid(1), QString(99, QLatin1Char('n')) + QStringLiteral("😀 and more")).waitForFinished();
    // The emoji's two UTF-16 units straddle the limit of 100, so it is dropped whole and 99
    // remain. Unlike a preview, a cut name gets no dots.
    EXPECT_EQ(chat(1).name, QString(99, QLatin1Char('n')));

    // Unknown ids change nothing and end without error.
    EXPECT_NO_THROW(chats_->updateChatName(chatUuid(99), QStringLiteral("x")).waitForFinished());
    // The rename is a pure update and must not have created the row.
    EXPECT_FALSE(chats_->getChatById(chatUuid(99)).result().has_value());
}

// A direct chat needs its peer filled in when the peer is "unknown" or null, or when the
// participant list is empty even though a peer is stored. Groups do not count, nor does an empty
// peer text beside a filled list.
TEST_F(ChatQueriesTest, PlaceholderAndDirectChatLookups)
{
    auto unknownPeer = newChat(1, "direct", R"(["x"])");
    unknownPeer.participantId = std::optional<QString>(QStringLiteral("unknown"));
    auto nullPeer = newChat(2, "direct", R"(["x"])");
    auto emptyList = newChat(3, "direct", "[]");
    emptyList.participantId = std::optional<QString>(userUuid(3));
    auto groupEmpty = newChat(4, "group", "[]");
    auto emptyPeer = newChat(5, "direct", R"(["x"])");
    // An empty but not null string, so that the column holds '' and not NULL.
    emptyPeer.participantId = std::optional<QString>(QString(""));
    auto known = newChat(6, "direct", R"(["y"])");
    known.participantId = std::optional<QString>(userUuid(6));
    for (const auto& c : {unknownPeer, nullPeer, emptyList, groupEmpty, emptyPeer, known}) create(c);

    EXPECT_EQ(sorted(chatIds(chats_->getDirectChatsWithPlaceholderPeer().result())),
              QStringList({"01", "02", "03"}));
    EXPECT_EQ(chats_->getDirectChatWithUser(userUuid(6)).result()->id, chatUuid(6));
    EXPECT_FALSE(chats_->getDirectChatWithUser(userUuid(7)).result().has_value());

    // A second direct chat with the same peer as chat 6.
    auto twin = newChat(7, "direct", R"(["y"])");
    twin.participantId = std::optional<QString>(userUuid(6));
    create(twin);
    // The lookup expects at most one match. With two it throws instead of picking one, and
    // result() passes the exception on.
    EXPECT_ANY_THROW((void)chats_->getDirectChatWithUser(userUuid(6)).result());
}

TEST_F(ChatQueriesTest, DeletingAChatKeepsItsMessagesAndInvitesGoByKey)
{
    create(newChat(1));
    // Another query object over the same database, so both see the same rows.
    MessageQueries messages(*db_);
    const QString messageId = QStringLiteral("33333333-0000-4000-8000-000000000001");
    (void)messages
        .sendMessage(MessagesCompanion::insert(messageId, chatUuid(1), userUuid(1), QStringLiteral("text"),
                                               QStringLiteral("sent"), QStringLiteral("{}"), QStringLiteral("[]"),
                                               QStringLiteral("[]")))
        .result();
    chats_->deleteChatById(chatUuid(1)).waitForFinished();
    EXPECT_FALSE(chats_->getChatById(chatUuid(1)).result().has_value());
    // Deleting the chat row does not cascade to its messages.
    EXPECT_TRUE(messages.getMessageById(messageId).result().has_value());

    db_->run([](ChatDatabaseBase& db) {
           // Two invitations to one chat differ only in the invitee, so deleting by chat alone
           // would remove both.
           for (int n : {1, 2}) db.groupInvites().insert(GroupInvitesCompanion::insert(chatUuid(1), userUuid(n)));
       }).waitForFinished();
    chats_->deleteGroupInvite(chatUuid(1), userUuid(1)).waitForFinished();
    const auto left = db_->run([](ChatDatabaseBase& db) { return db.groupInvites().select(); }).result();
    // Must hold before front() is used, which needs a non-empty list.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().inviteeUserId, userUuid(2));
}

TEST_F(ChatQueriesTest, UsersAreUpsertedAndReadBySetAndFlag)
{
    auto first = newUser(1);
    first.bio = std::optional<QString>(QStringLiteral("hello"));
    chats_->upsertUser(first).waitForFinished();
    // This record has no bio, so the stored "hello" must stay while the display name is replaced.
    auto renamed = newUser(1);
    renamed.displayName = QStringLiteral("Renamed");
    chats_->upsertUser(renamed).waitForFinished();
    const User stored = *chats_->getUserById(userUuid(1)).result();
    EXPECT_EQ(stored.displayName, QStringLiteral("Renamed"));
    EXPECT_EQ(stored.bio, QStringLiteral("hello"));
    EXPECT_FALSE(chats_->getUserById(userUuid(9)).result().has_value());

    chats_->upsertUser(newUser(2)).waitForFinished();
    // The repeated id gives one row and the unknown one gives none, so four ids return two users.
    const auto users = chats_->getUsersByIds({userUuid(1), userUuid(1), userUuid(9), userUuid(2)}).result();
    QStringList ids;
    for (const User& u : users) ids << u.id;
    EXPECT_EQ(sorted(ids), QStringList({userUuid(1), userUuid(2)}));
    // An empty set asks for nobody and must not turn into a read of all users.
    EXPECT_TRUE(chats_->getUsersByIds({}).result().empty());

    // With no user flagged the result is empty, not an error.
    EXPECT_FALSE(chats_->getCurrentUser().result().has_value());
    auto me = newUser(1);
    me.isCurrentUser = true;
    chats_->upsertUser(me).waitForFinished();
    EXPECT_EQ(chats_->getCurrentUser().result()->id, userUuid(1));
    // Upserting a second flagged user does not clear the flag on the first, so two rows now claim
    // it.
    auto alsoMe = newUser(2);
    alsoMe.isCurrentUser = true;
    chats_->upsertUser(alsoMe).waitForFinished();
    // Two current users are refused with an exception, as with the doubled direct chat above.
    EXPECT_ANY_THROW((void)chats_->getCurrentUser().result());
}

}  // namespace
