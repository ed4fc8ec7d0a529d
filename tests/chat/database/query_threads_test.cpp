// Every statement of the message and chat queries runs on the database's
// worker, never on the calling (UI) thread; trivial queries run none at all.
#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"

#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>

using namespace orvo;
using namespace orvo::chat;

namespace {

// The trace callback counts on whichever thread runs the statement while the test reads on its
// own, so the counters are atomic. uiThread is set before the trace is installed and not changed
// afterwards.
struct StatementLog {
    std::atomic<int> statements{0};
    std::atomic<int> onUiThread{0};
    QThread* uiThread = nullptr;
};

// SQLite calls this on the thread that runs the statement, so the current thread is the one to
// compare. The context is the pointer given to sqlite3_trace_v2.
int traceStatement(unsigned, void* context, void*, void*)
{
    auto* log = static_cast<StatementLog*>(context);
    ++log->statements;
    if (QThread::currentThread() == log->uiThread) ++log->onUiThread;
    return 0;
}

TEST(QueryThreadsTest, StatementsRunOnTheWorkerOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ChatDatabase db(dir.filePath(QStringLiteral("orvo_chat.db")));
    StatementLog log;
    log.uiThread = QCoreApplication::instance()->thread();
    // If the test itself ran on another thread, a count of zero on the UI thread would prove
    // nothing.
    ASSERT_EQ(QThread::currentThread(), log.uiThread);
    db.run([&log](ChatDatabaseBase& base) {
          // A trace belongs to one connection, so it is installed on the database's own, from
          // inside a job.
          sqlite3_trace_v2(base.connection().handle(), SQLITE_TRACE_STMT, traceStatement, &log);
      }).waitForFinished();

    MessageQueries messages(db);
    ChatQueries chats(db);
    const int before = log.statements;
    EXPECT_TRUE(chats.getUsersByIds({}).result().empty());
    EXPECT_TRUE(messages.searchMessages(QStringLiteral("   ")).result().empty());
    // An empty id list and a blank search are answered without a statement, so the count hasn't
    // moved.
    EXPECT_EQ(log.statements, before);

    const QString id = QStringLiteral("44444444-0000-4000-8000-000000000001");
    (void)chats
        .createChat(ChatsCompanion::insert(id, QStringLiteral("direct"), QStringLiteral("[]"), QStringLiteral("{}"),
                                           QStringLiteral("[]"), QStringLiteral("{}")))
        .result();
    (void)messages
        .sendMessage(MessagesCompanion::insert(id, id, id, QStringLiteral("text"), QStringLiteral("sent"),
                                               QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]")))
        .result();
    messages.updateMessageStatus(id, QStringLiteral("read"), std::nullopt).waitForFinished();
    chats.markChatAsRead(id).waitForFinished();
    chats.incrementUnreadCount(id).waitForFinished();
    (void)messages.getMessagesForChat(id, 50).result();
    (void)messages.searchMessages(QStringLiteral("x")).result();
    (void)chats.getUsersByIds({id}).result();

    QObject context;
    int deliveries = 0;
    ChatWatch list = chats.watchAllChats(&context, [&](const std::vector<Chat>&) { ++deliveries; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return deliveries > 0; }));

    // Guards the next check, which would also pass if the trace had seen nothing. The nine calls
    // since then must have run at least nine statements.
    EXPECT_GT(log.statements, before + 8);
    EXPECT_EQ(log.onUiThread, 0);
    // The log is declared after the database and so is destroyed before it. Without this, a
    // statement run while the database closes would reach a dead log.
    db.run([](ChatDatabaseBase& base) { sqlite3_trace_v2(base.connection().handle(), 0, nullptr, nullptr); })
        .waitForFinished();
}

}  // namespace
