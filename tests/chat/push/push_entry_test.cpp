// The push path's entry and its notifications: a fake push source delivers on
// a thread of its own as a platform would; the notifier holds notifications
// back for the chat on screen and muted chats (mentions and announcements
// excepted) and never writes a message's text into the chat log.
#include "chat/push/background_notifier.h"
#include "chat/push/push_message_handler.h"
#include "chat/push/push_source.h"
#include "chat/push/wake_sync_records.h"
#include "chat/services/active_chat_manager.h"
#include "chat/utils/log_store.h"
#include "tests/chat/push/push_test_fixture.h"
#include "tests/chat/support/chat_log_check.h"

#include <QMutex>
#include <QThread>

#include <atomic>

namespace orvo::test {
namespace {

using chat::PushData;

// Keeps every notification it is handed, in order, so a test can check both how many came through
// and what they held. The returned id is the list size after the append: the first call answers 1,
// the second 2.
class FakeNotifier : public chat::PushNotificationPort {
public:
    std::optional<qint64> showGroupedNotification(const chat::IncomingNotification& n) override
    {
        shown << n;
        return shown.size();
    }
    QList<chat::IncomingNotification> shown;
};

// Starts as not resumed, so the rule for the chat on screen stays out of play until a test sets
// the flag.
class FakeState : public chat::ApplicationState {
public:
    [[nodiscard]] bool isResumed() const override { return resumed; }
    bool resumed = false;
};

// A platform's push client: each message is handed to the handler on the
// push worker's thread (where `anchor` lives).
class ThreadPushSource : public chat::PushSource {
public:
    explicit ThreadPushSource(QObject* anchor) : anchor_(anchor) {}
    void start(Handler handler) override { handler_ = std::move(handler); }
    void stop() override { handler_ = nullptr; }
    // Returns before the handler has run when called from another thread, which is why a test has
    // to wait for the outcome. The data is captured by value because the caller's copy may be gone
    // by then, and the handler is looked up at delivery, so a message still queued when stop has
    // run is dropped.
    void push(const PushData& data)
    {
        QMetaObject::invokeMethod(anchor_, [this, data] {
            if (handler_) handler_(data);
        });
    }

private:
    // Borrowed, not owned: its thread decides where the handler runs, and it has to be alive
    // whenever push is called.
    QObject* anchor_;
    Handler handler_;
};

class PushEntry : public PushFixture {
protected:
    void SetUp() override
    {
        PushFixture::SetUp();
        // The manager is one instance for the whole process, so it is cleared before and after
        // each test; otherwise a chat left active by one test could silence notifications in the
        // next.
        chat::ActiveChatManager::instance().clear();
        notifier = std::make_unique<chat::BackgroundNotifier>(*store, port, &state, kPushMe);
        notifier->setPauseMs(0);
    }
    void TearDown() override { chat::ActiveChatManager::instance().clear(); }

    // Waits for the future, so `port.shown` can be read as soon as this returns.
    void notify(const QVariantMap& result)
    {
        auto future = notifier->_createNotificationForMessage(kPushChat, result, QStringLiteral("Peer"));
        wait(future);
    }

