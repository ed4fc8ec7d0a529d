// The message window over a real chat database file: first page and preload,
// coalesced live-query snapshots applied as row inserts, removals and
// single-row changes, the keep-size reload, and a worker's write shown after
// the messaging service asks for a refresh.
#include "chat/database/message_queries.h"
#include "chat/state/chat_view_state.h"
#include "chat/state/messaging_service_registry.h"
#include "chat/state/paginated_messages_notifier.h"
#include "chat/state/screen_wake_lock.h"

#include "tests/chat/support/fake_status_clock.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace orvo;
using namespace orvo::chat;

namespace {

// Runs the message window against a database file in a temporary folder and watches its model
// signals. A write goes to the database, the live query then offers a snapshot through the event
// loop, and the window holds it until the fake clock has moved by coalesceMs. Tests therefore
// write, wait for the offer and advance the clock, in that order, and leaving out the last step
// keeps a snapshot pending on purpose. The fixture's database, clock and folder are shared by the
// helpers and by the windows each test opens.
const QString kWindowChat = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString kWindowSender = QStringLiteral("cccccccc-0000-4000-8000-000000000003");

// Pads the number with zeros to the twelve digits of the last group, so 7 ends in 000000000007 and
// the id keeps the shape of a UUID.
QString windowMessageId(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

MessagesCompanion windowMessage(int n)
{
    auto m = MessagesCompanion::insert(windowMessageId(n), kWindowChat, kWindowSender, QStringLiteral("text"),
                                       QStringLiteral("sent"), QStringLiteral("{}"), QStringLiteral("[]"),
                                       QStringLiteral("[]"));
    // The window lists the highest sequence number first. With messages 1 to N stored and all of
    // them shown, message n is at row N - n, which the row checks below count on.
    m.sequenceNumber = n;
    m.content = QStringLiteral("message %1").arg(n);
    return m;
}

// Lets a ChatViewState be built without touching the platform's screen lock.
class NoWakeLock final : public ScreenWakeLock {
public:
    void enable() override {}
    void disable() override {}
};

class PaginatedWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // usable folder.
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
    }
    // Stores both ends of the range and blocks until the rows are written. The live query's answer
    // is not handled here: it arrives once events run, so a spy made after this call still catches
    // it.
    void store(int from, int to)
    {
        db_->run([from, to](ChatDatabaseBase& base) {
               for (int n = from; n <= to; ++n) base.messages().insert(windowMessage(n));
           }).waitForFinished();
    }
    // Runs raw SQL through the window's own database object, so the live query notices the change
    // without being asked to refresh.
    void exec(const QString& sql)
    {
        db_->run([sql](ChatDatabaseBase& base) { base.connection().exec(sql.toStdString()); }).waitForFinished();
    }
    // A window whose first load has ended and whose live query has delivered once.
    std::unique_ptr<PaginatedMessagesNotifier> openWindow()
    {
        auto window = std::make_unique<PaginatedMessagesNotifier>(*db_, kWindowChat, clock_);
        QSignalSpy offered(window.get(), &PaginatedMessagesNotifier::snapshotOffered);
        // An ASSERT cannot be used in a function that returns a value, so a timeout is recorded
        // here and the window is returned all the same.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !offered.isEmpty(); }));
        // Applies the offered snapshot, so a test starts with the stored rows shown and nothing
        // pending from the opening.
        clock_.advance(PaginatedMessagesNotifier::coalesceMs);
        return window;
    }
    // A window whose first page has loaded and whose live query has offered
    // the whole list, not applied yet; none when either did not happen.
    std::unique_ptr<PaginatedMessagesNotifier> pageWithListOffered()
    {
        auto window = std::make_unique<PaginatedMessagesNotifier>(*db_, kWindowChat, clock_);
        QSignalSpy loaded(window.get(), &PaginatedMessagesNotifier::loadFinished);
        QSignalSpy offered(window.get(), &PaginatedMessagesNotifier::snapshotOffered);
        // The clock is not moved, so the whole list stays pending and the window shows just its
        // first page. The caller must check for null, since a timeout is reported that way.
        if (!loaded.wait(5000) || !QTest::qWaitFor([&] { return !offered.isEmpty(); })) return {};
        return window;
    }
    // Waits for the live query to deliver after a write, then lets the 16 ms pass.
    void settle(PaginatedMessagesNotifier& window)
    {
        // The spy starts empty, so an offer handled earlier does not count and the wait needs a
        // new one. Call this after the write and before any other event processing, or the
        // delivery may already be gone.
        QSignalSpy offered(&window, &PaginatedMessagesNotifier::snapshotOffered);
        ASSERT_TRUE(offered.wait(5000));
        clock_.advance(PaginatedMessagesNotifier::coalesceMs);
    }
    // Lets every queued database task and its answer run.
    void drain()
    {
        // An answer handled by processEvents can queue another database task, so one round may not
        // reach the end of a chain. The empty task finishes after those queued ahead of it.
        for (int round = 0; round < 3; ++round) {
            db_->run([](ChatDatabaseBase&) {}).waitForFinished();
            QCoreApplication::processEvents();
        }
    }

