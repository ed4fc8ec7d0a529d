// Catching up without the backend: the backfill cursor's forms, the single
// flight of backfills on a hand-driven clock, receipts of own messages through
// the status gate, and the merge of server rows into stored messages with a
// scripted decryption.
#include "backend/client/realtime_channel.h"
#include "chat/services/backfill_cursor.h"
#include "chat/services/incoming_message_handler.h"
#include "chat/services/message_backfill.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "chat/services/message_updates.h"
#include "chat/services/preference_marks.h"
#include "chat/services/status_receipts.h"
#include "chat/services/sync_coordinator.h"
#include "tests/chat/services/status_manager_fixture.h"
#include "tests/support/temp_preferences.h"
#include "tests/support/try_wait.h"

#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <future>

namespace orvo::test {
namespace {

TEST(BackfillCursorForms, CompoundOnlyWithTextOnBothSidesOfTheFirstBar)
{
    // One stored cursor text and what parsing it must give. A missing id is a null pointer here,
    // so "no id" stays distinct from an id that happens to be empty.
    struct Case {
        const char* stored;
        const char* time;
        const char* id;  // null: no id
        bool legacy;
    };
    // The forms divide by what surrounds the first bar. A bare time that can be read is turned to
    // UTC and put back 5 s, so 11:00:05+02:00 is 09:00:05Z and becomes 09:00:00.000Z. Text that
    // cannot be read as a time, such as one with a stray bar, is kept as it stands.
    const Case cases[] = {
        {"2026-12-19T09:00:00.123456+00:00|6f1c2a4e-0c1d-4b7a-9e55-1f0a2b3c4d5e", "2026-12-19T09:00:00.123456+00:00",
         "6f1c2a4e-0c1d-4b7a-9e55-1f0a2b3c4d5e", false},
        // An id that is no message id would fail every page: the time alone is kept.
        {"2026-12-19T09:00:00Z|0", "2026-12-19T09:00:00Z", nullptr, true},
        // Only one bar, at either end: a bare time, started 5 s earlier.
        {"|2026-12-19T09:00:00Z", "|2026-12-19T09:00:00Z", nullptr, true},
        {"2026-12-19T09:00:05.000Z|", "2026-12-19T09:00:05.000Z|", nullptr, true},
        {"2026-12-19T09:00:05.000Z", "2026-12-19T09:00:00.000Z", nullptr, true},
        {"2026-12-19T11:00:05+02:00", "2026-12-19T09:00:00.000Z", nullptr, true},
        {"not a time", "not a time", nullptr, true},
    };
    for (const Case& c : cases) {
        const chat::BackfillCursor cursor = chat::BackfillCursor::parse(QString::fromUtf8(c.stored));
        EXPECT_EQ(cursor.time, QString::fromUtf8(c.time)) << c.stored;
        // Compared as optionals, so a cursor that carries an empty id where none is expected would
        // fail here.
        EXPECT_EQ(cursor.id, c.id ? std::optional(QString::fromUtf8(c.id)) : std::nullopt) << c.stored;
        EXPECT_EQ(cursor.legacy, c.legacy) << c.stored;
    }
    // The legacy mark has no place in the written form: a cursor flagged legacy that has an id is
    // still written as time, bar, id.
    EXPECT_EQ((chat::BackfillCursor{QStringLiteral("t"), QStringLiteral("i"), true}.stored()), QStringLiteral("t|i"));
}

// The coordinator is one object for the whole process, so a run, clock or flag left by one test
// would be met by the next. This fixture lends it a hand-driven clock and its own preferences, and
// takes both back after each test.
class SyncCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override { chat::SyncCoordinator::instance().setClock(&clock_); }
    void TearDown() override
    {
        // The order matters: the reset ends a run that is still open while its clock exists, and
        // the clock is taken away before clock_ is destroyed with the fixture.
        chat::SyncCoordinator::instance()._forceReset();
        chat::SyncCoordinator::instance().setClock(nullptr);
        chat::SyncCoordinator::flushFlags();  // before this test's preference folder goes
    }
    // A task that answers when `finish` is called.
    chat::SyncCoordinator::Task pendingTask(std::shared_ptr<QPromise<bool>>& finish, int* runs)
    {
        // The caller's pointer is captured by reference and filled when the task starts, so it
        // must outlive the run and is null until then. A second start through the same pointer
        // would replace the first promise and so drop it, which is why tests with two live runs
        // use two pointers.
        return [&finish, runs] {
            ++*runs;
            finish = std::make_shared<QPromise<bool>>();
            finish->start();
            return finish->future();
        };
    }
    template <class T>
    static bool settle(const QFuture<T>& future)
    {
        // The wait turns the event loop, so answers queued to this thread are delivered. Its 5000
        // ms are real time and do not move clock_.
        return QTest::qWaitFor([&] { return future.isFinished(); }, 5000);
    }
    static bool flag(const char* key)
    {
        chat::SyncCoordinator::flushFlags();
        // A missing key reads as false, so a check for false passes whether the flag was removed
        // or written as false.
        return QSettings().value(QLatin1String(key)).toBool();
    }

    // Declared first and so destroyed last, after the clock and the context object.
    TempPreferences preferences_;
    FakeStatusClock clock_;
    // The owner named in the requests. A run lasts no longer than its owner, as the test with a
    // destroyed owner shows.
    QObject context_;
};

TEST_F(SyncCoordinatorTest, ASecondRequestDuringAYoungRunWaitsForItsResult)
{
    std::shared_ptr<QPromise<bool>> finish;
    int runs = 0;
    auto& coordinator = chat::SyncCoordinator::instance();
    QFuture<bool> first = coordinator.requestSync(pendingTask(finish, &runs), &context_);
    EXPECT_TRUE(coordinator.isSyncing());
    EXPECT_TRUE(flag("sync_in_progress"));
    EXPECT_TRUE(QSettings().contains(QStringLiteral("sync_started_at")));  // flag() waited for the writer
    // Planted by hand so that its removal at the end of the run can be seen. No call in this test
    // writes it otherwise.
    QSettings().setValue(QStringLiteral("pending_notification_trigger"), true);
    // Ten seconds later the first run is still young, so the second request must join it and not
    // replace it.
    clock_.advance(10000);
    QFuture<bool> second = coordinator.requestSync(pendingTask(finish, &runs), &context_);
    // The second task was never started, so finish still holds the first run's promise, and the
    // one answer below must settle both futures.
    EXPECT_EQ(runs, 1);
    finish->addResult(true);
    finish->finish();
    ASSERT_TRUE(settle(first) && settle(second));
    EXPECT_TRUE(first.result());
    EXPECT_TRUE(second.result());
    EXPECT_FALSE(coordinator.isSyncing());
    EXPECT_FALSE(flag("sync_in_progress"));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("sync_started_at")));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("pending_notification_trigger")));
}

