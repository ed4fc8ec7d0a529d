// The chat data service's frame and its local decisions on a real chat
// database file: the choice of what a server conversation becomes, group
// invitee limits, known users (current user, profile refresh keeping a block),
// the mute test, the live unread total, read state, the one-time repair, the
// pruning of empty placeholder chats, and new chats refused without a server
// conversation.
#include "chat/services/database_service.h"

#include "chat/database/chat_queries.h"
#include "chat/services/chat_creation_plan.h"
#include "chat/services/conversation_requests.h"
#include "chat/services/membership_backend.h"
#include "chat/services/new_chat_row.h"
#include "chat/services/placeholder_chat_rejected.h"
#include "chat/utils/diagnostic_log_buffer.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::chat;

namespace chat_data_frame {

// Fixed people and one conversation for all tests here. kFrameMe is the signed-in user in the
// planning tests, while the known-users tests sign in kA and kB instead; kS mostly plays the
// sender of a message.
const QString kFrameMe = QStringLiteral("11111111-0000-4000-8000-000000000001");
const QString kX = QStringLiteral("11111111-0000-4000-8000-00000000000a");
const QString kA = QStringLiteral("11111111-0000-4000-8000-00000000000b");
const QString kB = QStringLiteral("11111111-0000-4000-8000-00000000000c");
const QString kS = QStringLiteral("11111111-0000-4000-8000-00000000000d");
const QString kConv = QStringLiteral("22222222-0000-4000-8000-000000000001");

// Waits for a future while the event loop keeps running, so work that has to be delivered on this
// thread can still finish; a plain result() would block it. An exception stored in the future is
// thrown again here, which the tests of refused chats rely on.
template <class T>
T settled(QFuture<T> future)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000));
    // A QFuture<void> has no result to return, so that call must not even be compiled for it.
    if constexpr (std::is_void_v<T>) {
        future.waitForFinished();
    } else {
        return future.result();
    }
}

// Joins the whole buffer into one text so that a test can count a phrase across lines. The buffer
// is shared by the whole process, so exact counts need a clear() first.
QString logged()
{
    return DiagnosticLogBuffer::lines().join(QLatin1Char('\n'));
}