    // Members are destroyed in reverse order, so the database is closed before the folder that
    // holds its file is removed.
    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    test::FakeStatusClock clock_;
};

TEST_F(PaginatedWindowTest, AnEmptyConversationLoadsAtOnceAndShowsItsFirstMessage)
{
    PaginatedMessagesNotifier window(*db_, kWindowChat, clock_);
    // Loading is reported straight from construction, before any event has run.
    EXPECT_TRUE(window.state().isLoading);
    QSignalSpy preloads(&window, &PaginatedMessagesNotifier::preloadFinished);
    QSignalSpy offered(&window, &PaginatedMessagesNotifier::snapshotOffered);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offered.isEmpty(); }));
    EXPECT_FALSE(window.state().isLoading);
    EXPECT_FALSE(window.state().hasMore);
    EXPECT_FALSE(window.state().error.has_value());
    EXPECT_EQ(window.rowCount(), 0);
    // A first page that is not full already says there is no more, so no preload is started.
    EXPECT_TRUE(preloads.isEmpty());

    QSignalSpy inserted(&window, &QAbstractItemModel::rowsInserted);
    store(1, 1);
    settle(window);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(window.rowCount(), 1);
    EXPECT_EQ(window.data(window.index(0), PaginatedMessagesNotifier::IdRole).toString(), windowMessageId(1));
}

TEST_F(PaginatedWindowTest, AFullFirstPageKeepsHasMoreWhileThePreloadFindsNothing)
{
    // Fifty messages fill the first page exactly, so from the page alone the window cannot tell
    // whether older ones exist.
    store(1, 50);
    PaginatedMessagesNotifier window(*db_, kWindowChat, clock_);
    QSignalSpy preloads(&window, &PaginatedMessagesNotifier::preloadFinished);
    ASSERT_TRUE(preloads.wait(5000));
    EXPECT_EQ(window.rowCount(), 50);
    EXPECT_TRUE(window.state().hasMore);
    // The preload came back empty, which shows here, while the published hasMore stays true. The
    // two answers may differ at this point.
    EXPECT_FALSE(window.moreAvailable());
    // Newest first: the first page starts at the highest sequence number.
    EXPECT_EQ(window.state().messages.front().id, windowMessageId(50));
}

TEST_F(PaginatedWindowTest, TheFirstWholeDeliveryGoesBelowTheFirstPageInOneInsert)
{
    // The first page shows messages 120 to 71 at rows 0 to 49, and the pending list still holds
    // all 120.
    store(1, 120);
    auto opened = pageWithListOffered();
    ASSERT_TRUE(opened);
    PaginatedMessagesNotifier& window = *opened;
    ASSERT_EQ(window.rowCount(), 50);
    QSignalSpy inserted(&window, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&window, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&window, &QAbstractItemModel::dataChanged);
    clock_.advance(PaginatedMessagesNotifier::coalesceMs);

    ASSERT_EQ(inserted.size(), 1);
    // The signal carries the parent, the first and the last row. Rows 50 to 119 are the 70 older
    // messages, and the page above them is neither removed nor announced as changed.
    EXPECT_EQ(inserted[0][1].toInt(), 50);
    EXPECT_EQ(inserted[0][2].toInt(), 119);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_TRUE(changed.isEmpty());
    // These rows are both ends and the two sides of the seam: messages 120, 71, 70 and 1. The
    // index by id must agree with the list at each of them.
    for (int row : {0, 49, 50, 119}) {
        EXPECT_EQ(window.state().messages[std::size_t(row)].id, windowMessageId(120 - row));
        EXPECT_EQ(window.indexOfMessage(windowMessageId(120 - row)), row);
    }
}

