// The chat list's rules and rows: the age text, the badge, the delivery
// mark, titles of groups and direct chats with and without their users, the
// name filter (blank kept) and the search list, which users a batch reads,
// and the store's fixed previews in the page's language.
#include "app/features/chat/models/chat_list_model.h"

#include "tests/features/chat/arabic_texts.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

const QString kMe = QStringLiteral("me");

chat::Chat chatRow(const QString& id, const std::optional<QString>& peer, const std::optional<QString>& name = {})
{
    chat::Chat c;
    c.id = id;
    c.participantId = peer;
    c.name = name;
    return c;
}

chat::User userRow(const QString& id, const QString& username, const QString& display)
{
    chat::User u;
    u.id = id;
    u.username = username;
    u.displayName = display;
    return u;
}

QStringList titles(const ChatListModel& model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.titleAt(r);
    return out;
}

TEST(ChatListRules, TimeText)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    const struct {
        std::optional<qint64> ago;
        const char* expected;
    } cases[] = {{std::nullopt, "Now"}, {59, "Just now"},   {60, "1m ago"}, {23 * 3600 + 59 * 60, "23h ago"},
                 {24 * 3600, "1d ago"}, {-300, "Just now"}, {0, "Just now"}};
    for (const auto& c : cases) {
        const std::optional<QDateTime> at = c.ago ? std::optional(now.addSecs(-*c.ago)) : std::nullopt;
        EXPECT_EQ(ChatListModel::timeText(at, now), QLatin1String(c.expected)) << (c.ago ? *c.ago : -1);
    }
}

TEST(ChatListRules, BadgeAndMark)
{
    const std::pair<int, const char*> badges[] = {{0, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {250, "99+"}, {-3, ""}};
    for (const auto& [unread, text] : badges) EXPECT_EQ(ChatListModel::badgeText(unread), QLatin1String(text)) << unread;

    using Mark = ChatListModel::Mark;
    const QString other = QStringLiteral("other");
    EXPECT_EQ(ChatListModel::statusMark(QStringLiteral("read"), other, kMe), Mark::none);
    EXPECT_EQ(ChatListModel::statusMark(QStringLiteral("sent"), kMe, kMe), Mark::none);
    EXPECT_EQ(ChatListModel::statusMark(QStringLiteral("sending"), kMe, kMe), Mark::none);
    EXPECT_EQ(ChatListModel::statusMark(QStringLiteral("delivered"), kMe, kMe), Mark::delivered);
    EXPECT_EQ(ChatListModel::statusMark(QStringLiteral("read"), kMe, kMe), Mark::read);
    EXPECT_EQ(ChatListModel::statusMark(QStringLiteral("failed"), kMe, kMe), Mark::none);
    EXPECT_EQ(ChatListModel::statusMark(QStringLiteral("read"), kMe, std::nullopt), Mark::none);
}

TEST(ChatListModelRows, TitlesFallBackAndUnknownUsersLoadFirst)
{
    ChatListModel model;
    model.setCurrentUser(kMe);
    model.setChats({chatRow("g1", std::nullopt), chatRow("g2", std::nullopt, QStringLiteral("Team")),
                    chatRow("d1", QStringLiteral("u1")), chatRow("d2", QStringLiteral("u2")),
                    chatRow("d3", QStringLiteral("u3"))});
    EXPECT_EQ(titles(model), QStringList({"Group Chat", "Team", "Loading...", "Loading...", "Loading..."}));
    EXPECT_EQ(model.data(model.index(0), ChatListModel::AvatarNameRole).toString(), QStringLiteral("Group"));
    EXPECT_EQ(model.data(model.index(0), ChatListModel::AvatarIdRole).toString(), QStringLiteral("g1"));
    EXPECT_EQ(model.data(model.index(0), ChatListModel::PreviewRole).toString(), QStringLiteral("No messages yet"));
    EXPECT_EQ(model.data(model.index(0), ChatListModel::TimeRole).toString(), QStringLiteral("Now"));

    // One batch for the rows asked about; asked ids are not asked again.
    EXPECT_EQ(model.takeUsersToRead(0, 10), QStringList({"u1", "u2", "u3"}));
    EXPECT_TRUE(model.takeUsersToRead(0, 10).isEmpty());
    // u3 has no row: a success without a user.
    model.addUsers({"u1", "u2", "u3"}, {userRow("u1", "bob", "Bob Stone"), userRow("u2", "carol", "")});
    EXPECT_EQ(titles(model), QStringList({"Group Chat", "Team", "Bob Stone", "carol", "Unknown User"}));
    EXPECT_EQ(model.data(model.index(4), ChatListModel::AvatarNameRole).toString(), QStringLiteral("unknown"));
    EXPECT_EQ(model.data(model.index(4), ChatListModel::AvatarIdRole).toString(), QStringLiteral("u3"));

    const auto group = model.pickAt(0);
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->isGroup);
    EXPECT_EQ(group->contactName, QStringLiteral("Group Chat"));
    EXPECT_FALSE(group->contactId);
    const auto bob = model.pickAt(2);
    EXPECT_EQ(bob->chatId, QStringLiteral("d1"));
    EXPECT_EQ(bob->contactId, QStringLiteral("u1"));
    EXPECT_FALSE(bob->isGroup);
    const auto unknown = model.pickAt(4);
    EXPECT_EQ(unknown->contactName, QStringLiteral("Unknown User"));
    EXPECT_FALSE(unknown->contactId);
}