// A table over what the server said (the conversation row, its members, a read error), who sent
// the message and whether a placeholder is forbidden. Each case gives either the expected plan or
// the reason of the expected refusal.
TEST(ChatCreationPlanTest, ServerMembershipDecidesWhatTheChatBecomes)
{
    using Kind = ChatPlan::Kind;
    const ConversationRow group{true, std::nullopt, QStringLiteral("  https://x/a.png ")};
    // An empty name is a value and is kept, whereas a missing one is replaced by "Group". The
    // constant above has no name and covers the other half.
    const ConversationRow emptyName{true, QString(), std::nullopt};
    const ConversationRow direct{false, std::nullopt, std::nullopt};
    struct Case {
        const char* name;
        // In order: the conversation's row if there is one, the member ids, and the error text if
        // the read failed.
        ConversationFacts facts;
        std::optional<QString> sender;
        bool forbid;
        Kind kind;
        QString peer;                   // direct: the peer; rejected: the reason
        std::optional<QString> groupName;
        bool knownGroup = false;  // the asking message is sealed with a group key
    };
    const QStringList three{kFrameMe, kA, kB};
    const std::vector<Case> cases{
        {"group, NULL name", {group, three, {}}, {}, true, Kind::group, {}, QStringLiteral("Group")},
        {"group, empty name stays", {emptyName, three, {}}, {}, false, Kind::group, {}, QString()},
        {"no row, three members", {std::nullopt, three, {}}, {}, true, Kind::group, {}, QStringLiteral("Group")},
        {"group with no members", {group, {}, {}}, kS, true, Kind::group, {}, QStringLiteral("Group")},
        {"me and X", {direct, {kFrameMe, kX}, {}}, {}, false, Kind::direct, kX, {}},
        {"me and X, forbidden", {direct, {kFrameMe, kX}, {}}, {}, true, Kind::placeholder, QStringLiteral("dm_membership_sync_skipped"), {}},
        {"A and B, sender A", {direct, {kA, kB}, {}}, kA, false, Kind::direct, kB, {}},
        {"A and B, no sender", {direct, {kA, kB}, {}}, {}, false, Kind::direct, kA, {}},
        {"one other member", {direct, {kX}, {}}, {}, false, Kind::direct, kX, {}},
        {"one other member, forbidden", {direct, {kX}, {}}, {}, true, Kind::placeholder, QStringLiteral("dm_membership_sync_skipped"), {}},
        {"only me, forbidden", {direct, {kFrameMe}, {}}, kS, true, Kind::placeholder, QStringLiteral("only_self_in_participants"), {}},
        {"only me, sender S", {direct, {kFrameMe}, {}}, kS, false, Kind::direct, kS, {}},
        {"no member, sender S", {direct, {}, {}}, kS, false, Kind::direct, kS, {}},
        {"no member, sender is me", {direct, {}, {}}, kFrameMe, false, Kind::placeholder, {}, {}},
        {"no member, forbidden", {std::nullopt, {}, {}}, {}, true, Kind::placeholder, QStringLiteral("no_metadata_for_dm"), {}},
        {"read failed, sender S", {std::nullopt, {}, QStringLiteral("refused")}, kS, false, Kind::direct, kS, {}},
        {"read failed, forbidden", {group, three, QStringLiteral("refused")}, kS, true, Kind::placeholder, QStringLiteral("no_metadata_for_dm"), {}},
        // A group's message never makes a direct chat with its sender out of what could not be read.
        {"read failed, group-sealed", {std::nullopt, {}, QStringLiteral("refused")}, kS, false, Kind::group, {}, QStringLiteral("Group"), true},
        {"no row, me and X, group-sealed", {std::nullopt, {kFrameMe, kX}, {}}, kX, false, Kind::group, {}, QStringLiteral("Group"), true},
        {"no row, no member, group-sealed", {std::nullopt, {}, {}}, kS, false, Kind::group, {}, QStringLiteral("Group"), true},
        // A readable row decides.
        {"direct row, me and X, group-sealed", {direct, {kFrameMe, kX}, {}}, kX, false, Kind::direct, kX, {}, true},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure below, as the checks themselves do not say which row
        // of the table they belong to.
        SCOPED_TRACE(c.name);
        // A placeholder comes out in two ways: as a returned plan when it is allowed, and as an
        // exception when it is forbidden.
        const bool rejected = c.forbid && c.kind == Kind::placeholder;
        try {
            const ChatPlan plan = ChatCreationPlan::plan(kConv, c.facts, kFrameMe, c.sender, c.forbid, c.knownGroup);
            // Reached only if plan() did not throw, so a case that expected a refusal fails here.
            ASSERT_FALSE(rejected);
            EXPECT_EQ(plan.kind, c.kind);
            // The peer is compared for direct chats only; for a placeholder the same column holds
            // the refusal's reason.
            if (c.kind == Kind::direct) { EXPECT_EQ(plan.peerId, c.peer); }
            if (c.kind == Kind::group) {
                EXPECT_EQ(plan.name, c.groupName);
                // The members are passed on as they came, with me among them, and stay empty when
                // they could not be read.
                EXPECT_EQ(plan.memberIds, c.facts.members);
            }
        } catch (const PlaceholderChatRejected& error) {
            ASSERT_TRUE(rejected) << error.what();
            EXPECT_EQ(error.reason, c.peer);
            EXPECT_EQ(error.conversationId, kConv);
            // The exception's text names both the conversation and the reason, so a log line made
            // from it is enough to tell which chat was refused and why.
            EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("PlaceholderChatRejected(%1): %2").arg(kConv, c.peer));
        }
    }
    // Blanks around the avatar's address are cut off; the next check shows that an address of
    // blanks only counts as none.
    EXPECT_EQ(ChatCreationPlan::plan(kConv, {group, three, {}}, kFrameMe, {}, false).avatarUrl, QStringLiteral("https://x/a.png"));
    EXPECT_EQ(ChatCreationPlan::plan(kConv, {ConversationRow{true, {}, QStringLiteral("  ")}, three, {}}, kFrameMe, {}, false).avatarUrl,
              std::nullopt);
}