TEST_F(PaginatedWindowTest, ChangesWithinTheFrameOfTheFirstDeliveryApplyAfterIt)
{
    // With 60 messages the first page ends at message 11, so messages 5 and 3 are known only to
    // the pending list.
    store(1, 60);
    auto opened = pageWithListOffered();
    ASSERT_TRUE(opened);
    PaginatedMessagesNotifier& window = *opened;

    // One row of the first page and one below it read, one below it gone,
    // before the whole list is applied.
    Message newest = window.state().messages.front();
    newest.status = QStringLiteral("read");
    MessageChanges changes;
    changes.rows = {newest};
    // Message 5 is not in the window yet, so its row is read from the database. Capturing by
    // reference works because the call waits for the task to end.
    db_->run([&changes](ChatDatabaseBase& base) {
           std::optional<Message> old = base.messages().findByKey(windowMessageId(5));
           if (old) changes.rows.push_back(*old);
       }).waitForFinished();
    ASSERT_EQ(changes.rows.size(), 2u);
    changes.rows.back().status = QStringLiteral("read");
    changes.removedIds = {windowMessageId(3)};
    // The database itself is never changed here. It still has the old statuses and message 3, so
    // the results below can come only from these changes being laid over the pending list.
    window.offerChanges(changes);
    clock_.advance(PaginatedMessagesNotifier::coalesceMs);

    ASSERT_EQ(window.rowCount(), 59);
    EXPECT_EQ(window.state().messages.front().status, QStringLiteral("read"));
    EXPECT_EQ(window.indexOfMessage(windowMessageId(3)), -1);
    const int five = window.indexOfMessage(windowMessageId(5));
    // Message 5 is at row 60 - 5 = 55. Removing message 3 does not shift it, because that row lies
    // below.
    ASSERT_EQ(five, 55);
    EXPECT_EQ(window.state().messages[std::size_t(five)].status, QStringLiteral("read"));
    EXPECT_EQ(window.state().messages.back().id, windowMessageId(1));
}

TEST_F(PaginatedWindowTest, OnlyTheLastOfABurstOfSnapshotsIsApplied16MsAfterTheFirst)
{
    store(1, 2);
    auto window = openWindow();
    ASSERT_EQ(window->rowCount(), 2);
    std::vector<Message> rows = window->state().messages;
    QSignalSpy changes(window.get(), &PaginatedMessagesNotifier::stateChanged);

    // Each call copies the rows and changes the newest one, so the three snapshots differ in that
    // status alone.
    const auto withStatus = [&rows](const QString& status) {
        std::vector<Message> snapshot = rows;
        snapshot.front().status = status;
        return snapshot;
    };
    window->offerSnapshot(withStatus(QStringLiteral("delivered")));
    clock_.advance(4);
    window->offerSnapshot(withStatus(QStringLiteral("read")));
    clock_.advance(4);
    window->offerSnapshot(withStatus(QStringLiteral("failed")));
    // The offers came at 0, 4 and 8 ms, and this reaches 15. The wait counts from the first offer
    // and later ones do not restart it, so the next millisecond applies the last snapshot.
    clock_.advance(7);
    EXPECT_TRUE(changes.isEmpty());
    clock_.advance(1);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(window->state().messages.front().status, QStringLiteral("failed"));
    // Nothing is left on the clock, so the two replaced snapshots have no timer of their own that
    // would fire later.
    EXPECT_FALSE(clock_.nextDue().has_value());
}