// A chat can come before its user's profile is stored: a user the read did
// not find is asked again once the list changes (never from the answer
// itself), and is named once found.
TEST(ChatListModelRows, AUserNotFoundIsAskedAgainWhenTheListChanges)
{
    ChatListModel model;
    model.setCurrentUser(kMe);
    model.setChats({chatRow("d1", QStringLiteral("u1"))});
    ASSERT_EQ(model.takeUsersToRead(0, 10), QStringList({"u1"}));
    model.addUsers({"u1"}, {});
    EXPECT_EQ(titles(model), QStringList({"Unknown User"}));
    EXPECT_TRUE(model.takeUsersToRead(0, 10).isEmpty());

    model.setChats({chatRow("d1", QStringLiteral("u1"))});
    EXPECT_EQ(titles(model), QStringList({"Unknown User"}));
    ASSERT_EQ(model.takeUsersToRead(0, 10), QStringList({"u1"}));
    model.addUsers({"u1"}, {userRow("u1", "bob", "Bob Stone")});
    EXPECT_EQ(titles(model), QStringList({"Bob Stone"}));
    model.setChats({chatRow("d1", QStringLiteral("u1"))});
    EXPECT_TRUE(model.takeUsersToRead(0, 10).isEmpty());
}

TEST(ChatListModelRows, FilterKeepsTheBlankAndSearchListDropsUnnamedGroups)
{
    ChatListModel model;
    model.setChats({chatRow("g1", std::nullopt), chatRow("d1", QStringLiteral("u1")), chatRow("d2", QStringLiteral("u2")),
                    chatRow("d3", QStringLiteral("u3"))});
    model.addUsers({"u1", "u2", "u3"},
                   {userRow("u1", "bobby", "Bo Diaz"), userRow("u2", "abo", "Ann"), userRow("u3", "zed", "Zed")});
    model.setQuery(QStringLiteral(" BO"));
    // The blank stays: "Bo Diaz" has no blank before "bo"; "Ann"'s username neither.
    EXPECT_TRUE(titles(model).isEmpty());
    model.setQuery(QStringLiteral("bo"));
    EXPECT_EQ(titles(model), QStringList({"Bo Diaz", "Ann"}));
    model.setQuery(QStringLiteral("group"));
    EXPECT_EQ(titles(model), QStringList({"Group Chat"}));
    // While a message search is pending the unnamed group has no name to match.
    model.setSearchPending(true);
    EXPECT_EQ(titles(model), QStringList({"Messages", QString()}));
    EXPECT_EQ(model.kindAt(1), ChatListModel::Kind::searching);

    ChatSearchHit hit;
    hit.message.id = QStringLiteral("m1");
    hit.message.conversationId = QStringLiteral("gone");
    hit.message.type = QStringLiteral("document");
    hit.chatName = QStringLiteral("Chat");
    std::vector<ChatSearchHit> hits(60, hit);
    model.setSearch(false, hits);
    ASSERT_EQ(model.rowCount(), 1 + ChatListModel::maxHits);
    EXPECT_EQ(model.data(model.index(1), ChatListModel::HitChatRole).toString(), QStringLiteral("in Chat"));
    EXPECT_EQ(model.data(model.index(1), ChatListModel::TitleRole).toString(), QStringLiteral("Unknown"));
    EXPECT_EQ(model.data(model.index(1), ChatListModel::PreviewRole).toString(), QStringLiteral("Document"));
    const auto pick = model.pickAt(1);
    EXPECT_EQ(pick->chatId, QStringLiteral("gone"));
    EXPECT_EQ(pick->scrollToMessageId, QStringLiteral("m1"));
    // While filtering, every unknown peer is read at once (hidden rows never come into sight).
    model.setChats({chatRow("d4", QStringLiteral("u4")), chatRow("d5", QStringLiteral("u5"))});
    EXPECT_EQ(model.takeUsersToRead(0, 0), QStringList({"u4", "u5"}));
}