TEST(ChatCreationPlanTest, OnlySelfWithoutSenderLogsBothWarningsAndFallsBackToPlaceholder)
{
    // The counts below are exact, so lines left by the tests before must go first.
    DiagnosticLogBuffer::clear();
    const ChatPlan plan = ChatCreationPlan::plan(kConv, {ConversationRow{}, {kFrameMe}, {}}, kFrameMe, std::nullopt, false);
    EXPECT_EQ(plan.kind, ChatPlan::Kind::placeholder);
    const QString log = logged();
    EXPECT_EQ(log.count(QStringLiteral("only_self_in_participants")), 1);
    // The blank after the 1 ends the number; without it a count such as 12 would match too.
    EXPECT_EQ(log.count(QStringLiteral("odd_member_count=1 ")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("last_resort_UNKNOWN")));
}

TEST(ChatCreationPlanTest, ActiveMembersAreThoseInWithAnAcceptedOrNoInvitation)
{
    const QJsonArray rows{
        QJsonObject{{QStringLiteral("user_id"), kA}, {QStringLiteral("left_at"), QStringLiteral("2026-01-01T00:00:00Z")},
                    {QStringLiteral("invite_status"), QStringLiteral("accepted")}},
        QJsonObject{{QStringLiteral("user_id"), kB}, {QStringLiteral("left_at"), QJsonValue::Null},
                    {QStringLiteral("invite_status"), QStringLiteral("pending")}},
        QJsonObject{{QStringLiteral("user_id"), kX}, {QStringLiteral("invite_status"), QString()}},
        QJsonObject{{QStringLiteral("user_id"), kFrameMe}, {QStringLiteral("left_at"), QJsonValue::Null},
                    {QStringLiteral("invite_status"), QStringLiteral("accepted")}, {QStringLiteral("role"), QString()}},
    };
    const auto parsed = MembershipBackend::participantRows(rows);
    // The server's order is kept, which matters because a plan without a sender takes the first
    // member as the peer.
    EXPECT_EQ(MembershipBackend::activeIds(parsed), (QStringList{kX, kFrameMe}));
    // An empty role is read as an ordinary member's.
    EXPECT_EQ(parsed.last().role, QStringLiteral("member"));
}

TEST(ChatCreationPlanTest, GroupInviteesAreCountedOnceWithinTheLimit)
{
    // Fifty people without me. Together with me the group would have 51 members, which is why this
    // list is refused further down.
    QStringList many;
    for (int i = 0; i < 50; ++i) many << QStringLiteral("u%1").arg(i);
    EXPECT_EQ(ConversationRequests::groupInvitees(many.mid(0, 49) + QStringList{kFrameMe}, kFrameMe).size(), 49);
    EXPECT_EQ(ConversationRequests::groupInvitees({kA, kFrameMe, kB, kA}, kFrameMe), (QStringList{kA, kB}));
    struct Refused {
        QStringList members;
        const char* message;
    };
    for (const Refused& r : {Refused{many, "A group can have at most 50 members"},
                             Refused{{kFrameMe}, "Add at least one other member"}, Refused{{}, "Add at least one other member"}}) {
        try {
            (void)ConversationRequests::groupInvitees(r.members, kFrameMe);
            ADD_FAILURE() << r.message;
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), r.message);
        }
    }
}

// Names are trimmed first. An empty, blank or missing username becomes "user_" and the first eight
// characters of the id, and a display name that is missing or blank becomes the username found
// that way.
TEST(ChatCreationPlanTest, ServerProfileNamesFallBackToTheUserId)
{
    struct Case {
        QJsonObject row;
        QString id;
        QString username;
        QString display;
    };
    // Longer than eight characters, so the fallback has to cut it: abcdefgh12345678 gives
    // user_abcdefgh. The id "abc" in the table is shorter and is used whole.
    const QString sixteen = QStringLiteral("abcdefgh12345678");
    for (const Case& c : {Case{{{QStringLiteral("username"), QString()}, {QStringLiteral("display_name"), QStringLiteral(" Dana ")}},
                               sixteen, QStringLiteral("user_abcdefgh"), QStringLiteral("Dana")},
                          Case{{{QStringLiteral("username"), QJsonValue::Null}}, QStringLiteral("abc"), QStringLiteral("user_abc"),
                               QStringLiteral("user_abc")},
                          Case{{{QStringLiteral("username"), QStringLiteral(" dana ")}, {QStringLiteral("display_name"), QStringLiteral("  ")}},
                               sixteen, QStringLiteral("dana"), QStringLiteral("dana")}}) {
        const auto names = DatabaseService::profileNamesOf(c.row, c.id);
        EXPECT_EQ(names.username, c.username);
        EXPECT_EQ(names.displayName, c.display);
    }
}

