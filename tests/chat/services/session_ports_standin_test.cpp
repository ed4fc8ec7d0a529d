// What the conversation screen asks of the running session, against the
// backend stand-in: the public-key check on opening (a peer's new key is
// fetched, so the next text is sealed for it) and the recent status pull's
// local read (own, unfinished, the last hour, the newest 20).
#include "chat/database/chat_database.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/services/public_key_check.h"
#include "chat/services/recent_status_sync.h"
#include "chat/utils/log_store.h"
#include "tests/backend/standin_suite.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/chat/support/chat_log_check.h"

#include <QTemporaryDir>
#include <QUuid>

namespace orvo::test {
namespace {

QStringList checkedKeys(Device& who, const chat::PublicKeyCheck::Target& target)
{
    QObject context;
    QFuture<QStringList> done = chat::PublicKeyCheck::run(*who.service, *who.queries, *who.rest, target, &context);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 60000));
    return done.isFinished() && done.resultCount() == 1 ? done.result() : QStringList{QStringLiteral("no answer")};
}

class SessionPortsStandin : public StandinSuite {
protected:
    void SetUp() override
    {
        // TearDown runs after a skip as well, when neither device exists, so it may touch only the
        // log store.
        if (!server) GTEST_SKIP() << startError.toStdString();
        // Set before the devices are made, so that what they log lands in the folder the test
        // searches later.
        chat::LogStore::setFolder(logs.path());
        a = std::make_unique<Device>(*server, server->createUser(QStringLiteral("alice")));
        b = std::make_unique<Device>(*server, server->createUser(QStringLiteral("bob")));
        conversation = directConversation(*a, *b);
        ASSERT_FALSE(conversation.isEmpty());
    }
    void TearDown() override
    {
        // Pending lines are written out before the folder is unset; the temporary directory itself
        // goes only with the fixture.
        chat::LogStore::flush();
        chat::LogStore::setFolder({});
    }

    // Declared before the devices and therefore destroyed after them.
    QTemporaryDir logs;
    std::unique_ptr<Device> a;
    std::unique_ptr<Device> b;
    QString conversation;
};

TEST_F(SessionPortsStandin, OpeningFetchesAPeersNewKeySoTheNextTextIsReadAtOnce)
{
    // Without keys of her own nothing is looked up.
    const int readsBefore = a->network.keyReads;
    EXPECT_TRUE(checkedKeys(*a, {a->user.id, std::nullopt, b->user.id}).isEmpty());
    EXPECT_EQ(a->network.keyReads, readsBefore);

    ASSERT_TRUE(a->generate());
    ASSERT_TRUE(b->generate());
    // Gives Alice a working key for Bob before he changes it. The check that follows must then
    // report nothing, since his key is still the same.
    const chat::EncryptedData before = a->encrypt(QStringLiteral("before"), *b, conversation);
    ASSERT_EQ(b->decrypt(before, *a, conversation).value, QStringLiteral("before"));
    EXPECT_TRUE(checkedKeys(*a, {a->user.id, std::nullopt, b->user.id}).isEmpty()) << "an unchanged key is kept";

    struct Case {
        const char* name;
        bool group;
    };
    // Both rounds use the same two devices, and Bob gets a new key in each. The second round
    // therefore cannot pass on the key fetched in the first.
    for (const Case c : {Case{"direct peer", false}, Case{"members read from the backend", true}}) {
        SCOPED_TRACE(c.name);
        // Bob signed out and in: a new device key, the next version.
        b->keys.entries.clear();
        b->restart();
        ASSERT_TRUE(b->generate());
        // The group form names only the conversation, so its members have to be looked up; the
        // direct form names the peer and no conversation.
        const chat::PublicKeyCheck::Target target = c.group
                                                        ? chat::PublicKeyCheck::Target{a->user.id, conversation, std::nullopt}
                                                        : chat::PublicKeyCheck::Target{a->user.id, std::nullopt, b->user.id};
        // Alice belongs to the conversation too, yet only Bob is expected: the user who asks is
        // not reported.
        EXPECT_EQ(checkedKeys(*a, target), QStringList{b->user.id});
        chat::LogStore::flush();
        const chat::EncryptedData after = a->encrypt(QStringLiteral("after"), *b, conversation);
        const auto opened = b->decrypt(after, *a, conversation);
        EXPECT_EQ(opened.value, QStringLiteral("after")) << opened.error.toStdString();
        chat::LogStore::flush();
        // A correct text alone would not prove the point, since a failed first attempt followed by
        // a retry could also end in "after". The flush above makes sure that such a line would
        // already be in the files.
        EXPECT_TRUE(chatLogsLack(logs.path(), QStringLiteral("Initial decryption failed"))) << "read without a retry";
    }
    EXPECT_TRUE(checkedKeys(*a, {a->user.id, QStringLiteral("00000000-0000-4000-8000-000000000000"), std::nullopt}).isEmpty())
        << "a conversation without members checks nobody";
}