TEST(ChatListModelRows, SelectedKeyMarksItsRow)
{
    ChatListModel model;
    model.setChats({chatRow("g1", std::nullopt, QStringLiteral("A")), chatRow("g2", std::nullopt, QStringLiteral("B"))});
    model.setSelectedKey(QStringLiteral("g2"));
    EXPECT_FALSE(model.data(model.index(0), ChatListModel::SelectedRole).toBool());
    EXPECT_TRUE(model.data(model.index(1), ChatListModel::SelectedRole).toBool());
    model.setChats({chatRow("g3", std::nullopt, QStringLiteral("C")), chatRow("g2", std::nullopt, QStringLiteral("B"))});
    EXPECT_TRUE(model.data(model.index(1), ChatListModel::SelectedRole).toBool());
    // A chat opened through New chat before it had a row is marked by its
    // peer once its row comes; a group of that name is not.
    model.setSelectedKey(ChatListModel::contactKey(QStringLiteral("u7")));
    model.setChats({chatRow("d1", QStringLiteral("u6")), chatRow("d2", QStringLiteral("u7")), chatRow("u7", std::nullopt, QStringLiteral("G"))});
    model.addUsers({QStringLiteral("u6"), QStringLiteral("u7")},
                   {userRow(QStringLiteral("u6"), QStringLiteral("sami"), QStringLiteral("Sami")),
                    userRow(QStringLiteral("u7"), QStringLiteral("rana"), QStringLiteral("Rana"))});
    ASSERT_EQ(model.titleAt(1), QStringLiteral("Rana"));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model.data(model.index(row), ChatListModel::SelectedRole).toBool(), row == 1) << row;
}

// The store writes its fixed previews in English (a cleared chat's, a kind of
// media); an Arabic page shows them in Arabic and a person's own text as typed.
TEST(ChatListModelRows, StoredFixedPreviewsFollowThePagesLanguage)
{
    const struct {
        std::optional<QString> stored;
        QString english, arabic;
    } cases[] = {
        {std::nullopt, QStringLiteral("No messages yet"), QStringLiteral("لا توجد رسائل بعد")},
        {QStringLiteral("No messages yet"), QStringLiteral("No messages yet"), QStringLiteral("لا توجد رسائل بعد")},
        {QStringLiteral("\U0001F3A4 Voice message"), QStringLiteral("\U0001F3A4 Voice message"), QStringLiteral("\U0001F3A4 رسالة صوتية")},
        {QStringLiteral("\U0001F4F7 Image"), QStringLiteral("\U0001F4F7 Image"), QStringLiteral("\U0001F4F7 صورة")},
        {QStringLiteral("\U0001F4C4 Document"), QStringLiteral("\U0001F4C4 Document"), QStringLiteral("\U0001F4C4 مستند")},
        {QStringLiteral("No messages yet?"), QStringLiteral("No messages yet?"), QStringLiteral("No messages yet?")},
        {QStringLiteral("\U0001F4F7 Image of the van"), QStringLiteral("\U0001F4F7 Image of the van"),
         QStringLiteral("\U0001F4F7 Image of the van")},
    };
    for (const bool arabic : {false, true}) {
        test::useLanguage(arabic);
        for (const auto& c : cases) {
            chat::Chat row = chatRow("g1", std::nullopt, QStringLiteral("Team"));
            row.lastMessageText = c.stored;
            ChatListModel model;
            model.setChats({row});
            EXPECT_EQ(model.data(model.index(0), ChatListModel::PreviewRole).toString(), arabic ? c.arabic : c.english)
                << c.stored.value_or(QStringLiteral("(none)")).toStdString() << " arabic " << arabic;
        }
    }
    test::useLanguage(false);
}

}  // namespace