// A real database file and settings file for each test, with a service that has no server behind
// it. Tests act through the service and use raw SQL for states that would be hard to reach
// otherwise.
class ChatDataFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        preferences_ = std::make_unique<QSettings>(dir_.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        // The function handed over returns nothing, so the service finds no backend. What the
        // tests see is therefore decided locally.
        service_ = std::make_unique<DatabaseService>(*db_, [] { return std::nullopt; }, preferences_.get());
        chats_ = std::make_unique<ChatQueries>(*db_);
        DiagnosticLogBuffer::clear();
    }
    QString chatId(int n) const { return QStringLiteral("33333333-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }
    Chat addChat(int n, ChatsCompanion row) { return settled(service_->createChatRow(row)); }
    // value() throws when the chat is missing, so a lost row fails the test at once instead of
    // giving an empty chat to compare.
    Chat chat(const QString& id) { return settled(service_->getChatById(id)).value(); }
    // Changes the tables directly, past the rules of the service. It waits for the statement to
    // finish, so the next read sees the change.
    void execute(const QString& sql)
    {
        settled(db_->run([sql](ChatDatabaseBase& db) { (void)db.connection().execute(sql.toStdString()); }));
    }
    // Stores a message from kS and then makes it the chat's last message. The last step names kS
    // as the sender for system messages too, the very state the repair test needs.
    void addMessage(const QString& chat, int n, bool system, bool deleted)
    {
        ChatMessage m;
        m.id = QStringLiteral("44444444-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
        m.conversationId = chat;
        m.senderId = kS;
        m.content = QStringLiteral("hi");
        m.messageType = system ? MessageType::system : MessageType::text;
        m.createdAt = sql::DateTime::currentDateTime();
        m.updatedAt = m.createdAt;
        settled(service_->insertMessage(m));
        // Deleting only sets a flag, so the row stays in the table and a check for emptiness has
        // to look at the flag.
        if (deleted) execute(QStringLiteral("UPDATE messages SET is_deleted = 1 WHERE id = '%1'").arg(m.id));
        settled(chats_->updateChatLastMessage(chat, m.id, QStringLiteral("hi"), kS, m.createdAt));
    }

    // Destroyed from the bottom up: the queries and the service go before the settings and the
    // database they were given, and the folder goes last.
    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<QSettings> preferences_;
    std::unique_ptr<DatabaseService> service_;
    std::unique_ptr<ChatQueries> chats_;
};

TEST_F(ChatDataFrameTest, OneCurrentUserAndProfileRefreshKeepsBlockAndContactDetails)
{
    settled(service_->initializeCurrentUser(QStringLiteral("Anna"), QStringLiteral("anna@x.test"), kA, QStringLiteral("anna")));
    // Signing in a second person must leave exactly one current user: Anna stays as a known user
    // but loses the mark.
    settled(service_->initializeCurrentUser(QStringLiteral("Ben"), std::nullopt, kB, QStringLiteral("ben")));
    EXPECT_EQ(settled(service_->getCurrentUser())->id, kB);
    ASSERT_TRUE(settled(service_->getUserById(kA)).has_value());
    EXPECT_FALSE(settled(service_->getUserById(kA))->isCurrentUser);
    // Refreshing the signed-in user's own profile keeps him signed in here.
    settled(service_->upsertUser(QStringLiteral("Ben B"), kB, QStringLiteral("ben")));
    EXPECT_EQ(settled(service_->getCurrentUser())->displayName, QStringLiteral("Ben B"));

    settled(service_->upsertUser(QStringLiteral("Unknown User"), kX, QStringLiteral("unknown")));
    // Fills columns that the profile calls below do not pass. The old creation date would show it
    // if the refresh replaced the row instead of updating it.
    execute(QStringLiteral("UPDATE users SET email = 'x@x.test', phone_number = '+961', created_at = '2020-01-01 00:00:00' "
                           "WHERE id = '%1'").arg(kX));
    settled(service_->setUserBlocked(kX, true));
    // The refresh brings only new names. The block, the email, the phone number and the creation
    // date must all come through it.
    settled(service_->upsertUser(QStringLiteral("Xena"), kX, QStringLiteral("xena")));
    const User x = settled(service_->getUserById(kX)).value();
    EXPECT_EQ(x.displayName, QStringLiteral("Xena"));
    EXPECT_TRUE(x.isBlocked);
    EXPECT_EQ(x.email, QStringLiteral("x@x.test"));
    EXPECT_EQ(x.phoneNumber, QStringLiteral("+961"));
    EXPECT_EQ(x.createdAt.toQDateTime().date().year(), 2020);
    EXPECT_TRUE(x.isContact);
}

// A server profile's names longer or shorter than the users table allows are
// fitted, so the user is stored instead of refused by the integrity check.
TEST_F(ChatDataFrameTest, ProfileNamesOutsideTheTableLimitsAreFitted)
{
    // Forty-nine letters, an emoji that takes two UTF-16 units, and four more letters: 55 units. A
    // cut at 50 would fall between the emoji's halves, so the name has to end at 49.
    const QString longName = QString(49, QLatin1Char('a')) + QStringLiteral("😀") + QStringLiteral("tail");
    settled(service_->upsertUser(longName, kX, QString(40, QLatin1Char('u'))));
    const User x = settled(service_->getUserById(kX)).value();
    EXPECT_EQ(x.displayName, QString(49, QLatin1Char('a')));  // never half the emoji
    EXPECT_EQ(x.username, QString(30, QLatin1Char('u')));
    // The fallback of a failed profile fetch ("user_" and a whole id) and a too short name.
    settled(service_->upsertUser(QStringLiteral("Unknown Contact"), kB, QStringLiteral("user_") + kB));
    // "user_" and a 36-character id make 41 characters, of which the first 30 are kept.
    EXPECT_EQ(settled(service_->getUserById(kB)).value().username, (QStringLiteral("user_") + kB).left(30));
    // Neither name is usable: the display name is blank and "al" is too short. The username is
    // therefore built from the id, giving user_11111111, and the display name follows it.
    settled(service_->initializeCurrentUser(QStringLiteral("  "), std::nullopt, kA, QStringLiteral("al")));
    const User me = settled(service_->getCurrentUser()).value();
    EXPECT_EQ(me.username, QStringLiteral("user_") + kA.left(8));
    EXPECT_EQ(me.displayName, me.username);
}

TEST_F(ChatDataFrameTest, MuteFollowsItsExpiry)
{
    // The time is taken once and passed in, so the answers do not depend on how long the test
    // runs.
    const sql::DateTime now = sql::DateTime::currentDateTime();
    struct Case {
        bool muted;
        std::optional<qint64> expiresInSecs;
        bool expected;
    };
    // The flag alone is not enough: with an expiry 60 s in the past the chat is no longer muted
    // although the flag is still set. Without an expiry the mute has no end.
    for (const Case& c : {Case{true, -60, false}, Case{true, std::nullopt, true}, Case{true, 3600, true},
                          Case{false, std::nullopt, false}}) {
        Chat chat;
        chat.isMuted = c.muted;
        if (c.expiresInSecs) chat.muteExpiresAt = sql::DateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch() + *c.expiresInSecs * 1000);
        EXPECT_EQ(DatabaseService::isMutedAt(chat, now), c.expected) << c.expiresInSecs.value_or(0);
    }
    EXPECT_FALSE(DatabaseService::isMutedAt(std::nullopt, now));
    (void)addChat(1, NewChatRow::direct(chatId(1), kX));
    // Sets the flag on the one chat there is and leaves its expiry empty, so the stored row is
    // muted without an end. Chat 2 was never made and must answer false instead of failing.
    execute(QStringLiteral("UPDATE chats SET is_muted = 1"));
    EXPECT_TRUE(settled(service_->isChatMutedNow(chatId(1))));
    EXPECT_FALSE(settled(service_->isChatMutedNow(chatId(2))));
}

TEST_F(ChatDataFrameTest, UnreadTotalFollowsArchivingAndReadingKeepsUpdatedAt)
{
    (void)addChat(1, NewChatRow::direct(chatId(1), kX));
    (void)addChat(2, NewChatRow::group(chatId(2), QStringLiteral("G"), std::nullopt, {kA}));
    // 5 and 2 unread give the first total of 7; once the chat with 5 is archived, 2 remain.
    execute(QStringLiteral("UPDATE chats SET unread_count = 5 WHERE id = '%1'").arg(chatId(1)));
    execute(QStringLiteral("UPDATE chats SET unread_count = 2 WHERE id = '%1'").arg(chatId(2)));
    QObject context;
    // Empty until the stream reports for the first time, so the first wait cannot pass on a
    // starting value. It is declared before the watch and so outlives the callback's holder.
    std::optional<qint64> total;
    ChatWatch watch = service_->getTotalUnreadCountStream(&context, [&](qint64 t) { total = t; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return total == 7; }, 10000));
    ChatsCompanion archive;
    archive.isArchived = true;
    // Written while the watch is running: the new total has to arrive through the stream, as
    // nothing here asks for it again.
    settled(db_->run([&](ChatDatabaseBase& db) { (void)db.chats().update(archive, QStringLiteral("\"id\" = ?"), {chatId(1)}); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return total == 2; }, 10000)) << total.value_or(-1);

    // The unread count is already 0, so reading has nothing to reset but must still note when the
    // chat was opened. The old date makes any touch of updated_at visible.
    execute(QStringLiteral("UPDATE chats SET updated_at = '2020-01-01 00:00:00', unread_count = 0 WHERE id = '%1'").arg(chatId(2)));
    settled(service_->markChatAsRead(chatId(2)));
    const Chat read = chat(chatId(2));
    EXPECT_TRUE(read.lastOpenedAt.has_value());
    EXPECT_EQ(read.updatedAt.toQDateTime().date().year(), 2020);
}