TEST_F(SyncCoordinatorTest, ARunRecorded130SecondsAgoIsResetAndANewOneStarts)
{
    // Two pointers, because the second task's start would otherwise overwrite the stuck promise,
    // and the late answer below could not be given.
    std::shared_ptr<QPromise<bool>> stuck;
    std::shared_ptr<QPromise<bool>> fresh;
    int runs = 0;
    auto& coordinator = chat::SyncCoordinator::instance();
    // The stale run's own time-out is longer than the test, as after a suspend.
    coordinator.setClock(&clock_, chat::SyncCoordinatorTimings{55000, 120000, 600000});
    QFuture<bool> old = coordinator.requestSync(pendingTask(stuck, &runs), &context_);
    // 130000 ms is past the 120000 ms after which a run counts as stale, but far below the 600000
    // ms it may take itself. So it is the next request that ends the old run, not its own
    // time-out.
    clock_.advance(130000);
    QFuture<bool> next = coordinator.requestSync(pendingTask(fresh, &runs), &context_);
    EXPECT_EQ(runs, 2);
    // The caller of the stale run is not left hanging: its future ends with false although its
    // task has not answered.
    ASSERT_TRUE(settle(old));
    EXPECT_FALSE(old.result());
    // The old task answering late touches nothing of the new run.
    stuck->addResult(true);
    stuck->finish();
    // Something that must not happen cannot be waited for, so the loop turns for a short while to
    // let the late answer do any harm before the state is checked.
    QTest::qWait(20);
    EXPECT_TRUE(coordinator.isSyncing());
    fresh->addResult(true);
    fresh->finish();
    ASSERT_TRUE(settle(next));
    EXPECT_TRUE(next.result());
}

TEST_F(SyncCoordinatorTest, ATaskPast55SecondsAnswersFalseAndAWaiterGivesUpAfter55)
{
    std::shared_ptr<QPromise<bool>> finish;
    int runs = 0;
    auto& coordinator = chat::SyncCoordinator::instance();
    // The three limits in order: how long a second caller waits, the age at which a run is stale,
    // and how long a run may take. The last is raised to 100000 so that the waiter's limit is
    // reached well before the run's own.
    coordinator.setClock(&clock_, chat::SyncCoordinatorTimings{55000, 120000, 100000});
    QFuture<bool> first = coordinator.requestSync(pendingTask(finish, &runs), &context_);
    clock_.advance(1000);
    QFuture<bool> waiter = coordinator.requestSync(pendingTask(finish, &runs), &context_);
    // The clock now stands at 56000. The waiter came at 1000 and has waited its full 55000, while
    // the run is 56000 old and may go on to 100000, so only the waiter gives up.
    clock_.advance(55000);
    ASSERT_TRUE(settle(waiter));
    EXPECT_FALSE(waiter.result());
    EXPECT_FALSE(first.isFinished());
    // This brings the run's age to 101000, past its limit of 100000 but still under the stale age
    // of 120000, so the run's own time-out is what answers false.
    clock_.advance(45000);
    ASSERT_TRUE(settle(first));
    EXPECT_FALSE(first.result());
    EXPECT_FALSE(coordinator.isSyncing());
    finish->addResult(true);
    finish->finish();
}

TEST_F(SyncCoordinatorTest, AFailingTaskReachesItsCallerAndClearsTheFlags)
{
    auto& coordinator = chat::SyncCoordinator::instance();
    QFuture<bool> run = coordinator.requestSync(
        [] { return QtFuture::makeExceptionalFuture<bool>(std::make_exception_ptr(std::runtime_error("page refused"))); },
        &context_);
    ASSERT_TRUE(settle(run));
    // settle() looks only at whether the future has finished and does not throw. waitForFinished()
    // is what rethrows the stored exception, so the caller gets the task's own error and not a
    // plain false.
    EXPECT_THROW(run.waitForFinished(), std::runtime_error);
    EXPECT_FALSE(coordinator.isSyncing());
    EXPECT_FALSE(flag("sync_in_progress"));
}

TEST_F(SyncCoordinatorTest, ARunWhoseServiceIsGoneNoLongerHoldsLaterRunsBack)
{
    std::shared_ptr<QPromise<bool>> finish;
    int runs = 0;
    auto& coordinator = chat::SyncCoordinator::instance();
    auto owner = std::make_unique<QObject>();
    QFuture<bool> orphan = coordinator.requestSync(pendingTask(finish, &runs), owner.get());
    owner.reset();
    // Checked before the event loop turns: the run must be given up while its owner is being
    // destroyed, not in a later event.
    EXPECT_FALSE(coordinator.isSyncing());
    ASSERT_TRUE(settle(orphan));
    EXPECT_FALSE(orphan.result());
    // This task answers at once and does not touch runs, so the final count of 1 stands for the
    // orphaned task alone.
    QFuture<bool> next = coordinator.requestSync([] { return QtFuture::makeReadyFuture(true); }, &context_);
    ASSERT_TRUE(settle(next));
    EXPECT_TRUE(next.result());
    EXPECT_EQ(runs, 1);
}

// The run's end is heard as its task answers on the run's thread, not behind
// what that thread queued meanwhile (a page's notifications), whichever way
// the task ends.
TEST_F(SyncCoordinatorTest, ARunEndsAsItsTaskAnswersNotBehindWhatItsThreadQueued)
{
    // One way for a task to end, and what the caller must hear of it.
    struct Case {
        const char* name;
        std::function<void(std::shared_ptr<QPromise<bool>>&)> end;
        std::optional<bool> result;  // none: the caller hears the task's failure
    };
    // In the last case the pointer holds the only reference, so the reset destroys an unfinished
    // QPromise. Qt then cancels its future, which has no result to read, and the coordinator must
    // turn that into false.
    const Case cases[] = {
        {"went through", [](auto& p) { p->addResult(true); p->finish(); }, true},
        {"did not go through", [](auto& p) { p->addResult(false); p->finish(); }, false},
        {"failed", [](auto& p) { p->setException(std::make_exception_ptr(std::runtime_error("page refused"))); p->finish(); },
         std::nullopt},
        {"dropped unanswered", [](auto& p) { p.reset(); }, false},
    };
    auto& coordinator = chat::SyncCoordinator::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<QPromise<bool>> finish;
        int runs = 0;
        QFuture<bool> run = coordinator.requestSync(pendingTask(finish, &runs), &context_);
        bool queuedRan = false;
        // Posted before the task ends. If the run's end were itself sent through the queue, it
        // would arrive behind this call.
        QMetaObject::invokeMethod(&context_, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
        c.end(finish);
        // No event loop turns between the task's end and these checks, so they pass only if the
        // end was handled within the call that caused it.
        EXPECT_TRUE(run.isFinished());
        EXPECT_FALSE(coordinator.isSyncing());
        EXPECT_FALSE(queuedRan);
        ASSERT_TRUE(settle(run));
        if (c.result) {
            // result() may be read only in the cases that end with a value. After a failure it
            // would throw here instead of failing the check.
            EXPECT_EQ(run.result(), *c.result);
        } else {
            EXPECT_THROW(run.waitForFinished(), std::runtime_error);
        }
        // The queued call writes to queuedRan through a reference, so it has to run before this
        // round's variable goes out of scope.
        EXPECT_TRUE(QTest::qWaitFor([&] { return queuedRan; }, 5000));
    }
    // Read once after the four endings, so a flag left set by the last of them, the dropped task,
    // would show here.
    EXPECT_FALSE(flag("sync_in_progress"));
}