    FakeNotifier port;
    FakeState state;
    // Declared after `port` and `state`, which it is given by reference and by pointer, so it is
    // destroyed before them.
    std::unique_ptr<chat::BackgroundNotifier> notifier;
};

TEST_F(PushEntry, MutedChatsShowOnlyMentionsAndAnnouncements)
{
    createChat(kPushChat, true);
    notify({{"id", "m1"}, {"type", "text"}, {"content", "plain"}, {"sender_id", kPushPeer}});
    notify({{"id", "m2"}, {"type", "text"}, {"content", "hey @[all]"}, {"sender_id", kPushPeer}});
    notify({{"id", "m3"}, {"type", "text"}, {"content", "news"}, {"sender_id", kPushPeer}, {"is_announcement", true}});
    // Of the three messages m1 is held back, so m2 sits at index 0 and m3 at index 1. The size is
    // asserted first because the lines below index into the list.
    ASSERT_EQ(port.shown.size(), 2);
    EXPECT_EQ(port.shown[0].messageId, QStringLiteral("m2"));
    EXPECT_TRUE(port.shown[0].isMention);
    // The stored token `@[all]` counts as a mention of the signed-in user and is written out for
    // reading as `@everyone`.
    EXPECT_EQ(port.shown[0].body, QStringLiteral("hey @everyone"));
    EXPECT_TRUE(port.shown[1].isAnnouncement);
    EXPECT_EQ(port.shown[1].senderName, QStringLiteral("Peer"));
}

TEST_F(PushEntry, MentionsReadStoredNamesAndTheChatOnScreenIsQuiet)
{
    createChat(kPushChat);
    // The display name is stored with blanks around it, and the expected body has `@Pete`: it is
    // trimmed and preferred to the user name `pete`.
    auto user = chat::UsersCompanion::insert(kPushPeer, QStringLiteral("pete"), QStringLiteral("  Pete  "), QStringLiteral("system"));
    chat::ChatQueries(*database).upsertUser(user).waitForFinished();
    // `is_edited` comes as the number 1, not as a boolean, and must still give the `Edited: `
    // prefix. The mention names the peer rather than the signed-in user, so `isMention` stays
    // false.
    notify({{"id", "m1"}, {"type", "text"}, {"content", QStringLiteral("hi @[%1]").arg(kPushPeer)}, {"is_edited", 1}});
    ASSERT_EQ(port.shown.size(), 1);
    EXPECT_EQ(port.shown[0].body, QStringLiteral("Edited: hi @Pete"));
    EXPECT_FALSE(port.shown[0].isMention);

    // Both conditions are needed to hold a notification back. m2 arrives with the chat active and
    // the app resumed, so the count stays 1; m3 arrives with the chat still active but the app not
    // resumed, so it goes up to 2.
    chat::ActiveChatManager::instance().setActiveChatId(kPushChat);
    state.resumed = true;
    notify({{"id", "m2"}, {"type", "text"}, {"content", "x"}});
    EXPECT_EQ(port.shown.size(), 1);
    state.resumed = false;
    notify({{"id", "m3"}, {"type", "text"}, {"content", "x"}});
    EXPECT_EQ(port.shown.size(), 2);
}

TEST_F(PushEntry, TheLogNamesTheMessageNotItsText)
{
    createChat(kPushChat);
    // The time in the text makes it differ from run to run, so a match in the log can only come
    // from this run.
    const QString secret = QStringLiteral("the-secret-text-%1").arg(QDateTime::currentMSecsSinceEpoch());
    notify({{"id", "m1234567890"}, {"type", "text"}, {"content", secret}});
    ASSERT_EQ(port.shown.size(), 1);
    // The log shortens the id to its first eight characters: `m1234567890` appears as
    // `m1234567...`.
    EXPECT_TRUE(logged(QStringLiteral("Creating notification for message m1234567...")));
    // The text is looked for in the lines held in memory and then in the log folder, since either
    // could carry it.
    for (const QString& line : chat::DiagnosticLogBuffer::lines()) EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    EXPECT_TRUE(chatLogsLack(chat::LogStore::folder(), secret));
}

TEST_F(PushEntry, ThePushWorkerDispatchesAndNeverFails)
{
    QThread worker;
    worker.start();
    // These are written on the worker thread and read by the test thread, hence atomics; `label`
    // is a string and takes a mutex instead.
    std::atomic<int> wakes = 0;
    std::atomic<int> runs = 0;
    std::atomic<bool> onWorker = true;
    QMutex labelLock;
    QString label;
    chat::PushRoutes routes;
    // This route fails on purpose: the handler has to turn the failed future into a recorded error
    // and still finish its own.
    routes.wake = [&](const PushData&) {
        ++wakes;
        // Combined with the earlier value, so a single call on another thread leaves the flag
        // false for good.
        onWorker = onWorker && QThread::currentThread() == &worker;
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error("sync broke")));
    };
    auto* anchor = new QObject;
    anchor->moveToThread(&worker);
    chat::PushMessageHandler* handler = nullptr;
    // The handler is built on the thread where its anchor lives. The blocking call returns only
    // once `handler` is set, so the source cannot deliver to a null pointer.
    QMetaObject::invokeMethod(
        anchor, [&] { handler = new chat::PushMessageHandler(*preferences, &state, routes, anchor); },
        Qt::BlockingQueuedConnection);
    // Marks left as if a sync were under way; the checks after the first push show that a failed
    // wake clears both.
    preferences->setValue(QLatin1String(chat::WakeSyncRecords::kSyncInProgress), true);
    preferences->setValue(QLatin1String(chat::WakeSyncRecords::kSyncStartedAt), 5);
    ThreadPushSource source(anchor);
    source.start([&](const PushData& data) {
        // The continuation takes the future itself, so it also runs if that future holds an
        // exception, and `anchor` as context keeps it on the worker thread.
        handler->orvoChatFirebaseHandler(data).then(anchor, [&](QFuture<void>) {
            {
                QMutexLocker lock(&labelLock);
                label = chat::LogStore::workerLabel();
            }
            // Counted last, after the label is written and the lock released, so a test that sees
            // the new count also finds the label in place.
            ++runs;
        });
    });
    const auto push = [&](const PushData& data) { source.push(data); };
    push({{"type", "notification_trigger"}, {"conversationId", kPushChat}, {"senderId", kPushPeer}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 15000));
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(onWorker);
    {
        QMutexLocker lock(&labelLock);
        EXPECT_EQ(label, QStringLiteral("bg"));
    }
    preferences->sync();
    // Only the start of the text is compared, as what follows `at` is not fixed here.
    EXPECT_TRUE(preferences->value(QLatin1String(chat::WakeSyncRecords::kLastError)).toString().startsWith("Error: sync broke at "));
    EXPECT_FALSE(preferences->value(QLatin1String(chat::WakeSyncRecords::kSyncInProgress)).toBool());
    EXPECT_FALSE(preferences->contains(QLatin1String(chat::WakeSyncRecords::kSyncStartedAt)));

    // The data's values stay out of the log: a call's session description carries its ICE password.
    push({{"type", "call.missed"}, {"sdpOffer", "a=ice-pwd:hunter2secret"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 2; }, 15000));
    // The keys are logged in sorted order, `sdpOffer` before `type`, although the push lists
    // `type` first.
    EXPECT_TRUE(logged(QStringLiteral("DIAG data keys: sdpOffer, type")));
    EXPECT_FALSE(logged(QStringLiteral("hunter2secret")));

    push({{"type", "surprise"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 3; }, 15000));
    EXPECT_TRUE(logged(QStringLiteral("Unknown message type: surprise")));
    // Set before the push is posted, so the worker sees it when it handles the message. The same
    // wake that ran the route before now leaves `wakes` at 1, yet its future still completes.
    state.resumed = true;
    push({{"type", "notification_trigger"}, {"conversationId", kPushChat}, {"senderId", kPushPeer}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 4; }, 15000));
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(logged(QStringLiteral("Background handler EXITING - no processing needed")));

    // The anchor is deleted on its own thread while that thread's event loop still runs; after
    // `quit` nothing would serve the blocking call. The `wait` then lets the thread end before the
    // `QThread` object is destroyed, which must not happen while it is running.
    QMetaObject::invokeMethod(anchor, [anchor] { delete anchor; }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
}

}  // namespace
}  // namespace orvo::test
