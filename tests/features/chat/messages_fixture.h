// The messages page's tests: a real chat database file with chats and users,
// the conversation screen's fake services over it, and fake page services
// whose directory answers the test releases one by one.
#pragma once

#include "app/features/chat/pages/messages_page_services.h"

#include "chat/database/chat_database.h"
#include "chat/database/chat_queries.h"
#include "chat/services/conversation_requests.h"

#include "tests/features/chat/fake_screen_services.h"

#include <QPromise>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace orvo::test {

// Gives a messages page test a database in a temporary directory and services it can steer, so a
// test seeds rows, opens the page and decides when a directory read ends. MessagesFixture builds
// the database, the screen services and the page services in that order, each from the ones
// before. FakeMessagesServices records what the page asks and keeps the promises until the test
// settles them. Ids come from small numbers padded to twelve digits: chatUuid(7) ends in
// 000000000007.
inline QString chatUuid(int n) { return QStringLiteral("dddddddd-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }
// The prefix differs from chatUuid's, so chat 1 and user 1 never share an id.
inline QString userUuid(int n) { return QStringLiteral("eeeeeeee-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

class FakeMessagesServices final : public MessagesPageServices {
public:
    FakeMessagesServices(chat::ChatDatabase& db, FakeScreenServices& screens) : db_(db), screens_(screens) {}

    ChatScreenServices& screens() override { return screens_; }
    chat::ChatDatabase& database() override { return db_; }
    // Returns a future that stays pending until answer() is called with the same index, as asked
    // and answers grow together. The limit is only recorded, so the test itself decides how many
    // users come back.
    QFuture<std::vector<DirectoryUser>> findUsers(const QString& text, int limit) override
    {
        asked.push_back({text, limit});
        auto promise = std::make_shared<QPromise<std::vector<DirectoryUser>>>();
        promise->start();
        answers.push_back(promise);
        return promise->future();
    }
    // Answers the `n`-th directory read.
    void answer(size_t n, std::vector<DirectoryUser> users)
    {
        // at() throws if that read was never asked for. Reads may be answered in any order, which
        // lets a test deliver an old answer after a newer one.
        answers.at(n)->addResult(std::move(users));
        answers.at(n)->finish();
    }
    // Checks the members with the same groupInvitees call as the chat code, and an exception from
    // it travels through the future instead of leaving this method. The first group gets
    // chatUuid(901), well away from the low numbers tests use for seeded chats.
    QFuture<chat::Chat> createGroup(const QString& name, const QStringList& memberIds) override
    {
        ++groupsAsked;
        auto promise = std::make_shared<QPromise<chat::Chat>>();
        promise->start();
        try {
            (void)chat::ConversationRequests::groupInvitees(memberIds, kAlice);
            chat::Chat chat;
            chat.id = chatUuid(900 + groupsAsked);
            chat.type = QStringLiteral("group");
            chat.name = name;
            promise->addResult(chat);
        } catch (...) {
            promise->setException(std::current_exception());
        }
        groupPromise = promise;
        // With holdGroups set before the call, the outcome is already in the promise but the
        // future stays unfinished until the test calls finish() on groupPromise. Only the latest
        // promise is kept there.
        if (!holdGroups) promise->finish();
        return promise->future();
    }
    // Writes to the real database as well as recording the user, so the page can read the row
    // back.
    QFuture<void> keepUser(const DirectoryUser& user) override
    {
        kept.push_back(user);
        return chat::ChatQueries(db_).upsertUser(
            chat::UsersCompanion::insert(user.id, user.username, user.displayName, QStringLiteral("system")));
    }
    void syncAvatars(const QStringList& ids) override { synced << ids; }

    struct Ask {
        QString text;
        int limit;
    };
    std::vector<Ask> asked;
    std::vector<std::shared_ptr<QPromise<std::vector<DirectoryUser>>>> answers;
    int groupsAsked = 0;
    bool holdGroups = false;
    std::shared_ptr<QPromise<chat::Chat>> groupPromise;
    std::vector<DirectoryUser> kept;
    QStringList synced;

private:
    chat::ChatDatabase& db_;
    FakeScreenServices& screens_;
};

class MessagesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<chat::ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        screens_ = std::make_unique<FakeScreenServices>(*db_);
        services_ = std::make_unique<FakeMessagesServices>(*db_, *screens_);
    }

    // A direct chat with user `peer` (a group when `peer` is 0), its last message `secsAgo` seconds back.
    void addChat(int n, int peer, const QString& name = {}, std::optional<qint64> secsAgo = std::nullopt,
                 const QString& text = {}, int unread = 0)
    {
        // A missing secsAgo leaves both the time and the text of the last message unset, and the
        // text argument is then ignored.
        auto chat = chat::ChatsCompanion::insert(chatUuid(n), peer ? QStringLiteral("direct") : QStringLiteral("group"),
                                                 QStringLiteral("[]"), QStringLiteral("{}"), QStringLiteral("[]"),
                                                 QStringLiteral("{}"));
        if (peer) chat.participantId = std::optional<QString>(userUuid(peer));
        if (!name.isEmpty()) chat.name = std::optional<QString>(name);
        if (secsAgo) {
            chat.lastMessageAt = std::optional<sql::DateTime>(
                sql::DateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - *secsAgo, true));
            chat.lastMessageText = std::optional<QString>(text);
        }
        chat.unreadCount = unread;
        (void)chat::ChatQueries(*db_).createChat(chat).result();
    }
    void addUser(int n, const QString& username, const QString& display)
    {
        // Waits for the write, so the row is there before the page first reads.
        chat::ChatQueries(*db_)
            .upsertUser(chat::UsersCompanion::insert(userUuid(n), username, display, QStringLiteral("system")))
            .waitForFinished();
    }

    // Members are destroyed in reverse order: the services go before the database they refer to,
    // and the directory is removed last, after the database that lives in it.
    QTemporaryDir dir_;
    std::unique_ptr<chat::ChatDatabase> db_;
    std::unique_ptr<FakeScreenServices> screens_;
    std::unique_ptr<FakeMessagesServices> services_;
};

}  // namespace orvo::test