// The marks' writer: given from two threads, with and without waiting for
// more, every mark reaches the file, each thread's in its order; a mark given
// once the writer has ended starts it again, and one that waits for more is
// written when none comes.
TEST(PreferenceMarksTest, EveryMarkReachesTheFileInItsThreadsOrder)
{
    TempPreferences preferences;
    // Each mark writes two keys. The shared "_last" key is overwritten again and again, so its
    // final value shows the order, while the numbered keys show that none was lost. Every third
    // mark asks the writer to wait for more.
    const auto give = [](const QString& thread, int from, int count) {
        for (int i = from; i < from + count; ++i)
            chat::PreferenceMarks::post(
                [thread, i](QSettings& p) {
                    p.setValue(thread + QStringLiteral("_last"), i);
                    p.setValue(thread + QStringLiteral("_%1").arg(i), i);
                },
                i % 3 == 0);
    };
    const auto fileText = [] {
        // The flush comes first because marks are written by another thread. The file is then read
        // as raw text, since a QSettings object could answer from memory shared within the process
        // and hide a write that never reached the disk.
        chat::PreferenceMarks::flush();
        QFile file(QSettings().fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // The closure holds give by reference, so the thread must have ended before this function
    // returns.
    QThread* other = QThread::create([&give] { give(QStringLiteral("other"), 0, 150); });
    other->start();
    give(QStringLiteral("main"), 0, 150);
    // Joined before the file is read, so that the flush covers all 150 marks of the other thread,
    // and before the object is deleted, since a running QThread must not be destroyed.
    ASSERT_TRUE(other->wait(10000));
    delete other;
    QString text = fileText();
    // The line end in the searched text pins the whole value: without it, a longer number
    // beginning with 149 would match too.
    EXPECT_TRUE(text.contains(QStringLiteral("main_last=149\n"))) << qPrintable(text.left(400));
    EXPECT_TRUE(text.contains(QStringLiteral("other_last=149\n")));
    for (int i = 0; i < 150; ++i) {
        EXPECT_TRUE(text.contains(QStringLiteral("main_%1=%1\n").arg(i))) << i;
        EXPECT_TRUE(text.contains(QStringLiteral("other_%1=%1\n").arg(i))) << i;
    }
    // After the writer ended: this one waits for more, which never comes.
    give(QStringLiteral("main"), 150, 1);
    text = fileText();
    EXPECT_TRUE(text.contains(QStringLiteral("main_last=150\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("main_150=150\n")));
}

// A mark applied at once: in the store when the call returns (another
// thread's fresh settings read it) and in the file once written; given while
// an earlier mark of the same key is not in the store yet, it goes behind it.
TEST(PreferenceMarksTest, AMarkAppliedAtOnceIsReadAtOnceAndNeverPassesAnEarlierOne)
{
    TempPreferences preferences;
    const auto fileText = [] {
        chat::PreferenceMarks::flush();
        QFile file(QSettings().fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // Builds a mark that sets the one shared key. Since the marks differ only in value, the value
    // left at the end tells which was applied last.
    const auto set = [](int value) { return [value](QSettings& p) { p.setValue(QStringLiteral("cursor"), value); }; };
    // A true answer means the mark is already in the store. With nothing pending for the key, it
    // may be applied directly.
    ASSERT_TRUE(chat::PreferenceMarks::applyNow(set(1), true));
    QString seen;
    // A QSettings made on another thread has nothing of this thread's objects, so it sees the
    // value only if it has reached the store they share.
    QThread* reader = QThread::create([&seen] { seen = QSettings().value(QStringLiteral("cursor")).toString(); });
    reader->start();
    ASSERT_TRUE(reader->wait(10000));
    // Deleted only after the wait, which also makes it correct to read seen from this thread.
    delete reader;
    EXPECT_EQ(seen, QStringLiteral("1"));
    EXPECT_TRUE(fileText().contains(QStringLiteral("cursor=1\n")));

    // The writer holds the earlier mark until the gate opens.
    std::promise<void> gate;
    // A shared future can be copied, and so can the closure that captures it. A plain std::future
    // can only be moved.
    std::shared_future<void> opened = gate.get_future().share();
    chat::PreferenceMarks::post([opened, set](QSettings& p) {
        opened.wait();
        set(2)(p);
    });
    // False says the mark was queued and not applied. Applied at once, 3 would be overwritten when
    // the held mark finally sets 2.
    EXPECT_FALSE(chat::PreferenceMarks::applyNow(set(3)));
    // The gate has to open before fileText(), whose flush waits for the writer, and the writer is
    // itself waiting for the gate.
    gate.set_value();
    EXPECT_TRUE(fileText().contains(QStringLiteral("cursor=3\n")));
    // The store and the file must agree: 2 was written first and 3 after it.
    EXPECT_EQ(QSettings().value(QStringLiteral("cursor")).toInt(), 3);
}

// Receipts of own messages over the real status gate.
class StatusReceiptsTest : public StatusManagerFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the next line uses the database, the manager and
        // the queue it provides.
        StatusManagerFixture::SetUp();
        receipts_ = std::make_unique<chat::StatusReceipts>(*db_, *manager_, queue_.get(), kMe, chat::CatchupPorts{}, nullptr);
    }
    // The row claims to be sent by kMe whatever the stored message says. Fields in extra replace
    // those of the same name, and the call returns once the update has been handled.
    void receive(int n, const char* status, const QJsonObject& extra = {})
    {
        QJsonObject row{{"id", messageId(n)}, {"sender_id", kMe}, {"conversation_id", kDirectChat}, {"status", status}};
        for (auto it = extra.begin(); it != extra.end(); ++it) row.insert(it.key(), it.value());
        auto done = receipts_->_handleMessageStatusUpdate(row);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 5000));
    }
    std::unique_ptr<chat::StatusReceipts> receipts_;
};

TEST_F(StatusReceiptsTest, ReceiptsMoveOwnMessagesOnlyForward)
{
    addMessage(1, kDirectChat, kMe, QStringLiteral("sent"));
    receive(1, "read", {{"read_at", "2026-12-19T08:00:00.250+00:00"}});
    ASSERT_TRUE(message(1));
    EXPECT_EQ(message(1)->status, QStringLiteral("read"));
    ASSERT_TRUE(message(1)->readAt);
    // Compared as moments in UTC, so the "+00:00" and "Z" spellings count as equal, while the 250
    // ms must survive the storing.
    EXPECT_EQ(message(1)->readAt->toQDateTime().toUTC(), QDateTime::fromString(QStringLiteral("2026-12-19T08:00:00.250Z"), Qt::ISODateWithMs));
    // This receipt is stamped later than the read one, yet it is a step back. The rank of the
    // status decides, not the time.
    receive(1, "delivered", {{"delivered_at", "2026-12-19T08:00:01+00:00"}});
    EXPECT_EQ(statusOf(1), QStringLiteral("read"));

    addMessage(2, kDirectChat, kMe, QStringLiteral("failed"));
    // "failed" is no end state: a delivery reported by the server proves that the message went
    // out, so the receipt moves it on.
    receive(2, "delivered");
    EXPECT_EQ(statusOf(2), QStringLiteral("delivered"));

    // Another user's row, and a status that is no receipt, change nothing.
    addMessage(3, kDirectChat, kPeer, QStringLiteral("delivered"));
    // The row names kMe as sender, but the stored message is the peer's. Going from delivered to
    // read would be a step forward, so it is the stored sender that must stop it.
    receive(3, "read");
    EXPECT_EQ(statusOf(3), QStringLiteral("delivered"));
    addMessage(4, kDirectChat, kMe, QStringLiteral("sent"));
    // The message must not fall back from sent to pending just because the row carries a status.
    receive(4, "pending");
    EXPECT_EQ(statusOf(4), QStringLiteral("sent"));
    // Receipts come from the server, so applying them must not send any status back to it.
    EXPECT_TRUE(backend_.batches.empty());
}

TEST_F(StatusReceiptsTest, AReceiptForAMessageNotStoredYetWaitsInTheRetryQueue)
{
    // No message 7 has been added, so the status has nowhere to go and must be kept until the
    // message arrives.
    receive(7, "delivered", {{"delivered_at", "2026-12-19T08:00:00+00:00"}});
    const auto rows = queueRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].messageId, messageId(7));
    EXPECT_EQ(rows[0].source, QStringLiteral("real_time_queue"));
    // The queued entry keeps the moment of delivery given by the server, in milliseconds since the
    // epoch, so that a late retry does not stamp the message with the time of the retry.
    EXPECT_EQ(rows[0].targetTimestamp, QDateTime::fromString(QStringLiteral("2026-12-19T08:00:00Z"), Qt::ISODate).toMSecsSinceEpoch());
}

TEST_F(StatusReceiptsTest, ADecryptionFailedReceiptGoesToTheRecovery)
{
    addMessage(1, kDirectChat, kMe, QStringLiteral("read"));
    // No callback is set yet, so this receipt must be handled without one. It also shows that a
    // decryption failure may replace even "read", which ordinary receipts cannot.
    receive(1, "decryption_failed");
    EXPECT_EQ(statusOf(1), QStringLiteral("decryption_failed"));
    QStringList handed;
    receipts_->onDecryptionFailedReceipt = [&](const QJsonObject& row) { handed << row.value(QStringLiteral("id")).toString(); };
    // The stored status is already decryption_failed, so nothing changes in the row. The receipt
    // must be handed on all the same, or a repeated request for recovery would be lost.
    receive(1, "decryption_failed");
    EXPECT_EQ(handed, QStringList{messageId(1)});
}

// The merge and the router over a stored message, decryption scripted.
class MessageUpdatesTest : public StatusDatabaseFixture {
protected:
    void SetUp() override
    {
        StatusDatabaseFixture::SetUp();
        chat::CatchupPorts ports;
        // Answers within the call. A ciphertext missing from plain_ fails as with a bad key, and
        // since the table is read at each call, a test can make a text readable halfway through.
        ports.decrypt = [this](const chat::IncomingDecryption& request, QObject*, auto done) {
            ++decrypts_;
            const auto text = plain_.find(request.data.encrypted);
            done(text == plain_.end() ? chat::CryptoOutcome<QString>::failure(QStringLiteral("bad key"))
                                      : chat::CryptoOutcome<QString>::success(*text));
        };
        // Records the request and returns a task name, which stands for a download that was
        // started.
        ports.startDownload = [this](const chat::IncomingDownload& download) -> std::optional<QString> {
            downloads_ << download;
            return QStringLiteral("task-") + download.messageId;
        };
        updates_ = std::make_unique<chat::MessageUpdates>(*db_, kMe, ports, nullptr);
        updates_->onOwnStatusChange = [this](const QJsonObject&) { ++ownStatus_; };
    }
    // Stores a delivered text from the peer. Without a cipher the row stays a plain one, and with
    // it the row gets the old IV, so a later change of key can be seen.
    void store(int n, const QString& content, const QString& reactions = QStringLiteral("{}"),
               std::optional<QString> cipher = std::nullopt)
    {
        run([=](chat::ChatDatabaseBase& db) {
            auto m = chat::MessagesCompanion::insert(messageId(n), kDirectChat, kPeer, QStringLiteral("text"),
                                                     QStringLiteral("delivered"), reactions, QStringLiteral("[]"), QStringLiteral("[]"));
            m.content = std::optional(content);
            if (cipher) {
                m.isEncrypted = true;
                m.encryptedContent = cipher;
                m.iv = std::optional(QStringLiteral("iv-old"));
            }
            db.messages().insert(m);
        });
    }
    // Answers whether the merge changed the stored row. The message is read afresh for each call,
    // so a second merge sees what the first one wrote, and it must exist because the optional is
    // dereferenced unchecked.
    bool merge(int n, const QJsonObject& extra)
    {
        QJsonObject row{{"id", messageId(n)}, {"sender_id", kPeer}, {"conversation_id", kDirectChat}, {"type", "text"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) row.insert(it.key(), it.value());
        return await(updates_->_mergeExistingMessageFromServer(row, *message(n)));
    }

    // A received image with its download state and the IV it was sealed with.
    void storeImage(int n, const QString& status, const QString& download)
    {
        run([=](chat::ChatDatabaseBase& db) {
            auto m = chat::MessagesCompanion::insert(messageId(n), kDirectChat, kPeer, QStringLiteral("image"), status,
                                                     QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
            m.isEncrypted = true;
            m.mediaPath = std::optional(QStringLiteral("https://backend.example/storage/v1/object/public/media_files/x.enc"));
            m.iv = std::optional(QStringLiteral("iv-old"));
            m.authTag = std::optional(QStringLiteral("tag-old"));
            m.downloadStatus = std::optional(download);
            db.messages().insert(m);
        });
    }
    // Sends new key material for the image and no new address, so the stored address is still the
    // one to fetch from.
    void rewrap(int n)
    {
        const QJsonObject row{{"id", messageId(n)}, {"sender_id", kPeer}, {"conversation_id", kDirectChat},
                              {"message_type", "image"}, {"is_encrypted", true},
                              {"encryption_metadata", QJsonObject{{"iv", "iv-new"}, {"authTag", "tag-new"}}}};
        auto done = updates_->_maybeApplyMediaMessageRewrapFromServer(row);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 5000));
    }

    TempPreferences preferences_;
    std::unique_ptr<chat::MessageUpdates> updates_;
    QList<chat::IncomingDownload> downloads_;
    // Ciphertext to plaintext. What is not listed here cannot be decrypted.
    QHash<QString, QString> plain_;
    int decrypts_ = 0;
    int ownStatus_ = 0;
};

TEST_F(MessageUpdatesTest, ReactionsFollowTheServerButEmptyServerReactionsKeepLocalOnes)
{
    store(1, QStringLiteral("hi"), QStringLiteral(R"({"👍":["u1","u2"]})"));
    // The same two users in another order are no change, so the row must not be written again.
    EXPECT_FALSE(merge(1, {{"reactions", QJsonObject{{"👍", QJsonArray{"u2", "u1"}}}}}));
    // Empty reactions, given as an object here and as text in the next call, are not taken as a
    // removal.
    EXPECT_FALSE(merge(1, {{"reactions", QJsonObject{}}}));
    EXPECT_FALSE(merge(1, {{"reactions", "{}"}}));
    EXPECT_EQ(message(1)->reactions, QStringLiteral(R"({"👍":["u1","u2"]})"));
    // The server may also send the map as JSON text. Reactions that are not empty replace the
    // stored ones as a whole, so the thumbs-up is gone afterwards.
    EXPECT_TRUE(merge(1, {{"reactions", R"({"❤️":["u3"]})"}}));
    EXPECT_EQ(chat::MessageUpdates::_parseReactions(message(1)->reactions),
              (chat::ReactionMap{{QStringLiteral("❤️"), {QStringLiteral("u3")}}}));

    using chat::MessageUpdates;
    const chat::ReactionMap a{{"x", {"1", "2"}}, {"y", {"3"}}};
    EXPECT_TRUE(MessageUpdates::_reactionMapsEqual(a, {{"y", {"3"}}, {"x", {"2", "1"}}}));
    // A reaction that is missing on one side makes the maps differ, even though the one they share
    // is equal.
    EXPECT_FALSE(MessageUpdates::_reactionMapsEqual(a, {{"x", {"1", "2"}}}));
    EXPECT_FALSE(MessageUpdates::_reactionMapsEqual(a, {{"x", {"1", "3"}}, {"y", {"3"}}}));
    // Valid JSON that is not an object gives an empty map and no error.
    EXPECT_TRUE(MessageUpdates::_parseReactionsMapFromServer(QJsonValue(QStringLiteral("[1]"))).empty());
}

TEST_F(MessageUpdatesTest, APlaintextEditAppliesButAWipedRowNeverEmptiesTheText)
{
    store(1, QStringLiteral("before"));
    // An edit flag with empty content is what a wiped row looks like. Nothing may change, or the
    // only readable copy of the text would be lost.
    EXPECT_FALSE(merge(1, {{"is_edited", true}, {"content", ""}}));
    EXPECT_EQ(message(1)->content, std::optional(QStringLiteral("before")));
    EXPECT_TRUE(merge(1, {{"is_edited", true}, {"content", "after"}, {"edited_at", "2026-12-19T08:00:00Z"}}));
    EXPECT_EQ(message(1)->content, std::optional(QStringLiteral("after")));
    EXPECT_TRUE(message(1)->isEdited);
    // The same edit may arrive more than once, and the second time it must report no change.
    EXPECT_FALSE(merge(1, {{"is_edited", true}, {"content", "after"}, {"edited_at", "2026-12-19T08:00:00Z"}}));
}

TEST_F(MessageUpdatesTest, NewCiphertextUnlocksTheTextOnceAndTheSameCiphertextChangesNothing)
{
    const QString locked = QStringLiteral("\U0001F510 Message encrypted - refresh keys needed");
    // The stored text is the placeholder for a message that could not be opened, beside the old
    // ciphertext and IV.
    store(1, locked, QStringLiteral("{}"), QStringLiteral("c-old"));
    const QJsonObject rewrapped{{"is_encrypted", true}, {"encrypted_content", "c-new"},
                                {"encryption_metadata", QJsonObject{{"iv", "iv-new"}, {"authTag", "tag-new"}}}};
    // Still undecryptable: stays locked.
    EXPECT_FALSE(merge(1, rewrapped));
    EXPECT_EQ(message(1)->content, std::optional(locked));
    // The key becomes usable only now. The failed attempt before must not have marked c-new as
    // dealt with, or the same row could never unlock the message.
    plain_.insert(QStringLiteral("c-new"), QStringLiteral("readable now"));
    EXPECT_TRUE(merge(1, rewrapped));
    EXPECT_EQ(message(1)->content, std::optional(QStringLiteral("readable now")));
    // The IV has to be stored along with the new text and ciphertext, since the old one does not
    // belong to them.
    EXPECT_EQ(message(1)->iv, std::optional(QStringLiteral("iv-new")));
    const int before = decrypts_;
    EXPECT_FALSE(merge(1, rewrapped));
    // The unchanged ciphertext is recognised before any decryption, so rows that arrive again cost
    // no crypto work.
    EXPECT_EQ(decrypts_, before);
}

TEST_F(MessageUpdatesTest, ARewrappedFileIsFetchedAgainUnlessTheCopyFinishedUnderTheOldKey)
{
    // A stored state of the message and its download, and whether the new key must lead to another
    // fetch.
    struct Case {
        const char* status;
        const char* download;
        bool fetched;
    };
    // A download still waiting or running would decrypt the new bytes with the old IV.
    const Case cases[] = {{"delivered", "pending", true}, {"delivered", "downloading", true}, {"delivered", "failed", true},
                          {"decryption_failed", "completed", true}, {"delivered", "completed", false}};
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        storeImage(n, QString::fromLatin1(c.status), QString::fromLatin1(c.download));
        // The list grows over all the cases, so each one counts from its own starting size.
        const qsizetype before = downloads_.size();
        rewrap(n);
        EXPECT_EQ(downloads_.size() - before, c.fetched ? 1 : 0) << c.status << " " << c.download;
        // Where nothing is fetched, the old IV must stay as well, so that the row keeps describing
        // the copy it has.
        EXPECT_EQ(message(n)->iv, std::optional(QString::fromLatin1(c.fetched ? "iv-new" : "iv-old"))) << c.download;
        if (!c.fetched) continue;
        EXPECT_EQ(message(n)->authTag, std::optional(QStringLiteral("tag-new")));
        // The download must be started with the new IV. Storing it in the row alone would not help
        // a request built from the old data.
        EXPECT_EQ(downloads_.last().metadata.value(QStringLiteral("iv")).toString(), QStringLiteral("iv-new"));
        // The same key again changes nothing.
        rewrap(n);
        EXPECT_EQ(downloads_.size() - before, 1);
    }
}