TEST(SessionPortsRecentStatuses, OwnUnfinishedOfTheLastHourNewestTwentyFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    chat::ChatDatabase db(dir.filePath(QStringLiteral("orvo_chat.db")));
    const QString chat = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString other = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString me = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString peer = QUuid::createUuid().toString(QUuid::WithoutBraces);
    struct Row {
        QString conversation;
        QString sender;
        QString status;
        qint64 secondsAgo;
        bool expected;
    };
    // Each of these rows breaks exactly one condition and meets the others, so a dropped filter
    // shows up as one extra row. The first four are also newer than all the expected ones: if the
    // limit of 20 were applied before the filters, they would push expected rows out.
    std::vector<Row> rows = {
        {chat, me, QStringLiteral("read"), 10, false},        // finished
        {chat, me, QStringLiteral("failed"), 11, false},      // not on its way
        {chat, peer, QStringLiteral("sent"), 12, false},      // not the user's
        {other, me, QStringLiteral("sent"), 13, false},       // another chat
        {chat, me, QStringLiteral("sent"), 3700, false},      // over an hour old
    };
    const QStringList statuses{QStringLiteral("sending"), QStringLiteral("sent"), QStringLiteral("delivered")};
    // Ages run from 100 to 124 seconds with the three unfinished statuses in turn. Those of 100 to
    // 119 seconds fill the limit of 20; the last five match every filter and are cut only by the
    // limit.
    for (int i = 0; i < 25; ++i) rows.push_back({chat, me, statuses.at(i % 3), 100 + i, i < 20});
    QStringList expected;
    // Waiting here keeps the locals captured by reference alive while the work runs, and ensures
    // that the rows and `expected` are complete before the query starts.
    db.run([&](chat::ChatDatabaseBase& base) {
          for (const QString& id : {chat, other})
              base.chats().insert(chat::ChatsCompanion::insert(id, QStringLiteral("direct"), QStringLiteral("[]"),
                                                               QStringLiteral("{}"), QStringLiteral("[]"),
                                                               QStringLiteral("{}")));
          // Read once for all rows, so their times differ by exactly the listed seconds and the
          // order has no ties.
          const qint64 now = QDateTime::currentSecsSinceEpoch();
          for (const Row& row : rows) {
              const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
              auto m = chat::MessagesCompanion::insert(id, row.conversation, row.sender, QStringLiteral("text"),
                                                       row.status, QStringLiteral("{}"), QStringLiteral("[]"),
                                                       QStringLiteral("[]"));
              m.createdAt = sql::DateTime::fromSecsSinceEpoch(now - row.secondsAgo, true);
              base.messages().insert(m);
              // The ids are made in this loop, so the expected list can only be built here. Rows
              // are inserted from newest to oldest, which is already the order the query has to
              // return.
              if (row.expected) expected << id + QLatin1Char('=') + row.status;
          }
      }).waitForFinished();

    QFuture<std::vector<chat::MessageStatusRow>> read = chat::RecentStatusSync::recentUnfinished(db, chat, me);
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 10000));
    QStringList got;
    for (const chat::MessageStatusRow& row : read.result()) got << row.id + QLatin1Char('=') + row.status;
    EXPECT_EQ(got, expected) << "the newest first, at most 20";
}

}  // namespace
}  // namespace orvo::test
