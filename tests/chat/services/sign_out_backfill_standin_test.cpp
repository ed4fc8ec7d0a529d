// Signed out while the backfill's membership pass is still making B's chats:
// the session's end waits for the pass, so nothing of B is written after it
// and the receive path is not destroyed under its own work; the chats it made
// stay in B's chat file for his next sign-in.
#include "tests/chat/services/receive_standin_fixture.h"

#include <QPointer>

namespace orvo::test {
namespace {

class SignOutBackfillStandin : public ReceiveStandin {};

// Calls `then` (queued, on the UI thread) when a log line holds `text`.
class LineTrigger {
public:
    LineTrigger(QString text, std::function<void()> then)
    {
        text_ = std::move(text);
        then_ = std::move(then);
        previous_ = qInstallMessageHandler(&LineTrigger::handle);
    }
    ~LineTrigger() { qInstallMessageHandler(previous_); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (then_ && message.contains(text_))
            QMetaObject::invokeMethod(qApp, std::exchange(then_, {}), Qt::QueuedConnection);
        if (previous_) previous_(type, context, message);
    }
    static inline QString text_;
    static inline std::function<void()> then_;
    static inline QtMessageHandler previous_ = nullptr;
};

TEST_F(SignOutBackfillStandin, TheEndComesAfterTheMembershipPassInFlight)
{
    (void)direct();
    (void)group();  // made locally by the pass
    std::optional<QFuture<void>> disposed;
    LineTrigger trigger(QStringLiteral("QUERY START: sync_memberships"), [&] { disposed = facade->dispose(); });
    std::optional<QFuture<bool>> run;
    facade->session()->onServiceThreadBlocking(
        [&](chat::MessageService& service) { run = service.findChild<chat::MessageCatchup*>()->requestSync(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return disposed && disposed->isFinished(); }, 60000));
    EXPECT_EQ(chat::ChatSession::current(), nullptr);
    const auto chats = database->run([](chat::ChatDatabaseBase& db) { return db.chats().select(QString(), {}).size(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return chats.isFinished(); }, 15000));
    EXPECT_EQ(chats.result(), 1u) << "the group the pass made (a direct chat waits for its first message)";
    // The pass ran to its end, and the session ended after it.
    const QStringList lines = chat::DiagnosticLogBuffer::lines();
    const auto indexOf = [&lines](const QString& text, qsizetype from = 0) {
        for (qsizetype i = from; i < lines.size(); ++i)
            if (lines[i].contains(text)) return i;
        return qsizetype(-1);
    };
    const qsizetype pass = indexOf(QStringLiteral("Local chats synced from participant membership (2 conversations"));
    ASSERT_GE(pass, 0);
    EXPECT_GT(indexOf(QStringLiteral("OrvoChat reset complete"), pass), pass);
}

}  // namespace
}  // namespace orvo::test