TEST_F(MessageUpdatesTest, AnUpdateNamingAnotherSenderOrConversationChangesNothing)
{
    // A changed row that names someone else than the stored message's author
    // (or another conversation) is no edit of that message.
    const QString mallory = QStringLiteral("aaaaaaaa-0000-4000-8000-0000000000ee");
    const QString elsewhere = QStringLiteral("bbbbbbbb-0000-4000-8000-0000000000ee");
    // The forged ciphertext can be decrypted here, so a refusal below comes from the sender or
    // conversation check and not from a failed decryption.
    plain_.insert(QStringLiteral("c-forged"), QStringLiteral("forged text"));
    struct Case {
        const char* what;
        QString storedSender;
        QString rowSender;
        QString rowConversation;
    };
    // The first two cases change the sender and the third only the conversation, so each half of
    // the check is tried with the other half matching.
    const Case cases[] = {{"a peer's message claimed by another", kPeer, mallory, kDirectChat},
                          {"my message claimed by the peer", kMe, kPeer, kDirectChat},
                          {"a peer's message moved to another conversation", kPeer, kPeer, elsewhere}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        run([&](chat::ChatDatabaseBase& db) {
            auto m = chat::MessagesCompanion::insert(messageId(n), kDirectChat, c.storedSender, QStringLiteral("text"),
                                                     QStringLiteral("delivered"), QStringLiteral("{}"), QStringLiteral("[]"),
                                                     QStringLiteral("[]"));
            m.content = std::optional(QStringLiteral("original"));
            m.isEncrypted = true;
            m.encryptedContent = std::optional(QStringLiteral("c-old"));
            m.iv = std::optional(QStringLiteral("iv-old"));
            db.messages().insert(m);
        });
        // Besides the text, the row tries to change the edit mark, the reactions and the forward
        // fields, so a path that guards the text but lets the rest through is caught.
        const QJsonObject base{{"id", messageId(n)}, {"sender_id", c.rowSender}, {"conversation_id", c.rowConversation},
                               {"type", "text"}, {"message_type", "text"}, {"is_edited", true},
                               {"reactions", QJsonObject{{"👍", QJsonArray{kMe}}}}, {"is_forwarded", true},
                               {"forward_count", 3}};
        // The same claim in two forms, encrypted and plain, because they go through different
        // methods.
        QJsonObject sealed = base;
        sealed.insert("is_encrypted", true);
        sealed.insert("encrypted_content", "c-forged");
        sealed.insert("encryption_metadata", QJsonObject{{"iv", "iv-forged"}});
        QJsonObject plain = base;
        plain.insert("is_encrypted", false);
        plain.insert("content", "forged text");
        // Four ways in are tried on one message: the crypto refresh, the plaintext edit, and the
        // merge with each form. The checks come after them, so a change made by any of the four is
        // seen.
        EXPECT_FALSE(await(updates_->_maybeApplyTextMessageCryptoRefreshFromServer(sealed)));
        auto edit = updates_->_maybeApplyPlaintextMessageEditFromServer(plain);
        EXPECT_TRUE(QTest::qWaitFor([&] { return edit.isFinished(); }, 5000));
        EXPECT_FALSE(await(updates_->_mergeExistingMessageFromServer(sealed, *message(n))));
        EXPECT_FALSE(await(updates_->_mergeExistingMessageFromServer(plain, *message(n))));
        EXPECT_EQ(message(n)->content, std::optional(QStringLiteral("original")));
        EXPECT_EQ(message(n)->encryptedContent, std::optional(QStringLiteral("c-old")));
        EXPECT_FALSE(message(n)->isEdited);
        EXPECT_EQ(message(n)->reactions, QStringLiteral("{}"));
        EXPECT_FALSE(message(n)->isForwarded);
        EXPECT_EQ(message(n)->forwardCount, 0);
    }
}