TEST_F(PaginatedWindowTest, PartialDeliveriesWithinOneFrameMergeNewestOnTop)
{
    store(1, 3);
    auto window = openWindow();
    ASSERT_EQ(window->rowCount(), 3);
    const Message first = window->state().messages.back();
    // Only the id differs from message 1, so the copy keeps that message's low sequence number.
    // Its expected place on top therefore does not come from a higher number.
    const auto arriving = [&](int n) {
        Message m = first;
        m.id = windowMessageId(n);
        return m;
    };
    Message read = window->state().messages.front();
    read.status = QStringLiteral("read");
    MessageChanges one;
    one.rows = {arriving(10), read};
    MessageChanges two;
    two.rows = {arriving(11)};
    // Message 10 came with the first delivery and is removed by the second, so it must never
    // appear. The later delivery wins for the same id.
    two.removedIds = {windowMessageId(2), windowMessageId(10)};  // one arrived and went again
    window->offerChanges(one);
    clock_.advance(5);
    window->offerChanges(two);
    // 5 + 11 = 16 ms since the first delivery, so both are applied together. Of 3, 2, 1 the window
    // loses 2 and gains 11.
    clock_.advance(11);
    QStringList ids;
    for (const Message& m : window->state().messages) ids << m.id;
    EXPECT_EQ(ids, (QStringList{windowMessageId(11), windowMessageId(3), windowMessageId(1)}));
    EXPECT_EQ(window->state().messages[1].status, QStringLiteral("read"));
}