// Both chats name kS as the last sender, one because of a system message and one because of a real
// text. Only the first may be cleared, and only while the flag is not set.
TEST_F(ChatDataFrameTest, RepairClearsSystemMessageSendersOnce)
{
    (void)addChat(1, NewChatRow::group(chatId(1), QStringLiteral("G"), std::nullopt, {kA}));
    (void)addChat(2, NewChatRow::direct(chatId(2), kS));
    addMessage(chatId(1), 1, true, false);
    addMessage(chatId(2), 2, false, false);

    preferences_->setValue(QLatin1String(DatabaseService::kRepairFlag), true);
    settled(service_->_repairSystemMessageSenderIds());
    EXPECT_EQ(chat(chatId(1)).lastMessageSenderId, kS) << "the flag stops the repair";

    // Without the flag the repair runs and sets it again at the end, so a later start skips it as
    // the first half of this test did.
    preferences_->remove(QLatin1String(DatabaseService::kRepairFlag));
    settled(service_->_repairSystemMessageSenderIds());
    EXPECT_EQ(chat(chatId(1)).lastMessageSenderId, std::nullopt);
    EXPECT_EQ(chat(chatId(2)).lastMessageSenderId, kS);
    EXPECT_TRUE(preferences_->value(QLatin1String(DatabaseService::kRepairFlag)).toBool());
    // Exactly one line for two calls: the call stopped by the flag reported no repair.
    EXPECT_EQ(logged().count(QStringLiteral("One-time repair: cleared lastMessageSenderId")), 1);
}