TEST_F(MessageUpdatesTest, TheRouterHandsOnlyChangedOwnStatusesOn)
{
    backend::PostgresChange change;
    change.record = QJsonObject{{"id", messageId(1)}, {"sender_id", kMe}, {"status", "read"}};
    // The old record shows the same status, so the update was about some other field and is no
    // receipt.
    change.oldRecord = QJsonObject{{"id", messageId(1)}, {"status", "read"}};
    updates_->_routeMessagesTablePostgresUpdate(change);
    EXPECT_EQ(ownStatus_, 0);
    // Without a status in the old record no comparison is possible. The update is then handed on,
    // since dropping it could lose a real change. Postgres sends such old records when only the
    // key is logged.
    change.oldRecord = QJsonObject{{"id", messageId(1)}};
    updates_->_routeMessagesTablePostgresUpdate(change);
    EXPECT_EQ(ownStatus_, 1);
}

// The backfill over a scripted backend: each query is answered by its label.
class MessageBackfillTest : public StatusManagerFixture {
protected:
    void SetUp() override
    {
        StatusManagerFixture::SetUp();
        // The log buffer is shared by the process, and logged() counts its lines, so lines from
        // earlier tests have to go first.
        chat::DiagnosticLogBuffer::clear();
        chat::CatchupPorts ports;
        // Answers within the call. A label without a prepared answer gets an empty array, so a
        // test has to supply only the queries it is about.
        ports.query = [this](const QString& label, const backend::RestQuery& query, int, int, QObject*, auto done) {
            asked_ << label;
            const backend::RestRequest request = query.toRequest();
            QStringList parts;
            for (const auto& [key, value] : request.query) parts << key + QLatin1Char('=') + value;
            requests_ << parts.join(QLatin1Char('&'));
            done(answers_.contains(label) ? backend::QueryResult::ok(answers_.value(label))
                                          : backend::QueryResult::ok(QJsonArray{}));
        };
        ports.syncChatsFromMembership = [this](const QString&, QObject*, std::function<void()> done) {
            ++membershipPasses_;
            // Keeping the callback leaves the membership pass open until the test calls it.
            if (holdMembership_) heldMembership_ = std::move(done);
            else done();
        };
        ports_ = ports;
        updates_ = std::make_unique<chat::MessageUpdates>(*db_, kMe, ports, nullptr);
        receiveWith(chat::IncomingMessagePorts{});
    }
    // The receive path the backfill hands its new rows to.
    void receiveWith(const chat::IncomingMessagePorts& receive)
    {
        // The old backfill goes first, because it was built on the handler that the next line
        // replaces and destroys.
        backfill_.reset();
        handler_ = std::make_unique<chat::IncomingMessageHandler>(*db_, *manager_, kMe, receive);
        backfill_ = std::make_unique<chat::MessageBackfill>(
            chat::MessageBackfill::Parts{*db_, *manager_, *handler_, *updates_, nullptr, kMe, ports_, &clock_});
    }
    // On a real event loop, as the program runs one: a polling wait would add
    // its naps to each of a run's many steps.
    bool sync()
    {
        const QFuture<bool> run = backfill_->syncMessages();
        QEventLoop loop;
        QFutureWatcher<bool> watcher;
        // Connected before the future is set, so that the finished signal cannot be missed.
        QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
        // Gives up after ten real seconds, so a run that hangs fails the check below and does not
        // block the whole test program.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        watcher.setFuture(run);
        if (!run.isFinished()) loop.exec();
        EXPECT_TRUE(run.isFinished());
        // result() would wait for an unfinished future, so it is read only after a finished run.
        return run.isFinished() && run.result();
    }
    void diagnose()
    {
        auto done = backfill_->_logGroupDeliveryDiagnostics(kMe);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 5000));
    }
    // Counts the lines that contain the text, so two matches in one line count once.
    static int logged(const QString& text)
    {
        int n = 0;
        for (const QString& line : chat::DiagnosticLogBuffer::lines()) n += line.contains(text) ? 1 : 0;
        return n;
    }
    // A time on the test's clock in the same UTC form with milliseconds that the cursor uses, so
    // texts can be compared directly. A negative value gives a time in the future.
    QString isoAgo(qint64 ms) const
    {
        return QDateTime::fromMSecsSinceEpoch(clock_.nowMs() - ms, Qt::UTC).toString(Qt::ISODateWithMs);
    }

    TempPreferences preferences_;
    chat::CatchupPorts ports_;
    std::unique_ptr<chat::IncomingMessageHandler> handler_;
    std::unique_ptr<chat::MessageUpdates> updates_;
    // Declared after the handler and the updates it works with, and so destroyed before them.
    std::unique_ptr<chat::MessageBackfill> backfill_;
    // The scripted answers by query label. An entry stays after it is used, so a second run is
    // given the same page again.
    QHash<QString, QJsonValue> answers_;
    QStringList asked_;
    QStringList requests_;
    int membershipPasses_ = 0;
    bool holdMembership_ = false;
    std::function<void()> heldMembership_;
};