TEST_F(PaginatedWindowTest, OnlyShownColumnsReplaceARowWithOneDataChangedForIt)
{
    store(1, 5);
    auto window = openWindow();
    const int row = window->indexOfMessage(windowMessageId(2));
    ASSERT_GE(row, 0);
    QSignalSpy changed(window.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(window.get(), &QAbstractItemModel::modelReset);

    // The window does not show this column, so the delivery must cause no signal. The row it holds
    // keeps its old copy, without the new preview.
    exec(QStringLiteral("UPDATE messages SET reply_preview = 'new preview' WHERE id = '%1'").arg(windowMessageId(2)));
    settle(*window);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_FALSE(window->state().messages[std::size_t(row)].replyPreview.has_value());

    exec(QStringLiteral("UPDATE messages SET download_progress = 0.5 WHERE id = '%1'").arg(windowMessageId(2)));
    settle(*window);
    ASSERT_EQ(changed.size(), 1);
    // The first two arguments are the top left and bottom right index. Both being this row means
    // that no neighbour is announced.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), row);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), row);
    // The text is not touched, so a view drawing only it has nothing to redo.
    const QList<int> messageOnly{PaginatedMessagesNotifier::MessageRole};
    EXPECT_EQ(changed[0][2].value<QList<int>>(), messageOnly);
    EXPECT_EQ(window->state().messages[std::size_t(row)].downloadProgress, 0.5);

    changed.clear();
    exec(QStringLiteral("UPDATE messages SET content = 'edited' WHERE id = '%1'").arg(windowMessageId(2)));
    settle(*window);
    ASSERT_EQ(changed.size(), 1);
    // The text feeds both the display role and the message role, so both are named. A view that
    // draws just the text relies on this to know when to repaint.
    EXPECT_EQ(changed[0][2].value<QList<int>>(), (QList<int>{Qt::DisplayRole, PaginatedMessagesNotifier::MessageRole}));
    EXPECT_EQ(window->data(window->index(row)).toString(), QStringLiteral("edited"));

    // Rows changed apart in one write: one single-row announcement each, never a range over the rows between.
    changed.clear();
    // Messages 1 and 5 are at rows 4 and 0, with three unchanged rows between them.
    exec(QStringLiteral("UPDATE messages SET download_progress = 0.25 WHERE id IN ('%1', '%2')")
             .arg(windowMessageId(1), windowMessageId(5)));
    settle(*window);
    ASSERT_EQ(changed.size(), 2);
    QList<int> rows;
    for (const QList<QVariant>& signal : changed) {
        EXPECT_EQ(signal[0].value<QModelIndex>(), signal[1].value<QModelIndex>());
        EXPECT_EQ(signal[2].value<QList<int>>(), messageOnly);
        rows << signal[0].value<QModelIndex>().row();
    }
    // The order of the two signals is left open, so the rows are sorted before they are compared
    // with 0 and 4.
    std::sort(rows.begin(), rows.end());
    const QList<int> expected{window->indexOfMessage(windowMessageId(5)), window->indexOfMessage(windowMessageId(1))};
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(reset.isEmpty());
}

TEST_F(PaginatedWindowTest, ADeletedMessageLeavesTheWindow)
{
    store(1, 4);
    auto window = openWindow();
    QSignalSpy removed(window.get(), &QAbstractItemModel::rowsRemoved);

    // A row marked as deleted stays in the table but must leave the window, just like the row that
    // is really deleted further down.
    exec(QStringLiteral("UPDATE messages SET is_deleted = 1 WHERE id = '%1'").arg(windowMessageId(3)));
    settle(*window);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(window->indexOfMessage(windowMessageId(3)), -1);

    exec(QStringLiteral("DELETE FROM messages WHERE id = '%1'").arg(windowMessageId(1)));
    settle(*window);
    EXPECT_EQ(removed.size(), 2);
    EXPECT_EQ(window->rowCount(), 2);
    EXPECT_EQ(window->indexOfMessage(windowMessageId(1)), -1);
}

TEST_F(PaginatedWindowTest, AKeepSizeReloadReadsOneRowMoreThanTheWindowHolds)
{
    store(1, 30);
    auto window = openWindow();
    ASSERT_EQ(window->rowCount(), 30);
    store(31, 31);  // the live query's snapshot stays pending: the clock does not move
    QSignalSpy loads(window.get(), &PaginatedMessagesNotifier::loadFinished);
    // The window holds 30 rows, so the reload reads 31. The extra row is not shown and just proves
    // that older messages exist: 31 to 2 are shown, message 1 drops out and hasMore turns true.
    window->refreshPreservingLoadedWindow();
    ASSERT_TRUE(loads.wait(5000));
    EXPECT_EQ(window->rowCount(), 30);
    EXPECT_TRUE(window->state().hasMore);
    EXPECT_EQ(window->state().messages.front().id, windowMessageId(31));
    EXPECT_EQ(window->indexOfMessage(windowMessageId(1)), -1);
}

TEST_F(PaginatedWindowTest, AKeepSizeReloadOfAnEmptyWindowLoadsAfresh)
{
    auto window = openWindow();
    // The rows are in the file but no event has run since, so the window is still empty when the
    // reload is asked for.
    store(1, 2);
    QSignalSpy changes(window.get(), &PaginatedMessagesNotifier::stateChanged);
    QSignalSpy loads(window.get(), &PaginatedMessagesNotifier::loadFinished);
    window->refreshPreservingLoadedWindow();
    // There is no size to keep, so the loading state is published within the call itself, before
    // any answer arrives.
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_TRUE(window->state().isLoading);
    ASSERT_TRUE(loads.wait(5000));
    EXPECT_FALSE(window->state().isLoading);
    EXPECT_EQ(window->rowCount(), 2);
}

TEST_F(PaginatedWindowTest, NothingIsPublishedAfterDispose)
{
    store(1, 3);
    auto window = openWindow();
    QSignalSpy changes(window.get(), &PaginatedMessagesNotifier::stateChanged);
    // This starts a reload that is still unanswered when the window is disposed, and the write
    // after it would trigger the live query as well.
    window->refreshPreservingLoadedWindow();
    window->dispose();
    store(4, 4);
    drain();
    // This is well past the 16 ms, so a snapshot still waiting would be applied by now.
    clock_.advance(100);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(window->rowCount(), 3);
}

TEST_F(PaginatedWindowTest, AFailedFirstLoadShowsItsErrorAndStopsLoading)
{
    // A folder where the database file should be: the file cannot open.
    QDir(dir_.path()).mkpath(QStringLiteral("taken/orvo_chat.db"));
    ChatDatabase broken(dir_.filePath(QStringLiteral("taken/orvo_chat.db")));
    PaginatedMessagesNotifier window(broken, kWindowChat, clock_);
    QSignalSpy loads(&window, &PaginatedMessagesNotifier::loadFinished);
    // The end of a load is signalled for a failure too, so callers can wait on it without knowing
    // the outcome.
    ASSERT_TRUE(loads.wait(5000));
    EXPECT_FALSE(window.state().isLoading);
    EXPECT_TRUE(window.state().error.has_value());
    EXPECT_EQ(window.rowCount(), 0);
}

// A transfer worker writes progress over its own connection and signals; the
// messaging service asks the container to refresh the open conversation, and
// the window's live query brings the row at the next tick.
TEST_F(PaginatedWindowTest, AWorkersProgressWriteIsShownWhenTheServiceAsksForARefresh)
{
    store(1, 5);
    MessagingServiceRegistry messaging;
    NoWakeLock wakeLock;
    ChatViewState viewState({*db_, messaging, wakeLock, clock_});
    EXPECT_EQ(viewState.existingWindow(kWindowChat), nullptr);
    viewState.refreshOpenConversation(kWindowChat);  // no window: nothing is built
    EXPECT_EQ(viewState.existingWindow(kWindowChat), nullptr);

    // Asking for the window is what creates it, unlike existingWindow and the refresh above.
    PaginatedMessagesNotifier& window = viewState.paginatedMessages(kWindowChat);
    QSignalSpy offered(&window, &PaginatedMessagesNotifier::snapshotOffered);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offered.isEmpty(); }));
    clock_.advance(PaginatedMessagesNotifier::coalesceMs);
    const int row = window.indexOfMessage(windowMessageId(3));

    // This object lives in the test's thread, and its name change plays the part of the worker's
    // signal.
    QObject receiver;
    QObject::connect(&receiver, &QObject::objectNameChanged, &receiver,
                     [&viewState] { viewState.refreshOpenConversation(kWindowChat); });
    const QString path = db_->filePath();
    std::unique_ptr<QThread> worker(QThread::create([path, &receiver] {
        // The worker opens the same file through a database object of its own, so the window's
        // live query needs the refresh to bring in this write.
        ChatDatabase own(path);
        own.run([](ChatDatabaseBase& base) {
               base.connection().exec("UPDATE messages SET download_progress = 0.75 WHERE id = '" +
                                      windowMessageId(3).toStdString() + "'");
           }).waitForFinished();
        // The call is queued to the receiver's thread, so the refresh runs there and not on the
        // worker. It is sent after the write has finished, so the re-read finds the new value.
        QMetaObject::invokeMethod(&receiver, [&receiver] { receiver.setObjectName(QStringLiteral("written")); },
                                  Qt::QueuedConnection);
    }));
    QSignalSpy changed(&window, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&window, &QAbstractItemModel::modelReset);
    QSignalSpy delivered(&window, &PaginatedMessagesNotifier::snapshotOffered);
    worker->start();
    ASSERT_TRUE(delivered.wait(5000));
    worker->wait();
    // The delivery has arrived but the clock has not moved, so a refresh follows the same 16 ms
    // wait as any other snapshot.
    EXPECT_TRUE(changed.isEmpty());
    clock_.advance(PaginatedMessagesNotifier::coalesceMs);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), row);
    EXPECT_EQ(window.state().messages[std::size_t(row)].downloadProgress, 0.75);
    EXPECT_TRUE(reset.isEmpty());
    EXPECT_EQ(window.rowCount(), 5);
}

}  // namespace

namespace {

// Writes faster than a re-read share the next one: one in flight, one more after.
TEST_F(PaginatedWindowTest, RefreshesAskedWhileARereadRunsShareTheNextOne)
{
    store(1, 3);
    MessagingServiceRegistry messaging;
    NoWakeLock wakeLock;
    ChatViewState viewState({*db_, messaging, wakeLock, clock_});
    PaginatedMessagesNotifier& window = viewState.paginatedMessages(kWindowChat);
    QSignalSpy offered(&window, &PaginatedMessagesNotifier::snapshotOffered);
    // The query must also be live before the count starts, or a delivery from the opening could be
    // taken for one of the refreshes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offered.isEmpty() && window.isLive(); }));
    offered.clear();
    // No event runs between these calls. The first starts a re-read, and the second and third ask
    // while it is under way, so together they cost one more.
    for (int i = 0; i < 3; ++i) viewState.refreshOpenConversation(kWindowChat);
    ASSERT_TRUE(QTest::qWaitFor([&] { return offered.size() >= 2; }));
    // Gives a third delivery the chance to show up before the count is checked.
    drain();
    EXPECT_EQ(offered.size(), 2);
}

}  // namespace