TEST_F(ChatDataFrameTest, EmptyPlaceholdersArePrunedAndOthersKept)
{
    (void)addChat(1, NewChatRow::placeholder(chatId(1)));  // only a deleted message
    (void)addChat(2, NewChatRow::placeholder(chatId(2)));  // a live message
    (void)addChat(3, NewChatRow::placeholder(chatId(3)));  // nothing
    (void)addChat(4, NewChatRow::direct(chatId(4), kX));   // a real direct chat, empty
    addMessage(chatId(1), 1, false, true);
    addMessage(chatId(2), 2, false, false);
    // Chats 1 and 3 go. A deleted message does not keep a placeholder, although chat 1 still names
    // it as its last message.
    EXPECT_EQ(settled(service_->membership().pruneEmptyPlaceholderDirectChats()), 2);
    EXPECT_FALSE(settled(service_->getChatById(chatId(1))).has_value());
    EXPECT_TRUE(settled(service_->getChatById(chatId(2))).has_value());
    EXPECT_FALSE(settled(service_->getChatById(chatId(3))).has_value());
    // Having no messages is not reason enough: this chat has a real peer and so is no placeholder.
    EXPECT_TRUE(settled(service_->getChatById(chatId(4))).has_value());
    EXPECT_TRUE(logged().contains(QStringLiteral("[CHAT_PRUNE] total_removed=2")));
}