TEST_F(MessageBackfillTest, AFirstRunStartsAtItsOwnTimeAndAFailingFirstRowStoresNoCursor)
{
    // There are no prepared answers, so the page is empty. That is a successful run, and it leaves
    // the first-login mark but no cursor.
    ASSERT_TRUE(sync());
    const QString first = QSettings().value(chat::BackfillCursor::firstLoginKey(kMe)).toString();
    EXPECT_EQ(first, QDateTime::fromMSecsSinceEpoch(clock_.nowMs(), Qt::UTC).toString(Qt::ISODateWithMs));
    ASSERT_FALSE(requests_.isEmpty());
    // The filter is "greater than", so the noted time itself is not included.
    EXPECT_TRUE(requests_.first().contains(QStringLiteral("created_at=gt.") + first)) << requests_.first().toStdString();
    EXPECT_FALSE(QSettings().contains(chat::BackfillCursor::preferenceKey(kMe)));

    // A page whose first row cannot be stored leaves the cursor where it was.
    answers_.insert(QStringLiteral("sync_messages_page"),
                    QJsonArray{QJsonObject{{"id", messageId(5)}, {"conversation_id", kDirectChat}, {"sender_id", kPeer},
                                           {"created_at", "not a time"}, {"content", "x"}, {"status", "sent"}},
                               QJsonObject{{"id", messageId(6)}, {"conversation_id", kDirectChat}, {"sender_id", kPeer},
                                           {"created_at", isoAgo(0)}, {"content", "y"}, {"status", "sent"}}});
    // The run still answers true: a row that fails is not a failed run, it only keeps the cursor
    // from moving so that the row is read again.
    ASSERT_TRUE(sync());
    EXPECT_FALSE(QSettings().contains(chat::BackfillCursor::preferenceKey(kMe)));
    // Row 6 is valid but follows the failed one, and it is not stored either.
    EXPECT_FALSE(message(6).has_value());
    EXPECT_EQ(logged(QStringLiteral("SYNC: Message %1 failed to process").arg(messageId(5))), 1);
}

// A first run reads from the moment this process's chat session started
// when that came earlier: a message sent between the sign-in and the run
// (its channel not live yet) is fetched. A start noted is taken once.
TEST_F(MessageBackfillTest, AFirstRunReadsFromTheSessionsStartWhenThatCameEarlier)
{
    struct Case {
        const char* what;
        qint64 startAgoMs;  // the session's start before the run; negative: after it
        qint64 readsFromAgoMs;
    };
    // In the first case the reading starts at the session's start, 60 s before the run. In the
    // second the noted start lies 5 s after the run's time, so the run's own time is used and no
    // messages in between are skipped.
    for (const Case& c : {Case{"a start a minute before the run", 60000, 60000},
                          Case{"a start stamped after the run's time", -5000, 0}}) {
        SCOPED_TRACE(c.what);
        // Without this mark and the cursor the next run counts as a first one again, so each case
        // starts alike.
        QSettings().remove(chat::BackfillCursor::firstLoginKey(kMe));
        QSettings().remove(chat::BackfillCursor::preferenceKey(kMe));
        // Emptied so that first() below is this round's query and not one from the round before.
        requests_.clear();
        chat::MessageBackfill::noteSessionStart(kMe, clock_.nowMs() - c.startAgoMs);
        ASSERT_TRUE(sync());
        const QString from = isoAgo(c.readsFromAgoMs);
        EXPECT_EQ(QSettings().value(chat::BackfillCursor::firstLoginKey(kMe)).toString(), from);
        ASSERT_FALSE(requests_.isEmpty());
        EXPECT_TRUE(requests_.first().contains(QStringLiteral("created_at=gt.") + from)) << requests_.first().toStdString();
    }
    // Taken by the run: the next first run (its marks forgotten) reads from its own time.
    QSettings().remove(chat::BackfillCursor::firstLoginKey(kMe));
    ASSERT_TRUE(sync());
    EXPECT_EQ(QSettings().value(chat::BackfillCursor::firstLoginKey(kMe)).toString(), isoAgo(0));
}

TEST_F(MessageBackfillTest, ARowTheServerWipedMovesTheCursorOnInsteadOfHoldingItBack)
{
    // Both rows carry the same time, so the cursor can tell them apart only by the id behind the
    // bar.
    const QString created = isoAgo(0);
    answers_.insert(QStringLiteral("sync_messages_page"),
                    QJsonArray{QJsonObject{{"id", messageId(5)}, {"conversation_id", kDirectChat}, {"sender_id", kPeer},
                                           {"created_at", created}, {"content", ""}, {"status", "sent"}},
                               QJsonObject{{"id", messageId(6)}, {"conversation_id", kDirectChat}, {"sender_id", kPeer},
                                           {"created_at", created}, {"content", "kept"}, {"status", "sent"}}});
    ASSERT_TRUE(sync());
    // An empty row is not stored, yet it counts as dealt with. If it held the cursor back, later
    // runs would read the same page over and over.
    EXPECT_FALSE(message(5).has_value());
    ASSERT_TRUE(message(6).has_value());
    EXPECT_EQ(QSettings().value(chat::BackfillCursor::preferenceKey(kMe)).toString(), created + QLatin1Char('|') + messageId(6));
}

TEST_F(MessageBackfillTest, ARowTheLivePathWasHandlingHoldsTheCursorBackUntilItIsStored)
{
    // The live path took the first row and waits for its chat when the backfill
    // meets it; then its handling fails, so only a later run can store it.
    std::function<void(const QString&)> heldChat;
    chat::IncomingMessagePorts receive;
    receive.ensureChat = [&heldChat](const QString&, const QString&, bool, QObject*, std::function<void(const QString&)> done) {
        // Only the first lookup is held. The variable stays set after its callback has been
        // called, so the second run's lookup is answered at once.
        if (!heldChat) heldChat = std::move(done);
        else done(QString());
    };
    receiveWith(receive);
    const QString created = isoAgo(0);
    const QJsonObject live{{"id", messageId(5)}, {"conversation_id", kGroupChat}, {"sender_id", kPeer},
                           {"created_at", created}, {"content", "live"}, {"status", "sent"}};
    answers_.insert(QStringLiteral("sync_messages_page"),
                    QJsonArray{live, QJsonObject{{"id", messageId(6)}, {"conversation_id", kDirectChat}, {"sender_id", kPeer},
                                                 {"created_at", created}, {"content", "after"}, {"status", "sent"}}});
    (void)handler_->_handleIncomingMessage(live, false);
    // The live path must be inside its lookup before the backfill starts, otherwise the backfill
    // could take the row itself.
    ORVO_TRY_VERIFY(heldChat != nullptr);

    ASSERT_TRUE(sync());
    EXPECT_EQ(logged(QStringLiteral("⏳ Message %1 in-flight").arg(messageId(5))), 1);
    EXPECT_TRUE(message(6).has_value());
    // Row 6 is stored, but a cursor at row 6 would step over row 5, whose outcome is still open.
    EXPECT_FALSE(QSettings().contains(chat::BackfillCursor::preferenceKey(kMe)));

    heldChat(QStringLiteral("chat lookup failed"));
    // The failure has to be fully handled first, or the next run would find the row still being
    // processed and pass over it again.
    ORVO_TRY_VERIFY(!handler_->isProcessing(messageId(5)));
    EXPECT_FALSE(message(5).has_value());

    // The cursor never moved, so this run gets the same page. It stores row 5, finds row 6 already
    // there, and can then move the cursor past both.
    ASSERT_TRUE(sync());
    ASSERT_TRUE(message(5).has_value());
    EXPECT_EQ(message(5)->content, QStringLiteral("live"));
    EXPECT_EQ(QSettings().value(chat::BackfillCursor::preferenceKey(kMe)).toString(), created + QLatin1Char('|') + messageId(6));
}