// A group message whose conversation cannot be read (no backend here) makes
// a group chat to be filled in later, and never turns a chat it finds into a
// direct chat with its sender.
TEST_F(ChatDataFrameTest, AGroupSealedMessageMakesOrKeepsAGroupWhenMembershipIsUnreadable)
{
    // Names a sender and marks the conversation as a group's. The sender is the tempting wrong
    // answer, because without the mark a failed read with a known sender plans a direct chat with
    // that sender.
    ChatEnsureOptions sealed;
    sealed.senderId = kS;
    sealed.knownGroup = true;
    const Chat made = settled(service_->getOrCreateChatForConversation(chatId(1), kFrameMe, sealed));
    EXPECT_EQ(made.type, QStringLiteral("group"));
    // The members are unknown, so the list is stored empty instead of being guessed from the
    // sender.
    EXPECT_EQ(made.participantIds, QStringLiteral("[]"));
    EXPECT_FALSE(made.participantId.has_value());
    // Looks from the sender's side as well: no direct chat with kS may have appeared in the table.
    EXPECT_FALSE(settled(chats_->getDirectChatWithUser(kS)).has_value());

    // A chat already written as direct with another member keeps its peer.
    (void)addChat(2, NewChatRow::direct(chatId(2), kX));
    // The existing row wins over both the mark and the sender. The next line reads it again from
    // the database, so that a change made only there would show too.
    EXPECT_EQ(settled(service_->getOrCreateChatForConversation(chatId(2), kFrameMe, sealed)).participantId, kX);
    EXPECT_EQ(chat(chatId(2)).participantId, kX);
}

TEST_F(ChatDataFrameTest, NewChatsNeedAServerConversation)
{
    // Without a backend and without a local chat, nothing is written.
    EXPECT_THROW(settled(service_->conversations().createDirectChatLocally(kX)), std::runtime_error);
    // There is never a sign-in here, so the wait for one is cut to 10 ms to reach the refusal
    // quickly.
    service_->conversations().setAuthWait(std::chrono::milliseconds(10));
    try {
        (void)settled(service_->getOrCreateDirectChat(kX));
        ADD_FAILURE() << "no chat without a server conversation";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Authentication not ready - please wait a moment and try again");
    }
    // Checked after both refusals: neither may leave a half-made chat behind.
    EXPECT_TRUE(settled(service_->getAllChats()).empty());
    const Chat existing = addChat(1, NewChatRow::direct(chatId(1), kX));
    // Once a local chat with this person exists, both ways of asking return it and need no server.
    EXPECT_EQ(settled(service_->conversations().createDirectChatLocally(kX)).id, existing.id);
    EXPECT_EQ(settled(service_->getOrCreateDirectChat(kX)).id, existing.id);
    // A long server group name still makes a chat.
    const Chat longName = addChat(2, NewChatRow::group(chatId(2), QString(150, QLatin1Char('n')), std::nullopt, {kA}));
    // The name of 150 characters is cut to exactly the limit, so the chat is stored instead of
    // refused.
    EXPECT_EQ(longName.name->size(), NewChatRow::kNameLimit);
}

}  // namespace chat_data_frame