TEST_F(MessageBackfillTest, APageLongerThanAStoreSliceKeepsItsOrderWhenASliceIsRefused)
{
    // 120 rows stored in slices, the first of 50; the file refuses one row of a later slice once.
    QJsonArray page;
    // The times rise with the number: row 1 is 120 s old and row 120 is 1 s old, the oldest first.
    for (int n = 1; n <= 120; ++n)
        page.append(QJsonObject{{"id", messageId(n)}, {"conversation_id", kDirectChat}, {"sender_id", kPeer},
                                {"created_at", isoAgo((121 - n) * 1000)}, {"content", QStringLiteral("row %1").arg(n)},
                                {"status", "sent"}});
    answers_.insert(QStringLiteral("sync_messages_page"), page);
    // The trigger refuses row 80 alone, which lies beyond the first slice of 50, so one slice is
    // written before the trouble starts.
    run([](chat::ChatDatabaseBase& db) {
        db.connection().exec(QStringLiteral("CREATE TRIGGER refuse_one BEFORE INSERT ON messages WHEN NEW.id = '%1' "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                 .arg(messageId(80))
                                 .toStdString());
    });
    const auto storedIds = [this] {
        QList<int> ids;
        for (int n = 1; n <= 120; ++n)
            if (message(n)) ids << n;
        return ids;
    };
    // The run reports success although a slice was refused. What shows the refusal is the cursor
    // that stays behind.
    ASSERT_TRUE(sync());
    // The first slice is in; the refused slice and the one after it are not, so the
    // file never holds a later row without the earlier ones, and the cursor stays.
    QList<int> first;
    for (int n = 1; n <= 50; ++n) first << n;
    EXPECT_EQ(storedIds(), first);
    EXPECT_FALSE(QSettings().contains(chat::BackfillCursor::preferenceKey(kMe)));

    run([](chat::ChatDatabaseBase& db) { db.connection().exec("DROP TRIGGER refuse_one"); });
    ASSERT_TRUE(sync());
    // The second run meets 50 rows that are already stored and adds the remaining 70.
    EXPECT_EQ(storedIds().size(), 120);
    const std::optional<chat::Chat> chat = run([](chat::ChatDatabaseBase& db) { return db.chats().findByKey(kDirectChat); });
    ASSERT_TRUE(chat.has_value());
    EXPECT_EQ(chat->lastMessageId.value_or(QString()).toStdString(), messageId(120).toStdString());
    // The count is 120 and not 170, so the 50 rows read twice were counted as unread once.
    EXPECT_EQ(chat->unreadCount, 120);
    EXPECT_EQ(QSettings().value(chat::BackfillCursor::preferenceKey(kMe)).toString(),
              page.last().toObject().value(QStringLiteral("created_at")).toString() + QLatin1Char('|') + messageId(120));
}

TEST_F(MessageBackfillTest, SealedBodiesOpenedAheadInPartsAreAllUsedWhicheverPartAnswersFirst)
{
    // 120 sealed rows: their bodies go to be opened in parts as the page is read;
    // the parts answer here last first, once every part was asked and the read
    // of which rows are stored has been heard.
    QList<std::function<void()>> held;
    int parts = 0;
    int oneByOne = 0;
    chat::IncomingMessagePorts receive;
    // The outcomes are worked out now but handed over later, so the test decides the order in
    // which the parts answer.
    receive.decryptMany = [this, &held, &parts](const QList<chat::IncomingDecryption>& requests, QObject* context, auto done) {
        ++parts;
        QList<chat::CryptoOutcome<QString>> outcomes;
        for (const chat::IncomingDecryption& r : requests)
            outcomes << chat::CryptoOutcome<QString>::success(QStringLiteral("opened ") + r.data.encrypted);
        // Only the first part sets up the release. It runs from the event loop, after the calls
        // that ask for the other parts have had their turn.
        if (held.isEmpty())
            QTimer::singleShot(0, context, [this, context, &held] {
                // The read is done once the database's worker has taken a later
                // task; its answer, queued here by then, is heard before the parts'.
                run([](chat::ChatDatabaseBase&) {});
                QTimer::singleShot(0, context, [&held] {
                    while (!held.isEmpty()) held.takeLast()();
                });
            });
        held << [done, outcomes] { done(outcomes); };
    };
    // The way for a single body. It works too, so its use would go unnoticed in the stored texts,
    // and the counter is what gives it away.
    receive.decrypt = [&oneByOne](const chat::IncomingDecryption& r, QObject*, auto done) {
        ++oneByOne;
        done(chat::CryptoOutcome<QString>::success(QStringLiteral("opened ") + r.data.encrypted));
    };
    receiveWith(receive);
    QJsonArray page;
    for (int n = 1; n <= 120; ++n)
        page.append(QJsonObject{{"id", messageId(n)}, {"conversation_id", kDirectChat}, {"sender_id", kPeer},
                                {"created_at", isoAgo((121 - n) * 1000)}, {"content", ""}, {"is_encrypted", true},
                                {"encrypted_content", QStringLiteral("c%1").arg(n)},
                                {"encryption_metadata", QJsonObject{{"iv", QStringLiteral("iv%1").arg(n)}}}, {"status", "sent"}});
    answers_.insert(QStringLiteral("sync_messages_page"), page);
    ASSERT_TRUE(sync());
    // With a single part there would be no order to mix up, and the test would prove nothing.
    EXPECT_GT(parts, 1);
    // No row waited for a body of its own: every one was opened ahead.
    EXPECT_EQ(oneByOne, 0);
    for (int n = 1; n <= 120; ++n) {
        const std::optional<chat::Message> stored = message(n);
        ASSERT_TRUE(stored.has_value()) << n;
        // Each text names its own ciphertext, "opened c7" for row 7, so outcomes given to the
        // wrong rows by the reversed answers would show.
        EXPECT_EQ(stored->content.value_or(QString()).toStdString(), QStringLiteral("opened c%1").arg(n).toStdString());
    }
}

TEST_F(MessageBackfillTest, TheMembershipPassRunsBesideThePageAndTheRunAnswersAfterIt)
{
    holdMembership_ = true;
    const QString created = isoAgo(0);
    answers_.insert(QStringLiteral("sync_messages_page"),
                    QJsonArray{QJsonObject{{"id", messageId(7)}, {"conversation_id", kDirectChat}, {"sender_id", kPeer},
                                           {"created_at", created}, {"content", "beside"}, {"status", "sent"}}});
    // Called directly, since sync() would wait for an answer that cannot come while the membership
    // pass is held.
    QFuture<bool> run = backfill_->syncMessages();
    // The page is stored, its cursor saved and the status catch-up done while the pass is still out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("📌 Cursor advanced to")) == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("✅ PART 2 Complete")) == 1; }, 5000));
    ASSERT_TRUE(message(7).has_value());
    EXPECT_EQ(membershipPasses_, 1);
    // The page work is done by now, so the held pass is the one thing that keeps the run from
    // answering.
    EXPECT_FALSE(run.isFinished());
    ASSERT_TRUE(heldMembership_);
    heldMembership_();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.isFinished(); }, 5000));
    EXPECT_TRUE(run.result());
    EXPECT_EQ(logged(QStringLiteral("✅ Sync complete")), 1);
    // The cursor is read back at once in this process, and the file follows.
    const QString cursor = created + QLatin1Char('|') + messageId(7);
    EXPECT_EQ(QSettings().value(chat::BackfillCursor::preferenceKey(kMe)).toString(), cursor);
    // Reads the raw file without a flush, so the check shows that the writer brings the cursor to
    // disk by itself. That can take a moment, hence the polling.
    const auto inFile = [&] {
        QFile file(QSettings().fileName());
        return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(messageId(7));
    };
    EXPECT_TRUE(QTest::qWaitFor(inFile, 5000));
}

TEST_F(MessageBackfillTest, DiagnosticsRunAtMostEveryFiveMinutesAndCountOnlyOldOwnSends)
{
    answers_.insert(QStringLiteral("delivery_diag_memberships"), QJsonArray{QJsonObject{{"conversation_id", kGroupChat}}});
    const auto row = [&](int n, const QString& sender, const char* status, const char* type, qint64 ago) {
        return QJsonObject{{"id", messageId(n)}, {"conversation_id", kGroupChat}, {"sender_id", sender}, {"status", status},
                           {"message_type", type}, {"created_at", isoAgo(ago)}};
    };
    const QString& me = kMe;
    const QString& peer = kPeer;
    // Row 1 is an own text still "sent" after 121 s and counts as stuck. Row 2 is only 119 s old,
    // row 3 is the peer's and row 4 a reaction, so none of them counts. Row 5 counts as a
    // decryption failure although it is the peer's and 10 s old.
    answers_.insert(QStringLiteral("delivery_diag_messages"),
                    QJsonArray{row(1, me, "sent", "text", 121000), row(2, me, "sent", "text", 119000),
                               row(3, peer, "sent", "text", 600000), row(4, me, "sent", "reaction", 600000),
                               row(5, peer, "decryption_failed", "text", 10000)});
    diagnose();
    EXPECT_EQ(logged(QStringLiteral("DELIVERY_AUDIT: groups=1 stuck_sent=1 decryption_failed=1 samples=%1@%2")
                         .arg(messageId(1).left(8), kGroupChat)),
              1);
    // 299 s after the first pass it is too early for another, so the memberships must not be asked
    // for again.
    clock_.advance(299000);
    diagnose();
    EXPECT_EQ(asked_.count(QStringLiteral("delivery_diag_memberships")), 1);
    // This makes it exactly 300 s, and the limit itself already allows the next pass.
    clock_.advance(1000);
    // The one message is 1 s old, too young to be stuck, so the audit must log the healthy line
    // with its count of checked messages.
    answers_.insert(QStringLiteral("delivery_diag_messages"), QJsonArray{row(2, me, "sent", "text", 1000)});
    diagnose();
    EXPECT_EQ(asked_.count(QStringLiteral("delivery_diag_memberships")), 2);
    EXPECT_EQ(logged(QStringLiteral("DELIVERY_AUDIT: healthy groups=1 checked=1")), 1);
}

}  // namespace
}  // namespace orvo::test
